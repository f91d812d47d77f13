// Sign-in swaps the API-backed source in, sign-out swaps it out; whatever an
// earlier source answers after a swap stays out of the window.
#include "app/shell/tests/shell_fixture.h"
#include "feature_account/testing/fake_issuer.h"
#include "platform/log_capture.h"

namespace app::shell::testing {
namespace {

using core_guilds::Intent;
using core_guilds::RoomId;
using core_guilds::SendState;
using core_guilds::ServerId;
using core_guilds::SourceError;
using feature_account::AccountState;
using feature_guilds::HomeAccess;

// The id fills the server's first two fields, while the channel "general" and the room "r1" are
// the same in each snapshot, so tests can tell servers apart by id and still name the channel and
// room directly. No people and no `me` are set; signed_in_as_maria adds them.
core_guilds::Snapshot one_server(const char* id) {
    core_guilds::Snapshot snapshot;
    core_guilds::Server server(id, id, "X");
    server.channels = {core_guilds::Channel("general", "")};
    server.rooms = {core_guilds::Room("r1", "Room")};
    snapshot.servers = {server};
    return snapshot;
}

// Tests register the sources with api_source before the sign-in that will take them, then drive
// the account with set_account and let outstanding work finish with settle. Leaving settle out
// between two account changes is how a test keeps an answer outstanding across a swap.
class LifecycleTest : public ShellTest {
protected:
    // Sources are taken in the order they are added: with "first" and then "second" registered,
    // the second sign-in attaches "second". The returned pointer is the same object the Shell
    // gets, so a test can change its answers later and read its calls.
    std::shared_ptr<FakeSource> api_source(core_guilds::SourceResult<core_guilds::Snapshot> data) {
        auto api = std::make_shared<FakeSource>();
        api->data = std::move(data);
        api_sources.push_back(api);
        return api;
    }
    [[nodiscard]] bool signed_out() const {
        return std::holds_alternative<AccountState::SignedOut>(shell->account().state().value);
    }
};

TEST_F(LifecycleTest, FirstReadAfterSignInOpensTheFirstServer) {
    const auto api = api_source(one_server("s9"));
    make_api_shell();
    EXPECT_EQ(shell->center(), CenterView::Home);
    EXPECT_EQ(shell->home_view().access(), HomeAccess::SignIn);
    set_account(AccountState::Restoring{});
    EXPECT_EQ(shell->home_view().access(), HomeAccess::Connecting);
    set_account(signed_in());
    EXPECT_EQ(shell->home_view().access(), HomeAccess::Waiting);
    // Checked before settle: the source is attached at sign-in itself, while Home waits until the
    // first read comes back.
    EXPECT_EQ(shell->attached_api_source(), api);
    settle();
    EXPECT_EQ(shell->home_view().access(), HomeAccess::Ready);
    EXPECT_EQ(shell->center(), CenterView::Messages);
    EXPECT_EQ(shell->open_server(), ServerId("s9"));
    EXPECT_EQ(shell->messages_view().channel(), core_guilds::ChannelId("general"));
    EXPECT_EQ(api->subscribe_calls, 1) << "the one listener moved to the new source";

    // Taken once the first read is in, so an equal number after the second SignedIn shows that
    // Home was not loaded again.
    const auto loads = shell->home_view().load_generation();
    set_account(AccountState::SignedIn{"Ana", "ana@example.com"});
    settle();
    EXPECT_EQ(api->snapshot_calls, 1) << "a repeated sign-in changes nothing";
    EXPECT_EQ(shell->home_view().load_generation(), loads);
}

TEST_F(LifecycleTest, FirstReadResultsOnHome) {
    // `failed` stands for both the notice on Home and the logged warning, which must come
    // together; a refused login gives neither, since it puts Home back to SignIn instead.
    struct Case {
        const char* what;
        core_guilds::SourceResult<core_guilds::Snapshot> data;
        bool failed;
        HomeAccess access;
    };
    const Case cases[] = {
        {"no server", core_guilds::Snapshot{}, false, HomeAccess::Ready},
        {"unreachable", std::unexpected(SourceError::unreachable("down")), true, HomeAccess::Ready},
        // The refused login's sign-out is delivered after the read's update, so it has the last word.
        {"not signed in", std::unexpected(SourceError::not_signed_in()), false, HomeAccess::SignIn},
    };
    for (const auto& c : cases) {
        api_source(c.data);
        make_api_shell();
        platform::log::Capture log;
        set_account(signed_in());
        settle();
        EXPECT_EQ(shell->center(), CenterView::Home) << c.what;
        EXPECT_FALSE(shell->open_server().has_value()) << c.what;
        EXPECT_EQ(shell->home_view().servers_failed(), c.failed) << c.what;
        EXPECT_EQ(log.has(platform::log::Level::Warn, "tavix::shell::guilds", "could not read the servers"),
                  c.failed)
            << c.what;
        EXPECT_EQ(shell->home_view().access(), c.access) << c.what;
        shell.reset();
    }
}

TEST_F(LifecycleTest, RetryReadsAgainAndClearsTheNotice) {
    const auto api = api_source(std::unexpected(SourceError::unreachable("down")));
    make_api_shell();
    set_account(signed_in());
    settle();
    ASSERT_TRUE(shell->home_view().servers_failed());
    // The same source now answers well, so the retry needs no new sign-in; the count of 2 below is
    // the failed first read plus this one.
    api->data = one_server("s9");
    in_update([&] { shell->home_view().emit_event(feature_guilds::HomeEvent::RetryServers); });
    EXPECT_EQ(api->snapshot_calls, 2);
    EXPECT_FALSE(shell->home_view().servers_failed());
    EXPECT_EQ(shell->guilds().snapshot().servers.size(), 1u);
}

TEST_F(LifecycleTest, TheSourcesOwnReadingAfterAFailedFirstReadClearsTheNotice) {
    const auto api = api_source(std::unexpected(SourceError::unreachable("down")));
    make_api_shell();
    set_account(signed_in());
    settle();
    ASSERT_TRUE(shell->home_view().servers_failed());
    ASSERT_EQ(shell->center(), CenterView::Home);

    // The refresh thread's reading, or the one "For you" stored.
    api->listener(core_guilds::SourceEvent::Snapshot{one_server("s9")});
    settle();
    EXPECT_FALSE(shell->home_view().servers_failed());
    EXPECT_EQ(shell->home_view().rooms_body(), "nobody");
    EXPECT_EQ(shell->guilds().snapshot().servers.size(), 1u);
    EXPECT_EQ(shell->center(), CenterView::Home) << "a pushed snapshot moves nobody";
}

TEST_F(LifecycleTest, AReadThatReturnsAfterSignOutShowsNothing) {
    api_source(one_server("s9"));
    make_api_shell();
    // No settle between the two states, so the read asked for at sign-in is still outstanding when
    // its source is swapped out. Its servers, applied late, would fill the snapshot and open "s9"
    // for someone who is signed out.
    set_account(signed_in());
    set_account(AccountState::SignedOut{});
    settle();
    EXPECT_TRUE(shell->guilds().snapshot().servers.empty());
    EXPECT_EQ(shell->home_view().access(), HomeAccess::SignIn);
    EXPECT_EQ(shell->center(), CenterView::Home);
    EXPECT_FALSE(shell->open_server().has_value());
}

TEST_F(LifecycleTest, OnlyTheLatestSignInsReadIsApplied) {
    api_source(one_server("first"));
    const auto second = api_source(one_server("second"));
    make_api_shell();
    set_account(signed_in());
    set_account(AccountState::SignedOut{});
    set_account(signed_in());
    // Work left from both sign-ins runs in this one settle. The source attached last decides:
    // "first" may answer, but its snapshot must not replace "second" or open its server.
    settle();
    EXPECT_EQ(shell->attached_api_source(), second);
    ASSERT_EQ(shell->guilds().snapshot().servers.size(), 1u);
    EXPECT_EQ(shell->guilds().snapshot().servers[0].id, ServerId("second"));
    EXPECT_EQ(shell->open_server(), ServerId("second"));
}

TEST_F(LifecycleTest, AJoinAnsweredAfterASwapIsLeftAgainOnItsSource) {
    const auto first = api_source(one_server("s9"));
    make_api_shell();
    set_account(signed_in());
    settle();
    // A plain update without settle sends the join but leaves its answer outstanding, so the
    // sign-out on the next line comes in between.
    framework::update([&] { shell->handle_intent(Intent::JoinRoom{ServerId("s9"), RoomId("r1")}); });
    set_account(AccountState::SignedOut{});
    sounds->forget();
    settle();
    // The source did join, so throwing its answer away would leave the person in a room the window
    // no longer shows. The Shell therefore asks that same source, though already detached, to
    // leave.
    EXPECT_EQ(first->calls, (std::vector<std::string>{"join_room(s9,r1)", "leave_room"}));
    EXPECT_FALSE(shell->guilds().room().has_value());
    EXPECT_EQ(shell->center(), CenterView::Home);
    EXPECT_TRUE(sounds->heard().empty());
    EXPECT_TRUE(shell->toast_list().toasts().empty());
}

TEST_F(LifecycleTest, AnOutcomeForAnEarlierSourceIsDropped) {
    const auto first = api_source(one_server("s9"));
    make_api_shell();
    set_account(signed_in());
    settle();
    first->answer = std::unexpected(SourceError::refused("no"));
    framework::update([&] { shell->handle_intent(Intent::SetMicrophone{true}); });
    set_account(AccountState::SignedOut{});
    platform::log::Capture log;
    settle();
    // The request did reach the source, so the empty log and toast list come from dropping the
    // refusal, not from a request that was never sent.
    EXPECT_EQ(first->calls, std::vector<std::string>{"set_microphone(true)"});
    EXPECT_TRUE(log.with_message("the source refused a request").empty());
    EXPECT_TRUE(shell->toast_list().toasts().empty());
}

TEST_F(LifecycleTest, LosingTheLoginInARoomLeavesItInTheBackground) {
    struct Case {
        AccountState::Value state;
        HomeAccess access;
    };
    const Case cases[] = {
        {AccountState::SignedOut{}, HomeAccess::SignIn},
        {AccountState::RenewFailed{feature_account::AccountProblem::Offline}, HomeAccess::AccountUnreachable},
    };
    for (const auto& c : cases) {
        const auto api = api_source(one_server("s9"));
        make_api_shell();
        set_account(signed_in());
        settle();
        join("s9", "r1");
        ASSERT_TRUE(shell->guilds().room().has_value());
        // Set after the join, which needs a good answer. The leave asked for when the login goes
        // is then refused, and that refusal ends as a logged warning while the room is already
        // gone from the window.
        api->answer = std::unexpected(SourceError::not_signed_in());
        set_account(c.state);
        EXPECT_FALSE(shell->guilds().room().has_value()) << "emptied at once";
        EXPECT_TRUE(shell->guilds().snapshot().servers.empty());
        EXPECT_EQ(shell->center(), CenterView::Home);
        EXPECT_EQ(shell->home_view().access(), c.access);
        EXPECT_EQ(shell->attached_api_source(), nullptr);
        platform::log::Capture log;
        settle();
        EXPECT_EQ(api->calls.back(), "leave_room");
        EXPECT_TRUE(log.has(platform::log::Level::Warn, "tavix::shell::guilds",
                            "could not leave the room on signing out"));
        shell.reset();
    }
}

TEST_F(LifecycleTest, SigningOutLeavesTheRoomBeforeTheSessionEnds) {
    const auto api = api_source(one_server("s9"));
    make_api_shell();
    set_account(signed_in());
    settle();
    join("s9", "r1");
    time.advance(std::chrono::seconds(1));  // so a leave sound would not be dropped by the pack
    sounds->forget();
    // Goes through the account rather than set_account, which would put the state in at once: here
    // the session has to stay until the leave has been asked with it.
    framework::update([&] { shell->account().sign_out(); });
    // run_until_idle alone leaves the lane's job waiting, which gives the moment between the
    // sign-out and the leave; settle further down lets the job run and the sign-out finish.
    ASSERT_TRUE(framework::run_until_idle());
    ASSERT_EQ(lane->pending(), 1u) << "the leave is asked first";
    EXPECT_FALSE(signed_out()) << "while the login still works";
    platform::log::Capture log;
    settle();
    EXPECT_TRUE(signed_out());
    // One and no more: the swap that follows the sign-out finds the room already left and must not
    // ask again.
    EXPECT_EQ(std::ranges::count(api->calls, std::string("leave_room")), 1);
    EXPECT_TRUE(log.with_message("could not leave the room on signing out").empty());
    EXPECT_FALSE(shell->guilds().room().has_value());
    EXPECT_EQ(shell->home_view().access(), HomeAccess::SignIn);
    EXPECT_EQ(shell->center(), CenterView::Home);
    EXPECT_TRUE(sounds->heard().empty());
}

// What comes in once the quit has begun, as the quit's wait would pass it (a click, an answer queued
// before the quit): the window stays as it is, nothing is read or made, and the login stays stored
// unless the person signed out. Each case reaches one of the quit's checks on its own.
TEST_F(LifecycleTest, OnceTheQuitHasBegunTheWindowStaysAndNothingIsReadOrMade) {
    using feature_account::AccountProblem;
    enum class Comes { ASignOut, ARetryOnHome, TheSourcesRefusal, HomesSignIn };
    const struct {
        const char* what;
        AccountState::Value state;  // as the quit begins
        Comes comes;
        std::vector<std::string> store;  // what the credential store is asked in the quit
        std::size_t started;             // jobs started in the quit: the sign-out's revocation
    } cases[] = {
        {"the person's sign-out", signed_in(), Comes::ASignOut, {"delete"}, 1},
        {"Home's retry of the servers", signed_in(), Comes::ARetryOnHome, {}, 0},
        {"the API source's refusal of the login, on its way as the quit began",
         signed_in(),
         Comes::TheSourcesRefusal,
         {},
         0},
        {"Home's sign-in", AccountState::SignedOut{}, Comes::HomesSignIn, {}, 0},
        {"Home's retry of a failed renewal",
         AccountState::RenewFailed{AccountProblem::Offline},
         Comes::HomesSignIn,
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto api = api_source(one_server("s9"));
        // The context of both connections: it goes at the end of the pass and takes them along, so
        // the next pass's quit does not call lambdas whose captured locals are gone.
        QObject watch;
        // Before the Shell's own handler, so the refusal passed the source's checks before the quit.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &watch, [&] {
            if (c.comes == Comes::TheSourcesRefusal) api->listener(core_guilds::SourceEvent::SessionEnded{});
        });
        make_api_shell();
        set_account(c.state);
        settle();
        const auto store_before = keychain->operations.size();
        std::string_view center;
        HomeAccess access{};
        std::uint64_t loads = 0;
        std::size_t jobs = 0;
        std::size_t made = 0;
        std::size_t browsers = 0;
        // The lambda only records whether the queue went idle; an ASSERT inside it would return
        // from the lambda alone and let the test go on.
        bool passed = false;
        // Connected after make_api_shell, and Qt calls slots in the order they were connected, so
        // this runs when the Shell has already handled the quit. It first notes how things stand,
        // then brings in the late input, then runs the queue so any effect shows before the
        // comparison.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &watch, [&] {
            center = center_view_name(shell->center());
            access = shell->home_view().access();
            loads = shell->home_view().load_generation();
            jobs = background->pending();
            made = factory_names.size();
            browsers = opened.size();
            if (c.comes == Comes::ASignOut) framework::update([&] { shell->account().sign_out(); });
            if (c.comes == Comes::ARetryOnHome)
                framework::update([&] { shell->home_view().retry_servers(); });
            if (c.comes == Comes::HomesSignIn) framework::update([&] { shell->home_view().sign_in(); });
            passed = framework::run_until_idle();
        });
        // quit has no effect before the event loop runs, so a zero timer calls it from inside
        // exec, which then emits aboutToQuit and returns.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();

