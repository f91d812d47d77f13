/*
 * Tests Navigation on its own, without a Shell or any window. It reads servers and the joined room
 * from a GuildsState that the tests change directly, and reports through a set of callbacks that a
 * Recorder writes down. The tests move between pages, servers, channels and window widths, then
 * compare both the getters and the recorded calls, so a missing or needless report fails as well
 * as a wrong value. Pages and locations decide what the rail and column highlight, while the width
 * decides whether the overlay can open.
 */
#include "app/shell/navigation.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace app::shell {

// A failed comparison prints the selection, not its bytes.
void PrintTo(const Selection& selection, std::ostream* out) {
    *out << "{rail " << static_cast<int>(selection.rail.kind) << " "
         << ::testing::PrintToString(selection.rail.server) << ", column "
         << ::testing::PrintToString(selection.server) << " " << ::testing::PrintToString(selection.channel)
         << "}";
}

}  // namespace app::shell

namespace app::shell::navigation_testing {
namespace {

using core_guilds::ChannelId;
using core_guilds::ChannelKey;
using core_guilds::ServerId;
using feature_guilds::RailSelection;

// The name and short name are the same for each server, so the tests can tell servers apart by id
// alone.
core_guilds::Server server(std::string_view id, std::initializer_list<std::string_view> channels) {
    core_guilds::Server made(id, "Servidor", "SV");
    for (const auto channel : channels) made.channels.emplace_back(channel, "");
    return made;
}

// s1 with a and b, s2 with no channel, s3 with c and d.
core_guilds::Snapshot three_servers() {
    core_guilds::Snapshot snapshot;
    snapshot.servers = {server("s1", {"a", "b"}), server("s2", {}), server("s3", {"c", "d"})};
    return snapshot;
}

// Writes down everything the navigation shows.
struct Recorder {
    std::vector<CenterView> centers;
    std::vector<Selection> selections;
    std::vector<bool> narrows;
    std::vector<ChannelKey> opened;
    int changes = 0;
    int focus_requests = 0;

