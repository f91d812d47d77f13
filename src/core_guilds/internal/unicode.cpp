/*
 * Converts between UTF-8 bytes and code points, and trims white space by code point. decode_utf8
 * walks the text, letting decode_one judge one sequence at each offset, and records the bytes
 * every character came from. trim_white_space searches that list from both ends and uses the byte
 * offsets to cut the original view, so it copies no text. Nothing is kept between calls, and
 * malformed bytes become U+FFFD.
 */
#include "core_guilds/internal/unicode.h"

#include <cstdint>

namespace core_guilds::internal {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the well-formed sequence at `i` and its value, or length 0.
std::pair<std::size_t, char32_t> decode_one(std::string_view s, std::size_t i) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the range checks below
    // without this cast.
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const auto cont = [&](std::size_t k, std::uint8_t lo, std::uint8_t hi) {
        return k < s.size() && byte(k) >= lo && byte(k) <= hi;
    };
    const std::uint8_t b0 = byte(i);
    if (b0 < 0x80) return {1, b0};
    // 0xC0 and 0xC1 are left out because they could only spell values below 0x80 in two bytes. C3
    // A9 gives (0x03 << 6) | 0x29 = 0xE9.
    if (b0 >= 0xC2 && b0 <= 0xDF && cont(i + 1, 0x80, 0xBF)) {
        return {2, (char32_t(b0 & 0x1F) << 6) | (byte(i + 1) & 0x3F)};
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // The second byte is limited further for two leads: after E0, a byte under A0 would be an
        // overlong form, and after ED, one over 9F would be a surrogate (D800 to DFFF).
        const std::uint8_t lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const std::uint8_t hi = b0 == 0xED ? 0x9F : 0xBF;
        if (cont(i + 1, lo, hi) && cont(i + 2, 0x80, 0xBF)) {
            return {3,
                    (char32_t(b0 & 0x0F) << 12) | (char32_t(byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F)};
        }
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        // After F0, a second byte under 90 would be overlong; after F4, one over 8F would pass
        // U+10FFFF.
        const std::uint8_t lo = b0 == 0xF0 ? 0x90 : 0x80;
        const std::uint8_t hi = b0 == 0xF4 ? 0x8F : 0xBF;
        if (cont(i + 1, lo, hi) && cont(i + 2, 0x80, 0xBF) && cont(i + 3, 0x80, 0xBF)) {
            return {4, (char32_t(b0 & 0x07) << 18) | (char32_t(byte(i + 1) & 0x3F) << 12) |
                           (char32_t(byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F)};
        }
    }
    return {0, kReplacement};
}

}  // namespace

std::vector<CodePoint> decode_utf8(std::string_view text) {
    std::vector<CodePoint> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto [length, value] = decode_one(text, i);
        // A malformed byte still advances by one, so the loop ends: E2 82 41 reads as U+FFFD,
        // U+FFFD, 'A'.
        const std::size_t end = i + (length == 0 ? 1 : length);
        out.push_back({value, i, end});
        i = end;
    }
    return out;
}

void append_utf8(std::string& out, char32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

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
    // With nothing left, chars[last - 1] may not exist, so this case returns first.
    if (first == last) return text.substr(0, 0);
    return text.substr(chars[first].begin, chars[last - 1].end - chars[first].begin);
}

}  // namespace core_guilds::internal
