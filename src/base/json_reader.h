#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_error.h"

namespace base {

// The JSON type of the next value, as seen from its first byte.
enum class JsonKind { Null, Bool, Number, String, Array, Object };

// How a type error names the value it found. Bodies from outside may carry private text, so their readers
// can name only the kind ("invalid type: string, expected u32") instead of quoting the value
// ("invalid type: string \"abc\", expected u32").
enum class JsonFoundValues { Quoted, KindOnly };

struct JsonReaderOptions {
    // The container that would open this many levels fails with "recursion limit exceeded"
    // (with 128, 127 nested levels read).
    std::size_t max_depth = 128;
    JsonFoundValues found_values = JsonFoundValues::Quoted;
};

// One value kept as its text (already checked to be well-formed), to be read later by a JsonReader of its
// own; errors from that reader still name the line and column in the whole document.
struct JsonRawValue {
    std::string_view document;
    std::size_t begin = 0;
    std::size_t end = 0;

    [[nodiscard]] std::string_view text() const { return document.substr(begin, end - begin); }
};

// A strict, single-pass pull reader over one JSON text (RFC 8259 and nothing more: no byte-order mark,
// comments, trailing commas, NaN, or invalid UTF-8 in strings). Values are read in document order straight
// into the caller's records, so the first problem in the text is the one reported. Error texts and
// positions follow the wording that the documents' readers name ("invalid type: …, expected …",
// "EOF while parsing an object", "trailing characters", …).
//
// Objects: begin_object(), then next_key() until it gives nothing (the closing brace is then consumed);
// after a key, read its value with any read_* call or skip_value(). Arrays: begin_array(), then
// next_element() before every element until it gives false (closing bracket consumed), or end_array()
// when no further element is accepted. Every read_* call first skips whitespace.
// A key given twice is a record's error (read_json_record); a map read with next_key() sees every member,
// and a skipped value is only checked for well-formedness.
class JsonReader {
public:
    explicit JsonReader(std::string_view text, JsonReaderOptions options = {});
    explicit JsonReader(const JsonRawValue& raw, JsonReaderOptions options = {});

    // Kind of the next value, without consuming it. Fails at the end of the text ("EOF while parsing a
    // value") or on a byte that starts no value ("expected value").
    JsonResult<JsonKind> peek_kind();

    // `expected` is the expectation named by a type error, e.g. "a string", "struct Settings".
    JsonResult<bool> read_bool(std::string_view expected = "a boolean");
    JsonResult<std::string> read_string(std::string_view expected = "a string");
    // The same string into `out`, whose storage is reused; on failure `out` holds no particular text.
    JsonResult<void> read_string_into(std::string& out, std::string_view expected = "a string");
    // A number's raw text, checked against the JSON grammar (exact values for the caller to convert).
    JsonResult<std::string_view> read_number_text(std::string_view expected = "a number");

    // An integer of the target's exact range: only a JSON number without fraction or exponent; "-0" is 0.
    // Out of range: "invalid value: integer `300`, expected u8"; a fraction, exponent or a number beyond the
    // 64-bit range: "invalid type: floating point `3.0`, expected u8".
    template <std::integral T>
    JsonResult<T> read_integer(std::string_view expected = integer_name<T>());
    JsonResult<std::uint64_t> read_u64() { return read_integer<std::uint64_t>(); }
    JsonResult<std::int64_t> read_i64() { return read_integer<std::int64_t>(); }
    JsonResult<std::uint32_t> read_u32() { return read_integer<std::uint32_t>(); }

    // Any JSON number, correctly rounded to the target (integers included); beyond its range
    // "number out of range".
    JsonResult<float> read_f32(std::string_view expected = "f32");
    JsonResult<double> read_f64(std::string_view expected = "f64");

    // For optional values: consumes a `null` and gives true, or leaves any other value and gives false.
    JsonResult<bool> read_null_if_present();
    // A value that must be `null`.
    JsonResult<void> read_null(std::string_view expected = "unit");

    // A string that must be one of `variants` (or, as the documents also allow, an object whose only key is
    // one of them with a null value); gives its index. Otherwise
    // "unknown variant `Dark`, expected one of `system`, `light`, `dark`".
    JsonResult<std::size_t> read_unit_variant(std::span<const std::string_view> variants);

    JsonResult<void> begin_object(std::string_view expected = "a map");
    // The next key, unescaped; nothing once the object ends (its closing brace is consumed).
    JsonResult<std::optional<std::string>> next_key();
    // The same key without a copy: a view of the text when the key holds no escape, else of `unescaped`,
    // which it is unescaped into. Valid until `unescaped` changes.
    JsonResult<std::optional<std::string_view>> next_key_view(std::string& unescaped);

    JsonResult<void> begin_array(std::string_view expected = "a sequence");
    // True when an element follows; false when the array ends (its closing bracket is consumed).
    JsonResult<bool> next_element();
    // The array must end here: a further element is "trailing characters".
    JsonResult<void> end_array();

