/*
 * Reads JSON on request: the caller asks for the next key, element or typed value, and the reader
 * moves index_ forward through the text and returns the value or an error with its place. A typed
 * read passes the colon left by a key, checks the value's first byte and then scans it; a wrong
 * kind goes to unexpected_value(), which names what it found. Open objects and arrays are tracked
 * by first_, with a flag for "no member yet", and by depth_, which caps the nesting. Nothing is
 * unwound after an error, so reading should stop there.
 */
#include "base/json_reader.h"

#include "base/debug_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "base/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace base {

// A number as offsets into the document, sign included. `magnitude` is the whole value just while
// `fits` holds: 1.5 leaves 1 in it, and an integer that is too long leaves the digits taken before
// the overflow.
struct JsonReader::Number {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool negative = false;
    bool integral = true;  // no fraction and no exponent
    bool fits = true;      // integral and within the 64-bit range of its sign
    std::uint64_t magnitude = 0;
};

namespace {

constexpr std::uint64_t kMinI64Magnitude = std::uint64_t{1} << 63;

bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool is_whitespace(unsigned char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Whether a decimal text that a parser refused as out of range is too large (rather than too small).
bool overflows(std::string_view text) {
    std::size_t i = text.starts_with('-') ? 1 : 0;
    // The power of ten of the first non-zero digit: 2 for "123", -3 for "0.00123".
    long long lead = 0;
    bool found = false;
    std::size_t integer_digits = 0;
    while (i + integer_digits < text.size() &&
           is_digit(static_cast<unsigned char>(text[i + integer_digits]))) {
        ++integer_digits;
    }
    for (std::size_t k = 0; k < integer_digits && !found; ++k) {
        if (text[i + k] != '0') {
            lead = static_cast<long long>(integer_digits - k) - 1;
            found = true;
        }
    }
    i += integer_digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (std::size_t k = 0; i < text.size() && is_digit(static_cast<unsigned char>(text[i])); ++k, ++i) {
            if (!found && text[i] != '0') {
                lead = -static_cast<long long>(k) - 1;
                found = true;
            }
        }
    }
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        // The cap at each step keeps a long row of exponent digits from overflowing the sum.
        for (; i < text.size(); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000LL);
        if (negative) exponent = -exponent;
    }
    // The text is known to be out of range, so the sign of its power of ten settles it: 1e400
    // gives 0 + 400, too large; 1e-400 gives 0 - 400, too small.
    return found && lead + exponent > 0;
}

// Correctly rounded value of a JSON number's text; nothing when it is beyond the type's range.
template <typename F>
std::optional<F> parse_float(std::string_view text) {
    F value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // from_chars() gives the same code for too large and too small, so the text has to tell them
    // apart.
    if (ec == std::errc::result_out_of_range) {
        if (overflows(text)) return std::nullopt;
        // Too small is no error: the value becomes zero and keeps its sign, so -1e-400 reads as
        // -0.0.
        return text.starts_with('-') ? -F{0} : F{0};
    }
    return value;
}

// A double the way type errors show it: shortest digits that read back, no exponent, at least one
// decimal ("1000.0", "0.0001", "-3.5").
std::string float_text(double value) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc()) return "?";
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    std::string out;
    if (text.starts_with('-')) {
        out += '-';
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    const std::string_view exponent_text = text.substr(e + 1);
    // from_chars() takes a minus but refuses a plus, so the plus is stepped over.
    std::from_chars(exponent_text.data() + (exponent_text.starts_with('+') ? 1 : 0),
                    exponent_text.data() + exponent_text.size(), exponent);
    const long long point = exponent + 1;  // digits before the decimal point
    const auto count = static_cast<long long>(digits.size());
    // 1e-04 has point -3, so three zeros go before its digit (0.0001); 1e+03 has point 4 and one
    // digit, so three zeros follow it (1000.0); 3.5e+00 has point 1 and is split after the 3.
    if (point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= count) {
        out += digits + std::string(static_cast<std::size_t>(point - count), '0') + ".0";
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point)) + "." +
               digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

std::string one_of(std::span<const std::string_view> names) {
    auto tick = [](std::string_view name) { return "`" + std::string(name) + "`"; };
    if (names.size() == 1) return tick(names[0]);
    if (names.size() == 2) return tick(names[0]) + " or " + tick(names[1]);
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i == 0 ? "" : ", ") + tick(names[i]);
    return out;
}

std::optional<unsigned> hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

}  // namespace

JsonReader::JsonReader(std::string_view text, JsonReaderOptions options)
    : document_(text), end_(text.size()), options_(options) {}

// Reads a part of the document in place: offsets still count from the document's start, so errors
// name the line and column in the whole text.
JsonReader::JsonReader(const JsonRawValue& raw, JsonReaderOptions options)
    : document_(raw.document), index_(raw.begin), end_(raw.end), options_(options) {}

