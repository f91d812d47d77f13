/*
 * Turns form fields into one urlencoded string and decodes single components again. encode_form
 * joins what encode_form_component makes of each name and value, so a "&" or "=" inside a field is
 * escaped and cannot be taken for a separator.
 */
#include "platform/http/form.h"

#include <optional>

namespace platform::http {
namespace {

bool stays_unescaped(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

}  // namespace

std::string encode_form_component(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // With a signed char, a byte from 0x80 up would be negative and c >> 4 would index before
        // the start of kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (stays_unescaped(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            // The byte 0xC3 gives 12 and 3, so "%C3".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

std::string encode_form(std::span<const FormField> fields) {
    std::string out;
    for (const auto& field : fields) {
        // Any earlier field has left at least its "=", so out is empty only before the first one,
        // even when names are empty.
        if (!out.empty()) out += '&';
        out += encode_form_component(field.name);
        out += '=';
        out += encode_form_component(field.value);
    }
    return out;
}

std::string decode_form_component(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        // Both digits must lie inside the text: in "a%41" the "%" is at 1 and 1 + 2 < 4 holds,
        // while "a%4" fails the test and keeps its "%".
        if (c == '%' && i + 2 < text.size()) {
            const auto high = hex_digit(text[i + 1]);
            const auto low = hex_digit(text[i + 2]);
            if (high && low) {
                // "%2B" gives 2 * 16 + 11 = 43, a "+". The index then moves past both digits, so
                // this "+" is not read again and turned into a blank.
                out += static_cast<char>(*high * 16 + *low);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace platform::http
