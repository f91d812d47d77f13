/*
 * Drives a public stream or a local preview through start, pause, end and failure, and checks what
 * is heard, what the mascot shows and what the source is told. in_room puts the Shell in a room
 * with a clean record, go_live starts the stream, and moving the test clock with later keeps the
 * sound pack from dropping the next sound. The last two tests enter from Home's stream event, with
 * and without a room to join.
 */
#include "app/shell/tests/shell_fixture.h"
#include "platform/log_capture.h"

namespace app::shell::testing {
namespace {

using feature_room::BackendEvent;
using feature_room::TransmitFailure;

class StreamingTest : public ShellTest {
protected:
    // In room s1/r1, the sounds and source calls so far forgotten.
    void in_room(std::optional<bool> preview = std::nullopt) {
        auto s = start();
        s.stream_preview = preview;
        // Without a preview flag the backend is made here, so a test can send backend events of
        // its own through stream_events. With the flag set this factory is not installed and
        // stream_events is not assigned.
        if (!preview) {
            s.make_stream_backend = [this](feature_room::BackendSender sender) {
                // Copied first: the next line moves the sender into the backend.
                stream_events = sender;
                return std::make_unique<feature_room::DemoBackend>(std::move(sender), false);
            };
        }
        make_shell(1200, std::move(s), false);
        settle();
        join();
        time.advance(std::chrono::seconds(1));  // past the quiet moment after joining
        forget();
    }
    // Past the pack's gap between two sounds of one family.
    void later() { time.advance(std::chrono::milliseconds(500)); }
    void forget() {
        sounds->forget();
        std::lock_guard lock(source->mutex);
        source->calls.clear();
    }
    // Keeps only the set_live calls, in order, so other requests to the source do not disturb the
    // comparison. The list is copied under the source's mutex, which forget also takes.
    [[nodiscard]] std::vector<std::string> live_calls() {
        std::lock_guard lock(source->mutex);
        std::vector<std::string> live;
        for (const auto& call : source->calls) {
            if (call.starts_with("set_live")) live.push_back(call);
        }
        return live;
    }
    [[nodiscard]] std::optional<QString> caption() const { return shell->room_bar_view().mascot_caption(); }