// The few steps met before every value and key are inline: most of them find compact JSON.
[[gnu::always_inline]] inline std::optional<unsigned char> JsonReader::peek() const {
    if (index_ >= end_) return std::nullopt;
    return static_cast<unsigned char>(document_[index_]);
}

[[gnu::always_inline]] inline std::string_view JsonReader::bytes(std::size_t begin, std::size_t end) const {
    return {document_.data() + begin, end - begin};
}

[[gnu::always_inline]] inline std::optional<unsigned char> JsonReader::skip_whitespace() {
    while (index_ < end_ && is_whitespace(static_cast<unsigned char>(document_[index_]))) ++index_;
    return peek();
}

JsonError JsonReader::error_at(std::size_t index, std::string message) const {
    const std::string_view before = document_.substr(0, index);
    const std::size_t last_newline = before.rfind('\n');
    const std::size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
    const auto line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
    return JsonError{std::move(message), line, index - line_start};
}

// For a byte that was looked at but not consumed: unlike error(), this counts it in the column as
// if read, except at the end of the text, where there is none to count.
JsonError JsonReader::peek_error(std::string message) const {
    return error_at(std::min(end_, index_ + 1), std::move(message));
}

JsonError JsonReader::error(std::string message) const {
    return error_at(index_, std::move(message));
}

JsonError JsonReader::missing_field(std::string_view key) const {
    return error("missing field `" + std::string(key) + "`");
}

JsonError JsonReader::duplicate_field(std::string_view key) const {
    return error("duplicate field `" + std::string(key) + "`");
}

JsonError JsonReader::invalid_length(std::size_t length, std::string_view expected) const {
    return error("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

// Reads of a value start here, since the colon after a key is left unread until the value is
// wanted. The flag is cleared first, so a second call for the same value, as when expect_kind()
// hands over to unexpected_value(), does nothing.
[[gnu::always_inline]] inline JsonResult<void> JsonReader::prepare_value() {
    if (!pending_colon_) return {};
    pending_colon_ = false;
    if (index_ < end_ && document_[index_] == ':') {
        ++index_;
        return {};
    }
    return pass_spaced_colon();
}

JsonResult<void> JsonReader::pass_spaced_colon() {
    const auto c = skip_whitespace();
    if (!c) return std::unexpected(peek_error("EOF while parsing an object"));
    if (*c != ':') return std::unexpected(peek_error("expected `:`"));
    ++index_;
    return {};
}

// Runs before the bracket is consumed, so peek_error() points at it. With a max_depth of 128, 127
// containers may be open at once and the next is refused. The cap also bounds the recursion of
// skip_value_at_depth().
[[gnu::always_inline]] inline JsonResult<void> JsonReader::enter_container() {
    if (depth_ + 1 >= options_.max_depth) return std::unexpected(peek_error("recursion limit exceeded"));
    ++depth_;
    return {};
}

[[gnu::always_inline]] inline void JsonReader::leave_container() {
    if (depth_ > 0) --depth_;
}

// The first letter has been consumed by the caller. What follows the word is not looked at: in
// "truex" the x is left for the next step to refuse.
JsonResult<void> JsonReader::parse_ident(std::string_view rest) {
    for (char expected : rest) {
        if (index_ >= end_) return std::unexpected(error_at(index_, "EOF while parsing a value"));
        // Advancing before the comparison puts the wrong byte in the column: "nuxl" fails at
        // column 3.
        if (document_[index_++] != expected) return std::unexpected(error_at(index_, "expected ident"));
    }
    return {};
}

JsonResult<std::uint16_t> JsonReader::parse_hex4() {
    if (end_ - index_ < 4) return std::unexpected(error_at(end_, "EOF while parsing a string"));
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        const auto digit = hex_value(static_cast<unsigned char>(document_[index_++]));
        if (!digit) return std::unexpected(error_at(index_, "invalid escape"));
        value = value * 16 + *digit;
    }
    return static_cast<std::uint16_t>(value);
}

// Starts after the `u`. With no `out`, as when a value is skipped, the escape is checked and its
// character dropped.
JsonResult<void> JsonReader::parse_hex_escape(std::string* out) {
    const auto first = parse_hex4();
    if (!first) return std::unexpected(first.error());
    std::uint32_t code_point = *first;
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
        return std::unexpected(error_at(index_, "lone leading surrogate in hex escape"));
    }
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
        for (char expected : std::string_view("\\u")) {
            if (index_ >= end_) return std::unexpected(error_at(index_, "EOF while parsing a string"));
            if (document_[index_++] != expected) {
                return std::unexpected(error_at(index_, "unexpected end of hex escape"));
            }
        }
        const auto second = parse_hex4();
        if (!second) return std::unexpected(second.error());
        if (*second < 0xDC00 || *second > 0xDFFF) {
            return std::unexpected(error_at(index_, "lone leading surrogate in hex escape"));
        }
        code_point = 0x10000 + ((code_point - 0xD800) << 10) + (*second - 0xDC00u);
    }
    if (out) append_utf8(*out, static_cast<char32_t>(code_point));
    return {};
}