    // The callbacks hold a pointer to this recorder, so it must stay where it is and outlive the
    // Navigation they are given to.
    NavigationOutputs outputs() {
        return {
            .show_center = [this](CenterView view) { centers.push_back(view); },
            .show_selection = [this](const Selection& selection) { selections.push_back(selection); },
            .show_narrow = [this](bool narrow) { narrows.push_back(narrow); },
            .open_channel = [this](const ServerId& s, const ChannelId& c) { opened.emplace_back(s, c); },
            .changed = [this] { ++changes; },
            .focus_requested = [this] { ++focus_requests; },
        };
    }
};

class NavigationStateTest : public ::testing::Test {
protected:
    // The order of these members matters: navigation is built from the two above it and is
    // destroyed before them. It keeps looking at this state, so a change made here by a test is
    // seen by its next call.
    core_guilds::GuildsState guilds{three_servers(), std::nullopt};
    Recorder shown;
    Navigation navigation{guilds, shown.outputs()};
};

// The joined room is in s2 while the open server is s1, so the rail has two servers to choose
// between: the room page must highlight s2 and the messages page s1. The column keeps s1
// throughout, and a channel is highlighted on the messages page alone.
TEST_F(NavigationStateTest, EachCentreShowsItsPageAndWhatTheRailAndColumnHighlight) {
    guilds.room = core_guilds::JoinedRoom{ServerId("s2"), core_guilds::RoomId("r9")};
    navigation.open_first_server();
    ASSERT_EQ(navigation.open_server(), ServerId("s1"));
    struct Case {
        CenterView page;
        RailSelection rail;
        std::optional<ChannelId> channel;
    };
    // Messages comes last because navigation starts there, and going to the page already shown
    // reports nothing. As the first case it would leave the recorder empty.
    const Case cases[] = {
        {CenterView::Home, RailSelection::home(), std::nullopt},
        {CenterView::Room, RailSelection::of_server(ServerId("s2")), std::nullopt},
        {CenterView::Performance, RailSelection::none(), std::nullopt},
        {CenterView::Settings, RailSelection::none(), std::nullopt},
        {CenterView::Messages, RailSelection::of_server(ServerId("s1")), ChannelId("a")},
    };
    for (const auto& c : cases) {
        const int changes = shown.changes;
        navigation.navigate(c.page);
        const auto name = center_view_name(c.page);
        EXPECT_EQ(navigation.center(), c.page) << name;
        ASSERT_FALSE(shown.centers.empty());
        EXPECT_EQ(shown.centers.back(), c.page) << name;
        EXPECT_EQ(shown.selections.back(), (Selection{c.rail, ServerId("s1"), c.channel})) << name;
        EXPECT_GT(shown.changes, changes) << name;
        const auto on_channel =
            c.channel ? std::optional(ChannelKey{ServerId("s1"), *c.channel}) : std::nullopt;
        EXPECT_EQ(navigation.shown_channel(), on_channel) << name << ": only the messages page shows one";
    }
    // One report per case: opening the first server added none, because its page was already
    // showing.
    EXPECT_EQ(shown.centers.size(), std::size(cases));
}

// A new Navigation starts on the messages page, so the first call is already a repeat and must
// leave the recorder untouched.
TEST_F(NavigationStateTest, ThePageAlreadyShownChangesNothing) {
    navigation.navigate(CenterView::Messages);
    EXPECT_TRUE(shown.centers.empty());
    EXPECT_TRUE(shown.selections.empty());
    EXPECT_EQ(shown.changes, 0);

    // Another page closes the overlay without asking for the focus.
    navigation.set_narrow(true);
    navigation.open_navigation();
    // Opening the overlay has itself asked for the focus, so the count is taken after it and
    // compared for equality later.
    const int focus_requests = shown.focus_requests;
    navigation.navigate(CenterView::Messages);
    EXPECT_TRUE(navigation.navigation_open()) << "the overlay stays open";
    // Unlike close_navigation(), changing the page leaves the focus target as it was, so it still
    // reads Navigation after the overlay has closed.
    navigation.navigate(CenterView::Settings);
    EXPECT_FALSE(navigation.navigation_open());
    EXPECT_EQ(shown.focus_requests, focus_requests);
    EXPECT_EQ(navigation.focus_target(), FocusTarget::Navigation);
}

// Each server remembers the channel last opened in it, so opening one with no channel named goes
// back to that: b for s1 and d for s3, though other servers were opened in between.
TEST_F(NavigationStateTest, EachServerShowsItsRememberedChannelUntilTheSnapshotDropsIt) {
    navigation.open_location(ServerId("s1"), ChannelId("b"));
    navigation.open_location(ServerId("s3"), ChannelId("d"));
    navigation.open_location(ServerId("s2"), std::nullopt);
    EXPECT_EQ(navigation.channel_to_show(), std::nullopt) << "s2 has no channel";
    EXPECT_EQ(navigation.shown_channel(), std::nullopt);
    navigation.open_location(ServerId("s1"), std::nullopt);
    EXPECT_EQ(navigation.channel_to_show(), ChannelId("b"));
    navigation.open_location(ServerId("s3"), std::nullopt);
    EXPECT_EQ(navigation.channel_to_show(), ChannelId("d"));
    // Five locations were opened and four appear here. s2 has no channel to show, and the returns
    // to s1 and s3 are reported again although those channels were shown before.
    const std::vector<ChannelKey> opened = {{ServerId("s1"), ChannelId("b")},
                                            {ServerId("s3"), ChannelId("d")},
                                            {ServerId("s1"), ChannelId("b")},
                                            {ServerId("s3"), ChannelId("d")}};
    EXPECT_EQ(shown.opened, opened) << "every opening with a channel shows it, s2 none";
    EXPECT_EQ(shown.selections.back(),
              (Selection{RailSelection::of_server(ServerId("s3")), ServerId("s3"), ChannelId("d")}));

    // Index 2 is s3, whose last channel is the remembered d. The snapshot is changed without
    // telling navigation, so the new answers show that the remembered channel is checked against
    // the snapshot at each question: first c, then nothing.
    guilds.snapshot.servers[2].channels.pop_back();
    EXPECT_EQ(navigation.channel_to_show(), ChannelId("c")) << "the first channel once d is gone";
    guilds.snapshot.servers.pop_back();
    EXPECT_EQ(navigation.channel_to_show(), std::nullopt) << "nothing once s3 is gone";

    navigation.forget_servers();
    EXPECT_EQ(navigation.open_server(), std::nullopt);
    // b was remembered for s1 earlier. Getting a, its first channel, shows that forgetting clears
    // the remembered channels as well as the open server.
    navigation.open_location(ServerId("s1"), std::nullopt);
    EXPECT_EQ(navigation.channel_to_show(), ChannelId("a")) << "forgotten with the servers";
}

// open_first_server() fills a gap and never replaces a choice. With s3 open it changes nothing and
// reports no channel; after forgetting it opens s1 with its first channel, a; with an empty server
// list it leaves no server open.
TEST_F(NavigationStateTest, TheFirstServerOpensOnlyWhenNoneIsOpen) {
    navigation.open_location(ServerId("s3"), std::nullopt);
    // Opening s3 has reported a channel, which would hide whether the next call adds one.
    shown.opened.clear();
    navigation.open_first_server();
    EXPECT_EQ(navigation.open_server(), ServerId("s3"));
    EXPECT_TRUE(shown.opened.empty());

    navigation.forget_servers();
    navigation.open_first_server();
    EXPECT_EQ(navigation.open_server(), ServerId("s1"));
    EXPECT_EQ(shown.opened, (std::vector<ChannelKey>{{ServerId("s1"), ChannelId("a")}}));

    navigation.forget_servers();
    guilds.snapshot.servers.clear();
    navigation.open_first_server();
    EXPECT_EQ(navigation.open_server(), std::nullopt);
}

// Starts from Home with the overlay open, so one call has to change the page, the selection and
// the overlay together. The focus target goes back to Root here, whereas a plain page change
// leaves it alone.
TEST_F(NavigationStateTest, OpeningALocationClosesTheOverlayOnTheMessagesPage) {
    navigation.navigate(CenterView::Home);
    navigation.set_narrow(true);
    navigation.open_navigation();
    navigation.open_location(ServerId("s1"), ChannelId("b"));
    EXPECT_FALSE(navigation.navigation_open());
    EXPECT_EQ(navigation.focus_target(), FocusTarget::Root);
    EXPECT_EQ(navigation.center(), CenterView::Messages);
    EXPECT_EQ(shown.selections.back(),
              (Selection{RailSelection::of_server(ServerId("s1")), ServerId("s1"), ChannelId("b")}));
}

// The limit is 900, itself counted as wide. 899.5 is there because a width rounded to a whole
// number before the comparison would become 900 and be taken as wide.
TEST(NavigationOverlayTest, OnlyANarrowWindowOpensTheOverlay) {
    struct Case {
        double width;
        bool narrow;
    };
    for (const auto& c :
         {Case{899, true}, Case{899.5, true}, Case{900, false}, Case{1400, false}, Case{320, true}}) {
        // Each width gets a fresh Navigation, which starts wide. That is why a wide case expects
        // no report at all and a narrow one exactly one.
        core_guilds::GuildsState guilds;
        Recorder shown;
        Navigation navigation(guilds, shown.outputs());
        navigation.on_window_width(c.width);
        EXPECT_EQ(navigation.narrow(), c.narrow) << c.width;
        EXPECT_EQ(shown.narrows, c.narrow ? std::vector{true} : std::vector<bool>{})
            << c.width << ": the views hear of a change only";

        // In a wide window this request is ignored without a trace: the overlay stays shut, the
        // target stays Root and no focus is asked for.
        navigation.open_navigation();
        EXPECT_EQ(navigation.navigation_open(), c.narrow) << c.width;
        EXPECT_EQ(navigation.focus_target(), c.narrow ? FocusTarget::Navigation : FocusTarget::Root)
            << c.width;
        EXPECT_EQ(shown.focus_requests, c.narrow ? 1 : 0) << c.width;
    }
}

// One Navigation goes through all the steps, so each starts from what the one before left and they
// can't be reordered. It checks that a repeated request neither asks for the focus again nor
// notifies.
TEST_F(NavigationStateTest, TheOverlayAsksForTheFocusOnEachChange) {
    // focus_requests is the running total after the step, not the step's own share. notifies says
    // whether the changed callback ran at least once during it.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool open;
        FocusTarget target;
        int focus_requests;
        bool notifies;
    };
    // Traced by the focus count: narrowing leaves 0, opening makes it 1, closing 2, opening again
    // 3, and widening to 900 closes the overlay and makes it 4. Asking for the rail and the column
    // adds one each, up to 6, but does not notify, since a focus move alone changes nothing that
    // is drawn from the navigation state.
    const Step steps[] = {
        {"narrowed", [&] { navigation.on_window_width(600); }, false, FocusTarget::Root, 0, true},
        {"opened", [&] { navigation.open_navigation(); }, true, FocusTarget::Navigation, 1, true},
        {"opened again", [&] { navigation.open_navigation(); }, true, FocusTarget::Navigation, 1, false},
        {"closed", [&] { navigation.close_navigation(); }, false, FocusTarget::Root, 2, true},
        {"closed again", [&] { navigation.close_navigation(); }, false, FocusTarget::Root, 2, false},
        {"opened once more", [&] { navigation.open_navigation(); }, true, FocusTarget::Navigation, 3, true},
        {"narrowed further", [&] { navigation.on_window_width(500); }, true, FocusTarget::Navigation, 3,
         false},
        {"widened", [&] { navigation.on_window_width(900); }, false, FocusTarget::Root, 4, true},
        {"opened while wide", [&] { navigation.open_navigation(); }, false, FocusTarget::Root, 4, false},
        {"the rail asked for", [&] { navigation.focus(FocusTarget::Rail); }, false, FocusTarget::Rail, 5,
         false},
        {"the column asked for", [&] { navigation.focus(FocusTarget::Column); }, false, FocusTarget::Column,
         6, false},
    };
    for (const auto& step : steps) {
        // Taken before the step acts, because the callback count keeps growing over the whole run
        // and just its rise belongs to this step.
        const int changes = shown.changes;
        step.act();
        EXPECT_EQ(navigation.navigation_open(), step.open) << step.what;
        EXPECT_EQ(navigation.focus_target(), step.target) << step.what;
        EXPECT_EQ(shown.focus_requests, step.focus_requests) << step.what;
        EXPECT_EQ(shown.changes > changes, step.notifies) << step.what;
    }
    // Three widths were given but two reports came: 600 turned narrow on and 900 turned it off,
    // while 500 stayed on the same side of the limit.
    EXPECT_EQ(shown.narrows, (std::vector{true, false}));
}

}  // namespace
}  // namespace app::shell::navigation_testing
