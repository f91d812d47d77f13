/*
 * Runs a Shell against the fixture's fakes and checks what the views show and what the fakes
 * recorded. Tests that need a special launch edit the value from start() and move it into
 * make_shell; settle() then lets the pending work finish, so checks placed before it see the Shell
 * as construction left it. Time moves when a test advances the fixture's clock. Tests that build
 * several Shells in a loop reset the current one before the next pass, because the fakes belong to
 * the fixture and outlive it.
 */
#include "app/shell/tests/shell_fixture.h"
#include "platform/crash/store.h"
#include "platform/log_capture.h"

namespace app::shell::testing {
namespace {

using platform::log::Level;

// The checks come in two halves. Before settle() the subscription exists and the Messages page is
// up, but no server is open. Afterwards a single snapshot read has opened s1 and its channel a,
// and the column, the rail and the messages view must agree on that place.
TEST_F(ShellTest, ConstructionSubscribesOnceAndOpensTheFirstServer) {
    make_shell();
    EXPECT_EQ(source->subscribe_calls, 1);
    EXPECT_EQ(shell->center(), CenterView::Messages);
    EXPECT_FALSE(shell->open_server().has_value()) << "the first read runs in the background";

    settle();
    EXPECT_EQ(source->snapshot_calls, 1);
    EXPECT_EQ(shell->open_server(), core_guilds::ServerId("s1"));
    EXPECT_EQ(shell->column_view().channel(), core_guilds::ChannelId("a"));
    EXPECT_EQ(shell->rail_view().selection(),
              feature_guilds::RailSelection::of_server(core_guilds::ServerId("s1")));
    EXPECT_EQ(shell->messages_view().channel(), core_guilds::ChannelId("a"));
    // Opening a channel also marks it read at the source, once, keyed by server and channel
    // together.
    ASSERT_EQ(source->read_marks.size(), 1u);
    EXPECT_EQ(source->read_marks[0],
              core_guilds::ChannelKey(core_guilds::ServerId("s1"), core_guilds::ChannelId("a")));
}

// An empty answer and a failed one both end at Home. What separates them is the failure flag on
// the Home view and the warning in the log, so each is compared with c.failed and the empty case
// also proves that neither appears.
TEST_F(ShellTest, FirstReadWithoutServersOrFailingGoesHome) {
    struct Case {
        const char* what;
        core_guilds::SourceResult<core_guilds::Snapshot> data;
        bool failed;
    };
    const Case cases[] = {
        {"no servers", core_guilds::Snapshot{}, false},
        {"unreachable", std::unexpected(core_guilds::SourceError::unreachable("down")), true},
    };
    for (const auto& c : cases) {
        source->data = c.data;
        // The capture starts before the Shell is made, so it covers construction as well as the
        // background read.
        platform::log::Capture log;
        make_shell();
        settle();
        EXPECT_EQ(shell->center(), CenterView::Home) << c.what;
        EXPECT_TRUE(shell->home_view().visible()) << c.what;
        EXPECT_EQ(shell->home_view().servers_failed(), c.failed) << c.what;
        EXPECT_EQ(log.has(Level::Warn, "tavix::shell::guilds", "could not read the servers"), c.failed)
            << c.what;
        // One navigation per start: falling back to Home must not go through another page first or
        // go there twice.
        EXPECT_EQ(log.with_message("navigate").size(), 1u) << c.what;
        shell.reset();
    }
}

// Construction loads the saved crash report, but acting on the consent setting and sending the
// test notification wait until settle(). The counts on both sides of that call pin the order: one
// report and no notification before it, no report and one notification after it.
TEST_F(ShellTest, DeferredStepsRunAfterConstructionInOrder) {
    auto s = start();
    s.options.test_notification = true;
    s.settings.crash_reports = platform::CrashReportConsent::Never;
    // The report has to be on disk before make_shell, which lists it during construction, and the
    // folder has to be read from s before s is moved away.
    const auto saved = platform::crash::save_crash_report(
        s.folders.crashes, platform::crash::CrashReport::make(platform::AppInfo::create("0.1.0", "test"),
                                                              "panic", std::chrono::system_clock::now(),
                                                              "main", "boom", std::nullopt, {}));
    ASSERT_TRUE(saved);
    make_shell(1200, std::move(s), false);
    EXPECT_EQ(shell->crash_reports().reports().size(), 1u);
    EXPECT_TRUE(notifier->sent.empty());
    settle();
    // With consent set to Never the report leaves the list and its file leaves the disk, without a
    // question to the user.
    EXPECT_TRUE(shell->crash_reports().reports().empty());
    EXPECT_FALSE(std::filesystem::exists(*saved)) << "the setting never deletes the reports";
    ASSERT_EQ(notifier->sent.size(), 1u);
    EXPECT_EQ(notifier->sent[0].first, "Tavix");
    EXPECT_TRUE(shell->toast_list().toasts().empty()) << "the test notification is the system's only";
    EXPECT_EQ(shell->focus_target(), FocusTarget::Root);
    // The clock moves first and settle() follows, so that the timer which is now due gets to run
    // before the count is read.
    time.advance(std::chrono::seconds(5));
    settle();
    EXPECT_EQ(release_checker->checks(), 1) << "the update check 5 s after the start";
}

// A failed read is kept as an empty optional and not as false, so the settings page can tell
// "unknown" from "off". The warning carries the text of the underlying error after the colon.
TEST_F(ShellTest, UnreadableLoginItemIsWarnedAndUnknown) {
    auto s = start();
    s.read_login_item = [] {
        return base::Result<bool>(std::unexpected(base::Error("no autostart folder")));
    };
    platform::log::Capture log;
    make_shell(1200, std::move(s), false);
    EXPECT_TRUE(log.has(Level::Warn, "tavix::shell", "could not read the login item: no autostart folder"));
    EXPECT_FALSE(shell->settings_view().launch_at_login().has_value());
}

// Sections are compared by the index of their variant alternative, so reordering the alternatives
// changes the expected numbers even if the page looks the same. Index 0 stands twice, for the
// embedded account view at position 0 and the embedded updates view at position 6; alternatives 6
// and 7 are absent from this page.
TEST_F(ShellTest, SettingsPageGetsTheTenSectionsInOrder) {
    make_shell();
    const auto& sections = shell->settings_view().sections();
    std::vector<std::size_t> kinds;
    for (const auto& section : sections) kinds.push_back(section.value.index());
    // Embedded, Appearance, Language, Hud, System, Sounds, Embedded, CrashReports, Tools, About.
    EXPECT_EQ(kinds, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 0, 8, 9, 10}));
    // std::get throws if the section at this position holds another alternative, so these lookups
    // depend on the order checked above.
    EXPECT_FALSE(std::get<feature_settings::SettingsSection::Tools>(sections[8].value).show_media_lab);
    const auto& account = std::get<feature_settings::SettingsSection::Embedded>(sections[0].value);
    EXPECT_EQ(account.label_key, "settings.account.label");
    EXPECT_NE(account.view, nullptr);
    EXPECT_EQ(std::get<feature_settings::SettingsSection::Embedded>(sections[6].value).label_key,
              "settings.updates.label");
}