namespace {

// The bytes that end a run of a string's bytes taken as they are: the quote, the escape and the
// control characters.
constexpr std::array<bool, 256> kEndsPlainRun = [] {
    std::array<bool, 256> ends{};
    // 0x7f and the bytes from 0x80 up stay false: JSON allows them unescaped, and UTF-8 is checked
    // apart.
    for (std::size_t b = 0; b < 0x20; ++b) ends[b] = true;
    ends['"'] = true;
    ends['\\'] = true;
    return ends;
}();

// Multiplying by this copies a byte into all eight places: times 0x20 gives 0x2020202020202020.
constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The high bit of each byte of `word` (the first in memory least significant) that ends a plain run;
// exact up to the first such byte, which is all that is read of it.
constexpr std::uint64_t plain_run_ends(std::uint64_t word) {
    // Taking 1 from each byte sets the high bit of a zero one; `~w` drops bytes that had it set
    // already. A borrow can wrongly mark bytes after the first hit but not before it, so the
    // lowest mark stays exact.
    const auto zero_bytes = [](std::uint64_t w) { return (w - kEveryByte) & ~w & kHighBits; };
    // The same with 0x20: a smaller byte borrows and gets its high bit set, as 0x1f - 0x20 gives
    // 0xff.
    const std::uint64_t control = (word - kEveryByte * 0x20) & ~word & kHighBits;
    return control | zero_bytes(word ^ (kEveryByte * '"')) | zero_bytes(word ^ (kEveryByte * '\\'));
}

// Where the plain run from `at` ends in `text`: sixteen bytes at a time where the processor can, eight
// at a time while eight remain, one by one after that. `ascii` turns false when the run holds a byte
// beyond ASCII.
[[gnu::always_inline]] inline std::size_t plain_run_end(std::string_view text, std::size_t at, bool& ascii) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i escape = _mm_set1_epi8('\\');
    const __m128i last_control = _mm_set1_epi8(0x1F);
    unsigned high_bytes = 0;
    // `at` must not lie beyond the end, or the unsigned difference would wrap around.
    while (text.size() - at >= sizeof(__m128i)) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        // SSE2 has no unsigned less-than for bytes, so the minimum stands in: a byte equals
        // min(byte, 0x1f) just when it is at most 0x1f.
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, last_control), block);
        const __m128i ends =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, escape)), control);
        const auto end_bits = static_cast<unsigned>(_mm_movemask_epi8(ends));
        const auto high_bits = static_cast<unsigned>(_mm_movemask_epi8(block));
        if (end_bits != 0) {
            const auto before = static_cast<unsigned>(std::countr_zero(end_bits));
            // Bytes from the end on are not part of the run, so their high bits are masked out: an
            // end at place 3 keeps the bits of 0b111.
            if ((high_bytes | (high_bits & ((1U << before) - 1))) != 0) ascii = false;
            return at + before;
        }
        high_bytes |= high_bits;
        at += sizeof(__m128i);
    }
    if (high_bytes != 0) ascii = false;
#endif
    std::uint64_t seen = 0;
    // The first byte in memory must be the least significant for the lowest mark to be the first
    // hit; elsewhere the byte loop does the work.
    if constexpr (std::endian::native == std::endian::little) {
        while (text.size() - at >= sizeof(std::uint64_t)) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + at, sizeof word);
            if (const std::uint64_t ends = plain_run_ends(word); ends != 0) {
                // A mark sits in the top bit of its byte: bit 23, in the third byte, gives 2 bytes
                // before it.
                const auto before = static_cast<unsigned>(std::countr_zero(ends)) / 8;
                seen |= word & ((std::uint64_t{1} << (before * 8)) - 1);
                at += before;
                if ((seen & kHighBits) != 0) ascii = false;
                return at;
            }
            seen |= word;
            at += sizeof word;
        }
    }
    // Without an end byte this stops at the text's size, which the string parsers take for a
    // cut-off string.
    while (at < text.size() && !kEndsPlainRun[static_cast<unsigned char>(text[at])]) {
        seen |= static_cast<unsigned char>(text[at]);
        ++at;
    }
    if ((seen & kHighBits) != 0) ascii = false;
    return at;
}

}  // namespace

