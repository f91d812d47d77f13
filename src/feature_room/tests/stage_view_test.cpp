/*
 * Tests the stage view and the functions that build its tiles. Some tests drive a StageView over
 * guilds, room signals and transmit and read back its tiles, texts, signals and redraw count;
 * others call build_tiles and gaze_target directly with a hand-made snapshot, members and
 * rectangles. Changes to the models go through in_update or post, so the view has reacted before
 * it is checked. In build_tiles the rectangles set the order of the tiles, while the members and
 * the snapshot fill them in.
 */
#include "feature_room/stage_view.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "core_guilds/intent.h"
#include "feature_room/stage_tiles.h"
#include "feature_room/tests/stage_fixture.h"
#include "ui_kit/keyed_list_model.h"

namespace feature_room::testing {
namespace {

using sound_pack::Side;

class StageViewTest : public RoomTest {
protected:
    // The base constructor has already installed the language and built the models when this runs,
    // and the view is destroyed before them, so its raw pointers hold for its whole life.
    std::unique_ptr<StageView> stage =
        std::make_unique<StageView>(guilds.get(), room_signals.get(), transmit.get(), nullptr);
};

TEST_F(StageViewTest, PanOfFollowsTheTileCentreAcrossTheLaidOutStage) {
    enter({member("ana"), member("bia")});
    // Two grid tiles in a row held by the height: their centres at 0.4/0.6 (tiles 190 wide) or
    // 0.399/0.601 (tiles 192 wide) of a 1000 px stage.
    stage->set_stage_size(1000.0F, 107.0F);
    // At 107 px high a tile is 107 * 16 / 9 = 190 px wide, rounded down. Two of them and a 10 px
    // gap take 390 px from x = 305, so the centres are 400 and 600. Both bounds belong to Centre.
    EXPECT_EQ(stage->pan_of(PersonId("ana")), Side::Centre) << "exactly 0.4";
    EXPECT_EQ(stage->pan_of(PersonId("bia")), Side::Centre) << "exactly 0.6";
    stage->set_stage_size(1000.0F, 108.5F);
    // Here the tiles are 192 wide and start at x = 303, which moves the centres to 399 and 601.
    EXPECT_EQ(stage->pan_of(PersonId("ana")), Side::Left) << "0.399";
    EXPECT_EQ(stage->pan_of(PersonId("bia")), Side::Right) << "0.601";
    EXPECT_EQ(stage->pan_of(PersonId("zed")), Side::Centre) << "nobody's tile";
}

TEST_F(StageViewTest, PanOfIsTheCentreWithoutARoomATileOrAStageSize) {
    // A new view that was never given a size, even when the room is already joined.
    const auto fresh = [&] {
        return std::make_unique<StageView>(guilds.get(), room_signals.get(), transmit.get(), nullptr);
    };
    EXPECT_EQ(stage->pan_of(PersonId("ana")), Side::Centre) << "no room";
    enter({member("ana"), member("bia")});
    EXPECT_EQ(fresh()->pan_of(PersonId("ana")), Side::Centre) << "before the stage's first size";
    // At this size ana is on the left, as the test above shows, so a Centre below comes from the
    // missing room or server.
    stage->set_stage_size(1000.0F, 108.5F);
    in_update([&] {
        guilds->set_room(core_guilds::JoinedRoom{core_guilds::ServerId("s1"), core_guilds::RoomId("gone")});
    });
    EXPECT_EQ(stage->pan_of(PersonId("ana")), Side::Centre) << "a room the snapshot lacks";
    in_update([&] {
        guilds->set_room(core_guilds::JoinedRoom{core_guilds::ServerId("gone"), core_guilds::RoomId("r1")});
    });
    EXPECT_EQ(stage->pan_of(PersonId("ana")), Side::Centre) << "a server the snapshot lacks";
}

// Two tiles and where the eyes of the first look: the target is the one who speaks.
struct GazeFrame {
    // The members are handed to build_tiles on their own, so the snapshot's room can stay empty;
    // the snapshot and the signals are passed by address and have to live as long as the frame.
    std::vector<RoomMember> members{member("ana"), member("bia")};
    core_guilds::Snapshot snapshot = room_snapshot({});
    core_guilds::RoomSignalsState room_signals;
    std::vector<TileRect> rects;