// A benchmark overrides a usable API configuration: the account stays unconfigured and the source
// cannot be swapped.
TEST_F(ShellTest, BenchmarkRunIsQuietAndStartsNothing) {
    auto s = start();
    s.options.bench = perf::Scenario::Startup;
    s.api_config = usable_config();
    make_shell(1200, std::move(s), false);
    settle();
    // Far beyond the 5 s after which a normal start makes its first update check, so a count of
    // zero means that no check was scheduled, not that it is still to come.
    time.advance(std::chrono::hours(5));
    settle();
    EXPECT_EQ(release_checker->checks(), 0);
    EXPECT_FALSE(shell->account().configured());
    EXPECT_FALSE(shell->swappable());
    // A failed send is raised on purpose to show that the sounds stay silent. The list was not
    // cleared earlier, so the check covers the start as well.
    framework::update(
        [&] { shell->messages_view().emit_event(feature_messages::MessagesEvent::SendFailed); });
    settle();
    EXPECT_TRUE(sounds->heard().empty());
}

// In API mode the Shell starts signed out with an empty server list and a source that can be
// swapped later. The fixture's fake stands in for the example source, so its subscription count
// shows whether that source was used.
TEST_F(ShellTest, ApiConfigurationStartsSignedOutWithNoServerRead) {
    auto s = start();
    s.api_config = usable_config();
    make_shell(1200, std::move(s), false);
    settle();
    EXPECT_TRUE(shell->swappable());
    EXPECT_EQ(source->subscribe_calls, 0) << "the example source is not built";
    EXPECT_TRUE(shell->guilds().snapshot().servers.empty());
    EXPECT_TRUE(shell->account().configured());
}