// Starts after the opening quote, which the caller has consumed, and leaves index_ past the
// closing one. Without escapes the result is a view into the document and `unescaped` is left
// alone; otherwise it is a view of `unescaped`, and the flag in StringBytes says which. A null
// `unescaped` asks for a check alone.
[[gnu::always_inline]] inline JsonResult<JsonReader::StringBytes> JsonReader::parse_string(
    std::string* unescaped) {
    // Most strings are one plain run up to the closing quote, kept as they are in the text.
    const std::size_t start = index_;
    bool ascii = true;  // ASCII is well-formed: only a run with other bytes is checked
    // The view ends at end_ but starts at the document's start, so offsets need no shifting.
    index_ = plain_run_end(bytes(0, end_), index_, ascii);
    if (index_ < end_ && document_[index_] == '"') {
        const std::string_view text = bytes(start, index_);
        ++index_;
        if (!ascii && !is_valid_utf8(text))
            return std::unexpected(error_at(index_, "invalid unicode code point"));
        return StringBytes{text, false};
    }
    return parse_string_after_run(start, ascii, unescaped);
}

// Goes on where the plain run from `segment` stopped at something other than a closing quote. Runs
// between escapes are copied whole by `flush`, with the escaped characters appended in between:
// a\nb gives a flush of a, a newline and, at the quote, a flush of b.
JsonResult<JsonReader::StringBytes> JsonReader::parse_string_after_run(std::size_t segment,
                                                                       bool segment_ascii,
                                                                       std::string* unescaped) {
    // Ill-formed UTF-8 is reported once the whole string has been read, as a string error.
    bool valid = true;
    bool escaped = false;
    auto flush = [&] {
        const std::string_view run = bytes(segment, index_);
        // Runs can be checked one by one: an escape cannot stand inside a UTF-8 sequence, so a
        // sequence cut by one is ill-formed anyway.
        valid = valid && (segment_ascii || is_valid_utf8(run));
        if (escaped && unescaped) unescaped->append(run);
    };
    while (true) {
        // `index_` is at the byte that ended the run from `segment`.
        if (index_ >= end_) return std::unexpected(error_at(end_, "EOF while parsing a string"));
        const auto c = static_cast<unsigned char>(document_[index_]);
        if (c == '"') {
            flush();
            ++index_;
            if (!valid) return std::unexpected(error_at(index_, "invalid unicode code point"));
            // A quote is reached here after at least one escape, since parse_string() handles
            // strings without, so the text is in the buffer, or nowhere if it was not asked for.
            return StringBytes{unescaped ? std::string_view(*unescaped) : std::string_view(), true};
        }
        if (c != '\\') {
            // Only a control character is left.
            ++index_;
            return std::unexpected(
                error_at(index_, "control character (\\u0000-\\u001F) found while parsing a string"));
        }
        // The buffer may hold an earlier string, so it is emptied at the first escape, before
        // `flush` copies the run ahead of it; `escaped` must be set by then or that run would be
        // lost.
        if (!escaped && unescaped) unescaped->clear();
        escaped = true;
        flush();
        ++index_;
        if (index_ >= end_) return std::unexpected(error_at(index_, "EOF while parsing a string"));
        const char escape = document_[index_++];
        const char* plain = nullptr;
        switch (escape) {
            case '"':
                plain = "\"";
                break;
            case '\\':
                plain = "\\";
                break;
            case '/':
                plain = "/";
                break;
            case 'b':
                plain = "\b";
                break;
            case 'f':
                plain = "\f";
                break;
            case 'n':
                plain = "\n";
                break;
            case 'r':
                plain = "\r";
                break;
            case 't':
                plain = "\t";
                break;
            case 'u': {
                if (auto hex = parse_hex_escape(unescaped); !hex) return std::unexpected(hex.error());
                break;
            }
            default:
                return std::unexpected(error_at(index_, "invalid escape"));
        }
        if (plain && unescaped) unescaped->append(plain);
        // The next run starts after the escape. plain_run_end() can clear its flag but not set it,
        // hence the reset to true.
        segment = index_;
        segment_ascii = true;
        index_ = plain_run_end(bytes(0, end_), index_, segment_ascii);
    }
}

