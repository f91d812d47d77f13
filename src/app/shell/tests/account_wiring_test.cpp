#include "app/shell/tests/shell_fixture.h"
#include "platform/log_capture.h"

namespace app::shell::testing {
namespace {

using feature_account::AccountState;
using feature_updates::UpdateState;

class AccountWiringTest : public ShellTest {
protected:
    [[nodiscard]] std::vector<std::string> calls() {
        std::lock_guard lock(source->mutex);
        return source->calls;
    }
    void updates(auto change) {
        in_update([&] { change(shell->updates()); });
    }
    // A release the checker offers next, downloaded at once when `check` is set.
    std::shared_ptr<feature_updates::testing::FakeRelease> offer(bool check = true) {
        auto release = std::make_shared<feature_updates::testing::FakeRelease>("0.3.0");
        release_checker->answer(release);
        if (check) updates([](auto& u) { u.check(false); });
        return release;
    }
};

TEST_F(AccountWiringTest, HomeSignInButtonsActOnlyInTheirStates) {
    const struct {
        const char* what;
        AccountState::Value state;
        bool session;
        bool saved_address;
        void (feature_guilds::HomeView::*button)();
        std::size_t state_tag;  // what the account holds afterwards
        int sign_ins, profile_loads, browser_opens;
    } cases[] = {
        {"sign in", AccountState::SignedOut{}, false, false, &feature_guilds::HomeView::sign_in, 3, 1, 0, 1},
        {"retry a failed renewal with the saved login", AccountState::RenewFailed{{"gone"}}, true, false,
         &feature_guilds::HomeView::sign_in, 2, 0, 1, 0},
        {"a failed renewal without a login", AccountState::RenewFailed{{"gone"}}, false, false,
         &feature_guilds::HomeView::sign_in, 6, 0, 0, 0},
        {"reopen the browser", AccountState::SigningIn{}, false, true,
         &feature_guilds::HomeView::reopen_browser, 3, 0, 0, 1},
        {"reopen without an address", AccountState::SigningIn{}, false, false,
         &feature_guilds::HomeView::reopen_browser, 3, 0, 0, 0},
        {"cancel a sign-in", AccountState::SigningIn{}, false, true,
         &feature_guilds::HomeView::cancel_sign_in, 1, 0, 0, 0},
        {"cancel after it finished", signed_in(), false, false, &feature_guilds::HomeView::cancel_sign_in, 4,
         0, 0, 0},
    };
    for (const auto& c : cases) {
        make_shell(1200, api_start(), false);
        settle();
        set_account(c.state);
        auto& account = shell->account();
        account.set_has_session(c.session);
        if (c.saved_address) account.set_authorization_url("https://id.example/authorize?state=x");
        in_update([&] { (shell->home_view().*c.button)(); });
        EXPECT_EQ(account.state().value.index(), c.state_tag) << c.what;
        EXPECT_EQ(account.sign_ins(), c.sign_ins) << c.what;
        EXPECT_EQ(account.profile_loads(), c.profile_loads) << c.what;
        EXPECT_EQ(account.browser_opens(), c.browser_opens) << c.what;
        shell.reset();
    }
}

TEST_F(AccountWiringTest, UpdateEventsAnnounceTheVersion) {
    make_shell();
    settle();
    in_update([&] {
        shell->updates().emit_event(
            feature_updates::UpdatesEvent{feature_updates::UpdatesEvent::Ready{"0.3.0"}});
        shell->updates().emit_event(
            feature_updates::UpdatesEvent{feature_updates::UpdatesEvent::Manual{"0.4.0"}});
    });
    EXPECT_EQ(toast_texts(), (std::vector<QString>{"Version 0.3.0 is ready. Restart Tavix to update.",
                                                   "Tavix 0.4.0 is available to download."}));
}

TEST_F(AccountWiringTest, RestartOutsideARoomRestartsAtOnce) {
    make_shell();
    settle();
    const auto release = offer();
    updates([](auto& u) { u.request_restart(); });
    EXPECT_EQ(release->installs(), 1);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(calls().empty());
}

TEST_F(AccountWiringTest, RestartInARoomStopsTheStreamQuietlyAndLeavesFirst) {
    for (const bool refused : {false, true}) {
        make_shell();
        settle();
        join();
        const auto release = offer();
        in_update([&] {
            shell->transmit().open_sheet();
            shell->transmit().go_live();
        });
        time.advance(std::chrono::seconds(1));  // so an end sound would not be dropped by the pack
        sounds->forget();
        {
            std::lock_guard lock(source->mutex);
            source->calls.clear();
            if (refused)
                source->answers.push_back(std::unexpected(core_guilds::SourceError::unreachable("down")));
        }
        platform::log::Capture log;
        updates([](auto& u) { u.request_restart(); });
        EXPECT_EQ(release->installs(), 1) << refused;
        EXPECT_FALSE(shell->transmit().live_stream().has_value()) << refused;
        EXPECT_EQ(played(), std::vector<std::string>{}) << "no end-of-stream sound";
        const auto asked = calls();
        EXPECT_NE(std::ranges::find(asked, "leave_room"), asked.end()) << refused;
        EXPECT_EQ(shell->guilds().room().has_value(), refused);
        EXPECT_EQ(log.has(platform::log::Level::Warn, "tavix::shell::updates",
                          "could not leave the room before restarting"),
                  refused);
        shell.reset();
    }
}

TEST_F(AccountWiringTest, RequiredUpdateWaitsForTheRoomThenRestartsOncePerReadyState) {
    make_shell();
    settle();
    join();
    const auto release = offer(false);
    release->answer_install(std::unexpected(base::Error("the installer did not start")));
    updates([](auto& u) { u.require(); });
    ASSERT_TRUE(shell->updates().state().is<UpdateState::Ready>());
    EXPECT_FALSE(shell->update_required()) << "the block waits until the room is left";
    EXPECT_EQ(release->installs(), 0);

    // The restart button while in the room: leaving notifies Guilds halfway, which must not restart again.
    updates([](auto& u) { u.request_restart(); });
    EXPECT_TRUE(shell->update_required());
    EXPECT_EQ(release->installs(), 1);
    EXPECT_TRUE(shell->updates().state().is<UpdateState::Failed>());

    updates([](auto& u) { u.notify(); });
    EXPECT_EQ(release->installs(), 1) << "nothing is ready any more";

    release_checker->answer(release);
    updates([](auto& u) { u.check(false); });
    EXPECT_EQ(release->installs(), 2) << "a new Ready state restarts again";
    EXPECT_EQ(quits, 1);
}

TEST_F(AccountWiringTest, RequiredUpdateOutsideARoomShowsTheBlockAndClosesTheOverlay) {
    make_shell(600);
    settle();
    in_update([&] { shell->open_navigation(); });
    ASSERT_TRUE(shell->navigation_open());
    platform::log::Capture log;
    updates([](auto& u) { u.require(); });
    EXPECT_TRUE(shell->update_required());
    EXPECT_FALSE(shell->navigation_open());
    EXPECT_EQ(shell->focus_target(), FocusTarget::Root);
    EXPECT_TRUE(log.has(platform::log::Level::Info, "tavix::shell::updates",
                        "this version is no longer served: the window shows the update"));
    EXPECT_TRUE(shell->updates().state().is<UpdateState::UpToDate>()) << "nothing newer yet";
    const auto release = offer(false);
    time.advance(std::chrono::seconds(5));  // the required retry
    settle();
    EXPECT_EQ(release->installs(), 1);
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace app::shell::testing