// What the build and the environment say decides the source once: a configuration that cannot sign
// anyone in gives the example community and a disabled account, never the signed-out API mode.
TEST_F(ShellTest, OnlyAUsableConfigurationStartsTheApiMode) {
    using V = std::optional<std::string_view>;
    constexpr std::string_view kLoopback = "http://127.0.0.1:9";
    // An empty built value means that the build sets nothing, and nullopt means that the
    // environment does not. The rows show that both halves of a pair are needed and that the
    // resource path is matched with its case and its end: "/api/v1/storefront/" passes, while
    // "/api/V1/storefront" and "/v1/storefront/x" do not.
    const struct {
        const char* what;
        std::string_view built_issuer;
        std::string_view built_resource;
        V issuer;
        V resource;
        bool api;
    } cases[] = {
        {"nothing set", "", "", std::nullopt, std::nullopt, false},
        {"only the issuer built", "https://id.example", "", std::nullopt, std::nullopt, false},
        {"only the resource from the environment", "", "", std::nullopt, "http://127.0.0.1:9/v1/storefront",
         false},
        {"a resource without the API's path", "", "", kLoopback, "http://127.0.0.1:9/api", false},
        {"the path in another case", "", "", kLoopback, "http://127.0.0.1:9/api/V1/storefront", false},
        {"something after the path", "", "", kLoopback, "http://127.0.0.1:9/v1/storefront/x", false},
        {"the environment naming another computer", "", "", "https://id.example",
         "https://api.example/v1/storefront", false},
        {"the world on loopback", "", "", kLoopback, "http://127.0.0.1:9/api/v1/storefront/", true},
        {"the build's, the environment's ignored", "https://id.example", "https://api.example/v1/storefront",
         "https://id.evil.example", "http://127.0.0.1:9/v1/storefront", true},
    };
    for (const auto& c : cases) {
        auto s = start();
        // The built pair and the environment's pair go in separately, so the choice between them
        // is made inside api_config_from and not by the test.
        s.api_config =
            feature_account::api_config_from(c.built_issuer, c.built_resource, {c.issuer, c.resource});
        make_shell(1200, std::move(s), false);
        settle();
        EXPECT_EQ(shell->swappable(), c.api) << c.what;
        EXPECT_EQ(shell->account().configured(), c.api) << c.what;
        EXPECT_EQ(shell->account().state().is<feature_account::AccountState::Disabled>(), !c.api) << c.what;
        // Exactly one subscription in example mode and none in API mode, which is why the fake
        // must be new in each pass.
        EXPECT_EQ(source->subscribe_calls, c.api ? 0 : 1) << c.what;
        // The example shows its servers and no sign-in; the API mode, signed out, its sign-in.
        EXPECT_EQ(shell->guilds().snapshot().servers.empty(), c.api) << c.what;
        EXPECT_EQ(shell->home_view().show_access(), c.api) << c.what;
        // The Shell goes first, then the fake is replaced. With the old fake kept, its counter
        // would carry over and the second example row would read 2 instead of 1. The new fake
        // needs its two servers again, since the example rows expect a list that is not empty.
        shell.reset();
        source = std::make_shared<FakeSource>();
        source->data = two_servers();
    }
}

TEST_F(ShellTest, ExampleSourceWithItemsHoldsTheGeneratedMessages) {
    auto s = start();
    // Without the override the Shell builds its own example source instead of taking the fixture's
    // fake.
    s.example_override = nullptr;
    s.options.items = 25;
    make_shell(1200, std::move(s), false);
    settle();
    const auto& servers = shell->guilds().snapshot().servers;
    // Fatal, because front() on an empty list below would be undefined.
    ASSERT_FALSE(servers.empty());
    EXPECT_EQ(shell->open_server(), servers.front().id);
    // Read through the Shell's own source, so the count of 25 is what the source holds and not
    // what a view chose to draw.
    auto messages = shell->source()->messages(servers.front().id, servers.front().channels.front().id);
    ASSERT_TRUE(messages);
    EXPECT_EQ(messages->size(), 25u);
}

