/*
 * Feeds a Shell the events its settings page emits and checks what each one changes: the theme,
 * language, sounds, stream, login item, crash answer and the file on disk. A test first builds the
 * Shell, then copies its current settings, changes a field and applies the copy. Applying settles
 * the pending work before it returns, so the checks can follow at once. The file is read afresh
 * for each check, which tells a saved value from one held in memory.
 */
#include "app/shell/tests/shell_fixture.h"
#include "platform/crash/store.h"
#include "platform/log_capture.h"
#include "test_support/manual_executor.h"

namespace app::shell::testing {
namespace {

using platform::log::Level;
using ui_kit::tokens::Appearance;

class SettingsWiringTest : public ShellTest {
protected:
    // Starts a Shell whose tray and login item hooks lead back to this fixture. The last argument
    // of make_shell must be false: with true it calls start() again and drops the hooks set here.
    void make() {
        auto s = start();
        s.relabel_tray = [this] { ++relabels; };
        // Reads the field at each call, so a test can change the system's answer after the Shell
        // is built.
        s.read_login_item = [this] { return login_item_state; };
        s.write_login_item = [this](bool on) -> base::Result<void> {
            writes.push_back(on);
            return login_item_write;
        };
        make_shell(1200, std::move(s), false);
        settle();
    }
    // The event carries the whole settings, not a difference: start from shell->settings(), or the
    // other fields are overwritten too.
    void apply(const platform::Settings& settings) {
        in_update([&] {
            shell->settings_view().emit_event(
                feature_settings::SettingsEvent{feature_settings::SettingsEvent::Changed{settings}});
        });
    }
    // Loads from the same folder that start() hands the Shell.
    [[nodiscard]] platform::Settings saved() const {
        return platform::load_settings(platform::settings_path(platform::Folders::under(temp.path()).config));
    }