        ASSERT_TRUE(passed);
        EXPECT_EQ(center_view_name(shell->center()), center) << "the window moved";
        EXPECT_TRUE(shell->home_view().access() == access) << "Home's sign-in part changed";
        EXPECT_EQ(shell->home_view().load_generation(), loads) << "Home was read again";
        // Compared with the jobs already waiting as the quit began: the person's sign-out adds
        // one, the other cases none.
        EXPECT_EQ(background->pending(), jobs + c.started)
            << "something was started: a reading, a revocation";
        EXPECT_EQ(factory_names.size(), made) << "an API source was made";
        EXPECT_EQ(opened.size(), browsers) << "the browser was opened";
        EXPECT_EQ(std::vector(keychain->operations.begin() + static_cast<std::ptrdiff_t>(store_before),
                              keychain->operations.end()),
                  c.store)
            << "the stored login was changed";
        shell.reset();
        window.reset();
        framework::run_until_idle();
    }
}

// The same person's servers, with Ana's message in "general".
core_guilds::Snapshot signed_in_as_maria() {
    auto snapshot = one_server("s9");
    snapshot.people = {{"maria", "Maria Silva"}, {"ana", "Ana Souza"}};
    snapshot.me = core_guilds::PersonId("maria");
    return snapshot;
}