// Walks the number from its sign to its last digit and leaves index_ after it; the byte that
// follows is mostly left to the next step. Too many digits are no error: `fits` turns false, and
// the text between `begin` and `end` remains for the floating-point reads.
JsonResult<JsonReader::Number> JsonReader::scan_number() {
    Number number;
    number.begin = index_;
    if (peek() == '-') {
        number.negative = true;
        ++index_;
    }
    const auto first = peek();
    if (!first) return std::unexpected(error_at(index_, "EOF while parsing a value"));
    ++index_;
    if (*first == '0') {
        // No digit may follow a leading zero: 01 is refused, while 0, 0.5 and 0e1 pass.
        if (const auto next = peek(); next && is_digit(*next))
            return std::unexpected(peek_error("invalid number"));
    } else if (is_digit(*first)) {
        number.magnitude = *first - '0';
        for (auto next = peek(); next && is_digit(*next); next = peek()) {
            const unsigned digit = *next - '0';
            // Checked before multiplying: at 1844674407370955161 another 5 gives exactly
            // UINT64_MAX and passes, while a 6 fails, as (UINT64_MAX - 6) / 10 is
            // 1844674407370955160.
            if (number.fits && number.magnitude > (UINT64_MAX - digit) / 10) number.fits = false;
            if (number.fits) number.magnitude = number.magnitude * 10 + digit;
            ++index_;
        }
    } else {
        return std::unexpected(error_at(index_, "invalid number"));
    }
    if (peek() == '.') {
        ++index_;
        number.integral = false;
        const auto next = peek();
        if (!next) return std::unexpected(peek_error("EOF while parsing a value"));
        if (!is_digit(*next)) return std::unexpected(peek_error("invalid number"));
        for (auto more = peek(); more && is_digit(*more); more = peek()) ++index_;
    }
    if (peek() == 'e' || peek() == 'E') {
        ++index_;
        number.integral = false;
        if (peek() == '+' || peek() == '-') ++index_;
        const auto next = peek();
        if (!next) return std::unexpected(error_at(index_, "EOF while parsing a value"));
        ++index_;
        if (!is_digit(*next)) return std::unexpected(error_at(index_, "invalid number"));
        for (auto more = peek(); more && is_digit(*more); more = peek()) ++index_;
    }
    number.end = index_;
    // -9223372036854775808 still fits, one lower does not. -0 fits too, with `negative` set and
    // magnitude 0.
    if (!number.integral || (number.negative && number.magnitude > kMinI64Magnitude)) number.fits = false;
    return number;
}

// Parses the text again rather than converting `magnitude`, which may lack digits.
JsonResult<double> JsonReader::number_as_double(const Number& number) const {
    const auto value = parse_float<double>(document_.substr(number.begin, number.end - number.begin));
    if (!value) return std::unexpected(error_at(number.end, "number out of range"));
    return *value;
}

// Reads the wrong value in order to name it, so a malformed one gives its own syntax error
// instead: "tru" where a number is wanted ends as an EOF error. An array or object is named by its
// bracket, which stays unread and out of the column.
JsonError JsonReader::unexpected_value(std::string_view expected) {
    if (auto ready = prepare_value(); !ready) return ready.error();
    const auto c = skip_whitespace();
    if (!c) return peek_error("EOF while parsing a value");
    const bool quoted = options_.found_values == JsonFoundValues::Quoted;
    std::string found;
    switch (*c) {
        case 'n':
            ++index_;
            if (auto ident = parse_ident("ull"); !ident) return ident.error();
            found = "null";
            break;
        case 't':
        case 'f': {
            ++index_;
            const bool value = *c == 't';
            if (auto ident = parse_ident(value ? "rue" : "alse"); !ident) return ident.error();
            found = quoted ? (value ? "boolean `true`" : "boolean `false`") : "boolean";
            break;
        }
        case '"': {
            ++index_;
            std::string unescaped;
            const auto string = parse_string(&unescaped);
            if (!string) return string.error();
            found = quoted ? "string " + debug_quoted(string->text) : "string";
            break;
        }
        case '[':
            found = "sequence";
            break;
        case '{':
            found = "map";
            break;
        default: {
            if (*c != '-' && !is_digit(*c)) return peek_error("expected value");
            const auto number = scan_number();
            if (!number) return number.error();
            if (number->fits) {
                const bool minus = number->negative && number->magnitude != 0;
                found = quoted ? "integer `" + std::string(minus ? "-" : "") +
                                     std::to_string(number->magnitude) + "`"
                               : "integer";
            } else {
                // Fractions, exponents and integers beyond 64 bits end up here:
                // 18446744073709551616 is shown as 18446744073709552000.0, while 1e400 gives the
                // range error instead.
                const auto value = number_as_double(*number);
                if (!value) return value.error();
                found = quoted ? "floating point `" + float_text(*value) + "`" : "floating point";
            }
        }
    }
    return error_at(index_, "invalid type: " + found + ", expected " + std::string(expected));
}

namespace {

// The kind of value each byte starts; nothing for a byte that starts none.
constexpr std::array<std::optional<JsonKind>, 256> kKindStartedBy = [] {
    std::array<std::optional<JsonKind>, 256> kinds{};
    kinds['n'] = JsonKind::Null;
    kinds['t'] = JsonKind::Bool;
    kinds['f'] = JsonKind::Bool;
    kinds['"'] = JsonKind::String;
    kinds['['] = JsonKind::Array;
    kinds['{'] = JsonKind::Object;
    kinds['-'] = JsonKind::Number;
    for (unsigned char digit = '0'; digit <= '9'; ++digit) kinds[digit] = JsonKind::Number;
    return kinds;
}();

}  // namespace

