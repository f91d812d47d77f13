/*
 * Checks what a change in the joined room gives the user: a sound on one side, an announcement and
 * a reaction. A look hands over the whole room, and the feedback compares it with the memory of an
 * earlier look, so the tests look once to set the memory, move the clock and look again. The end
 * of the user's own stream goes another way: it is posted as a job and sounds when the main thread
 * runs its queue. Clock, recorded sounds and reactions belong to the fixture, and make() puts a
 * new feedback on them for a table case.
 */
#include "app/shell/room_feedback.h"

#include <gtest/gtest.h>

#include "app/shell/tests/room_people.h"
#include "app/shell/tests/sent_sounds.h"
#include "framework/main_thread.h"
#include "platform/sound/embedded_store.h"
#include "test_support/fake_time.h"
#include "ui_kit/i18n/translations.h"

namespace app::shell::testing {
namespace {

using namespace std::chrono_literals;
using core_guilds::PersonId;
using core_guilds::RoomMember;
using sound_pack::Side;
using Heard = std::vector<std::pair<std::string, Side>>;
using Strings = std::vector<std::string>;

// Room feedback over the real sound pack, whose sounds go to a queue the test reads, on a clock and
// timers the test turns.
class RoomFeedbackTest : public ::testing::Test {
protected:
    RoomFeedbackTest() {
        // The expected announcements, such as "Bia joined.", are the English texts.
        ui_kit::i18n::install(core_i18n::Language::EnUs);
        make();
    }
    // Runs the jobs still posted while the fixture's members exist, so none is left for the next
    // test.
    void TearDown() override { ASSERT_TRUE(framework::run_until_idle()); }

    // Starts over with a new player and a feedback that remembers no room. The clock runs on, and
    // the recorded sounds, the reactions and `sides` stay as they are; forget() clears the first
    // two.
    void make() {
        started = time.now();
        // Every handle opened for the pack writes to the queue that `sounds` reads, so sounds of a
        // later player land in the same record.
        auto player = sound_pack::load_sound_pack_from(
            platform::sound::load_manifest(), false, {}, time.now(), time,
            [queue = sounds.queue] { return platform::sound::SoundHandle::over(queue); });
        RoomFeedback::Hooks hooks{
            .announcement_changed = [this] { ++announcement_changes; },
            .react =
                [this](std::string_view reaction, const mascot_reactions::CueArguments& arguments) {
                    // Flattens a reaction into one string to compare: "entrou" with the argument
                    // name "Bia" becomes "entrou name=Bia".
                    std::string text(reaction);
                    for (const auto& [name, value] : arguments) text += " " + name + "=" + value;
                    reactions.push_back(std::move(text));
                }};
        // emplace destroys the earlier feedback before it builds the new one, so a timer of the
        // old one cannot reach the hooks.
        feedback.emplace(std::move(player), time, std::move(hooks));
    }

    // The joined room `room` of server s1 with `people`, each tile on its side in `sides`.
    void look(std::vector<RoomMember> people, const char* room = "r1") {
        core_guilds::Room seen(room, "Room");
        seen.people = std::move(people);
        // The joined room and the room seen get the same id, so passing another `room` is what
        // makes a look a move.
        feedback->hear(people_and_me(), {core_guilds::ServerId("s1"), core_guilds::RoomId(room)}, seen,
                       side_of());
    }
    [[nodiscard]] SideOf side_of() const {
        // Copies `sides`, so the function keeps the placement of this moment even if the test
        // assigns new sides later.
        return [sides = sides](const PersonId& person) {
            const auto it = sides.find(person);
            return it == sides.end() ? Side::Centre : it->second;
        };
    }
    // Past the pack's gap within a family and its clash window.
    void later() { time.advance(500ms); }
    // Leaves the announcement and its counter alone: the text goes with the feedback in make(),
    // while the counter runs on through the test.
    void forget() {
        sounds.forget();
        reactions.clear();
    }
    // The ids in the order heard, for tests in which the side does not matter.
    [[nodiscard]] Strings played() {
        Strings ids;
        for (const auto& [id, side] : sounds.heard()) ids.push_back(id);
        return ids;
    }
    // No announcement reads as an empty text here. Tests that must tell the two apart ask the
    // feedback itself.
    [[nodiscard]] std::string announcement() const { return feedback->announcement().value_or(""); }

