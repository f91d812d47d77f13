/*
 * Pins the HTML escaping and the exact text of the page that sends the person back to the program,
 * in two languages.
 */
#include <gtest/gtest.h>

#include "feature_account/sign_in_page.h"
#include "ui_kit/i18n/translations.h"

namespace feature_account {
namespace {

// "&lt;" must become "&amp;lt;", so text that looks escaped is still taken literally. In "<b>" the
// ampersands made by the escaping must not be escaped a second time.
TEST(SignInPageTest, EscapesTheFourCharactersOnce) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain", "plain"},   {"<b>x</b>", "&lt;b&gt;x&lt;/b&gt;"}, {"a & b", "a &amp; b"},
        {"&lt;", "&amp;lt;"}, {"say \"hi\"", "say &quot;hi&quot;"}, {"it's", "it's"},
    };
    for (const auto& c : cases) EXPECT_EQ(escape_html(c.text), c.escaped) << c.text;
}

TEST(SignInPageTest, IsThePageByteForByteInTheActiveLanguage) {
    const std::string head =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tavix</title></head><body "
        "style=\"font-family:system-ui,sans-serif;text-align:center;padding:4rem 1rem\"><h1 "
        "style=\"font-size:1.25rem\">Tavix</h1><p>";
    ui_kit::i18n::install(core_i18n::Language::EnUs);
    EXPECT_EQ(sign_in_page(), head + "You can close this tab and go back to Tavix.</p></body></html>");
    // The page takes its sentence from the language installed at the time of the call; the markup
    // before it stays the same.
    ui_kit::i18n::install(core_i18n::Language::PtBr);
    EXPECT_EQ(sign_in_page(), head + "Pode fechar esta aba e voltar ao Tavix.</p></body></html>");
}

}  // namespace
}  // namespace feature_account
