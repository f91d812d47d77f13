/*
 * Generates UUID texts and normalises given ones. Both paths gather 32 lower-case hexadecimal
 * digits and end in the same grouping step, so a generated id and a parsed one have the same form.
 * The bytes come from the kernel, or from a mix of clock, process id and counter if that fails.
 */
#include "base/uuid.h"

#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "base/ascii.h"

namespace base {
namespace {

// getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
// resumes where it stopped. On false, part of the array may be unfilled.
bool fill_random(std::array<std::uint8_t, 16>& bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<std::size_t>(n);
    }
    return true;
}

// Without the random source a report still needs a name no other report has.
void fill_unique(std::array<std::uint8_t, 16>& bytes) {
    static std::atomic<std::uint64_t> counter{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // The process id sits in the upper 32 bits and the counter is mixed in from the lower end, so
    // this half changes between calls even when the clock reading does not.
    const std::uint64_t second = (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1);
    std::memcpy(bytes.data(), &now, 8);
    std::memcpy(bytes.data() + 8, &second, 8);
}

constexpr char kDigits[] = "0123456789abcdef";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = ascii_lower(c);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

std::string hyphenated(std::string_view digits) {
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // These count digits, not output characters: the hyphens land at 8, 13, 18 and 23 of the
        // result, where parse_uuid looks for them.
        if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::optional<std::string> parse_uuid(std::string_view text) {
    constexpr std::string_view kUrn = "urn:uuid:";
    // A wrapper comes off only when exactly 36 characters remain inside, so braces around 32 bare
    // digits fail the length test below.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    } else if (text.size() == kUrn.size() + 36 &&
               equals_ignoring_ascii_case(text.substr(0, kUrn.size()), kUrn)) {
        text.remove_prefix(kUrn.size());
    }
    const bool grouped = text.size() == 36;
    if (!grouped && text.size() != 32) return std::nullopt;
    std::string digits;
    digits.reserve(32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (grouped && (i == 8 || i == 13 || i == 18 || i == 23)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int value = hex_value(text[i]);
        if (value < 0) return std::nullopt;
        digits += kDigits[value];
    }
    return hyphenated(digits);
}

std::string random_uuid() {
    std::array<std::uint8_t, 16> bytes{};
    if (!fill_random(bytes)) fill_unique(bytes);
    // Applied to the bytes of either source: 0xC7 would become 0x47 in byte 6 and 0x87 in byte 8.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    std::string digits;
    digits.reserve(32);
    for (const std::uint8_t byte : bytes) {
        digits += kDigits[byte >> 4];
        digits += kDigits[byte & 0x0F];
    }
    return hyphenated(digits);
}

}  // namespace base