    test_support::FakeTime time;
    framework::Instant started;  // of the latest player, whose times count from there
    SentSounds sounds;
    std::map<PersonId, Side> sides;
    Strings reactions;  // "reaction name=value"
    int announcement_changes = 0;
    // Declared last and so destroyed first, while the clock and the members its hooks write to
    // still exist.
    std::optional<RoomFeedback> feedback;
};

TEST_F(RoomFeedbackTest, ChangesSinceTheRememberedRoomSoundAnnounceAndReact) {
    struct Case {
        const char* what;
        std::vector<RoomMember> before;
        std::map<PersonId, Side> sides_before;
        std::vector<RoomMember> now;
        std::map<PersonId, Side> sides_now;
        Heard heard;
        const char* announcement;
        Strings reactions;
        // Left at r1 by every case but the last, which moves to r2 to show that the memory of r1
        // is not compared with it.
        const char* room_now = "r1";
    };
    // The sides before and now differ where the choice matters. Bia stood left and the current
    // sides say right, so her departure sounds left; Ana moved from right to left, so her going
    // live sounds left as well.
    const Case cases[] = {
        {"an arrival, on the side of its tile",
         {in("me"), in("ana")},
         {},
         {in("me"), in("ana"), in("bia")},
         {{PersonId("bia"), Side::Right}},
         {{"alguem-entrou", Side::Right}},
         "Bia joined.",
         {"entrou name=Bia"}},
        {"a departure, where the tile stood before",
         {in("me"), in("ana"), in("bia")},
         {{PersonId("bia"), Side::Left}},
         {in("me"), in("ana")},
         {{PersonId("bia"), Side::Right}},
         {{"alguem-saiu", Side::Left}},
         "Bia left.",
         {}},
        {"someone going live, on the side of the tile now",
         {in("me"), in("ana")},
         {{PersonId("ana"), Side::Right}},
         {in("me"), in("ana", true)},
         {{PersonId("ana"), Side::Left}},
         {{"ao-vivo", Side::Left}},
         "Ana went live.",
         {"ao-vivo-outro name=Ana"}},
        {"someone stopping their stream",
         {in("me"), in("ana", true)},
         {},
         {in("me"), in("ana")},
         {{PersonId("ana"), Side::Right}},
         {{"ao-vivo-fim", Side::Right}},
         "Ana stopped streaming.",
         {}},
        {"someone without a person record, named by their id",
         {in("me")},
         {},
         {in("me"), in("zed")},
         {},
         {{"alguem-entrou", Side::Centre}},
         "zed joined.",
         {"entrou name=zed"}},
        {"the user's own stream", {in("me"), in("ana")}, {}, {in("me", true), in("ana")}, {}, {}, "", {}},
        {"another room is a first look",
         {in("me"), in("ana")},
         {},
         {in("me"), in("bia")},
         {},
         {},
         "",
         {},
         "r2"},
    };
    for (const auto& c : cases) {
        make();
        sides = c.sides_before;
        look(c.before);
        EXPECT_TRUE(sounds.heard().empty()) << c.what << ": the first look is silent";
        later();
        sides = c.sides_now;
        look(c.now, c.room_now);
        EXPECT_EQ(sounds.heard(), c.heard) << c.what;
        EXPECT_EQ(announcement(), c.announcement) << c.what;
        EXPECT_EQ(reactions, c.reactions) << c.what;
        // The memory follows the room just seen even when the look made no sound, as for r2.
        EXPECT_EQ(feedback->room_memory()->room, core_guilds::RoomId(c.room_now)) << c.what;
        forget();
    }
}

TEST_F(RoomFeedbackTest, RoomWithoutTheUserKeepsTheMemoryUntilTheyReappear) {
    look({in("me"), in("ana"), in("bia")});
    // A copy of the memory, to show that the look without the user changes nothing in it.
    const auto remembered = feedback->room_memory();
    ASSERT_TRUE(remembered.has_value());
    later();
    look({in("ana")});
    EXPECT_EQ(feedback->room_memory(), remembered);
    EXPECT_TRUE(played().empty());
    // Compared with the first look, Bia is missing, which gives one departure. Had the look at Ana
    // alone been stored, this one would bring an arrival at most and no departure.
    look({in("me"), in("ana")});
    EXPECT_EQ(played(), Strings{"alguem-saiu"}) << "against the memory from before";
}

TEST_F(RoomFeedbackTest, ForgottenRoomMakesTheNextLookAFirstOne) {
    look({in("me"), in("ana")});
    // Without this, the look below would announce Bia's arrival.
    feedback->forget_room();
    EXPECT_FALSE(feedback->room_memory().has_value());
    later();
    look({in("me"), in("ana"), in("bia")});
    EXPECT_TRUE(played().empty());
    EXPECT_TRUE(announcement().empty());
}

TEST_F(RoomFeedbackTest, RefreshedSidesPlaceALaterDeparture) {
    sides = {{PersonId("bia"), Side::Left}};
    look({in("me"), in("ana"), in("bia")});
    sides = {{PersonId("bia"), Side::Right}};
    // Replaces the remembered sides without a look. Bia is gone at the next look, so her departure
    // takes the stored side: right after the refresh, left without it.
    feedback->refresh_sides(side_of());
    later();
    look({in("me"), in("ana")});
    EXPECT_EQ(sounds.heard(), (Heard{{"alguem-saiu", Side::Right}}));
}

TEST_F(RoomFeedbackTest, AnnouncementIsReplacedAndClearsFiveSecondsAfterTheLastOne) {
    look({in("me"), in("ana")});
    later();
    look({in("me"), in("ana"), in("bia")});
    EXPECT_EQ(announcement(), "Bia joined.");
    EXPECT_EQ(announcement_changes, 1);
    time.advance(4s);
    look({in("me"), in("ana")});
    EXPECT_EQ(announcement(), "Bia left.");
    EXPECT_EQ(announcement_changes, 2);
    // Now 8 seconds after the first text and 4 after the second. A timer left over from the first
    // would have cleared the text at 5 seconds and raised the count to 3.
    time.advance(4s);
    EXPECT_EQ(announcement(), "Bia left.") << "the second one started the five seconds again";
    EXPECT_EQ(announcement_changes, 2);
    time.advance(1s);
    EXPECT_FALSE(feedback->announcement().has_value());
    // The clearing is reported as a change too: two texts and one clearing make three.
    EXPECT_EQ(announcement_changes, 3);
    // The timer of the replaced text is gone as well, not just the one that fired.
    EXPECT_EQ(time.pending_timers(), 0U);
}

TEST_F(RoomFeedbackTest, AnnouncementTimerEndsWithTheFeedback) {
    look({in("me")});
    later();
    look({in("me"), in("ana")});
    ASSERT_EQ(time.pending_timers(), 1U);
    // The feedback takes its timer along. The count stays at the 1 from Ana's arrival even once
    // the five seconds are over.
    feedback.reset();
    EXPECT_EQ(time.pending_timers(), 0U);
    time.advance(5s);
    EXPECT_EQ(announcement_changes, 1);
}

TEST_F(RoomFeedbackTest, StreamEndSoundsAfterTheUpdateUnlessSilencedOrDropped) {
    struct Case {
        const char* what;
        // The steps run after make(), on the feedback of their own case.
        std::function<void()> steps;
        Strings played;
        Strings reactions;
    };
    // The two ways to keep an end quiet work in opposite directions: the silence is set beforehand
    // and used up by the next end, while the drop concerns an end already posted and leaves later
    // ones alone. Of two ends after one silence, the second is heard.
    const Case cases[] = {
        {"an end sounds and reacts once",
         [&] { feedback->stream_ended(); },
         {"transmitir-fim"},
         {"fim-ao-vivo"}},
        {"a quiet stop swallows its end",
         [&] {
             feedback->silence_next_stream_end();
             feedback->stream_ended();
         },
         {},
         {}},
        {"the silence covers one end only",
         [&] {
             feedback->silence_next_stream_end();
             feedback->stream_ended();
             feedback->stream_ended();
         },
         {"transmitir-fim"},
         {"fim-ao-vivo"}},
        {"an end dropped before it sounds stays silent",
         [&] {
             feedback->stream_ended();
             feedback->drop_pending_stream_end();
         },
         {},
         {}},
        {"a drop before the end leaves it",
         [&] {
             feedback->drop_pending_stream_end();
             feedback->stream_ended();
         },
         {"transmitir-fim"},
         {"fim-ao-vivo"}},
        {"an end of a feedback gone meanwhile is dropped",
         [&] {
             feedback->stream_ended();
             // The job is still posted when the feedback goes, so it has to notice that and do
             // nothing.
             feedback.reset();
         },
         {},
         {}},
    };
    for (const auto& c : cases) {
        make();
        c.steps();
        // stream_ended has so far just posted its job; the sound and the reaction come with
        // run_until_idle below.
        EXPECT_TRUE(played().empty()) << c.what << ": nothing before the posted jobs run";
        ASSERT_TRUE(framework::run_until_idle());
        EXPECT_EQ(played(), c.played) << c.what;
        EXPECT_EQ(reactions, c.reactions) << c.what;
        forget();
        later();
    }
}

TEST_F(RoomFeedbackTest, OwnJoinAndReconnectionQuietTheRoomForAMoment) {
    struct Case {
        const char* what;
        // A pointer to the method, so one loop runs both actions from the same starting state.
        void (RoomFeedback::*action)();
        const char* sound;
        std::chrono::nanoseconds quiet;
        std::uint32_t session_count;
    };
    const Case cases[] = {
        {"the user's join starts a new session", &RoomFeedback::entered_room, "entrar", 700ms, 0},
        {"a reconnection keeps the session", &RoomFeedback::reconnected, "reconectado", 1500ms, 1},
    };
    for (const auto& c : cases) {
        make();
        look({in("me")});
        later();
        // Ana's arrival brings the session count to 1. Joining sets it back to 0 and reconnecting
        // keeps the 1, and neither action's own sound is counted.
        look({in("me"), in("ana")});  // a presence sound counts towards a long session
        later();
        // Drops the arrival sound, so what is played next belongs to the action.
        forget();
        const auto now = time.now();
        ((*feedback).*c.action)();
        EXPECT_EQ(played(), Strings{c.sound}) << c.what;
        const auto* pack = feedback->sound_player().pack();
        ASSERT_NE(pack, nullptr);
        // The pack counts time from the start of its player. Two calls of later() put the action
        // at 1000 ms, so the quiet lasts until 1700 ms after a join and 2500 ms after a
        // reconnection.
        EXPECT_EQ(pack->quiet_until, (now - started) + c.quiet) << c.what;
        EXPECT_EQ(pack->session_count, c.session_count) << c.what;
    }
}

TEST_F(RoomFeedbackTest, LiveShownIsNotedOnlyWhenItChanges) {
    // The steps build on each other, as each is compared with the value noted before. The first
    // shows that a new feedback starts out as not live.
    const struct {
        bool shown;
        bool changed;
    } steps[] = {{false, false}, {true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& step : steps) {
        EXPECT_EQ(feedback->note_live_shown(step.shown), step.changed) << step.shown;
        EXPECT_EQ(feedback->live_announced(), step.shown);
    }
}

TEST_F(RoomFeedbackTest, SoundSettingsMuteThePackOrItsFamilies) {
    feedback->apply_sound_settings({.muted = true, .muted_families = {}});
    feedback->play("erro");
    EXPECT_TRUE(played().empty());
    // Moves past the pack's gap, so the silence of the second "erro" is due to its muted family.
    later();
    feedback->apply_sound_settings({.muted = false, .muted_families = {"sistema"}});
    feedback->play("erro");
    // "mutar" is not in the muted family, so it shows that the pack as a whole sounds again.
    feedback->play("mutar");
    EXPECT_EQ(played(), Strings{"mutar"});
}

}  // namespace
}  // namespace app::shell::testing