// Follows one unsent message across a change of source. The message is only on the window's side,
// as the source refused it, so the new source cannot supply it: seeing "local-1" again means the
// Shell kept it.
class UnsentAcrossSwapsTest : public LifecycleTest {
protected:
    std::shared_ptr<FakeSource> marias_source() {
        auto api = api_source(signed_in_as_maria());
        api->pages["general"] = {core_guilds::Message("m1", "ana", "09:00", "bom dia")};
        return api;
    }
    // Signs in, opens "general" and leaves one message there that the source refused.
    void write_a_failed_message(FakeSource& api) {
        set_account(signed_in());
        settle();
        api.accept_sends = false;
        in_update([&] {
            shell->messages_view().set_channel_draft("oi");
            shell->messages_view().submitChannel();
        });
        // The expected id is that of the first message written in a Shell, so call this once per
        // Shell. A failed ASSERT returns from this helper only, not from the test.
        ASSERT_EQ(delivery_of("local-1"), SendState::Failed);
    }
    // No row with this id gives nullopt, which the tests read as the message not being shown.
    std::optional<SendState> delivery_of(const char* id) const {
        const auto& rows = shell->messages_view().rows();
        const auto row = std::ranges::find(rows, core_guilds::MessageId(id), &core_guilds::Message::id);
        if (row == rows.end()) return std::nullopt;
        return row->send_state;
    }
};

