// Each kind of pushed source event against its sounds, mascot cues, toasts and timers.
#include "app/shell/tests/shell_fixture.h"
#include "platform/log_capture.h"

namespace app::shell::testing {
namespace {

using core_guilds::ChannelId;
using core_guilds::ChannelKey;
using core_guilds::Intent;
using core_guilds::ServerId;
using core_guilds::SourceEvent;
using std::chrono_literals::operator""ms;

// The key of the cue playing now, or nullopt when the scheduler has none, so that a test can
// compare both cases in one expression.
std::optional<std::string> playing_cue(const Shell& shell) {
    const auto* cue = shell.mascot().scheduler->playing();
    return cue ? std::optional(cue->label.key) : std::nullopt;
}

// The steps of a case share one Shell, so a step can depend on the state left by the one before. A
// second "reconnecting" is silent because the state has not changed, and "over" without a start
// does nothing, whereas speaking while muted sounds again for each event.
TEST_F(ShellTest, RoomSignalEventsPlayTheirSoundsAndCues) {
    struct Step {
        SourceEvent event;
        // Only the sounds of this step, whereas the cue below is whatever is playing after it,
        // which may have been started by an earlier step.
        std::vector<std::string> sounds;
        std::optional<std::string> cue;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"reconnecting twice",
         {{SourceEvent::Reconnecting{true}, {"reconectando"}, "mascot.reaction.sinal"},
          {SourceEvent::Reconnecting{true}, {}, "mascot.reaction.sinal"}}},
        {"not reconnecting, told it is over", {{SourceEvent::Reconnecting{false}, {}, std::nullopt}}},
        {"reconnected",
         {{SourceEvent::Reconnecting{true}, {"reconectando"}, "mascot.reaction.sinal"},
          {SourceEvent::Reconnecting{false}, {"reconectado"}, "mascot.reaction.reconectado"}}},
        {"someone speaks", {{SourceEvent::Speaking{core_guilds::PersonId("p2")}, {}, std::nullopt}}},
        {"speaking while muted",
         {{SourceEvent::VoiceWhileMuted{}, {"falando-mutado"}, std::nullopt},
          {SourceEvent::VoiceWhileMuted{}, {"falando-mutado"}, std::nullopt}}},
    };
    for (const auto& c : cases) {
        make_shell();
        settle();
        for (const auto& step : c.steps) {
            // Drops the sounds of the previous step and, in the first pass, those of the opening.
            sounds->forget();
            time.advance(450ms);  // past the pack's gap between two sounds of one family
            push(step.event);
            EXPECT_EQ(played(), step.sounds) << c.what;
            EXPECT_EQ(playing_cue(*shell), step.cue) << c.what;
        }
        EXPECT_TRUE(shell->toast_list().toasts().empty()) << c.what;
        shell.reset();
    }
}

// The quiet period begins with the reconnection and not with the loss: the clock stands at 2000 ms
// when the signal returns, and 2000 + 1500 gives 3500 ms.
TEST_F(ShellTest, ReconnectedKeepsOnlyTheControlsForASecondAndAHalf) {
    make_shell();
    settle();
    push(SourceEvent::Reconnecting{true});
    EXPECT_FALSE(shell->sound_player().pack()->quiet_until.has_value());
    time.advance(2000ms);
    push(SourceEvent::Reconnecting{false});
    EXPECT_EQ(shell->sound_player().pack()->quiet_until, 3500ms);
}

// Each event restarts the 4.2 s wait. The second one comes at 2000 ms, so the state must hold at
// 6199 ms and clear at 6200 ms; a timer left over from the first event would have cleared it at
// 4200 ms.
TEST_F(ShellTest, SpeakingWhileMutedClearsAfterTheLastEvent) {
    make_shell();
    settle();
    push(SourceEvent::VoiceWhileMuted{});
    time.advance(2000ms);
    push(SourceEvent::VoiceWhileMuted{});
    time.advance(4199ms);
    // Lets timers that are already due run, so the check does not pass merely because nothing had
    // a chance to fire.
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_TRUE(shell->room_signals().voice_while_muted()) << "4.2 s after the first is not enough";
    time.advance(1ms);
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_FALSE(shell->room_signals().voice_while_muted());
}

// The same event is pushed outside a room, where it must leave no trace, and then inside one.
TEST_F(ShellTest, RoomEndedOnlyInARoom) {
    make_shell();
    settle();
    push(SourceEvent::RoomEnded{"gone"});
    EXPECT_TRUE(sounds->heard().empty());
    EXPECT_TRUE(shell->toast_list().toasts().empty());

    join();
    time.advance(1000ms);  // past the quiet moment after joining
    // Both signals are raised first, so that the comparison with a default state below proves a
    // reset and not just an untouched value.
    push(SourceEvent::VoiceWhileMuted{});
    push(SourceEvent::Reconnecting{true});
    sounds->forget();
    time.advance(450ms);
    push(SourceEvent::RoomEnded{"gone"});
    EXPECT_FALSE(shell->guilds().room().has_value());
    EXPECT_EQ(shell->room_signals().state(), core_guilds::RoomSignalsState{});
    EXPECT_EQ(played(), std::vector<std::string>{"conexao-perdida"});
    EXPECT_EQ(playing_cue(*shell), "mascot.reaction.sinal") << "leaving ranks below the lost signal";
    // One cue is still queued behind the playing one: the lower rank delays it and does not drop
    // it.
    EXPECT_EQ(shell->mascot().scheduler->waiting(), 1u);
    EXPECT_EQ(toast_texts(), std::vector<QString>{"The connection to the room ended. You left the room."});
}

// The failure goes through the normal mute, with its sound and cue, and the toast adds the reason.
// Nothing may stay pending afterwards, or the same failure could be told again.
TEST_F(ShellTest, MicrophoneFailedInARoomMutesAndTellsWhy) {
    make_shell();
    settle();
    join();
    // Forgets the sounds of joining, so that only the mute is compared.
    sounds->forget();
    push(SourceEvent::MicrophoneFailed{core_guilds::MicrophoneError::NotAllowed});
    EXPECT_FALSE(shell->guilds().room()->microphone);
    EXPECT_EQ(played(), std::vector<std::string>{"mutar"});
    EXPECT_EQ(playing_cue(*shell), "mascot.reaction.mic-off");
    EXPECT_EQ(toast_texts(),
              std::vector<QString>{"Your microphone is not allowed in this room. It stays off."});
    EXPECT_FALSE(shell->pending_microphone_failure().has_value());
}

// The second push shows that the toast is not repeated. The need for an update is recorded at
// once, but the window holds back while the room is open, so the two flags differ here.
TEST_F(ShellTest, VersionUnsupportedAsksForTheUpdateOnce) {
    make_shell();
    settle();
    join();
    push(SourceEvent::VersionUnsupported{});
    push(SourceEvent::VersionUnsupported{});
    EXPECT_TRUE(shell->updates().required());
    EXPECT_EQ(toast_texts(),
              std::vector<QString>{"Tavix needs an update. It restarts when you leave the room."});
    EXPECT_FALSE(shell->update_required()) << "in a room the window waits";
}

// With the example source the event is ignored without even a log line. With a signed-in account
// it signs the account out and Home offers the sign-in again.
TEST_F(ShellTest, SessionEndedTouchesTheAccountOnlyWithSignIn) {
    make_shell();
    settle();
    // Started after the opening has settled, so an empty capture speaks for the event alone.
    platform::log::Capture log;
    push(SourceEvent::SessionEnded{});
    EXPECT_TRUE(log.events().empty());
    EXPECT_TRUE(shell->toast_list().toasts().empty());

    auto api = std::make_shared<FakeSource>();
    api_sources = {api};
    make_api_shell();
    set_account(signed_in());
    settle();
    // Sent through this source's own listener, because the signed-in Shell listens to the API
    // source and not to the fixture's.
    api->listener(SourceEvent::SessionEnded{});
    settle();
    EXPECT_TRUE(
        std::holds_alternative<feature_account::AccountState::SignedOut>(shell->account().state().value));
    EXPECT_EQ(shell->home_view().access(), feature_guilds::HomeAccess::SignIn);
}

// s1 with channel a showing `unread` messages and `mentions` mentions.
core_guilds::Snapshot unread_in_a(std::uint32_t unread, std::uint32_t mentions = 0) {
    auto snapshot = two_servers();
    snapshot.servers[0].channels[0].unread = unread;
    snapshot.servers[0].channels[0].mentions = mentions;
    return snapshot;
}

// Counts the follow-up marks, those sent because a snapshot shows something unread in the channel
// already open. The mark sent by the opening itself is removed first.
class ReadMarkTest : public ShellTest {
protected:
    // The Shell open on s1's channel a, its opening mark done.
    void open() {
        make_shell();
        settle();
        // The fake outlives each Shell, so this also clears the marks of an earlier pass in tests
        // that open more than once.
        source->read_marks.clear();
    }
    // Hands the data to the listener without settling, so a test can deliver two snapshots before
    // the background work of the first has finished.
    void snapshot(core_guilds::Snapshot data) { source->listener(SourceEvent::Snapshot{std::move(data)}); }
    [[nodiscard]] std::size_t marks() const { return source->read_marks.size(); }
};

// A mark needs both something unread, where mentions alone are enough, and the Messages page on
// screen. On another page the user does not see the channel, so its messages must stay unread.
TEST_F(ReadMarkTest, UnreadOrMentionsInTheOpenChannelAreMarked) {
    struct Case {
        const char* what;
        core_guilds::Snapshot data;
        std::optional<CenterView> page;
        std::size_t marks;
    };
    const Case cases[] = {
        {"unread", unread_in_a(3), std::nullopt, 1},
        {"mentions only", unread_in_a(0, 1), std::nullopt, 1},
        {"nothing unread", unread_in_a(0), std::nullopt, 0},
        {"home shown", unread_in_a(3), CenterView::Home, 0},
        {"room shown", unread_in_a(3), CenterView::Room, 0},
        {"settings shown", unread_in_a(3), CenterView::Settings, 0},
    };
    for (const auto& c : cases) {
        open();
        // The page changes before the snapshot arrives, because the decision to mark depends on
        // what is shown at that moment.
        if (c.page) in_update([&] { shell->navigate(*c.page); });
        snapshot(c.data);
        settle();
        EXPECT_EQ(marks(), c.marks) << c.what;
        shell.reset();
    }
}

// A mark stays pending until a snapshot shows the channel with nothing unread. Here 1 sends a
// mark, both snapshots with 2 are held back by it, 0 releases it, and the next 1 sends the second.
TEST_F(ReadMarkTest, OneMarkUntilTheChannelShowsNothingUnread) {
    open();
    snapshot(unread_in_a(1));
    snapshot(unread_in_a(2));
    settle();
    EXPECT_EQ(marks(), 1u) << "the second snapshot finds the first mark";
    snapshot(unread_in_a(2));
    settle();
    EXPECT_EQ(marks(), 1u) << "the source has not caught up with the mark yet";
    snapshot(unread_in_a(0));
    snapshot(unread_in_a(1));
    settle();
    EXPECT_EQ(marks(), 2u) << "a later message in the open channel is marked too";
    // No snapshot without unread messages has followed the second mark, so it is still pending
    // even though the source has answered.
    EXPECT_EQ(shell->pending_read(), ChannelKey(ServerId("s1"), ChannelId("a")));
}

// Failure must clear the pending mark. If it stayed, the later snapshot would be taken as already
// covered and the channel would never be marked.
TEST_F(ReadMarkTest, AFailedMarkIsForgottenAndRetried) {
    open();
    // Set after open(), so that the opening mark still succeeds.
    source->answer = std::unexpected(core_guilds::SourceError::unreachable("down"));
    platform::log::Capture log;
    snapshot(unread_in_a(1));
    settle();
    EXPECT_TRUE(
        log.has(platform::log::Level::Warn, "tavix::shell::guilds", "could not mark the open channel read"));
    EXPECT_TRUE(shell->toast_list().toasts().empty()) << "a follow-up mark shows nothing";
    EXPECT_TRUE(sounds->heard().empty());
    EXPECT_FALSE(shell->pending_read().has_value());
    source->answer = {};
    snapshot(unread_in_a(1));
    settle();
    // The fake records failed attempts too, so the failed mark and the retry make 2.
    EXPECT_EQ(marks(), 2u);
}

// A late failure for a channel that was left must not disturb the pending mark of the one now
// open.
TEST_F(ReadMarkTest, SwitchingChannelsWhileAMarkIsInFlight) {
    open();
    snapshot(unread_in_a(1));
    // Not settle(): the mark for a has to remain unfinished in the background while the channel
    // changes.
    ASSERT_TRUE(framework::run_until_idle());
    framework::update([&] { shell->open_location(ServerId("s1"), ChannelId("b")); });
    auto data = unread_in_a(1);
    // Both channels now show unread messages, but only b is open, so only b gets a follow-up.
    data.servers[0].channels[1].unread = 4;
    snapshot(data);
    ASSERT_TRUE(framework::run_until_idle());
    // Newest first: b's follow-up, b's opening mark, then a's, which fails.
    source->answers = {{}, {}, std::unexpected(core_guilds::SourceError::unreachable("down"))};
    settle();
    const ChannelKey a(ServerId("s1"), ChannelId("a"));
    const ChannelKey b(ServerId("s1"), ChannelId("b"));
    EXPECT_EQ(source->read_marks, (std::vector<ChannelKey>{b, b, a}));
    // The failure for a comes last. Clearing the pending mark without comparing its key would
    // leave this empty, and the next snapshot would mark b again.
    EXPECT_EQ(shell->pending_read(), b);
}

}  // namespace
}  // namespace app::shell::testing