// Passes the colon and whitespace but leaves the value unread, so it can be repeated and a read of
// the same value can follow.
JsonResult<JsonKind> JsonReader::peek_kind() {
    if (auto ready = prepare_value(); !ready) return std::unexpected(ready.error());
    const auto c = skip_whitespace();
    if (!c) return std::unexpected(peek_error("EOF while parsing a value"));
    const auto kind = kKindStartedBy[*c];
    if (!kind) return std::unexpected(peek_error("expected value"));
    return *kind;
}

// The gate of the typed reads. On success index_ is at the value's first byte, still unread; on
// failure the value may have been partly or wholly consumed for the message.
[[gnu::always_inline]] inline JsonResult<void> JsonReader::expect_kind(JsonKind wanted,
                                                                       std::string_view expected) {
    if (auto ready = prepare_value(); !ready) return ready;
    const auto c = skip_whitespace();
    if (c && kKindStartedBy[*c] == wanted) return {};
    // Also the end of the text and a byte that starts no value, as peek_kind() names them.
    return std::unexpected(unexpected_value(expected));
}

JsonResult<bool> JsonReader::read_bool(std::string_view expected) {
    if (auto ready = expect_kind(JsonKind::Bool, expected); !ready) return std::unexpected(ready.error());
    const bool value = document_[index_++] == 't';
    if (auto ident = parse_ident(value ? "rue" : "alse"); !ident) return std::unexpected(ident.error());
    return value;
}

JsonResult<std::string> JsonReader::read_string(std::string_view expected) {
    std::string text;
    if (auto read = read_string_into(text, expected); !read) return std::unexpected(read.error());
    return text;
}

// Fills the caller's string, so its storage can be used again. A wrong kind leaves `out` as it
// was; an error inside a string with escapes can leave it half filled.
JsonResult<void> JsonReader::read_string_into(std::string& out, std::string_view expected) {
    if (auto ready = expect_kind(JsonKind::String, expected); !ready) return ready;
    ++index_;
    const auto string = parse_string(&out);
    if (!string) return std::unexpected(string.error());
    if (!string->unescaped) {
        // For the empty strings of a fresh record, appending takes a shorter path than assign().
        out.clear();
        out.append(string->text);
    }
    return {};
}

// Returns the number as written, a view into the document: 1.10 keeps its last zero, and 1e999 is
// no error, as the grammar is checked but not the range.
JsonResult<std::string_view> JsonReader::read_number_text(std::string_view expected) {
    if (auto ready = expect_kind(JsonKind::Number, expected); !ready) return std::unexpected(ready.error());
    const auto number = scan_number();
    if (!number) return std::unexpected(number.error());
    return document_.substr(number->begin, number->end - number->begin);
}

// Hands back sign and magnitude within 64 bits. 1.0 and 1e2 are refused, since a fraction or
// exponent makes a number non-integral here whatever its value.
JsonResult<JsonReader::Integer> JsonReader::read_integer_token(std::string_view expected) {
    if (auto ready = expect_kind(JsonKind::Number, expected); !ready) return std::unexpected(ready.error());
    // Kept for going back: unexpected_value() has to scan the number from its start.
    const std::size_t start = index_;
    const auto number = scan_number();
    if (!number) return std::unexpected(number.error());
    if (number->fits) return Integer{number->negative, number->magnitude};
    // Not an integer of the 64-bit range: the type error names it as the floating-point number it is.
    index_ = start;
    return std::unexpected(unexpected_value(expected));
}

JsonError JsonReader::out_of_range(const Integer& value, std::string_view expected) const {
    if (options_.found_values == JsonFoundValues::KindOnly) {
        return error("invalid value: integer, expected " + std::string(expected));
    }
    return error("invalid value: integer `" + std::string(value.negative ? "-" : "") +
                 std::to_string(value.magnitude) + "`, expected " + std::string(expected));
}

JsonResult<double> JsonReader::read_f64(std::string_view expected) {
    if (auto ready = expect_kind(JsonKind::Number, expected); !ready) return std::unexpected(ready.error());
    const auto number = scan_number();
    if (!number) return std::unexpected(number.error());
    return number_as_double(*number);
}

JsonResult<float> JsonReader::read_f32(std::string_view expected) {
    if (auto ready = expect_kind(JsonKind::Number, expected); !ready) return std::unexpected(ready.error());
    const auto number = scan_number();
    if (!number) return std::unexpected(number.error());
    // Straight to float, since going through double would round twice. 1e39, fine as a double, is
    // out of range here.
    const auto value = parse_float<float>(document_.substr(number->begin, number->end - number->begin));
    if (!value) return std::unexpected(error_at(number->end, "number out of range"));
    return *value;
}

// False leaves the value unread for the read that follows; the colon is already passed, which
// prepare_value() allows for. The end of the text also gives false, so the next read reports it.
JsonResult<bool> JsonReader::read_null_if_present() {
    if (auto ready = prepare_value(); !ready) return std::unexpected(ready.error());
    if (skip_whitespace() != 'n') return false;
    ++index_;
    if (auto ident = parse_ident("ull"); !ident) return std::unexpected(ident.error());
    return true;
}

