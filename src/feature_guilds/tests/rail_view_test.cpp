/*
 * Checks RailView, the list of servers with its extra buttons, against snapshots applied to the
 * shared Guilds entity. Tests apply a snapshot, or change the selection, the narrow flag or the
 * language, and then read the server rows by role or the view's own getters. Some tests keep one
 * rail through several snapshots, because its change counts depend on what came before. Button
 * calls are checked by the events that the rail emits.
 */
#include "feature_guilds/rail_view.h"

#include <QSignalSpy>

#include "feature_guilds/tests/guilds_fixture.h"

namespace feature_guilds::testing {
namespace {

class RailViewTest : public GuildsTest {
protected:
    // The tester aborts the test if a later snapshot changes the rows in a way that breaks the
    // item model contract.
    void make_rail() {
        rail = std::make_unique<RailView>(guilds.get(), nullptr);
        tester = std::make_unique<QAbstractItemModelTester>(
            rail->servers(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // The tester watches a model reached through the rail, and the rail was given a raw pointer to
    // guilds, so they go in this order before the base class destroys the entity.
    void TearDown() override {
        tester.reset();
        rail.reset();
        GuildsTest::TearDown();
    }
    // Gives 0 both for a server without an entry and for one that has not changed yet. A test that
    // needs to tell them apart must look in activity() itself.
    std::uint64_t changes_of(const char* id) const {
        const auto it = rail->activity().find(core_guilds::ServerId(id));
        return it == rail->activity().end() ? 0 : it->second.changes;
    }

    std::unique_ptr<RailView> rail;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(RailViewTest, ExtrasFollowTheSignedInPersonAndTheNarrowWindow) {
    struct Case {
        const char* what;
        Snapshot snapshot;
        bool narrow;
        // Hidden in one case here: a known person is signed in, there are no servers, and the
        // window is wide. Add and search follow the extras but also disappear when the window is
        // narrow.
        bool extras;
        bool add_and_search;
    };
    // An id that matches nobody in the snapshot counts as signed out, so the extras stay visible
    // even without servers.
    auto unknown_me = people({});
    unknown_me.me = core_guilds::PersonId("nobody");
    const Case cases[] = {
        {"signed in without servers", people({}), false, false, false},
        {"signed out without servers", people({}, false), false, true, true},
        {"a `me` nobody is", unknown_me, false, true, true},
        {"servers, wide", people({server("s", "S")}), false, true, true},
        {"servers, narrow", people({server("s", "S")}), true, true, false},
    };
    make_rail();
    for (const auto& c : cases) {
        show(c.snapshot);
        in_update([&] { rail->set_narrow(c.narrow); });
        EXPECT_EQ(rail->show_extras(), c.extras) << c.what;
        EXPECT_EQ(rail->show_add_and_search(), c.add_and_search) << c.what;
    }
}

TEST_F(RailViewTest, ChangesCountMovesIntoOccupiedOrLive) {
    make_rail();
    // Empty, occupied, live, occupied, empty. Each move into occupied or live adds one, also when
    // going down from live, but becoming empty adds nothing: 0, 1, 2, 3, 3.
    const std::vector<std::vector<RoomMember>> steps = {
        {}, {member("bruno")}, {member("bruno", true)}, {member("bruno")}, {}};
    std::vector<std::uint64_t> seen;
    for (const auto& step : steps) {
        show(people({server("games", "Games", {room("r", step)})}));
        seen.push_back(changes_of("games"));
        // The row must carry the same number as activity(), so both are read after each step.
        EXPECT_EQ(role_of(*rail->server_rows(), "games", "opening").toULongLong(), seen.back());
    }
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 1, 2, 3, 3}));

    // Games was left empty at 3, so getting a person again makes it 4. New has no earlier state to
    // compare with, so it does not count as a change.
    show(people({server("games", "Games", {room("r", {member("bruno")})}),
                 server("new", "New", {room("r", {member("carla", true)})})}));
    EXPECT_EQ(changes_of("new"), 0u) << "a new server starts at 0 even when live";
    EXPECT_EQ(changes_of("games"), 4u);
    // Leaving games out of the snapshot must remove its entry, not just stop the counting;
    // otherwise it would come back below with 4.
    show(people({server("new", "New", {room("r", {member("carla", true)})})}));
    EXPECT_FALSE(rail->activity().contains(core_guilds::ServerId("games")));
    show(people({server("games", "Games", {room("r", {member("bruno")})})}));
    EXPECT_EQ(changes_of("games"), 0u) << "a server that comes back starts again";
}

TEST_F(RailViewTest, TheSameSelectionTwiceDoesNotRedraw) {
    show(people({server("s1", "One"), server("s2", "Two")}));
    make_rail();
    // Attached after the rail is built, so the counts below start from the first selection.
    QSignalSpy redraws(rail.get(), &framework::Entity::changed);
    in_update([&] { rail->set_selection(RailSelection::of_server(core_guilds::ServerId("s1"))); });
    // An id built from a separate string must compare equal by its text, or the same server would
    // cause a second redraw.
    in_update(
        [&] { rail->set_selection(RailSelection::of_server(core_guilds::ServerId(std::string("s1")))); });
    EXPECT_EQ(redraws.size(), 1);
    EXPECT_TRUE(role_of(*rail->server_rows(), "s1", "selected").toBool());
    EXPECT_FALSE(role_of(*rail->server_rows(), "s2", "selected").toBool());
    in_update([&] { rail->set_selection(RailSelection::home()); });
    in_update([&] { rail->set_selection(RailSelection::home()); });
    // One redraw for s1 and one for home; the two repeated calls add nothing.
    EXPECT_EQ(redraws.size(), 2);
    EXPECT_TRUE(rail->home_selected());
    EXPECT_FALSE(role_of(*rail->server_rows(), "s1", "selected").toBool());
    in_update([&] { rail->set_narrow(false); });
    EXPECT_EQ(redraws.size(), 2) << "narrow was already off";
}

TEST_F(RailViewTest, ServerItemsShowMarksEyesAndTheirSummaryLabel) {
    struct Case {
        const char* what;
        Server server;
        // Expected eyesMode: 1 with nobody in a room, 0 with people but nobody live, and 4 with at
        // least one live.
        int eyes;
        QString live_text;
        QString mark;
    };
    // The same person 1500 times: the live count goes by room members, not by distinct people.
    std::vector<RoomMember> crowd(1500, member("bruno", true));
    const Case cases[] = {
        {"empty", server("a", "A", {room("r")}), 1, "0", ""},
        {"people, nobody live", server("b", "B", {room("r", {member("bruno")})}), 0, "0", ""},
        {"one live and mentions",
         server("c", "C", {room("r", {member("bruno", true)})}, {channel("x", 2, 3)}), 4, "1", "mention"},
        {"unread without mentions", server("d", "D", {}, {channel("x", 120)}), 1, "0", "dot"},
        {"a big live count has no grouping", server("e", "E", {room("r", crowd)}), 4, "1500", ""},
    };
    // All the cases share one snapshot and are found again by server id, so those ids must differ.
    std::vector<Server> servers;
    for (const auto& c : cases) servers.push_back(c.server);
    show(people(servers));
    make_rail();
    const auto& rows = *rail->server_rows();
    for (const auto& c : cases) {
        const auto key = QString::fromStdString(c.server.id.text());
        EXPECT_EQ(role_of(rows, key, "eyesMode").toInt(), c.eyes) << c.what;
        EXPECT_EQ(role_of(rows, key, "liveText").toString(), c.live_text) << c.what;
        EXPECT_EQ(role_of(rows, key, "mark").toString(), c.mark) << c.what;
        EXPECT_EQ(role_of(rows, key, "elementId").toString(), "rail-server-" + key) << c.what;
        EXPECT_EQ(role_of(rows, key, "eyesId").toString(), "rail-eyes-" + key) << c.what;
        EXPECT_EQ(role_of(rows, key, "peekId").toString(), "rail-peek-" + key) << c.what;
    }
}

TEST_F(RailViewTest, TheLabelReadsTheSummaryAndFollowsTheLanguage) {
    show(people({server("g", "Games", {room("r", {member("bruno", true), member("carla")})})}));
    make_rail();
    // Live people are part of the total: Bruno and Carla make 2, and Bruno alone is the 1 live.
    EXPECT_EQ(role_of(*rail->server_rows(), "g", "label").toString(), "Games: 2 people in rooms, 1 live");
    const auto summary = role_of(*rail->server_rows(), "g", "summary").toList();
    // Stops the test before index 1 is read from a shorter list.
    ASSERT_EQ(summary.size(), 2);
    EXPECT_TRUE(summary[1].toMap()["live"].toBool());
    speak(core_i18n::Language::PtBr);
    EXPECT_EQ(role_of(*rail->server_rows(), "g", "label").toString(),
              "Games: 2 pessoas nas salas, 1 ao vivo");
}

TEST_F(RailViewTest, AccountTextIsTheSignedInNameOrYou) {
    make_rail();
    show(people({}));
    EXPECT_EQ(rail->account_text(), "Ana Lima");
    // Ana is still in the list of people here; without a signed-in id her name must not be used.
    show(people({}, false));
    EXPECT_EQ(rail->account_text(), "You");
    speak(core_i18n::Language::PtBr);
    EXPECT_EQ(rail->account_text(), "Você");
    EXPECT_EQ(rail->add_label(), "Criar um servidor ou entrar com convite \u00b7 Em breve");
}

TEST_F(RailViewTest, ButtonsEmitTheirEvents) {
    make_rail();
    std::vector<RailEvent> events;
    auto subscription =
        framework::subscribe<RailEvent>(*rail, [&](const RailEvent& e) { events.push_back(e); });
    rail->open_home();
    // No snapshot was applied, so s1 is not a known server; the rail still emits the event.
    rail->open_server("s1");
    rail->open_settings();
    rail->open_search();
    ASSERT_TRUE(framework::run_until_idle());
    ASSERT_EQ(events.size(), 4u);
    // Home, settings and search are recognised by tag number, so a change to the tags of RailEvent
    // must be repeated here.
    EXPECT_EQ(events[0].tag(), 0);
    // Opening a server arrives as a Guilds intent wrapped in a RailEvent, so one subscription
    // receives all four; HomeView emits its intents as a separate event type.
    EXPECT_EQ(events[1],
              (RailEvent{core_guilds::Intent{core_guilds::Intent::OpenServer{core_guilds::ServerId("s1")}}}));
    EXPECT_EQ(events[2].tag(), 10);
    EXPECT_EQ(events[3].tag(), 11);
}

}  // namespace
}  // namespace feature_guilds::testing