// The built-in example is read while the Shell is made, not on the pool, so the window's first frame
// shows its servers, the open server's channel and that channel's messages.
TEST_F(ShellTest, TheExampleSourceIsReadBeforeAnyBackgroundWorkRuns) {
    auto s = start();
    s.example_override = nullptr;
    s.room_script = false;
    make_shell(1200, std::move(s), false);
    // run_until_idle() and not settle(): the background work must stay undone, or the test would
    // also pass with a read on the pool.
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_FALSE(shell->guilds().snapshot().servers.empty());
    EXPECT_TRUE(shell->open_server().has_value());
    EXPECT_EQ(shell->center(), CenterView::Messages);
    const auto& messages = shell->messages_view();
    // These asserts guard the dereferences below, and the one on stored messages keeps the last
    // comparison from passing as 0 == 0.
    ASSERT_TRUE(messages.channel().has_value());
    const auto stored = shell->source()->messages(*shell->open_server(), *messages.channel());
    ASSERT_TRUE(stored);
    ASSERT_FALSE(stored->empty());
    EXPECT_EQ(messages.rows().size(), stored->size());
}

// Each kind of refusal gives the same sound and the same log line but its own toast text.
TEST_F(ShellTest, RefusedGuildActionPlaysErroAndShowsTheToastOfItsKind) {
    make_shell();
    settle();
    struct Case {
        core_guilds::SourceError error;
        const char* text;
    };
    const Case cases[] = {
        {core_guilds::SourceError::unsupported("voice"),
         "Voice rooms are not available in this version of Tavix yet."},
        {core_guilds::SourceError::refused("no"), "That did not work. Try again."},
        {core_guilds::SourceError::microphone(core_guilds::MicrophoneError::DeviceFailed),
         "The microphone could not be used. It stays off."},
    };
    for (const auto& c : cases) {
        // The refusal is set only after the opening has settled, so it meets the intent below and
        // not the first read or the opening mark.
        source->answer = std::unexpected(c.error);
        sounds->forget();
        time.advance(std::chrono::seconds(1));  // past the pack's gap since the last error sound
        // One Shell serves all the cases and toasts may pile up, so the count is taken anew in
        // each pass and only the last toast is compared.
        const auto before = shell->toast_list().toasts().size();
        platform::log::Capture log;
        in_update([&] { shell->handle_intent(core_guilds::Intent::SetAudio{false}); });
        EXPECT_TRUE(log.has(Level::Warn, "tavix::shell::guilds", "the source refused a request"));
        ASSERT_EQ(sounds->heard().size(), 1u);
        EXPECT_EQ(sounds->heard()[0].first, "erro");
        ASSERT_EQ(shell->toast_list().toasts().size(), before + 1);
        EXPECT_EQ(shell->toast_list().toasts().back().message, QString::fromUtf8(c.text));
    }
}

// The log text follows the shape of the intent: named fields in braces for OpenChannel, a bare
// value in parentheses for SetLive, and the id type wrapped around its quoted string.
TEST_F(ShellTest, IntentsAreLoggedInTheirDebugForm) {
    make_shell();
    settle();
    platform::log::Capture log;
    in_update([&] {
        shell->handle_intent(
            core_guilds::Intent::OpenChannel{core_guilds::ServerId("s1"), core_guilds::ChannelId("b")});
        shell->handle_intent(core_guilds::Intent::SetLive{true});
        // The id holds a double quote to show that strings are escaped: q"t is logged as q\"t, so
        // the quotes around it stay unambiguous.
        shell->handle_intent(core_guilds::Intent::OpenServer{core_guilds::ServerId("q\"t")});
    });
    const auto logged = log.with_message("intent");
    // Fatal, since the lines below index three records.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].fields.at(0).value,
              R"(OpenChannel { server: ServerId("s1"), channel: ChannelId("b") })");
    EXPECT_EQ(logged[1].fields.at(0).value, "SetLive(true)");
    EXPECT_EQ(logged[2].fields.at(0).value, R"(OpenServer(ServerId("q\"t")))");
}

}  // namespace
}  // namespace app::shell::testing
