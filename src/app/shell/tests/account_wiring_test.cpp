#include "app/shell/tests/shell_fixture.h"
#include "platform/log_capture.h"
#include "ui_kit/dialogs/dialog_stack.h"

namespace app::shell::testing {
namespace {

using feature_account::AccountState;
using feature_updates::UpdateState;

class AccountWiringTest : public ShellTest {
protected:
    // Returns a copy taken under the source's mutex, so a test can compare it without holding the
    // lock.
    [[nodiscard]] std::vector<std::string> calls() {
        std::lock_guard lock(source->mutex);
        return source->calls;
    }
    // Runs the change on the shell's updates object inside in_update, as the tests do for other
    // changes to the shell.
    void updates(auto change) {
        in_update([&] { change(shell->updates()); });
    }
    // A release the checker offers next, downloaded at once when `check` is set.
    std::shared_ptr<feature_updates::testing::FakeRelease> offer(bool check = true) {
        // With `check` false the release only waits at the checker, for a test whose own require()
        // or timed retry is meant to find it.
        auto release = std::make_shared<feature_updates::testing::FakeRelease>("0.3.0");
        release_checker->answer(release);
        if (check) updates([](auto& u) { u.check(false); });
        return release;
    }
};

TEST_F(AccountWiringTest, TheStoredLoginComesBackAsASession) {
    make_shell(1200, api_start(), false);
    // Checked before settle, because Restoring lasts only until the queued renewal has run.
    EXPECT_TRUE(shell->account().state().is<AccountState::Restoring>());
    EXPECT_EQ(shell->home_view().access(), feature_guilds::HomeAccess::Connecting);
    settle();
    EXPECT_TRUE(shell->account().has_session());
    EXPECT_EQ(shell->account().state().value,
              (AccountState::Value{AccountState::RenewFailed{feature_account::AccountProblem::Offline}}))
        << "nobody answers the renewal";
    EXPECT_EQ(shell->home_view().access(), feature_guilds::HomeAccess::AccountUnreachable);
    EXPECT_EQ(keychain->operations, std::vector<std::string>{}) << "a failed renewal keeps the stored login";
    EXPECT_TRUE(opened.empty());
}

// Each row puts the account in a state, presses one button of the home page and compares the
// resulting state and the number of browser openings. For example, reopening after a sign-in
// expects 2 openings: one from the sign-in and one from the button.
TEST_F(AccountWiringTest, HomeSignInButtonsActOnlyInTheirStates) {
    using feature_account::AccountProblem;
    using feature_guilds::HomeView;
    const struct {
        const char* what;
        bool stored_login;
        bool sign_in_first;  // a browser sign-in runs before the button
        std::optional<AccountState::Value> state;
        void (HomeView::*button)();
        // An index into the AccountState variant, so reordering its alternatives changes these
        // numbers. SigningIn is 3, as the row that sets it and expects no change shows.
        std::size_t state_after;
        std::size_t browser_opens;
    } cases[] = {
        {"sign in", false, false, std::nullopt, &HomeView::sign_in, 3, 1},
        {"retry a failed renewal with the saved login", true, false, std::nullopt, &HomeView::sign_in, 2, 0},
        {"a failed renewal without a login signs in", false, false,
         AccountState::RenewFailed{AccountProblem::Offline}, &HomeView::sign_in, 3, 1},
        {"reopen the browser", false, true, std::nullopt, &HomeView::reopen_browser, 3, 2},
        {"reopen without an address", false, false, AccountState::SigningIn{}, &HomeView::reopen_browser, 3,
         0},
        {"cancel a sign-in", false, true, std::nullopt, &HomeView::cancel_sign_in, 1, 1},
        {"cancel after it finished", false, false, signed_in(), &HomeView::cancel_sign_in, 4, 0},
    };
    for (const auto& c : cases) {
        auto s = api_start();
        // Has to come before make_shell, which starts restoring whatever login is stored.
        if (!c.stored_login) keychain->entries.clear();
        opened.clear();
        make_shell(1200, std::move(s), false);
        settle();
        if (c.sign_in_first) in_update([&] { shell->home_view().sign_in(); });
        // Comes after settle and any sign-in, so that the forced state is the one the button
        // meets.
        if (c.state) set_account(*c.state);
        // Only the main-thread part: a reconnect's profile load is left waiting.
        framework::update([&] { (shell->home_view().*c.button)(); });
        ASSERT_TRUE(framework::run_until_idle());
        EXPECT_EQ(shell->account().state().value.index(), c.state_after) << c.what;
        EXPECT_EQ(opened.size(), c.browser_opens) << c.what;
        for (const auto& url : opened)
            EXPECT_TRUE(url.starts_with("http://127.0.0.1:9/oauth/authorize?")) << c.what;
        shell.reset();
    }
}

// Emits the events directly, without any release, so only the step from event to toast is tested.
// Both go out in one update and must give two toasts in the same order.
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
    // Outside a room nothing is asked of the source, not even to leave.
    EXPECT_TRUE(calls().empty());
}

// Runs once with the leave accepted and once with it refused. Both must install, stop the stream
// and ask to leave; a refusal only adds a warning and leaves the room in place.
TEST_F(AccountWiringTest, RestartInARoomStopsTheStreamQuietlyAndLeavesFirst) {
    for (const bool refused : {false, true}) {
        make_shell();
        settle();
        join();
        const auto release = offer();
        go_live();
        time.advance(std::chrono::seconds(1));  // so an end sound would not be dropped by the pack
        // Forgets the sounds of joining and going live, so whatever is played afterwards comes
        // from the restart.
        sounds->forget();
        {
            std::lock_guard lock(source->mutex);
            // Drops the calls made while joining and going live, and queues the refusal last so
            // that the leave receives it.
            source->calls.clear();
            if (refused)
                source->answers.push_back(std::unexpected(core_guilds::SourceError::unreachable("down")));
        }
        platform::log::Capture log;
        updates([](auto& u) { u.request_restart(); });
        EXPECT_EQ(release->installs(), 1) << refused;
        EXPECT_FALSE(shell->transmit().live_view().has_value()) << refused;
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

// A required update found in a room neither blocks the window nor installs until the room is left.
// The first install fails and moves the state to Failed; a plain notification must then do
// nothing, and only a new Ready state may install again. That makes 2 installs but 1 quit.
TEST_F(AccountWiringTest, RequiredUpdateWaitsForTheRoomThenRestartsOncePerReadyState) {
    make_shell();
    settle();
    join();
    // Not checked here, since require() does the looking itself.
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

    // Notifies without any change, to show that the restart is tied to reaching Ready and not to
    // each notification.
    updates([](auto& u) { u.notify(); });
    EXPECT_EQ(release->installs(), 1) << "nothing is ready any more";

    release_checker->answer(release);
    updates([](auto& u) { u.check(false); });
    EXPECT_EQ(release->installs(), 2) << "a new Ready state restarts again";
    EXPECT_EQ(quits, 1);
}

// Opens one overlay of each sort, then requires an update while no release is on offer. The block
// must appear at once and close everything not marked to stay; the install follows when the retry
// finds a release.
TEST_F(AccountWiringTest, RequiredUpdateOutsideARoomShowsTheBlockAndClosesTheOverlays) {
    make_shell(600);
    settle();
    auto& dialogs = ui_kit::dialogs::DialogStack::of(*window);
    const QPointer<QObject> staying = new QObject;
    // Opened first, so it lies beneath the others and closing them has to pass over it.
    dialogs.open(staying, {}, ui_kit::dialogs::Mark::StaysOpen);
    in_update([&] { shell->open_palette(); });
    ASSERT_NE(shell->palette(), nullptr);
    in_update([&] { shell->transmit().open_sheet(window.get()); });
    ASSERT_TRUE(shell->transmit().picking());
    const QPointer<QObject> plain = new QObject;
    dialogs.open(plain, {});
    // Makes sure all four were open, or the count of 1 below would prove little.
    ASSERT_EQ(dialogs.count(), 4) << "the staying one, the palette, the sheet and a plain one";
    in_update([&] { shell->open_navigation(); });
    ASSERT_TRUE(shell->navigation_open());
    platform::log::Capture log;
    updates([](auto& u) { u.require(); });
    EXPECT_TRUE(shell->update_required());
    EXPECT_EQ(shell->palette(), nullptr);
    EXPECT_FALSE(dialogs.contains(plain));
    EXPECT_TRUE(dialogs.contains(staying)) << "a dialog marked to stay stays";
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_FALSE(shell->transmit().picking()) << "the source sheet closed";
    EXPECT_FALSE(shell->navigation_open());
    EXPECT_EQ(shell->focus_target(), FocusTarget::Root);
    EXPECT_TRUE(log.has(platform::log::Level::Info, "tavix::shell::updates",
                        "this version is no longer served: the window shows the update"));
    // The block does not depend on a release being ready: the window is already blocked while the
    // checker has nothing to offer.
    EXPECT_TRUE(shell->updates().state().is<UpdateState::UpToDate>()) << "nothing newer yet";
    // Offered without a check, so the install can only come from the retry that the clock sets
    // off.
    const auto release = offer(false);
    time.advance(std::chrono::seconds(5));  // the required retry
    settle();
    EXPECT_EQ(release->installs(), 1);
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace app::shell::testing
