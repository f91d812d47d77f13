/*
 * Checks the translation functions against the embedded catalogs, along with the revision counter,
 * the notifications and the locale Qt itself uses. The translations are a process-wide global, so
 * each test that reads texts installs its own starting language instead of relying on what an
 * earlier test left.
 */
#include "ui_kit/i18n/translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

#include "base/fatal.h"

namespace ui_kit::i18n {
namespace {

TEST(TranslationsTest, TextsByKeyWithArgumentsAndCounts) {
    install(Language::PtBr);
    EXPECT_EQ(language(), Language::PtBr);
    EXPECT_EQ(t("guilds.invite").toStdString(), "Convidar para {{server}}");
    EXPECT_EQ(t_args("guilds.invite", {{"server", QStringLiteral("Café")}}).toStdString(),
              "Convidar para Café");
    // Zero takes the singular form in Portuguese but the plural in English, as the same key shows
    // after the switch below.
    EXPECT_EQ(t_count("guilds.home.unread", 0).toStdString(), "0 mensagem nova");
    EXPECT_EQ(t_count("guilds.news", 1000).toStdString(), "1.000 novidades");
    EXPECT_EQ(t("no.such.key").toStdString(), "no.such.key");
    // A missing plural key comes back with the suffix chosen for the count, here "_other" for 5.
    EXPECT_EQ(t_count("no.such", 5).toStdString(), "no.such_other");

    translations().set_language(Language::EnUs);
    EXPECT_EQ(language(), Language::EnUs);
    EXPECT_EQ(t("guilds.invite").toStdString(), "Invite to {{server}}");
    EXPECT_EQ(t_count("guilds.home.unread", 0).toStdString(), "0 new messages");
    EXPECT_EQ(t_count("guilds.news", 1000).toStdString(), "1,000 updates");
    // The "_many" belongs to the bare key; the plural suffix is still added after it.
    EXPECT_EQ(t_count("mascot.reaction.entrou_many", 1).toStdString(), "1 person joined the room");
    // The text decides the order, not the argument list: day comes first here, month comes first
    // in the result.
    EXPECT_EQ(t_args("messages.date", {{"day", "5"}, {"month", "12"}, {"year", "2026"}}).toStdString(),
              "12/5/2026");
}

TEST(TranslationsTest, InstallingEnglishShowsEnglishFromTheStart) {
    install(Language::EnUs);
    EXPECT_EQ(t("tray.quit").toStdString(), "Quit");
    EXPECT_EQ(QLocale().name().toStdString(), "en_US");
    install(Language::PtBr);
    EXPECT_EQ(t("tray.quit").toStdString(), "Sair");
}

TEST(TranslationsTest, EverySwitchRaisesTheRevisionAndNotifies) {
    install(Language::PtBr);
    int notified = 0;
    const auto subscription = framework::observe(translations(), [&] { ++notified; });
    const int before = translations().revision();
    // Two calls, one of them without a real change, must give two steps and two notifications.
    translations().set_language(Language::PtBr);  // the same language still refreshes
    translations().set_language(Language::EnUs);
    EXPECT_EQ(translations().revision(), before + 2);
    EXPECT_EQ(notified, 2);
}

TEST(TranslationsTest, QtsOwnTextsFollowTheLanguage) {
    install(Language::PtBr);
    EXPECT_EQ(QLocale().name().toStdString(), "pt_BR");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancelar");
    translations().set_language(Language::EnUs);
    EXPECT_EQ(QLocale().name().toStdString(), "en_US");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel");
}

TEST(TranslationsDeathTest, AskingBeforeInstallEndsTheProcess) {
    // This style runs the test binary anew for the statement, so the child has no translations
    // installed by other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(t("tray.quit"), ::testing::ExitedWithCode(base::kPanicExitCode),
                "ui_kit::i18n::Translations");
}

}  // namespace
}  // namespace ui_kit::i18n
