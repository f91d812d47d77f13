// Intents and what the Shell does once the source accepts them.
#include "app/shell/tests/shell_fixture.h"
#include "platform/log_capture.h"

namespace app::shell::testing {
namespace {

using core_guilds::Intent;
using core_guilds::JoinedRoom;
using core_guilds::PersonId;
using core_guilds::RoomId;
using core_guilds::ServerId;

// s1's room r1 with the person "me" in it, microphone as given.
core_guilds::Snapshot me_in_room(bool microphone) {
    auto snapshot = two_servers();
    snapshot.people = {core_guilds::Person("me", "Ana Souza"), core_guilds::Person("p2", "Bia Lima")};
    snapshot.me = PersonId("me");
    snapshot.servers[0].rooms[0].people = {{PersonId("p2"), true, false},
                                           {PersonId("me"), microphone, false}};
    snapshot.servers[0].rooms.push_back(core_guilds::Room("r2", "Other"));
    return snapshot;
}

// The expected lists are compared whole, so a lost, doubled or swapped call fails. join() comes
// first because the other requests are made from inside room r1, and its call heads the source's
// list.
TEST_F(ShellTest, StateChangesReachTheSourceAndApplyInRequestOrder) {
    make_shell();
    settle();
    join();
    // Off then on at once: the reads' pool would finish the second first.
    in_update([&] {
        shell->handle_intent(Intent::SetMicrophone{false});
        shell->handle_intent(Intent::SetMicrophone{true});
        shell->handle_intent(Intent::SetAudio{false});
        shell->handle_intent(Intent::SetLive{true});
        shell->handle_intent(Intent::LeaveRoom{});
    });
    EXPECT_EQ(source->calls,
              (std::vector<std::string>{"join_room(s1,r1)", "set_microphone(false)", "set_microphone(true)",
                                        "set_audio(false)", "set_live(true)", "leave_room"}));
    // At one instant the pack lets the join and the first control through: the rest fall in the controls'
    // family gap or the quiet moment after joining.
    EXPECT_EQ(played(), (std::vector<std::string>{"entrar", "mutar"}));
    // Leaving is the last request, so its reaction is the one still playing.
    EXPECT_EQ(shell->mascot().scheduler->playing()->label.key, "mascot.reaction.saiu");
}

// The window and the source each keep their own microphone flag. Off then on must leave both true;
// if the source handled the pair in reverse it would end at false while the window still showed an
// open microphone.
TEST_F(ShellTest, QuickMicrophoneRequestsLeaveWindowAndSourceAgreeing) {
    make_shell();
    settle();
    join();
    in_update([&] {
        shell->handle_intent(Intent::SetMicrophone{false});
        shell->handle_intent(Intent::SetMicrophone{true});
    });
    EXPECT_EQ(source->microphone, true);
    EXPECT_TRUE(shell->guilds().room()->microphone);
}

// Three things can decide the microphone after a join: the room the user switches from, the
// snapshot's entry for the user, or the default of open. The cases take them one by one, and the
// last one sets the first two against each other.
TEST_F(ShellTest, JoiningTakesTheMicrophoneFromWhereTheUserWas) {
    struct Case {
        const char* what;
        std::optional<bool> listed_microphone;  // none: the snapshot does not list the user there
        std::optional<JoinedRoom> before;
        bool microphone;
        bool audio;
    };
    // In the last case the snapshot lists the user with an open microphone, yet microphone and
    // audio end up off, because the controls held in r2 win over the listing. In the second case
    // there is no earlier room, so the listed false is taken, while audio starts on.
    const Case cases[] = {
        {"from no room, not listed", std::nullopt, std::nullopt, true, true},
        {"from no room, listed muted", false, std::nullopt, false, true},
        {"from no room, listed open", true, std::nullopt, true, true},
        {"switching keeps the controls", true, JoinedRoom{ServerId("s1"), RoomId("r2"), false, false, true},
         false, false},
    };
    for (const auto& c : cases) {
        source->data = c.listed_microphone ? me_in_room(*c.listed_microphone) : two_servers();
        // me_in_room adds r2 itself, so just the plain snapshot needs it here.
        if (!c.listed_microphone) source->data->servers[0].rooms.push_back(core_guilds::Room("r2", "Other"));
        make_shell();
        settle();
        // The earlier room is written straight into the state instead of being joined through an
        // intent, so its controls can have the exact values of the case.
        if (c.before) in_update([&] { shell->guilds().set_room(c.before); });
        // Drops what was heard so far, so the list checked below holds this join's sound alone.
        sounds->forget();
        join();
        ASSERT_TRUE(shell->guilds().room().has_value()) << c.what;
        EXPECT_EQ(shell->guilds().room()->room, RoomId("r1")) << c.what;
        EXPECT_EQ(shell->guilds().room()->microphone, c.microphone) << c.what;
        EXPECT_EQ(shell->guilds().room()->audio, c.audio) << c.what;
        EXPECT_FALSE(shell->guilds().room()->camera) << c.what;
        EXPECT_EQ(shell->center(), CenterView::Room) << c.what;
        EXPECT_EQ(played(), std::vector<std::string>{"entrar"}) << c.what;
        // The join opens a quiet moment in the sound pack. The end is an absolute point on the
        // fixture's clock, which no case advances, so it is 700 ms each time.
        EXPECT_EQ(shell->sound_player().pack()->quiet_until, std::chrono::milliseconds(700)) << c.what;
        EXPECT_EQ(shell->mascot().scheduler->playing(), nullptr) << c.what << ": the mascot restarts";
        // The source and the sound recorder belong to the fixture and live on through the loop;
        // the shell is dropped so the next case starts from its own snapshot.
        shell.reset();
    }
}

// Both signals are raised first, because comparing with a default state proves nothing unless the
// state had moved away from it. The second join names another room, r9: joining r1 again would
// merely show it and would not reach the source.
TEST_F(ShellTest, JoinSuccessClearsTheRoomSignalsAndItsHint) {
    make_shell();
    settle();
    join();
    push(core_guilds::SourceEvent::Reconnecting{true});
    push(core_guilds::SourceEvent::VoiceWhileMuted{});
    join("s1", "r9");
    EXPECT_EQ(shell->room_signals().state(), core_guilds::RoomSignalsState{});
}

// A second join of r1 must make no call and no sound, but still has to bring the room page back
// and close the overlay. The width of 800 matters: the overlay opens only below 900, so a wide
// window would pass the last check without proving anything.
TEST_F(ShellTest, JoiningTheJoinedRoomOnlyShowsIt) {
    make_shell(800);
    settle();
    join();
    in_update([&] {
        shell->navigate(CenterView::Messages);
        shell->open_navigation();
    });
    // The first join has left a call and a sound behind; both records are emptied so that the
    // second join can be judged by their staying empty.
    source->calls.clear();
    sounds->forget();
    join();
    EXPECT_TRUE(source->calls.empty());
    EXPECT_TRUE(sounds->heard().empty());
    EXPECT_EQ(shell->center(), CenterView::Room);
    EXPECT_FALSE(shell->navigation_open());
}

// Covers a failure that arrives between the request to join and its success. There is no joined
// room to mute at that moment, so the Shell keeps the error as pending and applies it once the
// join succeeds.
TEST_F(ShellTest, MicrophoneFailureDuringAJoinIsReportedWhenItSucceeds) {
    make_shell();
    settle();
    push(core_guilds::SourceEvent::MicrophoneFailed{core_guilds::MicrophoneError::NotAllowed});
    EXPECT_EQ(shell->pending_microphone_failure(), core_guilds::MicrophoneError::NotAllowed);
    // A join clears an older failure before it is sent; one reported during the call stays.
    framework::update([&] { shell->handle_intent(Intent::JoinRoom{ServerId("s1"), RoomId("r1")}); });
    EXPECT_FALSE(shell->pending_microphone_failure().has_value());
    // Calls the listener directly, as the source would during the call. DeviceFailed differs from
    // the earlier NotAllowed, so the message below shows which of the two was kept.
    source->listener(core_guilds::SourceEvent::MicrophoneFailed{core_guilds::MicrophoneError::DeviceFailed});
    ASSERT_TRUE(framework::run_until_idle());
    settle();
    // A plain join from no room would open the microphone. The kept failure turns it off
    // afterwards, which is why the mute sound follows the join sound and a single toast appears.
    EXPECT_FALSE(shell->guilds().room()->microphone);
    EXPECT_EQ(played(), (std::vector<std::string>{"entrar", "mutar"}));
    EXPECT_EQ(toast_texts(), std::vector<QString>{"The microphone could not be used. It stays off."});
    EXPECT_EQ(shell->mascot().scheduler->playing()->label.key, "mascot.reaction.mic-off");
}

// With no room there is no flag to change, yet each request must notify the observers exactly
// once, so that views drawn from the state are refreshed. The microphone requests also keep their
// sounds here; audio and camera have none.
TEST_F(ShellTest, SwitchesOutsideARoomChangeNoFlagButNotify) {
    struct Case {
        Intent intent;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {Intent::SetAudio{true}, {}},
        {Intent::SetMicrophone{true}, {"desmutar"}},
        {Intent::SetMicrophone{false}, {"mutar"}},
        {Intent::SetCamera{true}, {}},
    };
    for (const auto& c : cases) {
        make_shell();
        settle();
        int notified = 0;
        framework::Subscriptions watch;
        // Subscribed after settle(), so notifications from loading the servers are not counted and
        // the expected number is the intent's own.
        watch += framework::observe(shell->guilds(), [&] { ++notified; });
        intent(c.intent);
        EXPECT_FALSE(shell->guilds().room().has_value());
        EXPECT_EQ(played(), c.sounds) << core_guilds::debug_form(c.intent);
        EXPECT_EQ(notified, 1) << core_guilds::debug_form(c.intent);
        // The recorder outlives the shell, so the sounds of this case would otherwise be found in
        // the next one.
        sounds->forget();
        shell.reset();
    }
}

TEST_F(ShellTest, CameraIsLocalAndSoundsOnlyInARoom) {
    make_shell();
    settle();
    join();
    // Removes the join's own call, so an empty list at the end means that neither camera switch
    // was sent to the source.
    source->calls.clear();
    sounds->forget();
    intent(Intent::SetCamera{true});
    EXPECT_TRUE(shell->guilds().room()->camera);
    time.advance(std::chrono::milliseconds(500));  // past the controls' family gap
    intent(Intent::SetCamera{false});
    EXPECT_FALSE(shell->guilds().room()->camera);
    EXPECT_TRUE(source->calls.empty());
    EXPECT_EQ(played(), (std::vector<std::string>{"camera-ligar", "camera-desligar"}));
}

// Follows the hint along both ways it can end. Closing the microphone leaves it alone and it runs
// out with its timer, within 4.2 s; opening the microphone removes it at once, with no time
// passing in the second half.
TEST_F(ShellTest, TurningTheMicrophoneOnClearsTheSpeakingWhileMutedHint) {
    make_shell();
    settle();
    join();
    push(core_guilds::SourceEvent::VoiceWhileMuted{});
    intent(Intent::SetMicrophone{false});
    EXPECT_TRUE(shell->room_signals().voice_while_muted()) << "closing it keeps the hint and its timer";
    time.advance(std::chrono::milliseconds(4200));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_FALSE(shell->room_signals().voice_while_muted());

    push(core_guilds::SourceEvent::VoiceWhileMuted{});
    intent(Intent::SetMicrophone{true});
    EXPECT_FALSE(shell->room_signals().voice_while_muted());
}

// No join comes before the intent, so the Shell has no room of its own to leave. The request must
// still reach the source and the leaving sound still plays.
TEST_F(ShellTest, LeavingAsksTheSourceEvenOutsideARoom) {
    make_shell();
    settle();
    intent(Intent::LeaveRoom{});
    EXPECT_EQ(source->calls, std::vector<std::string>{"leave_room"});
    EXPECT_EQ(played(), std::vector<std::string>{"sair"});
}

// me_in_room lists p2 first and the user second, so the flag must land on index 1. The user is
// found through the snapshot's own id and not by position: a flag set on the first member would
// fail both checks.
TEST_F(ShellTest, LiveFlagGoesToTheUsersOwnMember) {
    source->data = me_in_room(true);
    make_shell();
    settle();
    join();
    intent(Intent::SetLive{true});
    const auto& people = shell->guilds().snapshot().servers[0].rooms[0].people;
    EXPECT_FALSE(people[0].live);
    EXPECT_TRUE(people[1].live);
    EXPECT_EQ(played(), std::vector<std::string>{"entrar"}) << "no sound of its own";
}

// The three requests stand for different paths: a page change, a leave, which otherwise reaches
// the source even outside a room, and a join. None may have an effect once an update is required.
TEST_F(ShellTest, RequiredUpdateDropsEveryIntentWithoutALog) {
    make_shell();
    settle();
    in_update([&] { shell->updates().require(); });
    ASSERT_TRUE(shell->update_required());
    // Capturing starts after the update became required, so whatever was logged before that is not
    // counted.
    platform::log::Capture log;
    const auto page = shell->center();
    for (const Intent& request : {Intent(Intent::OpenHome{}), Intent(Intent::LeaveRoom{}),
                                  Intent(Intent::JoinRoom{ServerId("s1"), RoomId("r1")})}) {
        intent(request);
    }
    EXPECT_TRUE(log.events().empty());
    EXPECT_TRUE(source->calls.empty());
    EXPECT_EQ(shell->center(), page);
}

// The leave is requested and the window goes away before the event loop can handle the outcome.
// settle() then lets the source finish; the result finds no window, so the leaving sound is
// missing and nothing is logged.
TEST_F(ShellTest, AnOutcomeAfterTheWindowClosedIsDropped) {
    make_shell();
    settle();
    framework::update([&] { shell->handle_intent(Intent::LeaveRoom{}); });
    window.reset();
    platform::log::Capture log;
    settle();
    EXPECT_EQ(source->calls, std::vector<std::string>{"leave_room"}) << "the source still leaves";
    EXPECT_TRUE(sounds->heard().empty());
    EXPECT_TRUE(log.events().empty());
}

}  // namespace
}  // namespace app::shell::testing