TEST_F(UnsentAcrossSwapsTest, AFailedMessageOutlivesALapsedLoginAndRetrySendsItOnce) {
    const auto first = marias_source();
    make_api_shell();
    write_a_failed_message(*first);

    // A failed renewal is a lapse and not a choice, so the message is hidden but kept; the next
    // test shows that signing out drops it.
    set_account(AccountState::RenewFailed{feature_account::AccountProblem::Offline});
    settle();
    EXPECT_FALSE(delivery_of("local-1")) << "signed out: nothing of the conversation shows";

    const auto second = marias_source();
    set_account(signed_in());
    settle();
    ASSERT_EQ(shell->messages_view().channel(), core_guilds::ChannelId("general"));
    EXPECT_EQ(delivery_of("local-1"), SendState::Failed) << "back in its channel, with retry";
    EXPECT_TRUE(second->sent.empty());

    // The new source accepts sends. The local row gives way to "stored-1", and `sent` holding a
    // single "oi" shows that neither the return nor the retry sent it twice.
    in_update([&] { shell->messages_view().retryMessage("local-1"); });
    EXPECT_EQ(second->sent, std::vector<std::string>{"oi"});
    EXPECT_FALSE(delivery_of("local-1"));
    EXPECT_EQ(delivery_of("stored-1"), SendState::Sent);
}