    // Checks one value of any shape for well-formedness and drops it.
    JsonResult<void> skip_value();
    // Checks one value and keeps it as text.
    JsonResult<JsonRawValue> capture_value();

    // Consumes the next value and gives the type error for it ("invalid type: string \"x\", expected u32"),
    // or the syntax error met while reading it.
    [[nodiscard]] JsonError unexpected_value(std::string_view expected);

    // Only whitespace may remain: anything else is "trailing characters".
    JsonResult<void> finish();
    // How much of the text is not yet consumed, in bytes.
    [[nodiscard]] std::size_t bytes_left() const { return end_ - index_; }

    // Errors placed where the reader stands now (after the last byte it consumed), for the caller's own
    // rules.
    [[nodiscard]] JsonError error(std::string message) const;
    [[nodiscard]] JsonError missing_field(std::string_view key) const;    // "missing field `key`"
    [[nodiscard]] JsonError duplicate_field(std::string_view key) const;  // "duplicate field `key`"
    // "invalid length 1, expected struct X with 2 elements"
    [[nodiscard]] JsonError invalid_length(std::size_t length, std::string_view expected) const;

    template <std::integral T>
    static constexpr std::string_view integer_name();

private:
    struct Integer {
        bool negative = false;
        std::uint64_t magnitude = 0;
    };
    struct Number;
    // A string's bytes: in the text when it holds no escape, otherwise in the buffer it was unescaped into.
    struct StringBytes {
        std::string_view text;
        bool unescaped = false;
    };

    // Reads an integer token; numbers that are no integer of the 64-bit range fail as type errors.
    JsonResult<Integer> read_integer_token(std::string_view expected);
    [[nodiscard]] JsonError out_of_range(const Integer& value, std::string_view expected) const;

    [[nodiscard]] std::optional<unsigned char> peek() const;
    // The text's bytes from `begin` to `end`, both within it (no check, unlike substr()).
    [[nodiscard]] std::string_view bytes(std::size_t begin, std::size_t end) const;
    std::optional<unsigned char> skip_whitespace();
    [[nodiscard]] JsonError error_at(std::size_t index, std::string message) const;
    [[nodiscard]] JsonError peek_error(std::string message) const;
    // Passes the colon after a key that was read (an object's value follows it).
    JsonResult<void> prepare_value();
    // The same where whitespace comes before the colon, or something else in its place.
    JsonResult<void> pass_spaced_colon();
    // The next value must be of `kind`; otherwise the type error naming `expected`.
    JsonResult<void> expect_kind(JsonKind kind, std::string_view expected);
    JsonResult<void> enter_container();
    void leave_container();
    JsonResult<void> parse_ident(std::string_view rest);
    // The rest of a string after its opening quote. Escapes are unescaped into `*unescaped` (replacing what
    // it held); without `unescaped` the string is only checked and an escaped one gives no text.
    JsonResult<StringBytes> parse_string(std::string* unescaped);
    // The rest of a string whose first run, from `segment`, ended at something other than the closing quote.
    JsonResult<StringBytes> parse_string_after_run(std::size_t segment, bool segment_ascii,
                                                   std::string* unescaped);
    JsonResult<void> parse_hex_escape(std::string* out);
    JsonResult<std::uint16_t> parse_hex4();
    JsonResult<Number> scan_number();
    JsonResult<double> number_as_double(const Number& number) const;
    JsonResult<void> skip_value_at_depth();

    std::string_view document_;
    std::size_t index_ = 0;
    std::size_t end_ = 0;
    JsonReaderOptions options_;
    std::size_t depth_ = 0;
    bool pending_colon_ = false;
    // Per open container: whether its first member or element is still to come (bytes, not bits: read for
    // every member).
    std::vector<std::uint8_t> first_;
};

template <std::integral T>
constexpr std::string_view JsonReader::integer_name() {
    constexpr bool is_signed = std::numeric_limits<T>::is_signed;
    constexpr int bits = std::numeric_limits<T>::digits + (is_signed ? 1 : 0);
    if constexpr (bits == 8) return is_signed ? "i8" : "u8";
    if constexpr (bits == 16) return is_signed ? "i16" : "u16";
    if constexpr (bits == 32) return is_signed ? "i32" : "u32";
    return is_signed ? "i64" : "u64";
}

template <std::integral T>
JsonResult<T> JsonReader::read_integer(std::string_view expected) {
    static_assert(!std::same_as<T, bool>, "read_bool reads booleans");
    auto value = read_integer_token(expected);
    if (!value) return std::unexpected(value.error());
    if (value->magnitude == 0) return T{0};
    if (value->negative) {
        if constexpr (!std::numeric_limits<T>::is_signed) {
            return std::unexpected(out_of_range(*value, expected));
        } else {
            constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + 1;
            if (value->magnitude > limit) return std::unexpected(out_of_range(*value, expected));
            return static_cast<T>(-static_cast<std::int64_t>(value->magnitude - 1) - 1);
        }
    }
    if (value->magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return std::unexpected(out_of_range(*value, expected));
    }
    return static_cast<T>(value->magnitude);
}

}  // namespace base
