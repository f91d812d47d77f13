/*
 * Pins form encoding and decoding with tables of input and expected text, printing the input of a
 * row that fails. Components and joined fields are checked one way, escapes the other way.
 */
#include "platform/http/form.h"

#include <gtest/gtest.h>

#include <array>

namespace platform::http {
namespace {

TEST(FormTest, EncodesComponentsByTheFormRules) {
    const struct {
        std::string_view text, encoded;
    } cases[] = {
        {"AZaz09*-._", "AZaz09*-._"},
        {"app:storefront offline_access", "app%3Astorefront+offline_access"},
        {"http://127.0.0.1:4711/callback", "http%3A%2F%2F127.0.0.1%3A4711%2Fcallback"},
        {"~!'()&=+%", "%7E%21%27%28%29%26%3D%2B%25"},
        {"\xc3\xa9", "%C3%A9"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(encode_form_component(c.text), c.encoded) << c.text;
}

TEST(FormTest, JoinsFieldsInTheirOrder) {
    // The last field shows that names are encoded too and that an empty value keeps its equals
    // sign.
    const std::array<FormField, 3> fields{
        {{"grant_type", "refresh_token"}, {"client_id", "tavix"}, {"a b", ""}}};
    EXPECT_EQ(encode_form(fields), "grant_type=refresh_token&client_id=tavix&a+b=");
    EXPECT_EQ(encode_form({}), "");
}

TEST(FormTest, DecodesEscapesAndPlusAndKeepsBrokenEscapes) {
    // A percent sign without two hex digits after it stays as text: "%%41" keeps the first and
    // decodes "%41" to "A".
    const struct {
        std::string_view text, decoded;
    } cases[] = {
        {"st%61te", "state"},   {"a+b%20c", "a b c"}, {"%2b", "+"},
        {"%C3%A9", "\xc3\xa9"}, {"100%", "100%"},     {"%4", "%4"},
        {"%zz1", "%zz1"},       {"%%41", "%A"},       {"%00", std::string_view("\0", 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_form_component(c.text), c.decoded) << c.text;
}

}  // namespace
}  // namespace platform::http