TEST_F(UnsentAcrossSwapsTest, OnlyTheSamePersonGetsThemBackAndSigningOutDropsThem) {
    struct Case {
        const char* what;
        bool sign_out_by_choice;
        const char* next_person;
        bool back;
    };
    // The test above has a lapse and the same person, and the message comes back. Each case here
    // changes one of the two, and either change alone is enough to lose it.
    const Case cases[] = {
        {"the login lapsed, someone else signs in", false, "ana", false},
        {"the person signed out, then in again", true, "maria", false},
    };
    for (const auto& c : cases) {
        const auto first = marias_source();
        // Logins whose profile never loads: the test decides the account's state.
        feature_account::testing::FakeIssuerAndApi issuer;
        issuer.answer_profile(503, R"({"error":{"code":"down","message":"later"}})");
        make_api_shell(issuer.config());
        write_a_failed_message(*first);
        if (c.sign_out_by_choice) {
            framework::update([&] { shell->account().sign_out(); });
            settle();
            // A new login through the browser.
            in_update([&] { shell->account().sign_in(); });
            feature_account::testing::come_back_from_browser(opened.back(), issuer.server.url());
            wait_until([&] { return !shell->account().state().is<AccountState::SigningIn>(); });
            ASSERT_TRUE(shell->account().has_session());
        } else {
            set_account(AccountState::RenewFailed{feature_account::AccountProblem::Offline});
        }
        settle();
        // Server, channel and stored messages match the first source, so they cannot be why the
        // unsent message stays away.
        auto snapshot = signed_in_as_maria();
        snapshot.me = core_guilds::PersonId(c.next_person);
        const auto next = api_source(snapshot);
        next->pages["general"] = first->pages["general"];
        set_account(signed_in());
        settle();
        ASSERT_EQ(shell->messages_view().channel(), core_guilds::ChannelId("general")) << c.what;
        EXPECT_EQ(delivery_of("local-1").has_value(), c.back) << c.what;
        shell.reset();
    }
}

TEST_F(LifecycleTest, SigningOutOutsideARoomEndsAtOnce) {
    api_source(one_server("s9"));
    make_api_shell();
    set_account(signed_in());
    settle();
    framework::update([&] { shell->account().sign_out(); });
    // No leave to wait for, so the queue alone ends the session; with a room, the same call stops
    // short with one job on the lane.
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_TRUE(signed_out());
    EXPECT_EQ(lane->pending(), 0u);
}

}  // namespace
}  // namespace app::shell::testing