    int relabels = 0;
    std::vector<bool> writes;
    base::Result<bool> login_item_state = false;
    // Holds success until a test sets an error.
    base::Result<void> login_item_write;
};

TEST_F(SettingsWiringTest, ThemeMapsToTheAppearanceByMeaning) {
    make();
    const struct {
        platform::ThemeSetting theme;
        Appearance appearance;
    } cases[] = {
        {platform::ThemeSetting::Dark, Appearance::Dark},
        {platform::ThemeSetting::Light, Appearance::Light},
        {platform::ThemeSetting::System, Appearance::System},
    };
    // System must stay System here, not become the Light that the fixture's fake appearance would
    // resolve to.
    for (const auto& c : cases) {
        auto settings = shell->settings();
        settings.theme = c.theme;
        apply(settings);
        EXPECT_EQ(ui_kit::tokens::Tokens::get().appearance(), c.appearance)
            << platform::theme_setting_text(c.theme);
        EXPECT_EQ(saved(), settings) << "saved at once";
    }
}

TEST_F(SettingsWiringTest, LanguageSwitchesOnlyWhenTheResolvedOneDiffers) {
    make();
    auto settings = shell->settings();
    // The fixture installed English, so this changes the stored locale but not the language in
    // use: the file is written, the tray is left alone.
    settings.locale = "en-US";
    apply(settings);
    EXPECT_EQ(ui_kit::i18n::language(), core_i18n::Language::EnUs);
    EXPECT_EQ(relabels, 0) << "English was already active";
    EXPECT_EQ(saved().locale, "en-US");

    // Taken while English shows, to prove below that the view's own text changed.
    const auto english_placeholder = shell->messages_view().thread_placeholder();
    settings.locale = "pt-BR";
    apply(settings);
    EXPECT_EQ(ui_kit::i18n::language(), core_i18n::Language::PtBr);
    EXPECT_EQ(relabels, 1);
    EXPECT_EQ(shell->messages_view().thread_placeholder(), ui_kit::i18n::t("messages.thread.placeholder"));
    EXPECT_NE(shell->messages_view().thread_placeholder(), english_placeholder);
    EXPECT_EQ(saved(), settings);
}

TEST_F(SettingsWiringTest, SoundSettingsReachThePack) {
    make();
    auto settings = shell->settings();
    settings.sounds.muted_families = {"mensagens"};
    apply(settings);
    EXPECT_EQ(shell->sound_player().pack()->muted_families, std::set<std::string>{"mensagens"});

    settings.sounds.muted = true;
    apply(settings);
    EXPECT_TRUE(shell->sound_player().pack()->muted);
    // Drops what was sent so far, so the check below covers the camera's sound alone.
    sounds->forget();
    intent(core_guilds::Intent::SetCamera{true});
    EXPECT_TRUE(sounds->heard().empty()) << "muted";
}

TEST_F(SettingsWiringTest, StreamSelfVisibilityReachesTransmit) {
    make();
    auto settings = shell->settings();
    // Flipped rather than set, so the test makes a change whatever the default is.
    settings.show_in_stream = !settings.show_in_stream;
    apply(settings);
    EXPECT_EQ(shell->transmit().show_in_stream(), settings.show_in_stream);
}

TEST_F(SettingsWiringTest, HudToggleTwiceReturnsAndTheSettingsPageFollows) {
    make();
    const bool before = shell->settings().show_performance_hud;
    in_update([&] { shell->toggle_performance_hud(); });
    EXPECT_EQ(shell->settings().show_performance_hud, !before);
    // The Shell, its settings page, the QML property and the file must all agree after a toggle
    // that did not come from the page.
    EXPECT_EQ(shell->settings_view().settings().show_performance_hud, !before);
    EXPECT_EQ(shell->property("showPerformanceHud").toBool(), !before);
    EXPECT_EQ(saved().show_performance_hud, !before);
    in_update([&] { shell->toggle_performance_hud(); });
    EXPECT_EQ(shell->settings().show_performance_hud, before);
    EXPECT_EQ(saved().show_performance_hud, before);
}

TEST_F(SettingsWiringTest, SaveFailureWarnsToastsAndKeepsTheNewValues) {
    make();
    // A folder with something in it where the file goes: no rename can replace it, root or not.
    const auto path = platform::settings_path(platform::Folders::under(temp.path()).config);
    std::filesystem::create_directories(path);
    test_support::write_text(path / "inside", "kept");
    // Starts after the setup, so the count of one below belongs to this save.
    platform::log::Capture log;
    auto settings = shell->settings();
    settings.theme = platform::ThemeSetting::Dark;
    apply(settings);
    const auto warnings = log.with_message("could not save the settings");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, Level::Warn);
    EXPECT_EQ(warnings[0].target, "tavix::shell");
    // The log keeps what the system said; the person reads a sentence of the catalog.
    EXPECT_NE(warnings[0].field("error").value_or("").find(path.string()), std::string::npos);
    ASSERT_EQ(toast_texts().size(), 1u) << "the person learns the change was not kept";
    EXPECT_EQ(toast_texts()[0].toStdString(), ui_kit::i18n::t("settings.not_saved").toStdString());
    EXPECT_EQ(shell->settings().theme, platform::ThemeSetting::Dark);
    EXPECT_EQ(ui_kit::tokens::Tokens::get().appearance(), Appearance::Dark);
    EXPECT_EQ(test_support::read_text(path / "inside"), "kept");
    // The folder standing in the file's place is the one entry expected; a leftover temporary file
    // would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1)
        << "no temporary file left beside it";
}

TEST_F(SettingsWiringTest, LoginItemShowsWhatTheSystemHoldsAfterTheAttempt) {
    // The shown value follows the read, not the request: each case asks for true, yet "refused"
    // shows false, and "refused and unreadable" shows no value at all.
    const struct {
        const char* what;
        base::Result<void> write;
        base::Result<bool> read;
        std::optional<bool> shown;
        bool toast;
    } cases[] = {
        {"switched on", {}, true, true, false},
        {"refused", std::unexpected(base::Error("autostart folder is read-only")), false, false, true},
        {"refused and unreadable", std::unexpected(base::Error("autostart folder is read-only")),
         std::unexpected(base::Error("no folder")), std::nullopt, true},
    };
    for (const auto& c : cases) {
        login_item_write = c.write;
        // The Shell starts with the item off and the answer changes after make(), so a true shown
        // later must come from a read made after the start.
        login_item_state = false;
        make();
        login_item_state = c.read;
        platform::log::Capture log;
        in_update([&] {
            shell->settings_view().emit_event(
                feature_settings::SettingsEvent{feature_settings::SettingsEvent::LaunchAtLogin{true}});
        });
        EXPECT_EQ(writes.back(), true) << c.what;
        EXPECT_EQ(shell->settings_view().launch_at_login(), c.shown) << c.what;
        EXPECT_EQ(log.has(Level::Warn, "tavix::shell",
                          "could not change the login item: autostart folder is read-only"),
                  c.toast)
            << c.what;
        if (c.toast) {
            ASSERT_EQ(toast_texts().size(), 1u) << c.what;
            EXPECT_EQ(toast_texts()[0], "autostart folder is read-only") << c.what;
            EXPECT_FALSE(shell->toast_list().toasts()[0].title.has_value()) << c.what;
        } else {
            EXPECT_TRUE(toast_texts().empty()) << c.what;
        }
        // make() replaces the window before the Shell, and the old Shell was built on the old
        // window: it has to go first.
        shell.reset();
    }
}

TEST_F(SettingsWiringTest, ARememberedCrashPromptAnswerIsShownAndSavedBeforeAnyUploadRuns) {
    auto s = start();
    // Written before the Shell is built, into the crash folder that the Shell is given.
    const auto saved_report = platform::crash::save_crash_report(
        s.folders.crashes, platform::crash::CrashReport::make(platform::AppInfo::create("0.1.0", "test"),
                                                              "panic", std::chrono::system_clock::now(),
                                                              "main", "boom", std::nullopt, {}));
    ASSERT_TRUE(saved_report);
    // An executor of its own: settle() runs the background and lane executors but not this one, so
    // the upload stays queued while the settings are saved.
    auto uploads = std::make_shared<test_support::ManualExecutor>();
    s.crash_upload_endpoint = "http://127.0.0.1:9/crash";
    s.crash_uploads.executor = uploads;
    make_shell(1200, std::move(s), false);
    settle();
    auto* prompt = window->findChild<feature_crash_reports::CrashPrompt*>("crash-prompt");
    ASSERT_NE(prompt, nullptr) << "the setting is ask and there is an endpoint";
    EXPECT_TRUE(shell->settings_view().crash_uploads());
    // Remembering has to be set before send(), as it turns this single answer into the Always
    // checked below.
    prompt->setRemember(true);
    prompt->send();
    settle();
    EXPECT_EQ(shell->settings().crash_reports, platform::CrashReportConsent::Always);
    EXPECT_EQ(shell->settings_view().settings().crash_reports, platform::CrashReportConsent::Always);
    EXPECT_EQ(saved().crash_reports, platform::CrashReportConsent::Always);
    EXPECT_EQ(uploads->pending(), 1u) << "the upload has not even started";
    // With its job still queued, the upload has had no chance to remove the report.
    EXPECT_TRUE(std::filesystem::exists(*saved_report));
}

}  // namespace
}  // namespace app::shell::testing
