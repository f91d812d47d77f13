/*
 * Pins down how JSON records, fixed arrays and whole documents are read, by feeding in short texts
 * and comparing the collected values or the exact error. The record tests hand read_json_record a
 * table of fields; its callback gets the index of the matched field in that table and reads the
 * value from the reader. Callbacks write into locals captured by reference, so values read before
 * a failure can still be looked at afterwards. Tests that go through read_json_document also cover
 * text after the value, while those that build a JsonReader themselves look at the record alone.
 */
#include "base/json_record.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace base {
namespace {

// A page of texts with an optional cursor, readable from its object or its array form.
struct Page {
    std::vector<std::string> items;
    // Empty both when the key is absent and when its value is null.
    std::optional<std::string> cursor;
};

// Reads one Page at the reader's position. Errors from the items or the cursor are passed up
// unchanged, so the caller sees the position at which the inner read failed.
JsonResult<Page> read_page(JsonReader& reader, std::string_view name = "Page") {
    // The order of this table matters twice: the callback below branches on the index, and the
    // array form assigns elements by position, so [["a"],"c"] gives the item a and the cursor c. A
    // field without a stated presence is required.
    static constexpr JsonField kFields[] = {{"items"}, {"nextCursor", JsonPresence::Optional}};
    Page page;
    auto read =
        read_json_record(reader, name, kFields, [&](std::size_t field, JsonReader& r) -> JsonResult<void> {
            // Index 0 is items; the only other index is 1, the cursor, so no second test is
            // needed.
            if (field == 0) {
                return read_json_array(r, [&](JsonReader& element) -> JsonResult<void> {
                    auto text = element.read_string();
                    if (!text) return std::unexpected(text.error());
                    page.items.push_back(*text);
                    return {};
                });
            }
            // Null becomes an empty optional here instead of a type error, whereas a null for
            // items is refused because read_json_array expects a sequence.
            auto cursor = read_json_optional(r, [](JsonReader& inner) { return inner.read_string(); });
            if (!cursor) return std::unexpected(cursor.error());
            page.cursor = *cursor;
            return {};
        });
    if (!read) return std::unexpected(read.error());
    return page;
}

// Flattens a read into one string so that a single table can hold successes and failures: each
// item followed by a semicolon, then the cursor, or else the error with its position.
std::string page_outcome(std::string_view text) {
    auto page = read_json_document(text, [](JsonReader& reader) { return read_page(reader); });
    if (!page) return page.error().display();
    std::string out;
    for (const auto& item : page->items) out += item + ";";
    return out + (page->cursor ? "cursor=" + *page->cursor : "no cursor");
}

// The columns show when each error is raised. A missing field is noticed at the closing brace,
// column 18 of {"nextCursor":"x"}, and a duplicate right after the repeated key, before its value.
// Unknown keys may repeat, but their skipped values must still be well formed. In the array form
// an optional field still needs its element: [[]] fails with length 1, while [[],null] is
// accepted.
TEST(JsonRecordTest, RecordsReadFromObjectOrArrayFormWithExactErrors) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    } const cases[] = {
        {"{\"items\":[],\"nextCursor\":null}", "no cursor"},
        {"{\"items\":[\"a\",\"b\"]} \n", "a;b;no cursor"},
        {"{\"nextCursor\":\"x\",\"items\":[]}", "cursor=x"},
        {"{\"nextCursor\":\"x\"}", "missing field `items` at line 1 column 18"},
        {"{\"Items\":[]}", "missing field `items` at line 1 column 12"},
        {"{\"items\":[],\"items\":[]}", "duplicate field `items` at line 1 column 19"},
        {"{\"nextCursor\":null,\"nextCursor\":\"x\",\"items\":[]}",
         "duplicate field `nextCursor` at line 1 column 31"},
        {"{\"x\":1,\"x\":2,\"items\":[]}", "no cursor"},
        {"{\"extra\":{\"a\":[1,{\"b\":null}]},\"items\":[]}", "no cursor"},
        {"{\"extra\":{\"a\":[1,}]},\"items\":[]}", "expected value at line 1 column 18"},
        {"{\"items\":[1]}", "invalid type: integer `1`, expected a string at line 1 column 11"},
        {"{\"items\":null}", "invalid type: null, expected a sequence at line 1 column 13"},
        {"[[],null]", "no cursor"},
        {"[[\"a\"],\"c\"]", "a;cursor=c"},
        {"[[]]", "invalid length 1, expected struct Page with 2 elements at line 1 column 4"},
        {"[]", "invalid length 0, expected struct Page with 2 elements at line 1 column 2"},
        {"[[],null,1]", "trailing characters at line 1 column 10"},
        {"\"x\"", "invalid type: string \"x\", expected struct Page at line 1 column 3"},
        {"null", "invalid type: null, expected struct Page at line 1 column 4"},
        {"{\"items\":[]} x", "trailing characters at line 1 column 14"},
        {"", "EOF while parsing a value at line 1 column 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(page_outcome(c.text), c.expected) << "document: " << c.text;
}

// A key without escapes is compared as it lies in the text, one with escapes once unescaped: both forms
// name the same field, also when the same key comes once in each form.
TEST(JsonRecordTest, KeysNameTheirFieldWithAndWithoutEscapes) {
    static constexpr JsonField kFields[] = {{"id"}, {"displayName", JsonPresence::Optional}};
    // Collects a trace in the order of the text: known fields as key=value, unknown keys with a
    // leading question mark, then the error if there is one. A failing row therefore also shows
    // which values were read before the failure.
    auto read = [](std::string_view text) {
        std::string out;
        // Built anew for each text because the handler captures this call's out by reference.
        JsonRecordOptions options{
            .accept_array_form = true,
            .unknown_key = [&](std::string_view key, JsonReader& r) -> JsonResult<void> {
                out += "?" + std::string(key) + ";";
                // The handler has to consume the value as well as note the key, so that the reader
                // stands behind it when the record goes on to the next member.
                return r.skip_value();
            }};
        auto result = read_json_document(text, [&](JsonReader& reader) -> JsonResult<int> {
            auto record = read_json_record(
                reader, "Person", kFields,
                [&](std::size_t field, JsonReader& r) -> JsonResult<void> {
                    auto value = r.read_string();
                    if (!value) return std::unexpected(value.error());
                    out += std::string(kFields[field].key) + "=" + *value + ";";
                    return {};
                },
                options);
            if (!record) return std::unexpected(record.error());
            // The number only gives the document reader something to return; the checks look at
            // out and the error.
            return 0;
        });
        return out + (result ? "" : result.error().display());
    };
    struct Case {
        std::string_view text;
        std::string_view expected;
    } const cases[] = {
        {"{\"id\":\"a\",\"displayName\":\"Ana\"}", "id=a;displayName=Ana;"},
        {"{\"\\u0069d\":\"a\"}", "id=a;"},
        {"{\"displayName\":\"Ana\",\"i\\u0064\":\"a\"}", "displayName=Ana;id=a;"},
        {"{\"display\\u004eame\":\"Ana\",\"id\":\"a\"}", "displayName=Ana;id=a;"},
        {"{\"id\":\"a\",\"\\u0069d\":\"b\"}", "id=a;duplicate field `id` at line 1 column 19"},
        {"{\"\\u0069d\":\"a\",\"id\":\"b\"}", "id=a;duplicate field `id` at line 1 column 19"},
        {"{\"displayName\":\"A\",\"displayN\\u0061me\":\"B\",\"id\":\"a\"}",
         "displayName=A;duplicate field `displayName` at line 1 column 37"},
        // Unknown keys reach their reader unescaped; a long one outgrows the string's own buffer.
        {"{\"id\":\"a\",\"nickname\\u0021\":1,\"aVeryLongUnknownKey\\u00e9\":2}",
         "id=a;?nickname!;?aVeryLongUnknownKey\xC3\xA9;"},
        {"{\"Id\":\"a\",\"id\\u0020\":\"b\"}", "?Id;?id ;missing field `id` at line 1 column 25"},
    };
    // In the duplicate rows the second value never reaches the trace, since the repeated key ends
    // the read. Columns count the text as written: in the first of them the comma is at column 10
    // and the escaped key takes nine more characters, which gives 19.
    for (const auto& c : cases) EXPECT_EQ(read(c.text), c.expected) << "document: " << c.text;
}

// Which fields were seen is kept in bits for the first 64 and in a list past them.
TEST(JsonRecordTest, RecordsOfManyFieldsFindDuplicateAndMissingKeysPastTheFirst64) {
    // Filled completely before the fields are made from it, so that no growth of the vector can
    // move a string a field may refer to.
    std::vector<std::string> keys;
    // Seventy keys, f0 to f69, put the indexes 64 to 69 past the first 64.
    for (int i = 0; i < 70; ++i) keys.push_back("f" + std::to_string(i));
    std::vector<JsonField> fields;
    // Only f66 is required, so the search for missing fields has to look past the first 64 to find
    // it, and each text meant to get beyond that check must contain it.
    for (const auto& key : keys)
        fields.push_back({key, key == "f66" ? JsonPresence::Required : JsonPresence::Optional});
    auto read = [&](std::string_view text) {
        auto result = read_json_document(text, [&](JsonReader& reader) -> JsonResult<int> {
            auto record = read_json_record(reader, "Wide", fields,
                                           [](std::size_t, JsonReader& r) { return r.skip_value(); });
            if (!record) return std::unexpected(record.error());
            return 0;
        });
        // The bare message leaves out the position that display() adds; these rows are about which
        // field is named.
        return result ? std::string("ok") : result.error().message;
    };
    EXPECT_EQ(read("{\"f66\":1,\"f69\":2,\"f2\":3}"), "ok");
    // The key that is present lies in the first 64 and the missing one past them.
    EXPECT_EQ(read("{\"f2\":1}"), "missing field `f66`");
    EXPECT_EQ(read("{\"f66\":1,\"f68\":2,\"f68\":3}"), "duplicate field `f68`");
    // Index 63 is the last of the first 64 and 64 the first past them. This row and the next read
    // both and repeat one, so a mix-up at the boundary would name the wrong field or miss the
    // duplicate.
    EXPECT_EQ(read("{\"f66\":1,\"f63\":2,\"f64\":3,\"f63\":4}"), "duplicate field `f63`");
    EXPECT_EQ(read("{\"f66\":1,\"f64\":2,\"f63\":3,\"f64\":4}"), "duplicate field `f64`");
}

TEST(JsonRecordTest, MissingFieldsAreReportedInDeclaredOrder) {
    // The optional c is absent from all texts below and is never reported.
    static constexpr JsonField kFields[] = {{"a"}, {"b"}, {"c", JsonPresence::Optional}};
    auto missing = [](std::string_view text) {
        // The record is read straight from a reader, without the document around it, as only the
        // fields matter here.
        JsonReader reader(text);
        auto read = read_json_record(reader, "Three", kFields,
                                     [](std::size_t, JsonReader& r) { return r.skip_value(); });
        return read ? std::string("ok") : read.error().message;
    };
    // Both a and b are missing, but the read stops at the first one in the table.
    EXPECT_EQ(missing("{}"), "missing field `a`");
    EXPECT_EQ(missing("{\"b\":1}"), "missing field `a`");
    EXPECT_EQ(missing("{\"a\":1}"), "missing field `b`");
    // The order of the keys in the text is free; only the report of missing ones follows the
    // table.
    EXPECT_EQ(missing("{\"b\":1,\"a\":2}"), "ok");
}

// Unlike an optional field, a defaulted one may also be left out at the end of the array form.
TEST(JsonRecordTest, DefaultedFieldsKeepTheirValueWhenTheKeyOrTheElementIsMissing) {
    static constexpr JsonField kFields[] = {{"theme", JsonPresence::Defaulted},
                                            {"muted", JsonPresence::Defaulted}};
    auto read = [](std::string_view text) {
        // These starting values are the defaults. For a missing field the callback does not assign
        // anything, so whatever the caller put here stays.
        std::string theme = "system";
        bool muted = false;
        auto result = read_json_document(text, [&](JsonReader& reader) {
            return read_json_record(reader, "Settings", kFields,
                                    [&](std::size_t field, JsonReader& r) -> JsonResult<void> {
                                        if (field == 0) {
                                            auto value = r.read_string();
                                            if (!value) return std::unexpected(value.error());
                                            theme = *value;
                                            return {};
                                        }
                                        auto value = r.read_bool();
                                        if (!value) return std::unexpected(value.error());
                                        muted = *value;
                                        return {};
                                    });
        });
        return result ? theme + (muted ? " muted" : " audible") : result.error().display();
    };
    EXPECT_EQ(read("{}"), "system audible");
    EXPECT_EQ(read("{\"muted\":true}"), "system muted");
    // One element for two fields: theme is taken from it and muted keeps false.
    EXPECT_EQ(read("[\"dark\"]"), "dark audible");
    // Missing elements are allowed but extra ones are not; column 14 is the third element.
    EXPECT_EQ(read("[\"dark\",true,1]"), "trailing characters at line 1 column 14");
}

// The count in the message takes the singular for a record of one field, where Page above gets "2
// elements".
TEST(JsonRecordTest, OneFieldRecordNamesOneElement) {
    auto error = read_json_document("[]", [](JsonReader& reader) {
        static constexpr JsonField kFields[] = {{"error"}};
        return read_json_record(reader, "ErrorBody", kFields,
                                [](std::size_t, JsonReader& r) { return r.skip_value(); });
    });
    // Stops the test on an unexpected success, because the next check needs an error to look at.
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error().display(),
              "invalid length 0, expected struct ErrorBody with 1 element at line 1 column 2");
}

