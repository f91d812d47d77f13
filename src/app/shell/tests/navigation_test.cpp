/*
 * Checks how the shell moves between its centre pages and what the rail, the column, the page
 * views and the navigation overlay show after a move. The tests build a shell through the fixture,
 * change it inside in_update and read the views afterwards. The window width decides between the
 * narrow and the wide layout, and the overlay opens in the narrow one, so the overlay tests start
 * from a width below 900 or resize to one.
 */
#include "app/shell/tests/shell_fixture.h"
#include "platform/log_capture.h"

namespace app::shell::testing {
namespace {

using core_guilds::ChannelId;
using core_guilds::RoomId;
using core_guilds::ServerId;
using feature_guilds::RailSelection;

TEST_F(ShellTest, EachPageSetsTheRailAndColumnSelection) {
    make_shell();
    settle();  // s1 open, channel a
    // The joined room is in s2 while the open server is s1, so the Room case can tell a rail that
    // follows the room from one that follows the open server.
    in_update([&] { shell->guilds().set_room(core_guilds::JoinedRoom{ServerId("s2"), RoomId("r9")}); });
    struct Case {
        CenterView page;
        RailSelection rail;
        std::optional<ChannelId> channel;
    };
    // Messages comes last, so channel a has to be selected again after four pages that show no
    // channel.
    const Case cases[] = {
        {CenterView::Home, RailSelection::home(), std::nullopt},
        {CenterView::Room, RailSelection::of_server(ServerId("s2")), std::nullopt},
        {CenterView::Performance, RailSelection::none(), std::nullopt},
        {CenterView::Settings, RailSelection::none(), std::nullopt},
        {CenterView::Messages, RailSelection::of_server(ServerId("s1")), ChannelId("a")},
    };
    for (const auto& c : cases) {
        in_update([&] { shell->navigate(c.page); });
        EXPECT_EQ(shell->rail_view().selection(), c.rail) << center_view_name(c.page);
        // The column stays on s1 for every page, even for Room, where the rail points to s2.
        EXPECT_EQ(shell->column_view().server(), ServerId("s1")) << center_view_name(c.page);
        EXPECT_EQ(shell->column_view().channel(), c.channel) << center_view_name(c.page);
        EXPECT_EQ(shell->performance_view().sampling(), c.page == CenterView::Performance);
        EXPECT_EQ(shell->home_view().visible(), c.page == CenterView::Home);
        EXPECT_EQ(shell->messages_view().visible(), c.page == CenterView::Messages);
    }
}

TEST_F(ShellTest, NavigatingToTheShownPageDoesNothing) {
    // 800 is below the limit of 900, without which the overlay would not open.
    make_shell(800);
    settle();
    in_update([&] { shell->open_navigation(); });
    ASSERT_TRUE(shell->navigation_open());
    // One capture covers both navigations: the first must add no record, so the single record
    // expected further down belongs to the move to Settings.
    platform::log::Capture log;
    in_update([&] { shell->navigate(CenterView::Messages); });
    EXPECT_TRUE(log.with_message("navigate").empty());
    EXPECT_TRUE(shell->navigation_open()) << "the overlay stays open";

    in_update([&] { shell->navigate(CenterView::Settings); });
    const auto logged = log.with_message("navigate");
    ASSERT_EQ(logged.size(), 1u);
    // The fields come in order: the page left, then the page entered.
    EXPECT_EQ(logged[0].fields.at(0).value, "Messages");
    EXPECT_EQ(logged[0].fields.at(1).value, "Settings");
    EXPECT_FALSE(shell->navigation_open());
}

TEST_F(ShellTest, OpeningAServerShowsItsRememberedChannelUntilItIsGone) {
    make_shell();
    settle();
    in_update([&] { shell->open_location(ServerId("s1"), ChannelId("b")); });
    // Going to s2 in between makes the next opening of s1 recall b rather than just keep it.
    in_update([&] { shell->open_location(ServerId("s2"), std::nullopt); });
    EXPECT_EQ(shell->column_view().channel(), std::nullopt) << "s2 has no channel";
    in_update([&] { shell->open_location(ServerId("s1"), std::nullopt); });
    EXPECT_EQ(shell->column_view().channel(), ChannelId("b"));

    auto without_b = two_servers();
    // Drops the last channel of s1, which the test takes to be b; with b gone the shell falls back
    // to a.
    without_b.servers[0].channels.pop_back();
    in_update([&] { shell->guilds().apply(core_guilds::SourceEvent::Snapshot{without_b}); });
    EXPECT_EQ(shell->channel_to_show(), ChannelId("a"));
}

TEST_F(ShellTest, NarrowBelowNineHundredPixels) {
    struct Case {
        int width;
        bool narrow;
    };
    // 899 and 900 sit on either side of the limit, and 900 itself is already wide.
    for (const auto& c : {Case{899, true}, Case{900, false}, Case{1400, false}, Case{320, true}}) {
        make_shell(c.width);
        EXPECT_EQ(shell->narrow(), c.narrow) << c.width;
        EXPECT_EQ(shell->rail_view().narrow(), c.narrow) << c.width;
        EXPECT_EQ(shell->messages_view().narrow(), c.narrow) << c.width;
        EXPECT_EQ(shell->stage_view().narrow(), c.narrow) << c.width;
        shell.reset();
    }
}

TEST_F(ShellTest, WideningClosesTheOverlayAndFocusesTheRoot) {
    make_shell(1000);
    in_update([&] { shell->open_navigation(); });
    EXPECT_FALSE(shell->navigation_open()) << "a wide window ignores the request";

    window->resize(899, 700);
    settle();
    ASSERT_TRUE(shell->narrow());
    // Two requests in one update must leave the overlay open, so opening is not a toggle.
    in_update([&] {
        shell->open_navigation();
        shell->open_navigation();
    });
    EXPECT_TRUE(shell->navigation_open());
    EXPECT_EQ(shell->focus_target(), FocusTarget::Navigation);

    // One pixel more crosses the limit. The focus has to leave Navigation, since the overlay it
    // pointed to is closed.
    window->resize(900, 700);
    settle();
    EXPECT_FALSE(shell->narrow());
    EXPECT_FALSE(shell->navigation_open());
    EXPECT_EQ(shell->focus_target(), FocusTarget::Root);
}

TEST_F(ShellTest, OpeningALocationClosesTheOverlayAndMarksTheChannelRead) {
    make_shell(600);
    settle();
    // Drops the marks made while the shell settled on channel a, so the one counted below comes
    // from the intent.
    source->read_marks.clear();
    in_update([&] { shell->open_navigation(); });
    in_update(
        [&] { shell->handle_intent(core_guilds::Intent::OpenChannel{ServerId("s1"), ChannelId("a")}); });
    EXPECT_FALSE(shell->navigation_open());
    EXPECT_EQ(source->read_marks.size(), 1u) << "a read mark on every opening, also of the open channel";
}

}  // namespace
}  // namespace app::shell::testing
