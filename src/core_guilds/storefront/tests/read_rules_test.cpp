// The rules every storefront record shares, shown on a few records: how a body is
// read as an object or an array, which keys may be missing or null, how integers,
// booleans and the end of the body are checked, and what the error texts say.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_guilds/storefront/tests/read_outcome.h"

namespace core_guilds::storefront {
namespace {

using testing::Outcome;
using testing::outcome;

// outcome is a template, so each record type gives its own function; their shared signature lets
// one table mix record types.
constexpr Outcome kPage = &outcome<GetStorefrontGuildsResponse>;
constexpr Outcome kVoice = &outcome<GetStorefrontGuildsByGuildIdVoiceStatesResponse>;
// ErrorBody has a single key, so it shows the singular in "with 1 element".
constexpr Outcome kError = &outcome<ErrorBody>;

std::string guild_with_member_count(std::string_view count) {
    return R"({"items":[{"id":"g","name":"n","role":"r","memberCount":)" + std::string(count) +
           R"(,"createdAt":"t"}]})";
}
// The outcome of the body above when count is accepted. That body leaves nextCursor out, and the
// record shows it as null.
std::string guild_page_with_count(std::string_view count) {
    return R"(ok {"items":[{"id":"g","name":"n","role":"r","memberCount":)" + std::string(count) +
           R"(,"createdAt":"t"}],"nextCursor":null})";
}
// The flag goes in unquoted after 13 characters, so a 0 is reported at column 14 and the closing
// quote of "true" at column 19.
std::string available(std::string_view flag) {
    return R"({"available":)" + std::string(flag) + R"(,"channels":[]})";
}

struct Case {
    // Printed when a case fails, since several cases expect the same text.
    const char* what;
    Outcome read;
    // Raw bytes for the reader, which need not be valid JSON or UTF-8.
    std::string body;
    // The whole text, either "ok " with the record or an error with its position, so a reworded
    // fault or a shifted column fails the case too.
    std::string expected;
};

// Shared by the cases that must come to the same record: cursor left out, cursor null, unknown
// keys, array form and trailing whitespace.
const std::string kEmptyPage = R"(ok {"items":[],"nextCursor":null})";
// Errors name the innermost record, so a bad count is reported under the item's type and not under
// the page's.
const std::string kItem = "GetStorefrontGuildsResponseItemsItem.memberCount: ";

TEST(ReadRulesTest, BodiesReadAsTheFamilyRulesSay) {
    // Columns count from 1 and mark how far the reader had got. In {"items":[],"items":[]} the
    // second key ends at column 19, so the duplicate is reported before its value is read. In
    // {"nextCursor":"c"} the lack of items is known only at the closing brace, column 18. An empty
    // body has nothing to read and gives column 0.
    const std::vector<Case> cases = {
        // Optional keys: missing and null read the same; an empty text is present.
        {"empty page, null cursor", kPage, R"({"items":[],"nextCursor":null})", kEmptyPage},
        {"cursor left out", kPage, R"({"items":[]})", kEmptyPage},
        {"empty cursor is a cursor", kPage, R"({"items":[],"nextCursor":""})",
         R"(ok {"items":[],"nextCursor":""})"},
        // Required keys, compared with case.
        {"missing items", kPage, R"({"nextCursor":"c"})",
         "GetStorefrontGuildsResponse: missing field `items` at line 1 column 18"},
        {"Items is another key", kPage, R"({"Items":[]})",
         "GetStorefrontGuildsResponse: missing field `items` at line 1 column 12"},
        {"null under a required key", kPage, R"({"items":null})",
         "GetStorefrontGuildsResponse.items: invalid type: null, expected a sequence at line 1 column 13"},
        {"null element", kPage, R"({"items":[null]})",
         "GetStorefrontGuildsResponse.items: invalid type: null, expected struct "
         "GetStorefrontGuildsResponseItemsItem at line 1 column 14"},
        {"cursor of another type", kPage, R"({"items":[],"nextCursor":5})",
         "GetStorefrontGuildsResponse.nextCursor: invalid type: integer, expected a string at line 1 column "
         "26"},
        // A key given twice, even when the first time was null.
        {"items twice", kPage, R"({"items":[],"items":[]})",
         "GetStorefrontGuildsResponse: duplicate field `items` at line 1 column 19"},
        {"cursor null then text", kPage, R"({"items":[],"nextCursor":null,"nextCursor":"x"})",
         "GetStorefrontGuildsResponse: duplicate field `nextCursor` at line 1 column 42"},
        // Keys the record does not have are skipped, but must be well-formed.
        {"unknown key with a nested value", kPage, R"({"extra":{"a":[1,{"b":null}],"c":"d"},"items":[]})",
         kEmptyPage},
        {"unknown key twice", kPage, R"({"x":1,"items":[],"x":[]})", kEmptyPage},
        {"unknown key with malformed JSON", kPage, R"({"extra":{"a":[1,]},"items":[]})",
         "GetStorefrontGuildsResponse: expected value at line 1 column 18"},
        // The array form: one element per key in declared order.
        {"array form exact", kPage, R"([[],null])", kEmptyPage},
        {"array form with cursor", kPage, R"([[],"c"])", R"(ok {"items":[],"nextCursor":"c"})"},
        {"array form short", kPage, R"([[]])",
         "GetStorefrontGuildsResponse: invalid length 1, expected struct GetStorefrontGuildsResponse with 2 "
         "elements at line 1 column 4"},
        {"array form long", kPage, R"([[],null,1])",
         "GetStorefrontGuildsResponse: trailing characters at line 1 column 10"},
        {"array form of one key", kError, R"([])",
         "ErrorBody: invalid length 0, expected struct ErrorBody with 1 element at line 1 column 2"},
        // A body that is no record at all.
        {"body is a string", kPage, R"("items")",
         "GetStorefrontGuildsResponse: invalid type: string, expected struct GetStorefrontGuildsResponse at "
         "line 1 column 7"},
        {"body is a number", kPage, "12",
         "GetStorefrontGuildsResponse: invalid type: integer, expected struct GetStorefrontGuildsResponse at "
         "line 1 column 2"},
        {"body is null", kPage, "null",
         "GetStorefrontGuildsResponse: invalid type: null, expected struct GetStorefrontGuildsResponse at "
         "line "
         "1 column 4"},
        // Integers: whole numbers of the i64 range, written without fraction or exponent.
        {"integer 3", kPage, guild_with_member_count("3"), guild_page_with_count("3")},
        {"integer -3", kPage, guild_with_member_count("-3"), guild_page_with_count("-3")},
        {"i64 maximum", kPage, guild_with_member_count("9223372036854775807"),
         guild_page_with_count("9223372036854775807")},
        {"i64 minimum", kPage, guild_with_member_count("-9223372036854775808"),
         guild_page_with_count("-9223372036854775808")},
        {"fraction", kPage, guild_with_member_count("3.0"),
         kItem + "invalid type: floating point, expected i64 at line 1 column 59"},
        {"exponent", kPage, guild_with_member_count("1e3"),
         kItem + "invalid type: floating point, expected i64 at line 1 column 59"},
        {"one above the i64 maximum", kPage, guild_with_member_count("9223372036854775808"),
         kItem + "invalid value: integer, expected i64 at line 1 column 75"},
        {"integer in a string", kPage, guild_with_member_count(R"("3")"),
         kItem + "invalid type: string, expected i64 at line 1 column 59"},
        // Booleans are true or false only.
        {"boolean as 0", kVoice, available("0"),
         "GetStorefrontGuildsByGuildIdVoiceStatesResponse.available: invalid type: integer, expected a "
         "boolean "
         "at line 1 column 14"},
        {"boolean in a string", kVoice, available(R"("true")"),
         "GetStorefrontGuildsByGuildIdVoiceStatesResponse.available: invalid type: string, expected a "
         "boolean "
         "at line 1 column 19"},
        // Only whitespace after the value.
        {"trailing whitespace", kPage, "{\"items\":[]} \n\t\r\n", kEmptyPage},
        {"a second value", kPage, R"({"items":[]} {})",
         "GetStorefrontGuildsResponse: trailing characters at line 1 column 14"},
        {"empty body", kPage, "",
         "GetStorefrontGuildsResponse: EOF while parsing a value at line 1 column 0"},
        {"truncated body", kPage, R"({"items":[])",
         "GetStorefrontGuildsResponse: EOF while parsing an object at line 1 column 11"},
        {"byte-order mark", kPage, "\xEF\xBB\xBF{\"items\":[]}",
         "GetStorefrontGuildsResponse: expected value at line 1 column 1"},
        {"string that is not UTF-8", kPage, "{\"items\":[],\"nextCursor\":\"\xFF\"}",
         "GetStorefrontGuildsResponse.nextCursor: invalid unicode code point at line 1 column 28"},
    };
    // EXPECT_EQ does not stop the loop, so one run reports every failing case.
    for (const auto& c : cases) EXPECT_EQ(c.read(c.body), c.expected) << c.what;
}

// Answers carry tokens and personal data: an error names the type, the key and the
// kind of fault, never a text of the body.
TEST(ReadRulesTest, ErrorTextsNeverQuoteTheBody) {
    // The bodies break at different points: the whole body, a value under items, text after the
    // record, an unknown key's value, a cut-off escape, an unclosed string. In the last two the
    // marker text sits in a value that reads well before a later key fails. The 23-digit count
    // lies beyond the i64 range and has its own check below, as it does not contain the marker.
    const std::vector<std::pair<Outcome, std::string>> bodies = {
        {kPage, R"("s3cr3t")"},
        {kPage, R"({"items":"s3cr3t"})"},
        {kPage, R"({"items":[],"nextCursor":"s3cr3t"} "s3cr3t")"},
        {kPage, R"({"s3cr3t":[1,}],"items":[]})"},
        {kPage, R"({"items":[],"nextCursor":"s3cr3t\u00"})"},
        {kPage, R"({"items":[],"nextCursor":"s3cr3t)"},
        {kPage, guild_with_member_count(R"("s3cr3t")")},
        {kPage, guild_with_member_count("12345678901234567890123")},
        {&outcome<PostStorefrontGuildsByGuildIdTokenResponse>,
         R"({"token":"s3cr3t","url":5,"identity":"x"})"},
        {&outcome<GetStorefrontProfileResponse>, R"({"id":"s3cr3t","email":null})"},
    };
    for (const auto& [read, body] : bodies) {
        const std::string text = read(body);
        // A body that reads would say nothing about error texts, so each one must fail. Plain
        // testing means core_guilds::storefront::testing here, so gmock's matchers need the
        // leading ::.
        EXPECT_THAT(text, ::testing::Not(::testing::StartsWith("ok"))) << body;
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("s3cr3t"))) << body;
        // Catches the long count even if only its first ten digits were quoted.
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("1234567890"))) << body;
    }
}

}  // namespace
}  // namespace core_guilds::storefront
