/*
 * Checks the restart arguments for the home folder, and the choice of language as reached through
 * the Shell class.
 */
#include <gtest/gtest.h>

#include "app/launch_state.h"
#include "app/main_window.h"
#include "app/shell/shell.h"

namespace app {
namespace {

TEST(MainWindowTest, RestartArgumentsCarryAnAbsoluteHome) {
    // Without a home folder there is no "--home" at all, rather than one with an empty value.
    EXPECT_TRUE(home_restart_args(std::nullopt).isEmpty());
    const QStringList args = home_restart_args(std::filesystem::path("profile"));
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], "--home");
    EXPECT_EQ(args[1].toStdString(), (std::filesystem::current_path() / "profile").string());
    EXPECT_EQ(home_restart_args(std::filesystem::path("/abs/p")), (QStringList{"--home", "/abs/p"}));
}

TEST(MainWindowTest, TheLanguageComesFromTheSettingsThenTheSystemThenPortuguese) {
    using core_i18n::Language;
    // A pointer to a static member is a plain function pointer, so the calls below need no Shell
    // object; resolve_language has to stay static for this to compile.
    const auto resolve_language = &app::shell::Shell::resolve_language;
    EXPECT_EQ(resolve_language("en-US", {"pt-BR"}), Language::EnUs);
    EXPECT_EQ(resolve_language("pt-BR", {"en-US"}), Language::PtBr);
    EXPECT_EQ(resolve_language("xx-YY", {"en-GB"}), Language::EnUs);
    EXPECT_EQ(resolve_language(std::nullopt, {"en-US", "pt-BR"}), Language::EnUs);
    EXPECT_EQ(resolve_language(std::nullopt, {"de-DE"}), Language::PtBr);
    EXPECT_EQ(resolve_language(std::nullopt, {}), Language::PtBr);
}

}  // namespace
}  // namespace app
