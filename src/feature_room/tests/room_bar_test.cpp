/*
 * Checks the room bar on two levels: first the pure functions that turn a state into text and a
 * mascot, then the view itself, fed by the guilds, room signals and Transmit of the stage fixture.
 * View tests change those entities or the bar inside an update, then read the bar's getters, its
 * redraw counter, its signals or the intents it emits. Time comes from a fake clock, so ticks
 * happen only when a test advances it.
 */
#include "feature_room/room_bar_view.h"

#include <QSignalSpy>

#include "core_guilds/intent.h"
#include "feature_room/room_bar_texts.h"
#include "feature_room/tests/stage_fixture.h"

namespace feature_room::testing {
namespace {

using namespace std::chrono_literals;
using ui_kit::mascot::MascotState;

TEST(RoomBarTextsTest, StatusAndDerivedMascotFollowTheirPrecedence) {
    ui_kit::i18n::install(core_i18n::Language::EnUs);
    // The second field of OnAir marks a local preview and the third a paused stream.
    const OnAir live{};
    const OnAir paused{{}, false, true};
    const OnAir local_paused{{}, true, true};
    struct Case {
        const char* what;
        // Fields in order: the stream on air, the stored failure, reconnecting, microphone on.
        BarState state;
        const char* status;
        MascotState mascot;
    };
    // Status and mascot rank the same state differently. The status takes the stream first, then a
    // failure, then reconnecting, then the microphone. The mascot lets only a playing stream beat
    // reconnecting, so the paused and reconnecting row reads "Stream paused" while the mascot
    // shows Reconnecting.
    const Case cases[] = {
        {"microphone on", {{}, {}, false, true}, "Microphone on", MascotState::Listening},
        {"microphone off", {{}, {}, false, false}, "Microphone off", MascotState::Muted},
        {"reconnecting", {{}, {}, true, true}, "Reconnecting to the room…", MascotState::Reconnecting},
        {"a failure wins over reconnecting",
         {{}, TransmitFailure::Other, true, true},
         "The stream could not start.",
         MascotState::Reconnecting},
        {"live wins over a failure and reconnecting",
         {live, TransmitFailure::SourceGone, true, false},
         "You are live",
         MascotState::Live},
        {"paused, reconnecting",
         {paused, {}, true, true},
         "Stream paused: they see the closed eyelid",
         MascotState::Reconnecting},
        {"local wins over paused",
         {local_paused, {}, false, true},
         "Local preview: nobody else sees it",
         MascotState::Listening},
        {"a local preview that plays is live to the mascot",
         {OnAir{{}, true, false}, {}, false, false},
         "Local preview: nobody else sees it",
         MascotState::Live},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(status_text(c.state), QString::fromUtf8(c.status)) << c.what;
        EXPECT_EQ(derived_mascot(c.state), c.mascot) << c.what;
    }
    // A known reason is appended to the general sentence, while Other in the table above shows
    // that sentence alone.
    EXPECT_EQ(failure_message(TransmitFailure::PermissionDenied),
              "The stream could not start. Tavix is not allowed to record the screen. Allow it in the system "
              "settings, under Privacy and security.");
    EXPECT_EQ(badge_label(live), "Live");
    EXPECT_EQ(badge_label(paused), "Paused");
    EXPECT_EQ(badge_label(local_paused), "Preview");
}

TEST(RoomBarTextsTest, ElapsedTimeAndTelemetry) {
    // Starting at five hours keeps start - 5s a positive instant, so that case tests a negative
    // difference and not a negative clock.
    const framework::Instant start{std::chrono::hours(5)};
    EXPECT_EQ(elapsed_text(start + 59s, start), "00:59");
    // Fractions are cut, not rounded: 425.9 s counts as 425, which is 7 * 60 + 5. Rounding would
    // show 07:06.
    EXPECT_EQ(elapsed_text(start + 425s + 900ms, start), "07:05");
    EXPECT_EQ(elapsed_text(start + 3599s, start), "59:59");
    // From 3600 s on an hour field appears without a leading zero; 3723 s is 3600 + 2 * 60 + 3, so
    // 1:02:03.
    EXPECT_EQ(elapsed_text(start + 3600s, start), "1:00:00");
    EXPECT_EQ(elapsed_text(start + 3723s, start), "1:02:03");
    EXPECT_EQ(elapsed_text(start - 5s, start), "00:00") << "a clock before the start";

    ui_kit::i18n::install(core_i18n::Language::EnUs);
    // The frame rate rounds to a whole number, 29.6 to 30, and the bit rate to one decimal, 4.26
    // to 4.3. The decimal sign follows the installed language.
    EXPECT_EQ(telemetry_text(29.6, 4.26), "30 fps · 4.3 Mb/s");
    ui_kit::i18n::install(core_i18n::Language::PtBr);
    EXPECT_EQ(telemetry_text(29.6, 4.26), "30 fps · 4,3 Mb/s");
}

class RoomBarTest : public RoomTest {
protected:
    // The initializer runs after the base fixture's constructor, so the entities it takes already
    // exist, and the bar is destroyed before them.
    std::unique_ptr<RoomBarView> bar = std::make_unique<RoomBarView>(
        guilds.get(), room_signals.get(), transmit.get(), nullptr, RoomBarServices{&time, &time});
};

TEST_F(RoomBarTest, OutsideARoomTheBarIsEmpty) {
    EXPECT_FALSE(bar->in_room());
    EXPECT_TRUE(bar->place_text().isEmpty());
    enter({member("me")});
    EXPECT_TRUE(bar->in_room());
    EXPECT_EQ(bar->place_text(), "Sala principal · Jogatina");
    // The server id still resolves but the room id matches none of its rooms, so the room part is
    // empty and the separator stays.
    in_update([&] {
        guilds->set_room(core_guilds::JoinedRoom{core_guilds::ServerId("s1"), core_guilds::RoomId("gone")});
    });
    EXPECT_EQ(bar->place_text(), " · Jogatina") << "a missing room names nothing";
}

TEST_F(RoomBarTest, TheMascotIsDerivedUntilTheShellPushesIt) {
    enter({member("me")});
    EXPECT_EQ(bar->mascot_state(), MascotState::Listening);
    EXPECT_EQ(bar->caption(), "Microphone on") << "the status line without a cue";
    in_update([&] { bar->set_mascot(MascotState::Joy, QString("Bia joined the room")); });
    // The count is taken after the first push, so the checks below measure only what the repeated
    // push and the dropped label add.
    const auto redraws = bar->redraws();
    in_update([&] { bar->set_mascot(MascotState::Joy, QString("Bia joined the room")); });
    EXPECT_EQ(bar->redraws(), redraws) << "the same push twice";
    EXPECT_EQ(bar->caption(), "Bia joined the room");
    EXPECT_EQ(bar->mascot_label(), "Joy");
    // The state is unchanged, but losing the label counts as a difference, hence exactly one more
    // redraw.
    in_update([&] { bar->set_mascot(MascotState::Joy, std::nullopt); });
    EXPECT_EQ(bar->redraws(), redraws + 1);
    EXPECT_EQ(bar->caption(), "Microphone on") << "a push without a label falls back to the status";
}

TEST_F(RoomBarTest, TogglesAskForTheOppositeOfTheirFlag) {
    enter({member("me")});
    // The three flags are microphone, audio and camera: off, on, off. Each toggle below must ask
    // for the reverse.
    in_update([&] {
        guilds->set_room(core_guilds::JoinedRoom{core_guilds::ServerId("s1"), core_guilds::RoomId("r1"),
                                                 false, true, false});
    });
    std::vector<core_guilds::Intent> intents;
    auto subscription =
        framework::subscribe<core_guilds::Intent>(*bar, [&](const auto& i) { intents.push_back(i); });
    bar->toggle_microphone();
    bar->toggle_audio();
    bar->toggle_camera();
    bar->leave();
    using core_guilds::Intent;
    EXPECT_EQ(intents, (std::vector{Intent(Intent::SetMicrophone{true}), Intent(Intent::SetAudio{false}),
                                    Intent(Intent::SetCamera{true}), Intent(Intent::LeaveRoom{})}));
    // The toggles only emit intents. Nothing here carries them out, so the room's flag, and with
    // it the label, still says the microphone is off.
    EXPECT_EQ(bar->microphone_label(), "Microphone off");
    EXPECT_EQ(bar->caption(), "Microphone off");
    EXPECT_EQ(bar->mascot_state(), MascotState::Muted);
}

TEST_F(RoomBarTest, NarrowRedrawsOnlyOnAChange) {
    const auto redraws = bar->redraws();
    // The bar starts out wide, so setting false changes nothing and must not redraw.
    in_update([&] { bar->set_narrow(false); });
    EXPECT_EQ(bar->redraws(), redraws);
    in_update([&] { bar->set_narrow(true); });
    EXPECT_EQ(bar->redraws(), redraws + 1);
    EXPECT_TRUE(bar->narrow());
}

TEST_F(RoomBarTest, OnAirTheBarShowsTheStreamAndTicksOnceASecond) {
    enter({member("me")});
    {
        // The lock needs its own scope: the backend takes the same mutex when the bar samples
        // telemetry, and holding it any longer would deadlock.
        std::lock_guard lock(log->mutex);
        log->telemetry = StreamTelemetry{29.6, 4.26};
    }
    EXPECT_FALSE(bar->ticking());
    counting();
    EXPECT_FALSE(bar->on_air()) << "the countdown is not on air";
    EXPECT_FALSE(bar->ticking());
    live();
    ASSERT_TRUE(bar->on_air());
    EXPECT_TRUE(bar->ticking());
    EXPECT_EQ(bar->status(), "You are live");
    EXPECT_EQ(bar->badge_text(), "Live");
    EXPECT_EQ(bar->elapsed(), "00:00");
    EXPECT_EQ(bar->telemetry(), "30 fps · 4.3 Mb/s") << "sampled at once";
    EXPECT_EQ(bar->mascot_state(), MascotState::Live);

    {
        std::lock_guard lock(log->mutex);
        // New figures after the first sample show that the ticks read telemetry again instead of
        // keeping the first value.
        log->telemetry = StreamTelemetry{60, 8};
    }
    const auto redraws = bar->redraws();
    time.advance(59s);
    EXPECT_EQ(bar->redraws(), redraws + 59) << "one redraw a tick";
    EXPECT_EQ(bar->elapsed(), "00:59");
    EXPECT_EQ(bar->telemetry(), "60 fps · 8.0 Mb/s");

    // Picking a new source keeps the stream on air and the same ticker counting from the same start.
    in_update([&] { transmit->open_sheet(nullptr); });
    EXPECT_TRUE(bar->on_air());
    EXPECT_TRUE(bar->ticking());
    time.advance(1s);
    EXPECT_EQ(bar->elapsed(), "01:00");
    in_update([&] { transmit->cancel(); });
    // The minute already counted plus 3540 s makes 3600 s, the first value with an hour field.
    // Opening and cancelling the sheet must not have reset the start.
    time.advance(3540s);
    EXPECT_EQ(bar->elapsed(), "1:00:00");

    in_update([&] { bar->press_pause(); });
    EXPECT_TRUE(bar->paused());
    EXPECT_EQ(bar->status(), "Stream paused: they see the closed eyelid");
    EXPECT_EQ(bar->badge_text(), "Paused");
    EXPECT_EQ(bar->mascot_state(), MascotState::Listening) << "a paused stream is not live to the mascot";

    // The same button opens the sheet when off air and stops the stream when on air, even a paused
    // one.
    in_update([&] { bar->press_transmit(nullptr); });
    EXPECT_FALSE(bar->on_air()) << "the stop button";
    EXPECT_FALSE(bar->ticking()) << "gone off air";
    EXPECT_TRUE(bar->telemetry().isEmpty());
    // Going off air must also cancel the ticker's timer; one left pending would go on waking a bar
    // with nothing to count.
    EXPECT_EQ(time.pending_timers(), 0U);
    EXPECT_EQ(bar->status(), "Microphone on");
}

// What each change tells the drawing: only the concerns whose values differ, so a tick re-reads the elapsed
// time and telemetry alone.
TEST_F(RoomBarTest, EachChangeSignalsOnlyTheConcernsItChanged) {
    enter({member("me")});
    live();
    // One counter per concern of the bar, in the order of the spies below.
    struct Counts {
        int place, mascot, voice, stream, tick;
        bool operator==(const Counts&) const = default;
    };
    const QSignalSpy place(bar.get(), &RoomBarView::placeChanged);
    const QSignalSpy mascot(bar.get(), &RoomBarView::mascotChanged);
    const QSignalSpy voice(bar.get(), &RoomBarView::voiceChanged);
    const QSignalSpy stream(bar.get(), &RoomBarView::streamChanged);
    const QSignalSpy tick(bar.get(), &RoomBarView::tickChanged);
    Counts seen{};
    // Returns the signals since the previous call and moves the baseline forward, so every step
    // has to call it once or its signals would be counted in the next step.
    const auto since = [&] {
        const Counts now{static_cast<int>(place.count()), static_cast<int>(mascot.count()),
                         static_cast<int>(voice.count()), static_cast<int>(stream.count()),
                         static_cast<int>(tick.count())};
        const Counts delta{now.place - seen.place, now.mascot - seen.mascot, now.voice - seen.voice,
                           now.stream - seen.stream, now.tick - seen.tick};
        seen = now;
        return delta;
    };

    time.advance(1s);
    EXPECT_EQ(since(), (Counts{0, 0, 0, 0, 1})) << "a tick";
    in_update([&] { bar->set_narrow(true); });
    EXPECT_EQ(since(), (Counts{1, 0, 0, 0, 0})) << "the narrow window";
    in_update([&] { bar->set_mascot(MascotState::Muted, QString("psst")); });
    EXPECT_EQ(since(), (Counts{0, 1, 0, 0, 0})) << "the Shell's mascot";
    in_update([&] { bar->press_pause(); });
    // Only the stream count is compared, but the call still uses up the others, so the next step
    // starts from zero.
    EXPECT_EQ(since().stream, 1) << "paused";
    in_update([&] {
        guilds->set_room(core_guilds::JoinedRoom{core_guilds::ServerId("s1"), core_guilds::RoomId("r1"),
                                                 false, true, false});
    });
    EXPECT_EQ(since().voice, 1) << "the microphone";
    // Narrow was already set above, so repeating it must not emit any signal.
    in_update([&] { bar->set_narrow(true); });
    EXPECT_EQ(since(), (Counts{0, 0, 0, 0, 0})) << "nothing new";
}

TEST_F(RoomBarTest, AStoredFailureShowsOffAirAndLeaveStopsTheStreamFirst) {
    enter({member("me")});
    live();
    post({BackendEvent::Failed{TransmitFailure::SourceGone}});
    // The failure outlives the stream: off air, it replaces the microphone line that would
    // otherwise show.
    EXPECT_EQ(bar->status(),
              "The stream could not start. The display was disconnected or the window was closed.");
    EXPECT_FALSE(bar->ticking());

    live();
    // Empties the log of the calls made while going live, so that the exact comparison below sees
    // only what leave() causes.
    take_calls();
    std::vector<std::string> order;
    // Copies the calls at the moment the intent arrives. A stop sent after the intent would be
    // missing from the copy, so finding "stop" before "LeaveRoom" proves the order.
    auto subscription = framework::subscribe<core_guilds::Intent>(*bar, [&](const auto&) {
        std::lock_guard lock(log->mutex);
        order = log->calls;
        order.push_back("LeaveRoom");
    });
    bar->leave();
    EXPECT_EQ(order, (std::vector<std::string>{"stop", "LeaveRoom"}));
}

TEST_F(RoomBarTest, TheStartButtonOpensTheSheetAndALocalPreviewShowsAsSuch) {
    enter({member("me")});
    in_update([&] { bar->press_transmit(nullptr); });
    EXPECT_TRUE(transmit->picking());
    in_update([&] { transmit->cancel(); });
    // The second argument makes the stream a local preview. Badge and status say so, while the
    // mascot treats it as any playing stream.
    live("d2", true);
    EXPECT_TRUE(bar->local());
    EXPECT_EQ(bar->badge_text(), "Preview");
    EXPECT_EQ(bar->status(), "Local preview: nobody else sees it");
    EXPECT_EQ(bar->mascot_state(), MascotState::Live);
}

}  // namespace
}  // namespace feature_room::testing