TEST(JsonRecordTest, ObjectOnlyRecordsRefuseTheArrayFormAndCanKeepUnknownKeys) {
    static constexpr JsonField kFields[] = {{"name"}};
    // Shared by both reads below. The refused array must add nothing to it, or the comparison at
    // the end would fail.
    std::vector<std::string> kept;
    JsonRecordOptions options{.accept_array_form = false,
                              .unknown_key = [&](std::string_view key, JsonReader& r) -> JsonResult<void> {
                                  // Takes the value as raw text and moves the reader past it, so
                                  // the space inside {"sm": 2} and the quotes around "c" are kept.
                                  auto raw = r.capture_value();
                                  if (!raw) return std::unexpected(raw.error());
                                  kept.push_back(std::string(key) + "=" + std::string(raw->text()));
                                  return {};
                              }};
    auto read = [&](std::string_view text) {
        JsonReader reader(text);
        auto result = read_json_record(
            reader, "Tokens", kFields, [](std::size_t, JsonReader& r) { return r.skip_value(); }, options);
        return result ? std::string("ok") : result.error().display();
    };
    // Column 0 shows that the array is refused before its opening bracket is consumed.
    EXPECT_EQ(read("[\"x\"]"), "invalid type: sequence, expected struct Tokens at line 1 column 0");
    EXPECT_EQ(read("{\"radii\": {\"sm\": 2}, \"name\": \"x\", \"$comment\": \"c\"}"), "ok");
    // Unknown keys arrive in the order of the text, and the known key name is not among them.
    EXPECT_EQ(kept, (std::vector<std::string>{"radii={\"sm\": 2}", "$comment=\"c\""}));
}

