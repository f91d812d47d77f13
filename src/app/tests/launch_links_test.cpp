/*
 * Checks three pure decisions made from launch input: which page a link opens, which arguments
 * carry the home folder into a restart, and which language is used.
 */
#include <gtest/gtest.h>

#include "app/launch_links.h"
#include "app/launch_state.h"
#include "app/main_window.h"

namespace app {
namespace {

// The scheme and page name match case-sensitively. The name ends at the first "/", "?" or "#", so
// "home/x" opens Home, and it must match whole, so "homes" opens nothing. An empty name means
// Home, with or without a query.
TEST(LaunchLinksTest, OnlyTavixLinksToKnownPagesOpenAPage) {
    struct Case {
        const char* link;
        std::optional<LinkPage> page;
    };
    const Case cases[] = {
        {"tavix://", LinkPage::Home},
        {"tavix://home", LinkPage::Home},
        {"tavix://home/x", LinkPage::Home},
        {"tavix://messages?x=1", LinkPage::Messages},
        {"tavix://settings#a", LinkPage::Settings},
        {"tavix://performance", LinkPage::Performance},
        {"tavix://?q", LinkPage::Home},
        {"TAVIX://home", std::nullopt},
        {"tavix://Settings", std::nullopt},
        {"tavix:/home", std::nullopt},
        {"https://x", std::nullopt},
        {"tavix://unknown", std::nullopt},
        {"tavix://homes", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(page_of_link(c.link), c.page) << c.link;
}

TEST(LaunchLinksTest, RestartArgumentsCarryAnAbsoluteHome) {
    EXPECT_TRUE(home_restart_args(std::nullopt).isEmpty());
    // A relative path is resolved against the current folder, so the argument still names the same
    // folder if the restarted program begins elsewhere.
    const QStringList args = home_restart_args(std::filesystem::path("profile"));
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], "--home");
    EXPECT_EQ(args[1].toStdString(), (std::filesystem::current_path() / "profile").string());
    EXPECT_EQ(home_restart_args(std::filesystem::path("/abs/p")), (QStringList{"--home", "/abs/p"}));
}

TEST(LaunchLinksTest, TheLanguageComesFromTheSettingsThenTheSystemThenPortuguese) {
    using core_i18n::Language;
    EXPECT_EQ(resolve_language("en-US", {"pt-BR"}), Language::EnUs);
    EXPECT_EQ(resolve_language("pt-BR", {"en-US"}), Language::PtBr);
    // An unknown setting is passed over rather than ending the search, and en-GB from the system
    // still selects EnUs, the English there is.
    EXPECT_EQ(resolve_language("xx-YY", {"en-GB"}), Language::EnUs);
    EXPECT_EQ(resolve_language(std::nullopt, {"en-US", "pt-BR"}), Language::EnUs);
    EXPECT_EQ(resolve_language(std::nullopt, {"de-DE"}), Language::PtBr);
    EXPECT_EQ(resolve_language(std::nullopt, {}), Language::PtBr);
}

}  // namespace
}  // namespace app