JsonResult<void> JsonReader::read_null(std::string_view expected) {
    if (auto ready = expect_kind(JsonKind::Null, expected); !ready) return std::unexpected(ready.error());
    ++index_;
    return parse_ident("ull");
}

// Gives the variant's index in `variants`, taken from "name" or {"name": null}. The object form is
// read to its closing brace within this call, so it uses depth_ but puts nothing on first_.
JsonResult<std::size_t> JsonReader::read_unit_variant(std::span<const std::string_view> variants) {
    auto find = [&](const std::string& name) -> JsonResult<std::size_t> {
        const auto found = std::find(variants.begin(), variants.end(), name);
        if (found != variants.end()) return static_cast<std::size_t>(found - variants.begin());
        std::string message = "unknown variant `" + name + "`, ";
        message += variants.empty() ? "there are no variants" : "expected " + one_of(variants);
        return std::unexpected(error(std::move(message)));
    };
    if (auto ready = prepare_value(); !ready) return std::unexpected(ready.error());
    const auto c = skip_whitespace();
    if (!c) return std::unexpected(peek_error("EOF while parsing a value"));
    if (*c == '"') {
        const auto name = read_string();
        if (!name) return std::unexpected(name.error());
        return find(*name);
    }
    if (*c != '{') return std::unexpected(peek_error("expected value"));
    // {"variant": null}
    if (auto entered = enter_container(); !entered) return std::unexpected(entered.error());
    ++index_;
    const auto name = read_string("variant identifier");
    if (!name) return std::unexpected(name.error());
    const auto index = find(*name);
    if (!index) return index;
    // As after a key from next_key_view(): lets read_null() pass the colon.
    pending_colon_ = true;
    if (auto unit = read_null("unit"); !unit) return std::unexpected(unit.error());
    leave_container();
    const auto close = skip_whitespace();
    if (!close) return std::unexpected(error("EOF while parsing an object"));
    if (*close != '}') return std::unexpected(error("expected value"));
    ++index_;
    return index;
}

// After this the caller loops on next_key() or next_key_view() until it yields no key, which
// closes the object. The depth is checked before the brace is consumed and before first_ grows, so
// a refusal changes neither.
JsonResult<void> JsonReader::begin_object(std::string_view expected) {
    if (auto ready = expect_kind(JsonKind::Object, expected); !ready) return std::unexpected(ready.error());
    if (auto entered = enter_container(); !entered) return entered;
    ++index_;
    first_.push_back(1);
    return {};
}

JsonResult<std::optional<std::string>> JsonReader::next_key() {
    std::string unescaped;
    const auto key = next_key_view(unescaped);
    if (!key) return std::unexpected(key.error());
    if (!*key) return std::nullopt;
    return std::string(**key);
}

// The view points into the document, or into `unescaped` if the key has escapes, so it then holds
// just until that buffer is used again. An empty optional means the object was closed.
JsonResult<std::optional<std::string_view>> JsonReader::next_key_view(std::string& unescaped) {
    if (first_.empty()) return std::unexpected(error("no object or array is open"));
    if (pending_colon_) {
        // The caller left the previous value unread.
        if (auto skipped = skip_value(); !skipped) return std::unexpected(skipped.error());
    }
    auto c = skip_whitespace();
    if (!c) return std::unexpected(peek_error("EOF while parsing an object"));
    if (*c == '}') {
        ++index_;
        first_.pop_back();
        leave_container();
        return std::nullopt;
    }
    if (first_.back()) {
        first_.back() = 0;
        if (*c != '"') return std::unexpected(peek_error("key must be a string"));
    } else if (*c == ',') {
        ++index_;
        c = skip_whitespace();
        if (!c) return std::unexpected(peek_error("EOF while parsing a value"));
        if (*c == '}') return std::unexpected(peek_error("trailing comma"));
        if (*c != '"') return std::unexpected(peek_error("key must be a string"));
    } else {
        return std::unexpected(peek_error("expected `,` or `}`"));
    }
    ++index_;
    const auto key = parse_string(&unescaped);
    if (!key) return std::unexpected(key.error());
    pending_colon_ = true;
    return key->text;
}

// The caller then asks next_element() before each element; its false closes the array, or
// end_array() does when the length is known.
JsonResult<void> JsonReader::begin_array(std::string_view expected) {
    if (auto ready = expect_kind(JsonKind::Array, expected); !ready) return std::unexpected(ready.error());
    if (auto entered = enter_container(); !entered) return entered;
    ++index_;
    first_.push_back(1);
    return {};
}