// A fixed array has no optional elements: too few are reported at the closing bracket, column 3 of
// [1], and too many at the first extra element, column 6 of [1,2,3].
TEST(JsonRecordTest, FixedArraysNeedTheirExactLength) {
    auto read = [](std::string_view text) {
        std::vector<float> point;
        auto result = read_json_document(text, [&](JsonReader& reader) {
            // The description is put word for word after "expected" in the errors, both for a
            // wrong length and for a wrong type.
            return read_json_fixed_array(reader, 2, "an array of length 2",
                                         [&](std::size_t, JsonReader& r) -> JsonResult<void> {
                                             auto value = r.read_f32();
                                             if (!value) return std::unexpected(value.error());
                                             point.push_back(*value);
                                             return {};
                                         });
        });
        // Only the number of elements is compared, which avoids depending on how floats are
        // printed.
        return result ? std::to_string(point.size()) : result.error().display();
    };
    EXPECT_EQ(read("[1, 2.5]"), "2");
    EXPECT_EQ(read("[1]"), "invalid length 1, expected an array of length 2 at line 1 column 3");
    EXPECT_EQ(read("[1,2,3]"), "trailing characters at line 1 column 6");
    EXPECT_EQ(read("{}"), "invalid type: map, expected an array of length 2 at line 1 column 0");
}

}  // namespace
}  // namespace base
