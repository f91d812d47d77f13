/*
 * Drives HomeView through a scripted source and an executor that holds each load until the test
 * runs it. A test queues answers, causes a load by showing the page, changing Guilds, reloading or
 * changing access, then runs the held job and reads the view's bodies, rows and texts. Because the
 * jobs wait, a test can change the state between the start and the end of a load, which is how
 * outdated answers are checked. Clicks are checked by the events and intents that the view emits.
 * The last test covers the grid width calculation on its own, without a view.
 */
#include "feature_guilds/home_view.h"

#include <QSignalSpy>

#include "feature_guilds/home_rows.h"
#include "feature_guilds/tests/guilds_fixture.h"
#include "feature_guilds/tests/threads_source.h"

namespace feature_guilds::testing {
namespace {

class HomeViewTest : public GuildsTest {
protected:
    // Left to the test instead of SetUp, so that a snapshot can be applied either before the view
    // exists or while it is watching.
    void make_home() {
        home = std::make_unique<HomeView>(guilds.get(), source, executor, nullptr);
        // The testers stay attached for the whole test and abort it as soon as a row change breaks
        // the item model contract, even if the test itself checks something else.
        rooms_tester = std::make_unique<QAbstractItemModelTester>(
            home->rooms(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        rows_tester = std::make_unique<QAbstractItemModelTester>(
            home->activities(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // Order matters: the testers watch models reached through home, and home was given a raw
    // pointer to guilds, which the base class destroys last.
    void TearDown() override {
        rooms_tester.reset();
        rows_tester.reset();
        home.reset();
        GuildsTest::TearDown();
    }
    // Answers are used in the order they are queued. A load picks its answer up when its job runs,
    // so a test may queue it after the load has started.
    void answer(Answer a) {
        std::lock_guard lock(source->mutex);
        source->answers.push_back(std::move(a));
    }
    void visible(bool on) {
        in_update([&] { home->set_visible(on); });
    }
    // Runs every load in the order they were started.
    void finish_loads() {
        while (!executor->jobs.empty()) executor->run(0);
    }
    // Keeps the order of the rows, so comparing the list checks the order as well as the content.
    QStringList row_keys() const {
        QStringList keys;
        for (const auto& row : home->activity_rows()->rows()) keys.push_back(row.key);
        return keys;
    }

    // Shared with the view, so the test can still queue answers and run jobs after make_home() has
    // passed both objects on.
    std::shared_ptr<ThreadsSource> source = std::make_shared<ThreadsSource>();
    std::shared_ptr<HeldExecutor> executor = std::make_shared<HeldExecutor>();
    std::unique_ptr<HomeView> home;
    std::unique_ptr<QAbstractItemModelTester> rooms_tester;
    std::unique_ptr<QAbstractItemModelTester> rows_tester;
};

TEST_F(HomeViewTest, LoadsOnlyWhileShown) {
    make_home();
    show(people({server("g", "G", {}, {channel("a", 2)})}));
    EXPECT_TRUE(executor->jobs.empty()) << "hidden: a Guilds change starts no load";
    visible(true);
    EXPECT_EQ(executor->jobs.size(), 1u);
    answer(Activities{unread("g", "a", 2)});
    finish_loads();
    EXPECT_EQ(home->for_you_body(), "rows");
    show(people({server("g", "G", {}, {channel("a", 3)})}));
    EXPECT_EQ(executor->jobs.size(), 1u) << "shown: every Guilds change loads again";
    // The load started by the second snapshot is still held here. Its empty answer would turn the
    // body into "all-read", so a body that stays "rows" shows that the answer was dropped.
    visible(false);
    answer(Activities{});
    finish_loads();
    EXPECT_EQ(home->for_you_body(), "rows") << "a load outdated by hiding is ignored";
}

TEST_F(HomeViewTest, OneLoadInFlightAndTheNewestRequestRunsAfterIt) {
    show(people({server("g", "G", {}, {channel("a", 2), channel("b", 5)})}));
    make_home();
    answer(Activities{unread("g", "a", 2)});
    answer(Activities{unread("g", "b", 5)});
    visible(true);
    // A hung source must not collect a call per change: later requests wait for the one in flight.
    for (int unread_a = 3; unread_a < 6; ++unread_a) {
        show(people({server("g", "G", {}, {channel("a", unread_a), channel("b", 5)})}));
    }
    // Three snapshots and this reload make four requests behind the held load. They collapse into
    // one waiting request, so two jobs run in total, not five.
    in_update([&] { home->reload(); });
    ASSERT_EQ(executor->jobs.size(), 1u);
    // Takes the first answer, the one for channel a. Newer requests have come in since this load
    // began, so its row must not appear, and the body still counts as loading.
    executor->run(0);
    EXPECT_EQ(home->for_you_body(), "none") << "the outdated answer is not shown";
    ASSERT_EQ(executor->jobs.size(), 1u) << "one more load, for the newest request";
    executor->run(0);
    EXPECT_EQ(row_keys(), QStringList{"home-unread-g-b"});
    EXPECT_TRUE(executor->jobs.empty());
}

TEST_F(HomeViewTest, AWaitingRequestIsDroppedWhenThePageIsHidden) {
    make_home();
    visible(true);
    // The load from showing the page is still held, so this request has to wait behind it.
    in_update([&] { home->reload(); });
    visible(false);
    ASSERT_EQ(executor->jobs.size(), 1u);
    executor->run(0);
    EXPECT_TRUE(executor->jobs.empty()) << "hidden: the waiting request is not run";
    visible(true);
    EXPECT_EQ(executor->jobs.size(), 1u) << "shown again: a load of its own";
}

TEST_F(HomeViewTest, FailureAndRetryReplaceEachOther) {
    show(people({server("g", "G", {}, {channel("a", 2)})}));
    make_home();
    visible(true);
    EXPECT_EQ(home->for_you_body(), "none") << "loading";
    answer(Activities{unread("g", "a", 2)});
    finish_loads();
    // Rows are on screen when this load begins, so the failure has something to replace.
    in_update([&] { home->reload(); });
    answer(failure());
    finish_loads();
    EXPECT_EQ(home->for_you_body(), "failed");
    // The old rows go away with the failure, so the two are not shown together.
    EXPECT_EQ(home->activity_rows()->count(), 0);
    home->retry_for_you();
    // The retry is called directly, as a click would do, so its effects have to be run before the
    // body is read.
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(home->for_you_body(), "none") << "the retry removes the failure block at once";
    answer(Activities{});
    finish_loads();
    EXPECT_EQ(home->for_you_body(), "all-read") << "an empty list is loaded, not loading";
}

// One view goes through all the cases in turn, so each also checks that the texts of the case
// before it are gone: Connecting, for example, must clear the button label that SignInFailed had
// set.
TEST_F(HomeViewTest, AccessDecidesTheBlocksAndTheirTexts) {
    struct Case {
        HomeAccess access;
        bool block;
        QString status;
        QString button;
        // Compared with signing_in(); of these cases only SigningIn has it set.
        bool reopen;
    };
    const Case cases[] = {
        {HomeAccess::Ready, false, "", "", false},
        {HomeAccess::Waiting, false, "", "", false},
        {HomeAccess::SignIn, true, "Sign in to your account to see your servers.", "Sign in with the browser",
         false},
        {HomeAccess::SigningIn, true, "Continue in your browser. This screen updates by itself.", "", true},
        {HomeAccess::SignInFailed, true, "Could not sign in. Try again.", "Sign in with the browser", false},
        {HomeAccess::Connecting, true, "Connecting…", "", false},
        {HomeAccess::AccountUnreachable, true, "Could not reach your account right now.", "Try again", false},
    };
    make_home();
    for (const auto& c : cases) {
        in_update([&] { home->set_access(c.access); });
        EXPECT_EQ(home->show_access(), c.block) << int(c.access);
        EXPECT_EQ(home->access_status(), c.status) << int(c.access);
        EXPECT_EQ(home->sign_in_label(), c.button) << int(c.access);
        EXPECT_EQ(home->signing_in(), c.reopen) << int(c.access);
    }
    // Without servers the rooms body would otherwise be "nobody", as RoomsBodyAndStreamNow shows.
    // While access is Waiting, neither section claims to be empty.
    in_update([&] { home->set_access(HomeAccess::Waiting); });
    EXPECT_EQ(home->rooms_body(), "none");
    EXPECT_EQ(home->for_you_body(), "none");

    std::vector<HomeEvent> events;
    auto subscription = framework::subscribe<HomeEvent>(*home, [&](HomeEvent e) { events.push_back(e); });
    home->sign_in();
    home->reopen_browser();
    home->cancel_sign_in();
    home->retry_servers();
    home->open_navigation();
    // The sixth call has no event in the expected list: no snapshot was applied, so there is no
    // room to stream in.
    home->stream_now();
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(events,
              (std::vector<HomeEvent>{HomeEvent::SignIn, HomeEvent::ReopenSignIn, HomeEvent::CancelSignIn,
                                      HomeEvent::RetryServers, HomeEvent::OpenNavigation}))
        << "Stream now is disabled without rooms";
}

TEST_F(HomeViewTest, ReadyLoadsOnlyWhenShownAndTheSameValueDoesNothing) {
    make_home();
    // A view loads without any set_access() call, as the other tests show, so access has to leave
    // Ready first for the next line to be a real change.
    in_update([&] { home->set_access(HomeAccess::SignIn); });
    in_update([&] { home->set_access(HomeAccess::Ready); });
    EXPECT_TRUE(executor->jobs.empty()) << "hidden";
    visible(true);
    EXPECT_EQ(executor->jobs.size(), 1u);
    // Created after the first load has started, so it counts just the redraws caused by setting
    // Ready again.
    QSignalSpy redraws(home.get(), &framework::Entity::changed);
    in_update([&] { home->set_access(HomeAccess::Ready); });
    EXPECT_EQ(redraws.size(), 0);
    EXPECT_EQ(executor->jobs.size(), 1u);
    // Leaving Ready and coming back asks for a new load while the first is still held, so the
    // request waits and the job count stays at 1.
    in_update([&] { home->set_access(HomeAccess::SignIn); });
    in_update([&] { home->set_access(HomeAccess::Ready); });
    EXPECT_EQ(executor->jobs.size(), 1u) << "the load in flight is not doubled";
    // Running the held job removes it, and the waiting request takes its place. The count is again
    // 1, but it now stands for a second load; without that request it would be 0.
    executor->run(0);
    EXPECT_EQ(executor->jobs.size(), 1u) << "Ready while shown loads";
}

TEST_F(HomeViewTest, RoomsBodyAndStreamNow) {
    struct Case {
        const char* what;
        std::vector<Server> servers;
        bool failed;
        QString body;
        // Streaming needs a room, not people in it: one empty room is enough, and a failure to
        // load the servers does not turn it off.
        bool stream;
    };
    const Case cases[] = {
        {"no servers", {}, false, "nobody", false},
        {"only empty rooms", {server("g", "G", {room("r")})}, false, "nobody", true},
        {"a room with people", {server("g", "G", {room("r", {member("bruno")})})}, false, "rooms", true},
        {"servers failed", {server("g", "G", {room("r", {member("bruno")})})}, true, "servers-failed", true},
    };
    make_home();
    for (const auto& c : cases) {
        show(people(c.servers));
        // Set in each case, because the view is shared. The failure wins over rooms with people:
        // the last two cases have the same servers and differ in this flag alone.
        in_update([&] { home->set_servers_failed(c.failed); });
        EXPECT_EQ(home->rooms_body(), c.body) << c.what;
        EXPECT_EQ(home->stream_enabled(), c.stream) << c.what;
    }
}

// A server may have any number of rooms with people: the page shows the first ones, in order.
TEST_F(HomeViewTest, CardsOfABoundedNumberOfRooms) {
    std::vector<Room> rooms;
    for (int i = 0; i < 100; ++i) {
        rooms.emplace_back("r" + std::to_string(i), "Sala " + std::to_string(i));
        // Each room needs a member, since an empty room gets no card.
        rooms.back().people = {member("bruno")};
    }
    show(people({server("g", "Games", std::move(rooms))}));
    make_home();
    const auto& cards = home->room_cards()->rows();
    // Stops the test on a wrong count, before the first and last cards are read.
    ASSERT_EQ(cards.size(), kHomeRoomCardsShown);
    EXPECT_EQ(cards.front().key, "g-r0");
    // Rooms are numbered from 0, so a limit of 4, say, would end at g-r3.
    EXPECT_EQ(cards.back().key, QString::fromStdString("g-r" + std::to_string(kHomeRoomCardsShown - 1)));
}

TEST_F(HomeViewTest, CardsOfRoomsWithPeople) {
    // The id "ghost" is not among the people of the snapshot, so that member has no name to show.
    // Two servers have a room "main", which is why a card key starts with the server id.
    show(people(
        {server("g", "Games",
                {room("empty"), room("main", {member("ana"), member("bruno", true), member("ghost", true)}),
                 room("solo", {member("ana")})}),
         server("h", "Other", {room("main", {member("carla")})})}));
    in_update([&] {
        guilds->set_room(core_guilds::JoinedRoom{core_guilds::ServerId("g"), core_guilds::RoomId("main")});
    });
    make_home();
    const auto& cards = *home->room_cards();
    QStringList keys;
    for (const auto& row : cards.rows()) keys.push_back(row.key);
    EXPECT_EQ(keys, (QStringList{"g-main", "g-solo", "h-main"}));
    EXPECT_EQ(role_of(cards, "g-main", "elementId").toString(), "home-room-g-main");
    EXPECT_EQ(role_of(cards, "g-main", "joinId").toString(), "home-join-g-main");
    // The signed-in person reads as "you", a known person by first name, and an unknown one as
    // "Someone".
    EXPECT_EQ(role_of(cards, "g-main", "people").toString(), "you, Bruno, and Someone");
    EXPECT_EQ(role_of(cards, "g-main", "liveText").toString(), "2 live");
    // Ana comes first in the room but is not live; the seed is Bruno, who is.
    EXPECT_EQ(role_of(cards, "g-main", "previewSeed").toString(), "bruno");
    EXPECT_EQ(role_of(cards, "g-main", "joinLabel").toString(), "You are here");
    EXPECT_EQ(role_of(cards, "h-main", "joinLabel").toString(), "Join") << "same room id, other server";
    EXPECT_EQ(role_of(cards, "g-solo", "people").toString(), "you");
    EXPECT_FALSE(role_of(cards, "g-solo", "live").toBool());
    // No new snapshot follows: the rows already in the model must be translated by the language
    // change alone.
    speak(core_i18n::Language::PtBr);
    EXPECT_EQ(role_of(cards, "g-main", "people").toString(), "você, Bruno e Alguém");
    EXPECT_EQ(role_of(cards, "g-main", "liveText").toString(), "2 ao vivo");

    std::vector<core_guilds::Intent> intents;
    auto subscription = framework::subscribe<core_guilds::Intent>(
        *home, [&](const core_guilds::Intent& i) { intents.push_back(i); });
    // The person is already in this room, and the view still emits the intent.
    home->join_room("g", "main");
    ASSERT_TRUE(framework::run_until_idle());
    ASSERT_EQ(intents.size(), 1u);
    EXPECT_EQ(intents[0], (core_guilds::Intent{core_guilds::Intent::JoinRoom{core_guilds::ServerId("g"),
                                                                             core_guilds::RoomId("main")}}));
}

TEST_F(HomeViewTest, ActivityRowsTitlesIdsAndClicks) {
    show(people({server("g", "Games", {}, {channel("general"), channel("clips")})}));
    make_home();
    visible(true);
    // A mention without an author, which gets the same "Someone" as an unknown person.
    auto named = mention("g", "general", "m2", std::nullopt);
    // Seven items give five rows, in the order of the answer. The channel "nowhere" does not exist
    // in server g, and server x does not exist at all, so both are left out.
    answer(Activities{unread("g", "general", 1), unread("g", "nowhere", 4), unread("x", "general", 4),
                      thread("g", "clips", "t1", 1), thread("g", "clips", "t3", 3),
                      mention("g", "general", "m1", "bruno"), named});
    finish_loads();
    EXPECT_EQ(row_keys(),
              (QStringList{"home-unread-g-general", "home-thread-g-clips-t1", "home-thread-g-clips-t3",
                           "home-mention-g-general-m1", "home-mention-g-general-m2"}))
        << "items without their server or channel have no row";
    const auto& rows = *home->activity_rows();
    EXPECT_EQ(role_of(rows, "home-unread-g-general", "title").toString(), "1 new message");
    EXPECT_EQ(role_of(rows, "home-thread-g-clips-t1", "title").toString(), "1 reply in a thread you follow");
    EXPECT_EQ(role_of(rows, "home-thread-g-clips-t3", "title").toString(),
              "3 replies in a thread you follow");
    EXPECT_EQ(role_of(rows, "home-mention-g-general-m1", "title").toString(), "Bruno mentioned you");
    // The title uses the first name, but the avatar gets the full one.
    EXPECT_EQ(role_of(rows, "home-mention-g-general-m1", "avatarName").toString(), "Bruno Souza");
    EXPECT_EQ(role_of(rows, "home-mention-g-general-m2", "title").toString(), "Someone mentioned you");
    EXPECT_EQ(role_of(rows, "home-mention-g-general-m1", "label").toString(),
              "Bruno mentioned you: @ana look");
    EXPECT_EQ(role_of(rows, "home-unread-g-general", "whereHead").toString(), "Games");
    EXPECT_EQ(role_of(rows, "home-unread-g-general", "whereTail").toString(), " \u00b7 #general");
    EXPECT_EQ(role_of(rows, "home-unread-g-general", "whereId").toString(), "home-where-unread-g-general");

    // Empties the texts in rows that already exist, without another load.
    in_update([&] { home->set_narrow(true); });
    EXPECT_EQ(role_of(rows, "home-unread-g-general", "whereHead").toString(), "") << "narrow hides where";
    EXPECT_EQ(role_of(rows, "home-unread-g-general", "whereTail").toString(), "");
    speak(core_i18n::Language::PtBr);
    EXPECT_EQ(role_of(rows, "home-mention-g-general-m2", "title").toString(), "Alguém mencionou você");
    EXPECT_EQ(role_of(rows, "home-thread-g-clips-t1", "title").toString(),
              "1 resposta em uma conversa que você segue");

    std::vector<core_guilds::Intent> intents;
    auto subscription = framework::subscribe<core_guilds::Intent>(
        *home, [&](const core_guilds::Intent& i) { intents.push_back(i); });
    // Rows are opened by their key. The unknown key below emits nothing, so three calls give two
    // intents.
    home->open_activity("home-mention-g-general-m1");
    home->open_activity("home-thread-g-clips-t3");
    home->open_activity("home-unknown");
    ASSERT_TRUE(framework::run_until_idle());
    using core_guilds::Intent;
    ASSERT_EQ(intents.size(), 2u);
    EXPECT_EQ(intents[0],
              (Intent{Intent::OpenChannel{core_guilds::ServerId("g"), core_guilds::ChannelId("general")}}))
        << "a mention opens the channel";
    EXPECT_EQ(intents[1],
              (Intent{Intent::OpenThread{core_guilds::ServerId("g"), core_guilds::ChannelId("clips"),
                                         core_guilds::MessageId("t3")}}));
}

// English uses the plural form for zero, while Brazilian Portuguese uses the singular one.
TEST_F(HomeViewTest, PluralOfZeroDiffersBetweenTheLanguages) {
    const auto snapshot = people({server("g", "Games", {}, {channel("clips")})});
    // Builds the row without a view. The result can be read directly because server g and channel
    // clips are both in the snapshot; index 3 holds the title.
    EXPECT_EQ(activity_row(thread("g", "clips", "t", 0), snapshot, false)->row.values[3].toString(),
              "0 replies in a thread you follow");
    speak(core_i18n::Language::PtBr);
    EXPECT_EQ(activity_row(thread("g", "clips", "t", 0), snapshot, false)->row.values[3].toString(),
              "0 resposta em uma conversa que você segue");
}

TEST(HomeGrid, EveryCellHasTheWidthOfAFullRow) {
    struct Case {
        double available;
        double expected;
    };
    // Cells grow from 260 with 12 between them.
    const Case cases[] = {{200, 260}, {260, 260}, {531, 531}, {532, 260}, {800, 394}, {1000, 325}};
    // A second cell fits from 2 × 260 + 12 = 532, so at 531 one cell takes the whole width and at
    // 532 there are two of 260. At 1000 three fit: (1000 - 24) / 3 = 325.33, rounded down to 325.
    // At 200 the cell keeps its minimum of 260 and is wider than the space.
    for (const auto& c : cases) EXPECT_EQ(home_cell_width(c.available, 260, 12), c.expected) << c.available;
}

}  // namespace
}  // namespace feature_guilds::testing
