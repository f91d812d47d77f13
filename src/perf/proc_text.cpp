/*
 * Reads small system files into a caller's buffer and picks line values and numbers out of the
 * text. The views returned point into the text passed in, so the buffer must outlive them.
 */
#include "perf/proc_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "base/ascii.h"

namespace perf {

std::optional<std::string_view> read_into(const char* path, std::span<char> buffer) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::size_t filled = 0;
    bool failed = false;
    // A read may return less than was asked for, so it repeats until end of file, an error or a
    // full buffer.
    while (filled < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (failed) return std::nullopt;
    return std::string_view(buffer.data(), filled);
}

std::optional<std::string_view> line_value(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = text.substr(0, end);
        if (line.starts_with(key)) {
            const auto rest = base::trim_ascii(line.substr(key.size()), base::kCSpaces);
            // Requiring the colon next keeps the key "model" from matching a "model name : x"
            // line; the search then goes on.
            if (rest.starts_with(':')) return base::trim_ascii(rest.substr(1), base::kCSpaces);
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> leading_number(std::string_view text) {
    text = base::trim_ascii(text, base::kCSpaces);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first non-digit, so "123 kB" gives 123.
    if (ec != std::errc{} || end == text.data()) return std::nullopt;
    return value;
}

}  // namespace perf
