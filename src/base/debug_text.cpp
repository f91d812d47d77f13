/*
 * Walks the text byte by byte and swaps the bytes that would break a quoted, one-line log text for
 * escapes.
 */
#include "base/debug_text.h"

#include <cstdio>

namespace base {

std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        // As a signed char, a byte from 0x80 up would be negative and pass for a control character
        // below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char escape[16];
                    std::snprintf(escape, sizeof escape, "\\u{%x}", c);
                    out += escape;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

}  // namespace base
