#include "feature_guilds/column_view.h"

#include "feature_guilds/column_rows.h"

#include <QSignalSpy>

#include "feature_guilds/tests/guilds_fixture.h"
#include "test_support/odd_names.h"

namespace feature_guilds::testing {
namespace {

using core_guilds::ChannelId;
using core_guilds::ServerId;

class ColumnViewTest : public GuildsTest {
protected:
    void make_column() {
        column = std::make_unique<ColumnView>(guilds.get(), nullptr);
        lines_tester = std::make_unique<QAbstractItemModelTester>(
            column->lines(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void open(const char* server, std::optional<const char*> channel = std::nullopt) {
        in_update([&] {
            column->set_selection(ServerId(server),
                                  channel ? std::optional(ChannelId(*channel)) : std::nullopt);
        });
    }
    void TearDown() override {
        lines_tester.reset();
        column.reset();
        GuildsTest::TearDown();
    }
    // The ids of the lines of `kind`, in their order.
    QStringList ids_of(const char* kind) const {
        QStringList ids;
        const auto& lines = *column->line_rows();
        for (int i = 0; i < lines.count(); ++i) {
            if (lines.value(i, "kind") == kind) ids.push_back(lines.value(i, "itemId").toString());
        }
        return ids;
    }
    QStringList kinds() const {
        QStringList out;
        const auto& lines = *column->line_rows();
        for (int i = 0; i < lines.count(); ++i) out.push_back(lines.value(i, "kind").toString());
        return out;
    }
    QVariant room_role(const char* room, const QByteArray& role) const {
        return role_of(*column->line_rows(), QStringLiteral("column-room-%1").arg(room), role);
    }
    QVariant channel_role(const char* channel, const QByteArray& role) const {
        return role_of(*column->line_rows(), QStringLiteral("column-channel-%1").arg(channel), role);
    }

    std::unique_ptr<ColumnView> column;
    std::unique_ptr<QAbstractItemModelTester> lines_tester;
};

TEST_F(ColumnViewTest, StateFollowsTheSnapshotAndTheSelection) {
    make_column();
    show(people({}, false));
    EXPECT_EQ(column->state(), "empty") << "signed out";
    show(people({}));
    EXPECT_EQ(column->state(), "no-servers");
    show(people({server("g", "Games")}));
    EXPECT_EQ(column->state(), "empty") << "no server selected";
    open("g");
    EXPECT_EQ(column->state(), "server");
    open("gone");
    EXPECT_EQ(column->state(), "empty");
}

TEST_F(ColumnViewTest, HeaderCountsPeopleAndLiveInBothLanguages) {
    struct Case {
        const char* what;
        std::vector<Room> rooms;
        bool asleep;
        QString en_rooms, en_live, pt_rooms, pt_live;
    };
    const Case cases[] = {
        {"no rooms", {}, true, "nobody in rooms", "", "ninguém nas salas", ""},
        {"empty rooms", {room("r"), room("q")}, true, "nobody in rooms", "", "ninguém nas salas", ""},
        {"one person", {room("r", {member("bruno")})}, false, "1 in rooms", "", "1 nas salas", ""},
        {"two, one live",
         {room("r", {member("bruno", true)}), room("q", {member("carla")})},
         false,
         "2 in rooms",
         "1 live",
         "2 nas salas",
         "1 ao vivo"},
    };
    make_column();
    for (const auto& c : cases) {
        speak(core_i18n::Language::EnUs);
        show(people({server("g", "Games", c.rooms)}));
        open("g");
        EXPECT_EQ(column->mascot_asleep(), c.asleep) << c.what;
        EXPECT_EQ(column->rooms_text(), c.en_rooms) << c.what;
        EXPECT_EQ(column->live_text(), c.en_live) << c.what;
        speak(core_i18n::Language::PtBr);
        EXPECT_EQ(column->rooms_text(), c.pt_rooms) << c.what;
        EXPECT_EQ(column->live_text(), c.pt_live) << c.what;
    }
    speak(core_i18n::Language::EnUs);
    EXPECT_EQ(column->invite_label(), "Invite to Games \u00b7 Coming soon");
    EXPECT_EQ(column->host_id(), "column-host-g");
}

TEST_F(ColumnViewTest, RoomRowsSayWhoIsThereAndWhereThePersonIs) {
    // Named right to left: its accessible name comes without the isolates its drawn texts carry.
    Room empty = room("empty");
    empty.name = test_support::kNamesInASentence.person;
    show(people({server("g", "Games",
                        {room("main", {member("ana"), member("bruno", true, false)}), empty,
                         room("other", {member("bruno"), member("ghost")})}),
                 server("h", "Other", {room("main")})}));
    in_update([&] { guilds->set_room(core_guilds::JoinedRoom{ServerId("g"), core_guilds::RoomId("main")}); });
    make_column();
    open("g");
    // The column's lines in the order they are drawn: the rooms under their heading, then the channels'.
    EXPECT_EQ(kinds(), (QStringList{"rooms", "room", "room", "room", "channels", "no-channels"}));
    EXPECT_EQ(ids_of("room"), (QStringList{"main", "empty", "other"}));
    EXPECT_EQ(room_role("main", "summary").toString(), "you are here, 1 live");
    EXPECT_TRUE(room_role("main", "isHere").toBool());
    EXPECT_EQ(room_role("main", "label").toString(), "main: you are here, 1 live");
    EXPECT_EQ(room_role("empty", "summary").toString(), "empty");
    EXPECT_EQ(room_role("empty", "label").toString(),
              QString::fromUtf8(test_support::kNamesInASentence.person) + ": empty");
    EXPECT_EQ(room_role("other", "summary").toString(), "2 here");
    EXPECT_EQ(room_role("main", "elementId").toString(), "column-room-main");

    auto* members = column->member_rows("main");
    ASSERT_NE(members, nullptr);
    QAbstractItemModelTester tester(members, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(role_of(*members, "ana", "label").toString(), "You");
    EXPECT_TRUE(role_of(*members, "ana", "isMe").toBool());
    EXPECT_EQ(role_of(*members, "ana", "avatarName").toString(), "Ana Lima");
    EXPECT_EQ(role_of(*members, "bruno", "label").toString(), "Bruno");
    EXPECT_TRUE(role_of(*members, "bruno", "micOff").toBool());
    EXPECT_TRUE(role_of(*members, "bruno", "live").toBool());
    EXPECT_EQ(role_of(*members, "bruno", "elementId").toString(), "column-person-bruno");
    EXPECT_EQ(role_of(*column->member_rows("other"), "ghost", "label").toString(), "Someone");
    EXPECT_EQ(column->member_rows("empty")->count(), 0);

    open("h");
    EXPECT_FALSE(room_role("main", "isHere").toBool()) << "same room id, other server";
    speak(core_i18n::Language::PtBr);
    EXPECT_EQ(room_role("main", "summary").toString(), "vazia");
    show(people({server("h", "Other", {room("main", {member("carla")})})}));
    EXPECT_EQ(room_role("main", "summary").toString(), "1 aqui");
}

// A room read from the servers may count any number of people: its block lists the first ones, and its
// summary still counts them all.
TEST_F(ColumnViewTest, ARoomBlockListsABoundedNumberOfItsPeople) {
    core_guilds::Room crowded("crowd", "Crowd");
    for (std::size_t i = 0; i < 20'000; ++i) {
        crowded.people.push_back({core_guilds::PersonId("~crowd-" + std::to_string(i)), true, false});
    }
    show(people({server("g", "Games", {crowded})}));
    make_column();
    open("g");
    EXPECT_EQ(room_role("crowd", "summary").toString(), "20,000 here");
    const auto* members = column->member_rows("crowd");
    ASSERT_NE(members, nullptr);
    ASSERT_EQ(members->count(), static_cast<int>(kRoomPeopleShown));
    EXPECT_EQ(members->rows().front().key, "~crowd-0");
    EXPECT_EQ(members->rows().back().key,
              QString::fromStdString("~crowd-" + std::to_string(kRoomPeopleShown - 1)));
}

TEST_F(ColumnViewTest, ChannelMarksAndTheOnlyLitSwitch) {
    show(people(
        {server("g", "Games", {},
                {channel("general"), channel("news", 10, 3), channel("clips", 10), channel("big", 1000)})}));
    make_column();
    open("g", "general");
    EXPECT_EQ(channel_role("news", "mark").toString(), "mention");
    EXPECT_EQ(channel_role("clips", "mark").toString(), "unread");
    EXPECT_EQ(channel_role("clips", "unreadText").toString(), "10");
    EXPECT_EQ(channel_role("big", "unreadText").toString(), "1000");
    EXPECT_EQ(channel_role("general", "mark").toString(), "");
    EXPECT_TRUE(channel_role("general", "selected").toBool());
    EXPECT_EQ(channel_role("general", "elementId").toString(), "column-channel-general");

    column->set_only_lit(true);
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(ids_of("channel"), (QStringList{"general", "news", "clips", "big"}))
        << "the selected one stays";
    open("g");
    EXPECT_EQ(ids_of("channel"), (QStringList{"news", "clips", "big"}));
    show(people({server("g", "Games", {}, {channel("general"), channel("news"), channel("clips", 1)})}));
    EXPECT_EQ(ids_of("channel"), (QStringList{"clips"}));
    EXPECT_FALSE(column->nothing_new());
    show(people({server("g", "Games", {}, {channel("general")})}));
    EXPECT_TRUE(column->nothing_new());
    EXPECT_EQ(kinds(), (QStringList{"rooms", "no-rooms", "channels", "nothing-new"}));
    open("g", "general");
    EXPECT_FALSE(column->nothing_new()) << "the open channel is listed";
    EXPECT_TRUE(column->only_lit()) << "the switch belongs to the view";

    show(people({server("g", "Games")}));
    EXPECT_TRUE(column->no_rooms());
    EXPECT_TRUE(column->no_channels());
    EXPECT_FALSE(column->nothing_new());
    EXPECT_EQ(kinds(), (QStringList{"rooms", "no-rooms", "channels", "no-channels"}));
}

TEST_F(ColumnViewTest, SelectionRedrawsOnlyOnARealChange) {
    show(people({server("g", "Games", {}, {channel("a"), channel("b")})}));
    make_column();
    QSignalSpy redraws(column.get(), &framework::Entity::changed);
    open("g", "a");
    open("g", "a");
    EXPECT_EQ(redraws.size(), 1);
    open("g", "b");
    EXPECT_EQ(redraws.size(), 2);
    column->set_only_lit(false);
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(redraws.size(), 3) << "the switch redraws on every click";
}

TEST_F(ColumnViewTest, ClicksEmitIntentsForTheShownServer) {
    show(people({server("g", "Games", {room("r")}, {channel("a")})}));
    make_column();
    std::vector<core_guilds::Intent> intents;
    auto subscription = framework::subscribe<core_guilds::Intent>(
        *column, [&](const core_guilds::Intent& i) { intents.push_back(i); });
    column->join_room("r");
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_TRUE(intents.empty()) << "no server shown";
    open("g");
    column->join_room("r");
    column->open_channel("a");
    ASSERT_TRUE(framework::run_until_idle());
    ASSERT_EQ(intents.size(), 2u);
    EXPECT_EQ(intents[0],
              (core_guilds::Intent{core_guilds::Intent::JoinRoom{ServerId("g"), core_guilds::RoomId("r")}}));
    EXPECT_EQ(intents[1],
              (core_guilds::Intent{core_guilds::Intent::OpenChannel{ServerId("g"), ChannelId("a")}}));
}

}  // namespace
}  // namespace feature_guilds::testing
