/*
 * Converts between UTF-8, code points and UTF-16, putting U+FFFD in place of what is ill-formed.
 * One strict sequence check decides for decoding, validation and repair whether bytes form a
 * character. Repair and decoding differ in how far they move past bad bytes: to_valid_utf8 skips a
 * maximal subpart, decode_utf8_at a single byte, so the same broken input can give different
 * numbers of U+FFFD.
 */
#include "base/utf8.h"

#include <cstdint>

namespace base {
namespace {

// Length of the well-formed sequence starting at `i`, or 0 when it is ill-formed.
// Follows the Unicode table of well-formed byte sequences (Table 3-7).
std::size_t sequence_length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b0 = byte(i);
    const std::size_t left = s.size() - i;
    const auto in = [](std::uint8_t b, std::uint8_t lo, std::uint8_t hi) { return b >= lo && b <= hi; };
    if (b0 < 0x80) return 1;
    // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2. The
    // length test stands before byte(i + 1) to keep the read inside the view.
    if (in(b0, 0xC2, 0xDF)) return left >= 2 && in(byte(i + 1), 0x80, 0xBF) ? 2 : 0;
    if (in(b0, 0xE0, 0xEF)) {
        if (left < 3) return 0;
        // After E0, a second byte below A0 would be overlong; after ED, one above 9F would encode
        // a surrogate, as ED A0 80 would U+D800.
        const std::uint8_t lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const std::uint8_t hi = b0 == 0xED ? 0x9F : 0xBF;
        return in(byte(i + 1), lo, hi) && in(byte(i + 2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(b0, 0xF0, 0xF4)) {
        if (left < 4) return 0;
        // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
        const std::uint8_t lo = b0 == 0xF0 ? 0x90 : 0x80;
        const std::uint8_t hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return in(byte(i + 1), lo, hi) && in(byte(i + 2), 0x80, 0xBF) && in(byte(i + 3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// How many bytes an ill-formed sequence at `i` spans: the lead byte plus the
// continuation bytes that still fit it, so each maximal subpart gives one U+FFFD.
std::size_t maximal_subpart(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    std::size_t needed = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        needed = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        needed = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        needed = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    }
    // A byte that can lead nothing has needed at 0 and spans 1, so the caller still moves forward.
    std::size_t n = 1;
    while (n <= needed && i + n < s.size()) {
        const auto b = static_cast<std::uint8_t>(s[i + n]);
        if (b < lo || b > hi) break;
        // Only the second byte has a narrowed range. For E2 82 41 the loop stops at 41 with n = 2,
        // so the first two bytes become one U+FFFD and the letter A survives.
        lo = 0x80;
        hi = 0xBF;
        ++n;
    }
    return n;
}

}  // namespace

// `at` must be below text.size(), because the sequence check reads the lead byte without testing
// for it.
CodePoint decode_utf8_at(std::string_view text, std::size_t at) {
    const std::size_t length = sequence_length(text, at);
    if (length == 0) return {0xFFFD, at, at + 1};
    const auto byte = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<std::uint8_t>(text[at + k]));
    };
    // Indexed by sequence length, each mask keeps the payload bits of the lead byte. E2 82 AC goes
    // from 0x2 to 0x82 to 0x20AC.
    static constexpr char32_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = byte(0) & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (byte(k) & 0x3F);
    return {value, at, at + length};
}

std::vector<CodePoint> decode_utf8(std::string_view text) {
    std::vector<CodePoint> out;
    // Each character takes at least one byte, so the byte count bounds the number of entries.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); at = out.back().end) out.push_back(decode_utf8_at(text, at));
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

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequence_length(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequence_length(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out.append("\xEF\xBF\xBD");
            i += maximal_subpart(bytes, i);
        }
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // For D83D DE00, 0x3D << 10 is 0xF400; adding 0x200 and 0x10000 gives U+1F600. The
            // extra ++i then passes over the low half.
            append_utf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00));
            ++i;
        } else {
            append_utf8(out, high || low ? char32_t{0xFFFD} : char32_t{unit});
        }
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    // Four bytes give two units and shorter sequences one, so the byte count is enough room.
    out.reserve(text.size());
    for (const CodePoint& point : decode_utf8(text)) {
        if (point.value < 0x10000) {
            out.push_back(static_cast<char16_t>(point.value));
        } else {
            const char32_t offset = point.value - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        }
    }
    return out;
}

}  // namespace base
