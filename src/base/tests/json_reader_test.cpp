/*
 * Runs small documents through the JSON reader and compares the value, or the exact error text
 * with its position, with what is expected. Each Reading wraps one reader call in outcome(), which
 * turns success and failure alike into a string, so one table can hold both kinds of row. Other
 * tests slide special bytes across the string scan's block borders, read a captured value through
 * a second reader, and format errors built by hand.
 */
#include "base/json_reader.h"

#include <gtest/gtest.h>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>

#include "base/json_record.h"

namespace base {
namespace {

// Each reading gives the value as text, or the error's full display text.
using Reading = std::function<std::string(std::string_view)>;

// Runs one reading over a whole document. An error may come from the reading or from the document
// around it: for "{} {}" the reading is content with the first value, and the trailing characters
// still fail the row.
template <typename Read>
std::string outcome(std::string_view text, Read read, JsonReaderOptions options = {}) {
    auto value = read_json_document(
        text, [&](JsonReader& reader) -> JsonResult<std::string> { return read(reader); }, options);
    return value ? *value : value.error().display();
}

// Without a format or precision, to_chars writes the shortest text that reads back as the same T.
// That keeps a float's 0.1 as "0.1" and shows the sign of negative zero as "-0", which the table
// relies on.
template <typename T>
std::string shortest(T value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : "?";
}

// Builds a Reading from a single reader call. The returned function outlives this call, so it
// holds read and found by copy; the inner lambda may take references because it runs only inside
// outcome(). T chooses how the value is printed, which is why kBool uses int and would show true
// as "1".
template <typename T, typename Read>
Reading reading(Read read, JsonFoundValues found = JsonFoundValues::Quoted) {
    return [read, found](std::string_view text) {
        return outcome(
            text,
            [&](JsonReader& reader) -> JsonResult<std::string> {
                auto value = read(reader);
                if (!value) return std::unexpected(value.error());
                // The branches are picked at compile time because std::to_string does not accept a
                // string. Floating point goes through shortest(), as std::to_string would not give
                // the shortest exact form.
                if constexpr (std::is_same_v<T, std::string>) {
                    return *value;
                } else if constexpr (std::is_floating_point_v<T>) {
                    return shortest(*value);
                } else {
                    return std::to_string(*value);
                }
            },
            JsonReaderOptions{.found_values = found});
    };
}

// Skipping checks the grammar but not whether a number fits a type: "1e400" is "ok" here and out
// of range for kF64.
const Reading kAny = [](std::string_view text) {
    return outcome(text, [](JsonReader& reader) -> JsonResult<std::string> {
        if (auto skipped = reader.skip_value(); !skipped) return std::unexpected(skipped.error());
        return "ok";
    });
};
const Reading kString = reading<std::string>([](JsonReader& r) { return r.read_string(); });
const Reading kBool = reading<int>([](JsonReader& r) { return r.read_bool(); });
const Reading kU64 = reading<std::uint64_t>([](JsonReader& r) { return r.read_u64(); });
// An integer is named as such in errors while it fits u64: 9223372036854775808 is one too large
// for i64 and is still reported as an integer. 18446744073709551616 is one past u64 and is
// reported as a floating point number, with the digits of its rounded value.
const Reading kI64 = reading<std::int64_t>([](JsonReader& r) { return r.read_i64(); });
const Reading kU32 = reading<std::uint32_t>([](JsonReader& r) { return r.read_u32(); });
// The text must be rounded to float in one step. 1.00000005960464478 lies just above the midpoint
// between 1 and the next float, so it gives 1.0000001. Rounded to double first, it would land
// exactly on the midpoint and then fall to 1.
const Reading kF32 = reading<float>([](JsonReader& r) { return r.read_f32(); });
// The two ends of the range differ: 1e400 is an error, while -1e-400 is too small to represent and
// becomes zero with its sign kept.
const Reading kF64 = reading<double>([](JsonReader& r) { return r.read_f64(); });
// With KindOnly the error says what kind of value was found but leaves out its content: "secret"
// is reported as "string", and 1.5 as "floating point".
const Reading kStringKindOnly =
    reading<std::string>([](JsonReader& r) { return r.read_string(); }, JsonFoundValues::KindOnly);
const Reading kI64KindOnly =
    reading<std::int64_t>([](JsonReader& r) { return r.read_i64(); }, JsonFoundValues::KindOnly);
// The reader returns a position in kThemes, which is turned back into the name, so a row also
// proves that the right index came out. Both a plain string and an object with one null member are
// accepted as a variant.
const Reading kTheme = [](std::string_view text) {
    static constexpr std::array<std::string_view, 3> kThemes{"system", "light", "dark"};
    return outcome(text, [](JsonReader& reader) -> JsonResult<std::string> {
        auto index = reader.read_unit_variant(kThemes);
        if (!index) return std::unexpected(index.error());
        return std::string(kThemes[*index]);
    });
};
// Reads elements through read_json_array, whose error wording differs from skipping: "[1,]" is a
// "trailing comma" here and "expected value" for kAny. An error from the callback is passed on as
// the array's own.
const Reading kU64Array = [](std::string_view text) {
    return outcome(text, [](JsonReader& reader) -> JsonResult<std::string> {
        std::string all;
        auto read = read_json_array(reader, [&](JsonReader& r) -> JsonResult<void> {
            auto value = r.read_u64();
            if (!value) return std::unexpected(value.error());
            all += std::to_string(*value) + ";";
            return {};
        });
        if (!read) return std::unexpected(read.error());
        return all;
    });
};

struct Case {
    std::string_view text;
    // Points at one of the Reading constants above, which live as long as the program, so the rows
    // need no copies of them.
    const Reading* read;
    std::string_view expected;
};

TEST(JsonReaderTest, DocumentsGiveTheirValueOrTheirExactError) {
    // 127 nested arrays are the deepest that pass. In the text of 200 brackets the 128th is
    // refused, which gives column 128, well before the text runs out.
    const std::string deep_ok = std::string(127, '[') + std::string(127, ']');
    const std::string too_deep = std::string(200, '[');
    // Columns count bytes, not characters, and start at 1; column 0 means that nothing on the line
    // has been consumed. A scalar of the wrong type is reported at its last byte, so "3" in quotes
    // gives column 3, but an array or object is reported before its opening bracket, so [1] gives
    // column 0. Ill-formed UTF-8 is reported at the string's closing quote, not at the bad byte: a
    // quote, "ab", 0xC3 and a quote give column 5.
    const Case cases[] = {
        // The whole text: one value, whitespace around it, nothing else.
        {"{\"a\":[1,{\"b\":null}]}", &kAny, "ok"},
        {" {}  \n\t\r ", &kAny, "ok"},
        {"", &kAny, "EOF while parsing a value at line 1 column 0"},
        {"   \n", &kAny, "EOF while parsing a value at line 2 column 0"},
        {"\xEF\xBB\xBF{}", &kAny, "expected value at line 1 column 1"},
        {"// note\n{}", &kAny, "expected value at line 1 column 1"},
        {"{} // note", &kAny, "trailing characters at line 1 column 4"},
        {"{} {}", &kAny, "trailing characters at line 1 column 4"},
        {"{\n  \"a\": x\n}", &kAny, "expected value at line 2 column 8"},
        // Structure.
        {"[1,]", &kU64Array, "trailing comma at line 1 column 4"},
        {"[1,]", &kAny, "expected value at line 1 column 4"},
        {"{\"a\":1,}", &kAny, "key must be a string at line 1 column 8"},
        {"{\"a\" 1}", &kAny, "expected `:` at line 1 column 6"},
        {"[1 2]", &kU64Array, "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\"}", &kAny, "expected `,` or `}` at line 1 column 8"},
        {"{\"a\":1", &kAny, "EOF while parsing an object at line 1 column 6"},
        {"[1", &kU64Array, "EOF while parsing a list at line 1 column 2"},
        {"{1:2}", &kAny, "key must be a string at line 1 column 2"},
        {"tru", &kBool, "EOF while parsing a value at line 1 column 3"},
        {"trux", &kBool, "expected ident at line 1 column 4"},
        {deep_ok, &kAny, "ok"},
        {too_deep, &kAny, "recursion limit exceeded at line 1 column 128"},
        // Strings: escapes, control characters, UTF-8.
        {"\"a\\/b\\n\\u00e9\\uD83D\\uDE00\"", &kString, "a/b\n\xC3\xA9\xF0\x9F\x98\x80"},
        {"\"a\\qb\"", &kString, "invalid escape at line 1 column 4"},
        {"\"a\x01\"", &kString,
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"\xC3\x28\"", &kString, "invalid unicode code point at line 1 column 4"},
        {"[\"\xFF\"]", &kAny, "invalid unicode code point at line 1 column 4"},
        // Ill-formed bytes after plain ones and after an escape, where a new run of bytes begins.
        {"\"ab\xC3\"", &kString, "invalid unicode code point at line 1 column 5"},
        {"\"a\\n\xFF\"", &kString, "invalid unicode code point at line 1 column 6"},
        {"\"\xC3\xA9\\tb\xE2\x82\"", &kString, "invalid unicode code point at line 1 column 9"},
        {"\"\\uD800\"", &kString, "unexpected end of hex escape at line 1 column 8"},
        {"\"\\uDC00\"", &kString, "lone leading surrogate in hex escape at line 1 column 7"},
        {"\"\\uD800\\u0041\"", &kString, "lone leading surrogate in hex escape at line 1 column 13"},
        {"\"\\u12\"", &kString, "EOF while parsing a string at line 1 column 6"},
        {"\"abc", &kString, "EOF while parsing a string at line 1 column 4"},
        // Number grammar.
        {"01", &kAny, "invalid number at line 1 column 2"},
        {"-", &kAny, "EOF while parsing a value at line 1 column 1"},
        {"-a", &kAny, "invalid number at line 1 column 2"},
        {"1.", &kAny, "EOF while parsing a value at line 1 column 2"},
        {"1.x", &kAny, "invalid number at line 1 column 3"},
        {"1e+x", &kAny, "invalid number at line 1 column 4"},
        {"+1", &kAny, "expected value at line 1 column 1"},
        {"NaN", &kAny, "expected value at line 1 column 1"},
        // Integers: exact ranges from the raw text.
        {"18446744073709551615", &kU64, "18446744073709551615"},
        {"18446744073709551616", &kU64,
         "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 20"},
        {"-1", &kU64, "invalid value: integer `-1`, expected u64 at line 1 column 2"},
        {"4294967296", &kU32, "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
        {"9223372036854775807", &kI64, "9223372036854775807"},
        {"-9223372036854775808", &kI64, "-9223372036854775808"},
        {"9223372036854775808", &kI64,
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
        {"-0", &kI64, "0"},
        {"3.0", &kI64, "invalid type: floating point `3.0`, expected i64 at line 1 column 3"},
        {"1e3", &kI64, "invalid type: floating point `1000.0`, expected i64 at line 1 column 3"},
        {"\"3\"", &kI64, "invalid type: string \"3\", expected i64 at line 1 column 3"},
        {"[1]", &kI64, "invalid type: sequence, expected i64 at line 1 column 0"},
        // Floating point: correctly rounded, range checked.
        {"0.1", &kF32, "0.1"},
        {"1.00000005960464478", &kF32, "1.0000001"},
        {"10", &kF32, "10"},
        {"1e39", &kF32, "number out of range at line 1 column 4"},
        {"1e400", &kF64, "number out of range at line 1 column 5"},
        {"1e400", &kAny, "ok"},
        {"-1e-400", &kF64, "-0"},
        {"-0", &kF64, "-0"},
        {"{}", &kF64, "invalid type: map, expected f64 at line 1 column 0"},
        // Other types, and how a found value is named.
        {"0", &kBool, "invalid type: integer `0`, expected a boolean at line 1 column 1"},
        {"\"a\\\"b\\n\"", &kBool,
         "invalid type: string \"a\\\"b\\n\", expected a boolean at line 1 column 8"},
        {"null", &kString, "invalid type: null, expected a string at line 1 column 4"},
        {"-2.5", &kString, "invalid type: floating point `-2.5`, expected a string at line 1 column 4"},
        {"5", &kStringKindOnly, "invalid type: integer, expected a string at line 1 column 1"},
        {"\"secret\"", &kI64KindOnly, "invalid type: string, expected i64 at line 1 column 8"},
        {"1.5", &kI64KindOnly, "invalid type: floating point, expected i64 at line 1 column 3"},
        // Unit variants.
        {"\"dark\"", &kTheme, "dark"},
        {"{\"light\":null}", &kTheme, "light"},
        {"\"Dark\"", &kTheme,
         "unknown variant `Dark`, expected one of `system`, `light`, `dark` at line 1 column 6"},
        {"5", &kTheme, "expected value at line 1 column 1"},
        {"{\"dark\":1}", &kTheme, "invalid type: integer `1`, expected unit at line 1 column 9"},
    };
    // Rows have no names, so the document itself is printed to identify a failing one.
    for (const auto& c : cases) EXPECT_EQ((*c.read)(c.text), c.expected) << "document: " << c.text;
}

// A string's plain bytes are scanned in blocks of sixteen and eight, then one by one near the end of the
// text: whatever ends the run (the quote, an escape, a control character) or lies in it (bytes beyond
// ASCII, well-formed or not) must be found at every place in a block, with and without the text going on.
TEST(JsonReaderTest, StringsReadTheSameWhereverTheirBytesFallInTheScan) {
    enum class Fault { None, IllFormed, Control };
    // read_as stays empty for the faulty entries, because their expected text is replaced by an
    // error below.
    struct Inner {
        std::string_view bytes;
        std::string_view read_as;
        Fault fault;
    } const inners[] = {{"", "", Fault::None},
                        {"\\n", "\n", Fault::None},
                        {"\\u00e9", "\xC3\xA9", Fault::None},
                        {"\xC3\xA9", "\xC3\xA9", Fault::None},
                        {"\xFF", "", Fault::IllFormed},
                        {"\x01", "", Fault::Control}};
    // The run after the inner bytes is empty, shorter than a block of eight, or longer than a
    // block of sixteen.
    constexpr std::size_t kAfter[] = {0, 5, 17};
    // Up to 40 bytes come first, as much as two blocks of sixteen and one of eight, so the inner
    // bytes meet every offset within either block size.
    for (std::size_t before = 0; before <= 40; ++before) {
        for (const std::size_t after : kAfter) {
            for (const Inner& inner : inners) {
                // The forty spaces leave whole blocks to scan past the closing quote. As
                // whitespace after the value is allowed, the expected outcome is the same with and
                // without them.
                for (const std::string_view rest : {"", "                                        "}) {
                    const std::string text = "\"" + std::string(before, 'a') + std::string(inner.bytes) +
                                             std::string(after, 'b') + "\"" + std::string(rest);
                    std::string expected =
                        std::string(before, 'a') + std::string(inner.read_as) + std::string(after, 'b');
                    // The column is that of the closing quote: the opening quote, the bytes
                    // before, the one bad byte, the bytes after, then the quote. With 2 before and
                    // 5 after that is column 10.
                    if (inner.fault == Fault::IllFormed) {
                        expected = "invalid unicode code point at line 1 column " +
                                   std::to_string(before + after + 3);
                    } else if (inner.fault == Fault::Control) {
                        // A control character stops the reading where it stands, so the bytes
                        // after it do not count: with 2 before it, it is at column 4.
                        expected =
                            "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
                            "column " +
                            std::to_string(before + 2);
                    }
                    EXPECT_EQ(kString(text), expected) << "document: " << text;
                }
            }
        }
        // With no closing quote the error is placed at the last byte of the text, so a lone
        // opening quote gives column 1.
        const std::string open = "\"" + std::string(before, 'a');
        EXPECT_EQ(kString(open), "EOF while parsing a string at line 1 column " + std::to_string(before + 1));
    }
}

TEST(JsonReaderTest, CapturedValueIsReadLaterWithTheDocumentsPositions) {
    const std::string_view text = "{\n  \"later\": [1, \"a\"]\n}";
    JsonReader reader(text);
    ASSERT_TRUE(reader.begin_object());
    ASSERT_EQ(reader.next_key().value(), "later");
    // Capturing moves the reader past the value, so next_key can go on to the end of the object.
    // The captured text starts at the bracket, without the blank after the colon.
    const auto raw = reader.capture_value();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->text(), "[1, \"a\"]");
    // An empty optional, as opposed to an error, marks the end of the object.
    ASSERT_EQ(reader.next_key().value(), std::nullopt);
    ASSERT_TRUE(reader.finish());

    JsonReader later(*raw);
    ASSERT_TRUE(later.begin_array());
    // next_element gives an error or a bool; value() unwraps it, and true means another element is
    // ready to be read.
    ASSERT_TRUE(later.next_element().value());
    EXPECT_EQ(later.read_u64().value(), 1u);
    ASSERT_TRUE(later.next_element().value());
    EXPECT_EQ(later.read_u64().error().display(),
              "invalid type: string \"a\", expected u64 at line 2 column 18");
}

TEST(JsonReaderTest, ErrorBecomesABaseErrorWithItsPosition) {
    const JsonError error{"trailing characters", 3, 1};
    EXPECT_EQ(error.to_error().display(), "trailing characters at line 3 column 1");
    // An error made without a position shows its message alone, with no "at line" part.
    EXPECT_EQ(JsonError{"custom"}.display(), "custom");
}

}  // namespace
}  // namespace base