// True puts the reader at an element the caller must read before asking again: unlike
// next_key_view(), this skips nothing, and an unread element would be met as a missing comma.
JsonResult<bool> JsonReader::next_element() {
    if (first_.empty()) return std::unexpected(error("no object or array is open"));
    auto c = skip_whitespace();
    if (!c) return std::unexpected(peek_error("EOF while parsing a list"));
    if (*c == ']') {
        ++index_;
        first_.pop_back();
        leave_container();
        return false;
    }
    if (first_.back()) {
        first_.back() = 0;
        return true;
    }
    if (*c != ',') return std::unexpected(peek_error("expected `,` or `]`"));
    ++index_;
    c = skip_whitespace();
    if (!c) return std::unexpected(peek_error("EOF while parsing a value"));
    if (*c == ']') return std::unexpected(peek_error("trailing comma"));
    return true;
}

// Closes an array whose length the caller knows. A further element is an error: in [1,2] after the
// 1, the comma is consumed and column 4, that of the 2, is reported.
JsonResult<void> JsonReader::end_array() {
    if (first_.empty()) return std::unexpected(error("no object or array is open"));
    const auto c = skip_whitespace();
    if (!c) return std::unexpected(peek_error("EOF while parsing a list"));
    if (*c == ']') {
        ++index_;
        first_.pop_back();
        leave_container();
        return {};
    }
    if (*c == ',') {
        ++index_;
        if (skip_whitespace() == ']') return std::unexpected(peek_error("trailing comma"));
    }
    return std::unexpected(peek_error("trailing characters"));
}

// Checks the grammar of what it passes over, strings and their UTF-8 included, but not the range
// of numbers: 1e999 is skipped without an error.
JsonResult<void> JsonReader::skip_value() {
    if (auto ready = prepare_value(); !ready) return ready;
    return skip_value_at_depth();
}

// Calls itself for nested values, with enter_container() bounding how deep. Containers opened here
// are also closed here, so first_ is not needed.
JsonResult<void> JsonReader::skip_value_at_depth() {
    const auto c = skip_whitespace();
    if (!c) return std::unexpected(peek_error("EOF while parsing a value"));
    switch (*c) {
        case 'n':
            ++index_;
            return parse_ident("ull");
        case 't':
            ++index_;
            return parse_ident("rue");
        case 'f':
            ++index_;
            return parse_ident("alse");
        case '"': {
            ++index_;
            const auto string = parse_string(nullptr);
            if (!string) return std::unexpected(string.error());
            return {};
        }
        case '[':
        case '{': {
            const bool array = *c == '[';
            if (auto entered = enter_container(); !entered) return entered;
            ++index_;
            const char close = array ? ']' : '}';
            const char* eof = array ? "EOF while parsing a list" : "EOF while parsing an object";
            auto next = skip_whitespace();
            if (!next) return std::unexpected(peek_error(eof));
            // Empty containers are settled before the loop; inside it a value must follow, so [1,]
            // fails at the bracket with "expected value".
            if (*next == close) {
                ++index_;
                leave_container();
                return {};
            }
            while (true) {
                if (!array) {
                    next = skip_whitespace();
                    if (!next) return std::unexpected(peek_error(eof));
                    if (*next != '"') return std::unexpected(peek_error("key must be a string"));
                    ++index_;
                    if (auto key = parse_string(nullptr); !key) return std::unexpected(key.error());
                    next = skip_whitespace();
                    if (!next) return std::unexpected(peek_error(eof));
                    if (*next != ':') return std::unexpected(peek_error("expected `:`"));
                    ++index_;
                }
                if (auto value = skip_value_at_depth(); !value) return value;
                next = skip_whitespace();
                if (!next) return std::unexpected(peek_error(eof));
                if (*next == ',') {
                    ++index_;
                    continue;
                }
                if (*next == close) {
                    ++index_;
                    leave_container();
                    return {};
                }
                return std::unexpected(peek_error(array ? "expected `,` or `]`" : "expected `,` or `}`"));
            }
        }
        default:
            if (*c == '-' || is_digit(*c)) {
                const auto number = scan_number();
                if (!number) return std::unexpected(number.error());
                return {};
            }
            return std::unexpected(peek_error("expected value"));
    }
}

JsonResult<JsonRawValue> JsonReader::capture_value() {
    if (auto ready = prepare_value(); !ready) return std::unexpected(ready.error());
    skip_whitespace();
    const std::size_t begin = index_;
    if (auto skipped = skip_value_at_depth(); !skipped) return std::unexpected(skipped.error());
    // The range is in offsets of the whole document, as the constructor taking a JsonRawValue
    // expects.
    return JsonRawValue{document_, begin, index_};
}

// For the end of reading: after the outermost value only whitespace may be left up to end_.
JsonResult<void> JsonReader::finish() {
    if (skip_whitespace()) return std::unexpected(peek_error("trailing characters"));
    return {};
}

}  // namespace base
