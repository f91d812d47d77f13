/*
 * Checks the sounds, announcements and mascot captions of a room through the whole shell, from a
 * snapshot the source pushes to what the user gets. The sides are not given by a table here: they
 * follow from the stage's size and the order of the people in the room. Most tests enter the room
 * with a first list of people, drop the sounds of joining, push a changed list and read what the
 * difference gave.
 */
#include "app/shell/tests/shell_fixture.h"

namespace app::shell::testing {
namespace {

using core_guilds::RoomMember;
using sound_pack::Side;

// People of the room sounds: the user "me" and three others.
core_guilds::Snapshot room_with(std::vector<RoomMember> people) {
    // Starts from the fixture's two servers and replaces the people, the user and the members of
    // the first server's first room, so the channels and the other rooms stay as they were. A
    // member such as "zed" may have no person record.
    auto snapshot = two_servers();
    snapshot.people = {core_guilds::Person("me", "Me Myself"), core_guilds::Person("ana", "Ana Souza"),
                       core_guilds::Person("bia", "Bia Lima"), core_guilds::Person("caio", "Caio Reis")};
    snapshot.me = core_guilds::PersonId("me");
    snapshot.servers[0].rooms[0].people = std::move(people);
    return snapshot;
}

RoomMember member(const char* id, bool live = false) {
    return RoomMember{core_guilds::PersonId(id), true, live};
}

class RoomSoundsTest : public ShellTest {
protected:
    // In room s1/r1 with `people`, on a 900 × 150 stage, the sounds heard so far forgotten.
    void enter(std::vector<RoomMember> people) {
        // Set before make_shell(), so the shell starts out with these people.
        source->data = room_with(people);
        make_shell();
        settle();
        // Set before join(), so the tiles have this size to be laid out on from the first look.
        framework::update([&] { shell->stage_view().set_stage_size(900.0F, 150.0F); });
        join();
        time.advance(std::chrono::seconds(1));  // past the quiet moment after joining
        // Drops the sound of the user's own join, which would otherwise head the list.
        sounds->forget();
    }
    void see(std::vector<RoomMember> people) {
        push(core_guilds::SourceEvent::Snapshot{room_with(std::move(people))});
    }
    // Reads the text as a Qt property of the shell, by its name.
    [[nodiscard]] QString announcement() const { return shell->property("announcement").toString(); }
};

TEST_F(RoomSoundsTest, DifferencesSoundInOrderWithTheSideOfEachTile) {
    using Heard = std::vector<std::pair<std::string, Side>>;
    struct Case {
        const char* what;
        std::vector<RoomMember> before;
        std::vector<RoomMember> after;
        Heard heard;
        // Each cue replaces the announcement, so the last one stands even if the pack kept its
        // sound quiet. With four people, Ana's departure is the one heard, on the left as the
        // second tile of four, while the text ends with zed, the last to arrive.
        const char* announcement;
    };
    // That stage's grid holds up to four tiles in one row in room order: of three, the first is left,
    // the second centre, the third right; of four, the second is left too.
    const Case cases[] = {
        {"an arrival",
         {member("me"), member("ana")},
         {member("me"), member("ana"), member("bia")},
         {{"alguem-entrou", Side::Right}},
         "Bia joined."},
        {"an arrival already live gives only the arrival",
         {member("me"), member("ana")},
         {member("me"), member("ana"), member("bia", true)},
         {{"alguem-entrou", Side::Right}},
         "Bia joined."},
        {"a departure sounds where the tile stood",
         {member("me"), member("ana"), member("bia")},
         {member("me"), member("ana")},
         {{"alguem-saiu", Side::Right}},
         "Bia left."},
        {"a departure while live gives only the departure",
         {member("me"), member("ana"), member("bia", true)},
         {member("me"), member("ana")},
         {{"alguem-saiu", Side::Right}},
         "Bia left."},
        {"going live and stopping",
         {member("me"), member("ana"), member("bia", true)},
         {member("me"), member("ana", true), member("bia")},
         // The end is asked for too, but within the pack's gap for the family.
         {{"ao-vivo", Side::Centre}},
         "Bia stopped streaming."},
        {"departures and stream changes first, then arrivals in room order",
         {member("me"), member("ana"), member("bia"), member("caio")},
         {member("me"), member("zed"), member("caio"), member("bia", true)},
         // The departure is asked for first; the pack's clash and family rules keep the rest quiet.
         {{"alguem-saiu", Side::Left}},
         "zed joined."},
        {"the user's own live change is not heard",
         {member("me"), member("ana")},
         {member("me", true), member("ana")},
         {},
         ""},
    };
    for (const auto& c : cases) {
        enter(c.before);
        see(c.after);
        EXPECT_EQ(sounds->heard(), c.heard) << c.what;
        EXPECT_EQ(announcement(), QString::fromUtf8(c.announcement)) << c.what;
        // Ends this shell before the next case builds its own, which then has no memory of this
        // room.
        shell.reset();
    }
}

TEST_F(RoomSoundsTest, FirstObservationOfARoomIsSilent) {
    // Ana is present and Bia already live, yet neither counts as a change: there is no earlier
    // look, and this one just fills the memory.
    enter({member("me"), member("ana"), member("bia", true)});
    EXPECT_TRUE(shell->room_memory().has_value());
    EXPECT_TRUE(sounds->heard().empty());
    EXPECT_TRUE(announcement().isEmpty());
    EXPECT_FALSE(shell->room_bar_view().mascot_caption().has_value());
}

TEST_F(RoomSoundsTest, ArrivalsAndStreamsRaiseTheMascotWithTheFirstName) {
    enter({member("me"), member("ana")});
    see({member("me"), member("ana"), member("bia")});
    EXPECT_FALSE(shell->room_bar_view().mascot_caption().has_value()) << "arrivals wait for their window";
    // The caption for an arrival comes from a timer, so the clock has to move and the posted work
    // has to run. The stream below gets its caption with no wait and replaces this one.
    time.advance(std::chrono::seconds(3));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(shell->room_bar_view().mascot_caption(), QString("Bia joined the room"));
    see({member("me"), member("ana", true), member("bia")});
    EXPECT_EQ(shell->room_bar_view().mascot_caption(), QString("Ana went live"));
}

TEST_F(RoomSoundsTest, SomeoneWithoutAPersonRecordIsNamedByTheirId) {
    enter({member("me")});
    // room_with has no person for "zed", so there is no first name to take.
    see({member("me"), member("zed")});
    EXPECT_EQ(announcement(), "zed joined.");
}

TEST_F(RoomSoundsTest, AnnouncementClearsFiveSecondsAfterTheLastOne) {
    enter({member("me"), member("ana")});
    see({member("me"), member("ana"), member("bia")});
    time.advance(std::chrono::seconds(4));
    EXPECT_EQ(announcement(), "Bia joined.");
    see({member("me"), member("ana")});
    // Four seconds after the second text and at least eight after the first, whose five seconds
    // are long over. One more second completes the five of the second.
    time.advance(std::chrono::seconds(4));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(announcement(), "Bia left.") << "the second one restarted the five seconds";
    time.advance(std::chrono::seconds(1));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_TRUE(announcement().isEmpty());
}

TEST_F(RoomSoundsTest, RoomMissingTheUserKeepsTheMemoryUntilTheyReappear) {
    enter({member("me"), member("ana"), member("bia")});
    // The user is missing from the list, so this look is skipped: Bia's absence makes no sound
    // until the list below has the user again.
    see({member("ana")});
    EXPECT_TRUE(sounds->heard().empty());
    see({member("me"), member("ana")});
    EXPECT_EQ(played(), std::vector<std::string>{"alguem-saiu"}) << "against the memory from before";
}

TEST_F(RoomSoundsTest, MovingToAnotherRoomIsAFirstObservation) {
    auto snapshot = room_with({member("me"), member("ana")});
    auto other = core_guilds::Room("r2", "Other");
    // Against r1, Ana would have left and Bia and Caio arrived. Hearing none of them shows that
    // the two rooms are not compared.
    other.people = {member("me"), member("bia"), member("caio")};
    snapshot.servers[0].rooms.push_back(other);
    source->data = snapshot;
    make_shell();
    settle();
    join();
    time.advance(std::chrono::seconds(1));  // past the quiet moment after the first join
    sounds->forget();
    join("s1", "r2");
    EXPECT_EQ(played(), std::vector<std::string>{"entrar"}) << "only the user's own join is heard";
    EXPECT_EQ(shell->room_memory()->room, core_guilds::RoomId("r2"));
}

TEST_F(RoomSoundsTest, LeavingTheRoomStopsTheStreamClearsTheSignalsAndLeavesTheStage) {
    enter({member("me"), member("ana")});
    // The live stream, the reconnecting signal and the Room page are set up first, so that leaving
    // has something to undo; the assertions make sure of the last two.
    go_live();
    push(core_guilds::SourceEvent::Reconnecting{true});
    ASSERT_TRUE(shell->room_signals().reconnecting());
    ASSERT_EQ(shell->center(), CenterView::Room);

    // Clearing the joined room is all the test does. The shell has to stop the stream, reset the
    // signals, go back to Messages and forget the room by itself.
    framework::update([&] { shell->guilds().set_room(std::nullopt); });
    settle();
    EXPECT_FALSE(shell->transmit().live_view().has_value());
    EXPECT_EQ(shell->room_signals().state(), core_guilds::RoomSignalsState{});
    EXPECT_EQ(shell->center(), CenterView::Messages);
    EXPECT_FALSE(shell->room_memory().has_value());
}

}  // namespace
}  // namespace app::shell::testing
