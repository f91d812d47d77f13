/*
 * Checks how parse_catalog turns JSON text into a flat table of dotted keys, or into an error with
 * a kind and a display text. The accepted documents are compared as whole tables, so a surplus key
 * fails as surely as a missing one. The refused ones are compared by kind and by the start of the
 * message.
 */
#include "core_i18n/catalog_reader.h"

#include <gtest/gtest.h>

namespace core_i18n {
namespace {

TEST(CatalogReaderTest, FlattensNestedObjectsIntoDottedKeys) {
    // The empty object under "settings" leaves no entry behind, not even an empty text.
    const auto table = parse_catalog(R"({
  "app": { "name": "Tavix" },
  "settings": { "account": { "problem": { "offline": "o servidor não respondeu" } }, "empty": {} },
  "top": "x"
}
)");
    // Stops the test before the table is dereferenced. The streamed message is evaluated only on
    // failure, so error() is not called on a table that parsed.
    ASSERT_TRUE(table.has_value()) << table.error().display();
    const CatalogTable expected = {
        {"app.name", "Tavix"},
        {"settings.account.problem.offline", "o servidor não respondeu"},
        {"top", "x"},
    };
    EXPECT_EQ(*table, expected);
}

TEST(CatalogReaderTest, RepeatedNamesAndDottedNamesKeepTheLastValue) {
    struct Case {
        std::string_view name;
        std::string_view document;
        CatalogTable expected;
    };
    // A bad value counts only if it survives: in {"a": 1, "a": "ok"} the later string replaces the
    // number, so refusing at the first number seen would break this case. A replaced object takes
    // its nested keys with it, which is why "a.b" is absent after "a" becomes "2". Two different
    // spellings of "a.b" fall on one key, and document order decides.
    const Case cases[] = {
        {"a repeated name keeps its last value", R"({"a": "1", "a": "2"})", {{"a", "2"}}},
        {"a later string replaces an earlier object",
         R"({"a": {"b": "1"}, "c": "3", "a": "2"})",
         {{"a", "2"}, {"c", "3"}}},
        {"a later string replaces an earlier bad value", R"({"a": 1, "a": "ok"})", {{"a", "ok"}}},
        {"a dotted member name collides with a nested member",
         R"({"a": {"b": "nested"}, "a.b": "dotted"})",
         {{"a.b", "dotted"}}},
        {"the member visited last wins", R"({"a.b": "dotted", "a": {"b": "nested"}})", {{"a.b", "nested"}}},
        {"escapes are read", R"({"k": "\u00e9\n"})", {{"k", "é\n"}}},
        {"an empty root", "{}", {}},
    };
    for (const Case& c : cases) {
        const auto table = parse_catalog(c.document);
        ASSERT_TRUE(table.has_value()) << c.name << ": " << table.error().display();
        EXPECT_EQ(*table, c.expected) << c.name;
    }
}

TEST(CatalogReaderTest, ReportsWhyADocumentIsRefused) {
    struct Case {
        std::string_view document;
        CatalogError::Kind kind;
        std::string_view display_starts_with;
    };
    // A bad entry is named by its full dotted path. Broken syntax outranks it: the unclosed array
    // in {"a": [1, 2} is reported as invalid JSON, although a well-formed array there would be a
    // bad entry. A byte order mark and an empty document are invalid JSON too.
    const Case cases[] = {
        {R"(["a"])", CatalogError::Kind::RootNotObject, "the catalog root must be an object"},
        {R"("text")", CatalogError::Kind::RootNotObject, "the catalog root must be an object"},
        {R"({"a": {"b": 1}})", CatalogError::Kind::BadEntry, "`a.b` must be a string or an object"},
        {R"({"a": "ok", "b": [ "x" ]})", CatalogError::Kind::BadEntry, "`b` must be a string or an object"},
        {R"({"a": {"b": {"c": null}}})", CatalogError::Kind::BadEntry,
         "`a.b.c` must be a string or an object"},
        {R"({"x": true})", CatalogError::Kind::BadEntry, "`x` must be a string or an object"},
        {R"({"a": "1"} x)", CatalogError::Kind::InvalidJson,
         "the catalog is not valid JSON: trailing characters"},
        {R"({"a": "1",})", CatalogError::Kind::InvalidJson, "the catalog is not valid JSON: "},
        {"\xEF\xBB\xBF{}", CatalogError::Kind::InvalidJson, "the catalog is not valid JSON: "},
        {"", CatalogError::Kind::InvalidJson, "the catalog is not valid JSON: "},
        {R"({"a": [1, 2})", CatalogError::Kind::InvalidJson, "the catalog is not valid JSON: "},
    };
    for (const Case& c : cases) {
        const auto table = parse_catalog(c.document);
        ASSERT_FALSE(table.has_value()) << c.document;
        EXPECT_EQ(table.error().kind(), c.kind) << c.document;
        EXPECT_TRUE(table.error().display().starts_with(c.display_starts_with))
            << c.document << " gave " << table.error().display();
    }
}

TEST(CatalogReaderTest, InvalidJsonNamesTheLineAndColumn) {
    const auto table = parse_catalog("{\n  \"a\": \"1\"\n} x\n");
    ASSERT_FALSE(table.has_value());
    // Both numbers count from 1: the third line is "} x", with the brace in column 1, the space in
    // column 2 and the offending x in column 3.
    EXPECT_EQ(table.error().display(),
              "the catalog is not valid JSON: trailing characters at line 3 column 3");
}

TEST(CatalogReaderTest, WhiteSpaceMayFollowTheDocument) {
    EXPECT_TRUE(parse_catalog("{\"a\": \"1\"} \t\r\n").has_value());
}

}  // namespace
}  // namespace core_i18n