    feature_room::BackendSender stream_events;
};

TEST_F(StreamingTest, PublicStreamGoesLivePausesAndEndsWithItsSoundsAndTellsTheSourceOnChange) {
    in_room();
    go_live();
    EXPECT_EQ(played(), std::vector<std::string>{"transmitir"});
    EXPECT_EQ(caption(), QString("You are live"));
    EXPECT_EQ(live_calls(), std::vector<std::string>{"set_live(true)"});
    EXPECT_EQ(shell->room_bar_view().mascot_state(), ui_kit::mascot::MascotState::Live);

    later();
    pause_or_resume(false);
    later();
    pause_or_resume(true);
    EXPECT_EQ(played(), (std::vector<std::string>{"transmitir", "transmitir-pausar", "transmitir-retomar"}));
    EXPECT_EQ(live_calls().size(), 1u) << "a paused stream is still public";

    forget();
    later();
    // An update without settle, so the queued end has not run yet and the silence right after can
    // be checked.
    framework::update([&] { shell->transmit().stop(); });
    EXPECT_TRUE(played().empty()) << "the end sounds once the current update is over";
    settle();
    EXPECT_EQ(played(), std::vector<std::string>{"transmitir-fim"});
    EXPECT_EQ(caption(), QString("You are live")) << "the end waits for the higher cue";
    // The "You are live" line still holds the mascot; 1600 ms later it has run out and the waiting
    // end gets its turn.
    time.advance(std::chrono::milliseconds(1600));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(caption(), QString("Stream ended"));
    EXPECT_EQ(live_calls(), std::vector<std::string>{"set_live(false)"});
    EXPECT_FALSE(shell->live_announced());
}

TEST_F(StreamingTest, PausedStreamIsNotLiveForTheMascot) {
    in_room();
    go_live();
    pause_or_resume(false);
    // Ten seconds let the passing cues run out, so what is left is the lasting state.
    time.advance(std::chrono::seconds(10));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(shell->room_bar_view().mascot_state(), ui_kit::mascot::MascotState::Listening);
}

TEST_F(StreamingTest, LocalPreviewSoundsButNeverMarksTheUserLive) {
    in_room(true);
    go_live();
    later();
    in_update([&] { shell->transmit().stop(); });
    EXPECT_EQ(played(), (std::vector<std::string>{"transmitir", "transmitir-fim"}));
    EXPECT_TRUE(live_calls().empty());
}

TEST_F(StreamingTest, FailureOfALiveStreamToastsThenEnds) {
    const struct {
        TransmitFailure failure;
        const char* toast;
    } cases[] = {
        {TransmitFailure::PermissionDenied,
         "The stream could not start. Tavix is not allowed to record the screen."},
        {TransmitFailure::SourceGone,
         "The stream could not start. The display was disconnected or the window was closed."},
        {TransmitFailure::Other, "The stream could not start."},
    };
    // Each pass joins and goes live anew, and forget drops the start's sound and set_live(true),
    // so the lists below hold only what the failure caused.
    for (const auto& c : cases) {
        in_room();
        go_live();
        forget();
        later();
        stream_events.send(BackendEvent{BackendEvent::Failed{c.failure}});
        settle();
        // Both are asked for; the end comes within the pack's clash window at the same priority, so only
        // the error sounds.
        EXPECT_EQ(played(), std::vector<std::string>{"erro"});
        ASSERT_EQ(toast_texts().size(), 1u);
        EXPECT_TRUE(toast_texts()[0].startsWith(QString::fromUtf8(c.toast)))
            << toast_texts()[0].toStdString();
        EXPECT_EQ(live_calls(), std::vector<std::string>{"set_live(false)"});
        shell.reset();
    }
}

TEST_F(StreamingTest, QuietStopSwallowsTheEnd) {
    in_room();
    go_live();
    forget();
    later();  // so an end sound would not be dropped by the pack's gap
    in_update([&] { shell->stop_stream_quietly(); });
    EXPECT_TRUE(played().empty());
    EXPECT_NE(caption(), QString("Stream ended"));
    EXPECT_EQ(live_calls(), std::vector<std::string>{"set_live(false)"});
}

TEST_F(StreamingTest, StreamEndingAfterTheRoomIsGoneAsksTheSourceNothing) {
    // As on signing out: the room goes with the login, then the stream's end arrives.
    in_room();
    go_live();
    forget();
    // Both in one update: by the time the end is handled the room is already empty, so no
    // set_live(false) is asked of the source, yet live_announced still falls back to false.
    in_update([&] {
        shell->stop_stream_quietly();
        shell->guilds().set_room(std::nullopt);
    });
    EXPECT_TRUE(live_calls().empty());
    EXPECT_FALSE(shell->live_announced());
    EXPECT_TRUE(played().empty()) << "no refusal, so no error sound";
    EXPECT_TRUE(toast_texts().empty());
}

TEST_F(StreamingTest, HomeStreamButtonJoinsARoomThenOpensTheSheet) {
    source->data = two_servers();
    make_shell();
    settle();
    intent(core_guilds::Intent::OpenServer{core_guilds::ServerId("s2")});
    // s2 is open but has no room, so the Shell joins r1 on s1, and the sheet opens after that.
    in_update([&] { shell->home_view().stream_now(); });
    {
        std::lock_guard lock(source->mutex);
        EXPECT_NE(std::ranges::find(source->calls, "join_room(s1,r1)"), source->calls.end())
            << "the open server has no room: the first server with one";
    }
    EXPECT_EQ(shell->center(), CenterView::Room);
    EXPECT_TRUE(
        std::holds_alternative<feature_room::TransmitState::Picking>(shell->transmit().state().value));

    // Closes the sheet while staying in the room, so the second press can skip the join.
    in_update([&] { shell->transmit().stop(); });
    in_update([&] { shell->home_view().stream_now(); });
    EXPECT_TRUE(std::holds_alternative<feature_room::TransmitState::Picking>(shell->transmit().state().value))
        << "already in a room: the sheet opens at once";
}

TEST_F(StreamingTest, NoRoomAnywhereOnlyWarns) {
    auto snapshot = two_servers();
    // s2 has no room to begin with, so clearing the first server's list leaves none anywhere.
    snapshot.servers[0].rooms.clear();
    source->data = snapshot;
    make_shell();
    settle();
    platform::log::Capture log;
    // The home page offers no button then; the event can still arrive.
    in_update([&] { shell->home_view().emit_event(feature_guilds::HomeEvent::Transmit); });
    EXPECT_TRUE(log.has(platform::log::Level::Warn, "tavix::shell", "no room to stream in"));
    std::lock_guard lock(source->mutex);
    EXPECT_TRUE(source->calls.empty());
}

}  // namespace
}  // namespace app::shell::testing
