/*
 * Builds one log line in a single string: time, padded level, target, message, then name=value
 * pairs. Target, message and field text pass through append_clean, which repairs the UTF-8 first
 * and then escapes control characters, so the one line feed format_line adds by itself is the one
 * that ends the line. needs_quotes decides whether a field value goes in bare or through
 * quote_text. The functions keep no state of their own between calls.
 */
#include "platform/log_line.h"

#include <cstdio>

#include "base/utf8.h"

namespace platform::log {
namespace {

// C0 and C1 controls, DEL and the Unicode line and paragraph separators: all
// of them can break or fake a line in some viewer.
bool is_control(char32_t c) {
    // This tests decoded code points, not bytes: 0x80 to 0x9F also occur as continuation bytes
    // inside ordinary UTF-8 letters, which must not be escaped.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

void append_escaped(std::string& out, char32_t c) {
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default: {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
            out += buffer;
        }
    }
}

// Appends `raw` with every control character escaped; with `in_quotes` also
// the quotation mark and the backslash.
void append_clean(std::string& out, std::string_view raw, bool in_quotes) {
    // The loop below indexes this repaired copy, never `raw`, whose offsets may differ.
    const std::string text = base::to_valid_utf8(raw);
    for (std::size_t i = 0; i < text.size();) {
        const base::CodePoint point = base::decode_utf8_at(text, i);
        const char32_t c = point.value;
        const std::size_t length = point.end - point.begin;
        if (is_control(c)) {
            append_escaped(out, c);
        } else if (in_quotes && (c == '"' || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
}

bool needs_quotes(std::string_view value) {
    // An empty value is written as "", so the field does not look cut off after its equals sign.
    if (value.empty()) return true;
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        // Non-ASCII text is quoted too; its controls and separators are escaped by append_clean.
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '=') return true;
    }
    return false;
}

}  // namespace

std::string format_time(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor rounds towards the past, also before 1970: one microsecond before the epoch becomes
    // 23:59:59.999999 on 1969-12-31, not a negative time of day.
    const auto micros = floor<microseconds>(time);
    const auto day = floor<days>(micros);
    const year_month_day date{day};
    const hh_mm_ss clock{micros - day};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%06lldZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
                  static_cast<long long>(clock.subseconds().count()));
    return buffer;
}

std::string quote_text(std::string_view text) {
    std::string out = "\"";
    append_clean(out, text, true);
    out += '"';
    return out;
}

std::string format_line(const Event& event) {
    std::string line = format_time(event.time);
    const std::string_view level = level_text(event.level);
    // Aligns the targets: WARN gets two blanks before it, ERROR one. The count is unsigned, so a
    // level text longer than six characters would wrap it to a huge number.
    line.append(1 + 5 - level.size(), ' ');
    line += level;
    line += ' ';
    append_clean(line, event.target, false);
    line += ": ";
    append_clean(line, event.message, false);
    for (const Field& field : event.fields) {
        line += ' ';
        append_clean(line, field.name, false);
        line += '=';
        // Verbatim only skips the quotation marks; the value is still cleaned, so a line feed in
        // it cannot split the line.
        if (field.kind == Field::Kind::Verbatim || !needs_quotes(field.value)) {
            append_clean(line, field.value, false);
        } else {
            line += quote_text(field.value);
        }
    }
    line += '\n';
    return line;
}

}  // namespace platform::log
