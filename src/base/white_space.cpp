/*
 * Decides which code points are white space and trims them from both ends of UTF-8 text, decoding
 * it first so that the cuts fall between characters. The result is a view into the caller's text.
 */
#include "base/white_space.h"

#include "base/utf8.h"

namespace base {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    const auto chars = decode_utf8(text);
    std::size_t first = 0;
    while (first < chars.size() && is_white_space(chars[first].value)) ++first;
    std::size_t last = chars.size();
    while (last > first && is_white_space(chars[last - 1].value)) --last;
    // With empty input there is no element to index, so this case returns before the line below.
    if (first == last) return text.substr(0, 0);
    return text.substr(chars[first].begin, chars[last - 1].end - chars[first].begin);
}

}  // namespace base
