/*
 * String helpers that cut a text by characters, mask a pattern in it and shorten a source path.
 * The first two return new strings, while source_tree_path returns a view into its argument, so
 * the caller's text must outlive that result.
 */
#include "platform/crash/text.h"

#include "base/ascii.h"

namespace platform::crash {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts each character once, at
// its first byte.
bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string truncate_chars(std::string_view text, std::size_t limit) {
    // Byte offset where the character numbered `keep` starts, found while counting.
    const std::size_t keep = limit == 0 ? 0 : limit - 1;
    std::size_t characters = 0;
    std::size_t cut = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_continuation_byte(text[i])) continue;
        // With limit 3, keep is 2 and cut becomes the offset of the third character. It is used
        // only if a fourth character turns up.
        if (characters == keep) cut = i;
        if (++characters > limit) {
            std::string out(text.substr(0, cut));
            out += kEllipsis;
            return out;
        }
    }
    return std::string(text);
}

std::string replace_ignore_ascii_case(std::string_view text, std::string_view pattern) {
    // An empty pattern would match at each position without moving i, and the loop would not end.
    if (pattern.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.size() - i >= pattern.size() &&
            base::equals_ignoring_ascii_case(text.substr(i, pattern.size()), pattern)) {
            out += '~';
            i += pattern.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string_view source_tree_path(std::string_view compiled_path) {
    if (const std::size_t at = compiled_path.rfind("/src/"); at != std::string_view::npos)
        return compiled_path.substr(at + 1);
    if (compiled_path.starts_with("src/")) return compiled_path;
    const std::size_t slash = compiled_path.rfind('/');
    return slash == std::string_view::npos ? compiled_path : compiled_path.substr(slash + 1);
}

}  // namespace platform::crash