    GazeFrame(TileRect target, std::optional<PersonId> speaking) {
        // Ana's rectangle comes first, so hers is tiles.at(0).
        rects = {TileRect{PersonId("ana"), 0, 0, 200, 112.5F, false}, std::move(target)};
        room_signals.speaking = std::move(speaking);
    }
    [[nodiscard]] std::pair<float, float> gaze_of_ana() const {
        const auto tiles =
            build_tiles({members, &snapshot, &room_signals, StageLayout::Grid, rects, 16.0F, {}});
        return {tiles.at(0).gaze_x, tiles.at(0).gaze_y};
    }
};

TEST_F(StageViewTest, EyesLookTowardTheTargetTile) {
    // Ana's eyes are 48 px at (100, 56.25); 240 px away is as far as they turn.
    struct Case {
        const char* what;
        float x;
        float y;
        std::optional<PersonId> speaking;
        std::pair<float, float> gaze;
    };
    // With dx and dy as fractions of the 240 px limit, the expected x is -3 + 3 * dx, and y is 9 *
    // dy downwards but 5 * dy upwards. Halfway right and down gives -3 + 1.5 = -1.5 and 4.5. The
    // last three cases put bia's tile on the left, where a turn would give -6, so 0 shows that the
    // eyes stayed put.
    const Case cases[] = {
        {"right", 240, 0, PersonId("bia"), {0.0F, 0.0F}},
        {"left", -240, 0, PersonId("bia"), {-6.0F, 0.0F}},
        {"above", 0, -240, PersonId("bia"), {-3.0F, -5.0F}},
        {"below", 0, 240, PersonId("bia"), {-3.0F, 9.0F}},
        {"halfway right and down", 120, 120, PersonId("bia"), {-1.5F, 4.5F}},
        {"no target", -240, 0, std::nullopt, {0.0F, 0.0F}},
        {"the target is this very tile", -240, 0, PersonId("ana"), {0.0F, 0.0F}},
        {"a target without a tile", -240, 0, PersonId("zed"), {0.0F, 0.0F}},
    };
    for (const auto& c : cases) {
        const GazeFrame frame(TileRect{PersonId("bia"), c.x, c.y, 200, 112.5F, false}, c.speaking);
        EXPECT_EQ(frame.gaze_of_ana(), c.gaze) << c.what;
    }
}

TEST_F(StageViewTest, GazeTargetIsTheSpeakerThenTheFocusedTileThenTheFirstLiveMember) {
    const auto snapshot = room_snapshot({});
    const std::vector<RoomMember> members = {member("me"), member("ana"), member("bia", true)};
    // Ana has the only large rectangle and me is in the strip; bia is live but has no rectangle.
    const std::vector<TileRect> rects = {TileRect{PersonId("ana"), 0, 0, 100, 56.25F, false},
                                         TileRect{PersonId("me"), 0, 0, 100, 56.25F, true}};
    core_guilds::RoomSignalsState speaking;
    speaking.speaking = PersonId("me");
    const core_guilds::RoomSignalsState quiet;
    const auto target = [&](StageLayout layout, const core_guilds::RoomSignalsState& room_signals,
                            std::span<const RoomMember> in_room) {
        return gaze_target({in_room, &snapshot, &room_signals, layout, rects, 16.0F, {}});
    };
    // A speaker wins even from the strip.
    EXPECT_EQ(target(StageLayout::Focus, speaking, members), PersonId("me"));
    EXPECT_EQ(target(StageLayout::Focus, quiet, members), PersonId("ana")) << "the large tile";
    // The large tile counts only in Focus. In Grid the live member is the target, even without a
    // rectangle.
    EXPECT_EQ(target(StageLayout::Grid, quiet, members), PersonId("bia")) << "the first live member";
    // Without bia nobody is live, and nobody speaks or is in focus either.
    EXPECT_EQ(target(StageLayout::Grid, quiet, std::span(members).first(2)), std::nullopt);
}

TEST_F(StageViewTest, TilesNameTheMemberAndListTheStates) {
    auto snapshot = room_snapshot({});
    // Ana is live with the microphone off; zed is in the room but not among the snapshot's people.
    const std::vector<RoomMember> members = {member("ana", true, false), member("me", true), member("zed")};
    const std::vector<TileRect> rects = {TileRect{PersonId("ana"), 0, 0, 400, 225, false},
                                         TileRect{PersonId("me"), 410, 0, 120, 67.5F, true},
                                         TileRect{PersonId("ghost"), 0, 300, 120, 67.5F, true},
                                         TileRect{PersonId("zed"), 140, 300, 120, 67.5F, true}};
    core_guilds::RoomSignalsState room_signals;
    room_signals.speaking = PersonId("ana");
    room_signals.reconnecting = true;
    // Both flags are set: one gives the PREVIEW badge, the other the paused state. The person is
    // live in the room as well, yet the label says paused in place of live.
    const OwnStream own{framework::Instant{}, true, true, StreamPreview{QUrl("image://x/1"), {}, 0}};
    const auto tiles = build_tiles({members, &snapshot, &room_signals, StageLayout::Grid, rects, 16.0F, own});
    ASSERT_EQ(tiles.size(), 3U) << "a rectangle of nobody in the room gives no tile";

    const auto& ana = tiles[0];
    EXPECT_EQ(ana.label, "Ana: live, speaking, microphone off");
    EXPECT_EQ(ana.media, TileMedia::Screen);
    EXPECT_EQ(ana.badge, TileBadge::Live);
    EXPECT_TRUE(ana.focusable);
    EXPECT_EQ(ana.focus_tooltip, "Put Ana's screen in focus");
    EXPECT_EQ(ana.eye_mode, kEyesSpeaking);
    EXPECT_EQ(ana.eye_pixels, 96.0F) << "0.24 of 400, capped";

    const auto& me = tiles[1];
    EXPECT_EQ(me.name, "You");
    EXPECT_EQ(me.label, QString::fromUtf8("You: paused, Reconnecting…")) << "paused in the label";
    EXPECT_EQ(me.badge, TileBadge::Local) << "local wins the badge";
    EXPECT_EQ(me.badge_text, "PREVIEW");
    EXPECT_EQ(me.media, TileMedia::OwnStream);
    EXPECT_TRUE(me.paused);
    EXPECT_FALSE(me.focusable) << "never on the own tile";
    EXPECT_EQ(me.eye_mode, kEyesReconnecting) << "only the own tile reconnects";
    // This tile does not use the 0.24 share, which would give 28.8 for a width of 120.
    EXPECT_EQ(me.eye_pixels, 34.0F) << "compact";

    const auto& zed = tiles[2];
    EXPECT_EQ(zed.name, "zed") << "named by id";
    EXPECT_EQ(zed.label, "zed") << "no states, no colon";
    EXPECT_EQ(zed.media, TileMedia::Eyes);
    EXPECT_EQ(zed.badge, TileBadge::None);
    EXPECT_EQ(zed.eye_mode, kEyesIdle);
}

TEST_F(StageViewTest, TheOwnStreamGoesToOneTileOnly) {
    auto snapshot = room_snapshot({});
    // The person's id twice: only the first tile gets the stream; a signed-out snapshot gives it to nobody.
    const std::vector<RoomMember> members = {member("me"), member("me")};
    const std::vector<TileRect> rects = {TileRect{PersonId("me"), 0, 0, 100, 56.25F, false},
                                         TileRect{PersonId("me"), 110, 0, 100, 56.25F, false}};
    const core_guilds::RoomSignalsState room_signals;
    // Neither member is live in the room, so the Live badge on the first tile comes from the
    // stream itself.
    const OwnStream own{framework::Instant{}, false, false, std::nullopt};
    auto tiles = build_tiles({members, &snapshot, &room_signals, StageLayout::Grid, rects, 16.0F, own});
    ASSERT_EQ(tiles.size(), 2U);
    EXPECT_EQ(tiles[0].media, TileMedia::OwnStream);
    EXPECT_EQ(tiles[0].badge, TileBadge::Live);
    EXPECT_EQ(tiles[1].media, TileMedia::Eyes);
    // Without a me in the snapshot no member counts as the person, so the same stream finds no
    // tile.
    snapshot.me.reset();
    tiles = build_tiles({members, &snapshot, &room_signals, StageLayout::Grid, rects, 16.0F, own});
    EXPECT_EQ(tiles[0].media, TileMedia::Eyes);
}

TEST_F(StageViewTest, TheHeaderCountsPeopleAndStreams) {
    enter({member("me")});
    EXPECT_TRUE(stage->in_room());
    EXPECT_EQ(stage->room_name(), "Sala principal");
    EXPECT_EQ(stage->people_text(), "1 person");
    EXPECT_EQ(stage->live_count(), 0);
    EXPECT_EQ(stage->live_text(), "nobody live");
    // A second enter replaces the snapshot, and the same view has to pick up the new counts.
    enter({member("me"), member("ana", true), member("bia", true)});
    EXPECT_EQ(stage->people_text(), "3 people");
    EXPECT_EQ(stage->live_text(), "2 live");
    in_update([&] { guilds->set_room(std::nullopt); });
    EXPECT_FALSE(stage->in_room());
    EXPECT_EQ(stage->tile_rows()->count(), 0);
}

// A room read from a server may list thousands: the stage tiles a bounded few, the person among them and
// whoever streams, while the header counts everyone.
TEST_F(StageViewTest, ALargeRoomGetsABoundedTileListWithThePersonAndTheStreams) {
    std::vector<RoomMember> people;
    // The ids run from p0 to p9999 in room order and me comes last, far past the bound, so it gets
    // a tile only for being the person.
    for (int i = 0; i < 10'000; ++i) people.push_back(member(("p" + std::to_string(i)).c_str()));
    people[5'000].live = true;
    people.push_back(member("me"));
    enter(people);
    stage->set_stage_size(1200.0F, 700.0F);
    const auto& tiles = stage->tile_list();
    ASSERT_EQ(tiles.size(), kStageTilesShown);
    EXPECT_EQ(stage->tile_rows()->count(), static_cast<int>(kStageTilesShown));
    EXPECT_EQ(stage->people_text(), ui_kit::i18n::t_count("room.stage.people", 10'001));
    // Asks for exactly one tile, so a member shown twice fails as well as one left out.
    const auto tiled = [&](const char* id) {
        return std::ranges::count(tiles, PersonId(id), [](const StageTile& t) { return t.rect.id; }) == 1;
    };
    EXPECT_TRUE(tiled("me"));
    EXPECT_TRUE(tiled("p5000"));
    EXPECT_TRUE(tiled("p0"));
    EXPECT_FALSE(tiled("p9999"));
    // The focused member gets a tile, and the tiles stay in room order.
    in_update([&] { stage->focus_on(PersonId("p9000")); });
    EXPECT_EQ(stage->tile_list().size(), kStageTilesShown);
    EXPECT_EQ(stage->tile_list().front().rect.id, PersonId("p9000")) << "the large tile";
}

TEST_F(StageViewTest, OnlyRealChangesRedraw) {
    enter({member("me"), member("ana", true)});
    stage->set_stage_size(1000.0F, 600.0F);
    ASSERT_EQ(stage->tile_rows()->count(), 2);
    // The setup has already caused redraws, so the test counts from here.
    const auto redraws = stage->redraws();
    stage->set_stage_size(1000.0F, 600.0F);
    in_update([&] { stage->set_layout(StageLayout::Grid); });
    in_update([&] { stage->set_narrow(false); });
    EXPECT_EQ(stage->redraws(), redraws) << "the same size, layout and width";
    in_update([&] { stage->focus_on(PersonId("ana")); });
    in_update([&] { stage->focus_on(PersonId("ana")); });
    EXPECT_EQ(stage->redraws(), redraws + 2) << "every focus redraws";
    EXPECT_EQ(stage->layout(), StageLayout::Focus);
    in_update([&] { stage->set_layout(StageLayout::Grid); });
    EXPECT_EQ(stage->focused(), PersonId("ana")) << "kept for the next Focus";
    stage->set_stage_size(1000.0F, std::numeric_limits<float>::quiet_NaN());
    stage->set_stage_size(1000.0F, std::numeric_limits<float>::quiet_NaN());
    // Two focus calls, one real layout change and two NaN sizes make five. NaN compares unequal
    // even to itself, so the second NaN size still counts as a change.
    EXPECT_EQ(stage->redraws(), redraws + 5) << "a NaN is never the same size";
}

TEST_F(StageViewTest, LayoutChangesOnlyMoveTheTileRows) {
    enter({member("me"), member("ana", true), member("bia")});
    stage->set_stage_size(1000.0F, 600.0F);
    auto* rows = stage->tile_rows();
    // Checks the model for consistency as its rows change and aborts the program on a mismatch.
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    // The view starts in Grid, so each step is a real change. Focus brings ana, who is live, to
    // the front and Grid puts room order back, so rows have to move instead of being removed and
    // inserted.
    for (const auto layout : {StageLayout::Focus, StageLayout::SideBySide, StageLayout::Grid}) {
        in_update([&] { stage->set_layout(layout); });
        EXPECT_EQ(rows->count(), 3);
    }
    in_update([&] { stage->focus_on(PersonId("bia")); });
    EXPECT_EQ(inserted.count() + removed.count() + reset.count(), 0) << "every delegate lives on";
    EXPECT_EQ(stage->tile_list().front().rect.id, PersonId("bia")) << "laid out first, large";
}

TEST_F(StageViewTest, ThePersonsOwnStreamComesFromTransmit) {
    enter({member("me", true), member("ana")});
    stage->set_stage_size(1000.0F, 600.0F);
    // The tile is read anew on each call. Index 0 is me because Grid keeps room order.
    const auto own = [&] { return stage->tile_list().at(0); };
    EXPECT_EQ(own().media, TileMedia::Screen)
        << "live in the room but no stream of this program: a made-up screen";
    EXPECT_FALSE(own().focusable) << "never on the own tile";

    counting();
    EXPECT_TRUE(stage->counting());
    EXPECT_EQ(stage->countdown_number(), 3);
    EXPECT_EQ(stage->countdown_hint(), "Display 2. There is time to hide something.");
    EXPECT_EQ(stage->countdown_key(), "d2") << "the picked source's picture";
    time.advance(std::chrono::seconds(3));
    // The three seconds are over, but the stream is not live until the backend says so, so the
    // number stops at 1.
    EXPECT_EQ(stage->countdown_number(), 1) << "0 waits for the backend with 1 shown";
    in_update([&] { stage->go_live_now(); });
    post({BackendEvent::Live{false}});
    EXPECT_FALSE(stage->counting());

    ASSERT_EQ(own().media, TileMedia::OwnStream);
    EXPECT_EQ(own().badge, TileBadge::Live);
    ASSERT_TRUE(own().preview.has_value());
    EXPECT_EQ(own().preview->placeholder, "d2") << "the backend has no picture: the source's own";
    in_update([&] { transmit->pause_or_resume(false); });
    EXPECT_TRUE(own().paused);
    EXPECT_FALSE(own().preview.has_value()) << "paused: no picture under the eyelid";
    EXPECT_EQ(own().label, "You: paused");
}

// A countdown's second tells the drawing of the countdown alone; a layout, of the header alone.
TEST_F(StageViewTest, EachChangeSignalsOnlyTheConcernsItChanged) {
    enter({member("me"), member("ana")});
    // The countdown starts before the spies exist, so the signals of its start are not counted.
    counting();
    const QSignalSpy header(stage.get(), &StageView::headerChanged);
    const QSignalSpy hint(stage.get(), &StageView::hintChanged);
    const QSignalSpy countdown(stage.get(), &StageView::countdownChanged);
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(countdown.count(), 1);
    EXPECT_EQ(header.count(), 0);
    // No time passes here, so the countdown's signal count has to stay at 1.
    in_update([&] { stage->set_layout(StageLayout::Focus); });
    EXPECT_EQ(header.count(), 1);
    EXPECT_EQ(countdown.count(), 1);
    EXPECT_EQ(hint.count(), 0);
}

TEST_F(StageViewTest, TheCountdownButtonsDriveTransmit) {
    enter({member("me")});
    counting();
    // Drops the calls recorded while the countdown was set up.
    take_calls();
    in_update([&] { stage->go_live_now(); });
    EXPECT_EQ(take_calls(), std::vector<std::string>{"go_live"});
    in_update([&] { stage->cancel_countdown(); });
    EXPECT_EQ(take_calls(), std::vector<std::string>{"stop"});
    EXPECT_FALSE(stage->counting());
    // No listed source has this id, so the hint's name is empty and there is no picture to show.
    picking("gone");
    in_update([&] { transmit->confirm(); });
    post({BackendEvent::Sources{{}}});
    EXPECT_EQ(stage->countdown_hint(), ". There is time to hide something.") << "a source no longer listed";
    EXPECT_FALSE(stage->countdown_preview().has_value());
}

TEST_F(StageViewTest, ANoticeRedraws) {
    enter({member("me")});
    // Taken after enter, whose redraws must not count.
    const auto redraws = stage->redraws();
    post({BackendEvent::Notice{}});
    EXPECT_EQ(stage->redraws(), redraws + 1);
}

TEST_F(StageViewTest, ButtonsEmitTheirEvents) {
    std::vector<core_guilds::Intent> intents;
    int navigations = 0;
    // The view itself emits both events, so the test subscribes to it and not to a model.
    auto a = framework::subscribe<core_guilds::Intent>(*stage, [&](const auto& i) { intents.push_back(i); });
    auto b = framework::subscribe<OpenNavigation>(*stage, [&](const auto&) { ++navigations; });
    // Each call sends its intent; the view does not hold back the repeat.
    stage->unmute();
    stage->unmute();
    stage->open_navigation();
    // The number is turned into a layout: 2 is SideBySide, while 7 matches none and leaves the
    // layout as it was.
    stage->choose_layout(2);
    stage->choose_layout(7);
    EXPECT_EQ(intents, (std::vector{core_guilds::Intent(core_guilds::Intent::SetMicrophone{true}),
                                    core_guilds::Intent(core_guilds::Intent::SetMicrophone{true})}));
    EXPECT_EQ(navigations, 1);
    EXPECT_EQ(stage->layout(), StageLayout::SideBySide) << "an unknown value is ignored";
}

}  // namespace
}  // namespace feature_room::testing
