// The real program signed in to the storefront world on loopback: its login restored from a private
// keyring (run under tools/test-env/with-keyring), the world found through the environment.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "loopback_world/world.h"
#include "main_thread_gate.h"
#include "pictures.h"
#include "program.h"
#include "stored_login.h"
#include "x_display.h"

namespace process_tests {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kGuilds = "/v1/storefront/guilds";
// The pace of the quick world's readings, and how many of them pass while a test watches for none.
constexpr std::chrono::milliseconds kQuickPace{300};
constexpr int kQuickPaces = 10;
// A pace no test waits out: the refresh thread reads nothing while the test runs.
constexpr std::chrono::milliseconds kSlowPace{600'000};

// Blocks until `file` is gone, woken by its removal rather than by a poll's next turn, so that what the
// caller does next follows it within moments; false if it is still there after `limit`.
bool wait_for_removal(const std::filesystem::path& file, std::chrono::milliseconds limit) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0) return false;
    ::inotify_add_watch(watch, file.parent_path().c_str(), IN_DELETE | IN_MOVED_FROM);
    const auto deadline = Clock::now() + limit;
    bool gone = !std::filesystem::exists(file);
    while (!gone && Clock::now() < deadline) {
        pollfd ready{watch, POLLIN, 0};
        (void)::poll(&ready, 1, 100);
        char events[4096];
        while (::read(watch, events, sizeof events) > 0) {
        }
        gone = !std::filesystem::exists(file);
    }
    ::close(watch);
    return gone;
}

// Bytes waiting in the kernel for the loopback server at `port` to read: on its connections, and
// connections not yet accepted (a listening socket's receive queue).
long unread_by_server(int port) {
    long unread = 0;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        const auto colon = local.find(':');
        if (colon == std::string::npos || std::stoi(local.substr(colon + 1), nullptr, 16) != port) continue;
        unread += std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return unread;
}

class ApiWorldTest : public ::testing::Test {
protected:
    void SetUp() override { store_login(std::string(loopback_world::World::kRefreshToken)); }

    void store_login(const std::string& refresh_token) {
        ASSERT_TRUE(process_tests::store_login(world.issuer(), refresh_token));
    }
    [[nodiscard]] std::string stored_login() const { return process_tests::stored_login(world.issuer()); }
    // The world's environment with the program on the display of `x`.
    [[nodiscard]] QProcessEnvironment world_environment_on(const XDisplay& x) const {
        return x.environment(world_environment());
    }
    [[nodiscard]] QProcessEnvironment world_environment() const {
        QProcessEnvironment env;
        env.insert("TAVIX_AUTH_ISSUER", QString::fromStdString(world.issuer()));
        env.insert("TAVIX_API_RESOURCE", QString::fromStdString(world.resource()));
        return env;
    }
    // The world read at a quick pace, for what needs readings but not the product's 10 s between them.
    [[nodiscard]] QProcessEnvironment quick_world_environment() const {
        auto env = world_environment();
        env.insert("TAVIX_API_POLL_MS", QString::number(kQuickPace.count()));
        return env;
    }
    // Whether the program took the test's pace: else a wait for none would be shorter than an interval,
    // or a slow pace would not keep the refresh thread's readings out.
    static ::testing::AssertionResult takes_the_test_pace(const Profile& profile) {
        if (profile.log_text().find("reading the API on this computer at a test pace") != std::string::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the test's pace was not taken\n" << profile.log_text();
    }
    static void keep(const QImage& shot, const std::string& name) { keep_for_a_look(shot, name); }
    // The storefront requests the world has seen, once everything sent to it has been read: nothing
    // unread in the kernel and the count still for a second (the program sends nothing meanwhile).
    [[nodiscard]] std::size_t settled_storefront_requests() const {
        auto seen = world.storefront_requests();
        const auto deadline = Clock::now() + 20s;
        for (auto still_since = Clock::now(); Clock::now() < deadline;) {
            std::this_thread::sleep_for(50ms);
            const auto now = world.storefront_requests();
            if (now != seen || unread_by_server(world.server().port()) > 0) {
                seen = now;
                still_since = Clock::now();
            } else if (Clock::now() - still_since >= 1s) {
                break;
            }
        }
        return seen;
    }
    // Readings of the person's servers begun so far (one list request each).
    [[nodiscard]] std::size_t server_readings() const { return world.arrived(std::string(kGuilds)); }
    // Waits for the next reading; the instant it was seen.
    std::optional<Clock::time_point> next_reading(std::chrono::seconds limit = 20s) {
        const auto before = server_readings();
        if (!eventually([&] { return server_readings() > before; }, limit)) return std::nullopt;
        return Clock::now();
    }

    loopback_world::World world;
};

TEST_F(ApiWorldTest, TheWindowShowsTheWorldsServersReadEveryTenSecondsAndQuitsThoughARequestHangs) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    Profile profile;
    auto env = display.environment(world_environment());
    Program program(profile, {}, env);
    const auto windows = wait_for_windows(display.name(), program, profile);
    ASSERT_FALSE(windows.empty()) << program.standard_error() << profile.log_text();

    // The first reading follows the restored login; the refresh thread's come every 10 s after it.
    ASSERT_TRUE(eventually([&] { return server_readings() >= 1; })) << profile.log_text();
    const auto first = next_reading();
    const auto second = next_reading();
    ASSERT_TRUE(first && second) << profile.log_text();
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(*second - *first);
    EXPECT_GT(gap, 8s) << gap.count();
    EXPECT_LT(gap, 14s) << gap.count();
    for (const auto& token : world.bearer_tokens()) EXPECT_TRUE(token.starts_with("at-world-")) << token;

    keep(grab_screen(display.name()), "servers");

    // A malformed answer fails one reading and shows nowhere.
    const std::string marker = "MARKER-7d41";
    world.fault("GET", std::string(kGuilds),
                {.body = "<html><body>" + marker + " gateway</body></html>", .content_type = "text/html"});
    ASSERT_TRUE(next_reading());
    world.clear_fault("GET", std::string(kGuilds));
    ASSERT_TRUE(next_reading());

    // Readings that never answer, the refresh's and the open conversation's, and the person closes the
    // window meanwhile.
    const std::string conversation = "/v1/storefront/guilds/g-book/channels/general/messages";
    const auto conversation_reads = world.arrived(conversation);
    world.fault("GET", std::string(kGuilds), {.head_delay = 120s});
    world.fault("GET", conversation, {.head_delay = 120s});
    ASSERT_TRUE(next_reading());
    ASSERT_TRUE(eventually([&] { return world.arrived(conversation) > conversation_reads; }, 20s));
    // The quit's first step removes the instance socket: from then on it is timed.
    ASSERT_TRUE(std::filesystem::exists(profile.socket_path()));
    ASSERT_TRUE(close_and_wait_for_the_quit(display.name(), program, profile.socket_path()))
        << "no close request was answered" << profile.log_text();
    const auto quit_began = Clock::now();
    EXPECT_EQ(program.wait_for_exit(20s), 0) << program.standard_error() << profile.log_text();
    EXPECT_LT(Clock::now() - quit_began, 10s) << "the hung requests end with the quit";

    const auto log = profile.log_text();
    EXPECT_NE(log.find("could not read the servers again"), std::string::npos) << log;
    EXPECT_EQ(log.find(marker), std::string::npos) << log;
    EXPECT_EQ(log.find("at-world-"), std::string::npos) << log;
    EXPECT_EQ(log.find("rt-world"), std::string::npos) << log;
}

// A first reading of the person's servers that fails, alone or with every reading until the refresh
// thread's: the servers reach the rail within one refresh interval of the failure, Home stops saying
// they could not be loaded, and a click on the first of them opens it. A failure alone is made good by
// Home's own reading of the servers, so there the refresh thread reads too seldom to do it instead.
TEST_F(ApiWorldTest, AFailedFirstReadingOfTheServersIsMadeGoodByTheNextOne) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    const struct {
        const char* what;
        loopback_server::Answer answer;
        std::optional<int> times;  // none: until Home has shown the failure
        bool refresh_reads;        // false: no reading of the refresh thread's within the test
    } cases[] = {
        // First, for the pictures of the empty rail and of Home's notice that both cases are compared with.
        {"moved",
         {.status = 302, .content_type = "text/plain", .headers = {{"Location", "/elsewhere"}}},
         std::nullopt,
         true},
        {"cut off", {.body = R"({"items":[{"id":"X")"}, 1, false},
    };
    // Parts of the window: the rail below the home button, Home's rooms section (where the notice is),
    // and the column beside the rail, empty until a server is open.
    const auto rail = [](const QRect& frame) { return QRect(frame.x() + 8, frame.y() + 100, 40, 300); };
    const auto rooms = [](const QRect& frame) { return QRect(frame.x() + 270, frame.y() + 150, 500, 120); };
    const auto column = [](const QRect& frame) { return QRect(frame.x() + 66, frame.y() + 60, 220, 300); };
    QImage empty_rail;
    QImage notice;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store_login(std::string(loopback_world::World::kRefreshToken));
        world.fault("GET", std::string(kGuilds), c.answer, c.times);
        Profile profile;
        auto env = world_environment_on(display);
        if (!c.refresh_reads) env.insert("TAVIX_API_POLL_MS", QString::number(kSlowPace.count()));
        Program program(profile, {}, env);
        const auto windows = wait_for_windows(display.name(), program, profile);
        ASSERT_FALSE(windows.empty()) << program.standard_error() << profile.log_text();
        const QRect frame = window_geometry(display.name(), windows.front());
        if (!c.refresh_reads) {
            ASSERT_TRUE(takes_the_test_pace(profile));
        }
        ASSERT_TRUE(eventually([&] {
            return profile.log_text().find("could not read the servers") != std::string::npos;
        })) << profile.log_text();
        const auto failed_at = Clock::now();
        if (!c.times) {
            // Home's notice is drawn once its retry button is: a run of the kit's button fill (the light
            // theme's, the program's first) as wide as the button, in the rooms section's top 90 pixels:
            // above where the retry button of "For you" comes even when the rooms section shows nothing.
            const auto holds_a_button = [](const QImage& area) {
                for (int y = 0; y < area.height(); ++y) {
                    int run = 0;
                    for (int x = 0; x < area.width(); ++x) {
                        run = (area.pixel(x, y) & 0xffffff) == 0xebe9e3 ? run + 1 : 0;
                        if (run >= 80) return true;
                    }
                }
                return false;
            };
            QImage failed;
            ASSERT_TRUE(eventually([&] {
                failed = grab_screen(display.name());
                return holds_a_button(failed.copy(rooms(frame).adjusted(0, 0, 0, -30)));
            })) << "Home's notice was not drawn\n"
                << profile.log_text();
            keep(failed, std::string(c.what) + "-failed");
            empty_rail = failed.copy(rail(frame));
            notice = failed.copy(rooms(frame));
            world.clear_fault("GET", std::string(kGuilds));
        }

        QImage shown;
        EXPECT_TRUE(eventually(
            [&] {
                shown = grab_screen(display.name());
                return shown.copy(rail(frame)) != empty_rail && shown.copy(rooms(frame)) != notice;
            },
            15s))
            << profile.log_text();
        EXPECT_LT(Clock::now() - failed_at, 12s) << "not within one refresh interval";
        keep(shown, std::string(c.what) + "-shown");

        // The first server of the rail, as a person clicks it: its column fills.
        const QImage before = shown.copy(column(frame));
        ASSERT_TRUE(xdotool(display.name(), {"mousemove", QString::number(frame.x() + 28),
                                             QString::number(frame.y() + 138), "click", "1"}));
        EXPECT_TRUE(
            eventually([&] { return grab_screen(display.name()).copy(column(frame)) != before; }, 10s))
            << profile.log_text();
        program.stop();
        EXPECT_EQ(program.standard_error(), "");
    }
}

// The issuer holds every renewal, so neither run may rotate the login: the first quits while its
// restore waits, and a launch a second after its window closed opens a window of its own.
TEST_F(ApiWorldTest, AQuitWhileTheIssuerHoldsTheRenewalIsPromptAndALaunchMeanwhileOpensItsWindow) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    world.fault("POST", "/oauth/token", {.body = "{}", .head_delay = 60s});
    Profile profile;
    const auto env = world_environment_on(display);
    Program first(profile, {}, env);
    ASSERT_FALSE(wait_for_windows(display.name(), first, profile).empty()) << first.standard_error();
    ASSERT_TRUE(eventually([&] { return world.arrived("/oauth/token") >= 1; })) << profile.log_text();

    ASSERT_TRUE(quit_from_window(display.name(), first, QuitBy::WindowClose));
    const auto closed = Clock::now();
    std::this_thread::sleep_until(closed + 1s);
    Program second(profile, {}, env);
    EXPECT_EQ(first.wait_for_exit_until(closed + 5s), 0) << profile.log_text();
    EXPECT_EQ(first.standard_error(), "");
    EXPECT_FALSE(wait_for_windows(display.name(), second, profile).empty())
        << second.standard_error() << profile.log_text();
    EXPECT_EQ(profile.log_text().find("handed the launch to the running instance"), std::string::npos);

    ASSERT_TRUE(eventually([&] { return world.arrived("/oauth/token") >= 2; })) << profile.log_text();
    ASSERT_TRUE(quit_from_window(display.name(), second, QuitBy::CtrlQ));
    EXPECT_EQ(second.wait_for_exit(5s), 0) << profile.log_text();
    EXPECT_EQ(second.standard_error(), "");
    EXPECT_EQ(stored_login(), loopback_world::World::kRefreshToken) << "no renewal answered";
    EXPECT_FALSE(std::filesystem::exists(profile.socket_path()));
}

// The renewal answers and its token is stored; the profile request it was for never does.
TEST_F(ApiWorldTest, AQuitWhileTheApiHoldsTheProfileIsPromptAndKeepsTheRenewedLogin) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    world.fault("GET", "/v1/storefront/profile", {.head_delay = 60s});
    Profile profile;
    Program program(profile, {}, world_environment_on(display));
    ASSERT_FALSE(wait_for_windows(display.name(), program, profile).empty()) << program.standard_error();
    ASSERT_TRUE(eventually([&] { return world.arrived("/v1/storefront/profile") >= 1; }))
        << profile.log_text();

    ASSERT_TRUE(quit_from_window(display.name(), program, QuitBy::CtrlQ));
    EXPECT_EQ(program.wait_for_exit(5s), 0) << profile.log_text();
    EXPECT_EQ(program.standard_error(), "");
    EXPECT_EQ(stored_login(), "rt-world-1");
    EXPECT_FALSE(std::filesystem::exists(profile.socket_path()));
}

// The API stops taking the login while a conversation is on screen, the pointer resting on one of its
// rows: the program signs out and shows Home, and nothing goes to standard error on the way.
TEST_F(ApiWorldTest, ASignOutTheApiBringsWhileAChannelShowsLeavesStandardErrorEmpty) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    const std::string conversation = "/v1/storefront/guilds/g-book/channels/general/messages";
    Profile profile;
    auto env = world_environment_on(display);
    env.insert("TAVIX_API_POLL_MS", QString::number(kQuickPace.count()));
    Program program(profile, {}, env);
    const auto windows = wait_for_windows(display.name(), program, profile);
    ASSERT_FALSE(windows.empty()) << program.standard_error() << profile.log_text();
    ASSERT_TRUE(takes_the_test_pace(profile));
    ASSERT_TRUE(eventually([&] { return world.arrived(conversation) >= 2; })) << profile.log_text();
    const QRect frame = window_geometry(display.name(), windows.front());
    // Over the newest rows, as a person reading them leaves the pointer.
    const QRect list(frame.x() + frame.width() / 2, frame.y() + frame.height() * 3 / 5, 1, 1);
    for (int step = 0; step < 5; ++step) {
        ASSERT_TRUE(xdotool(display.name(),
                            {"mousemove", QString::number(list.x()), QString::number(list.y() + 12 * step)}));
        std::this_thread::sleep_for(kQuickPace);
    }
    world.end_access_tokens();
    ASSERT_TRUE(eventually([&] {
        return profile.log_text().find("the API refused the login; signing out") != std::string::npos;
    })) << profile.log_text();
    std::this_thread::sleep_for(kQuickPaces * kQuickPace);
    keep(grab_screen(display.name()), "signed-out-by-the-api");
    EXPECT_TRUE(program.running());
    program.stop();
    EXPECT_EQ(program.standard_error(), "");
}

TEST_F(ApiWorldTest, AfterTheApiRefusesTheLoginTheAccountSignsOutAndReadsNoMore) {
    Profile profile;
    Program program(profile, {}, quick_world_environment());
    ASSERT_TRUE(eventually([&] { return server_readings() >= 1; }))
        << program.standard_error() << profile.log_text();
    ASSERT_TRUE(takes_the_test_pace(profile));
    world.end_access_tokens();
    ASSERT_TRUE(eventually([&] {
        return profile.log_text().find("the API refused the login; signing out") != std::string::npos;
    })) << profile.log_text();
    const auto after = world.storefront_requests();
    // Many refresh intervals: the signed-out program asks the API nothing more.
    std::this_thread::sleep_for(kQuickPaces * kQuickPace);
    EXPECT_EQ(world.storefront_requests(), after);
    EXPECT_TRUE(program.running());
    program.stop();
}

// Ctrl+Q takes the window off the screen at once; the quit's wait for the held renewal happens out of sight.
TEST_F(ApiWorldTest, CtrlQHidesTheWindowAtOnceWhileTheQuitWaitsForAHeldRenewal) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    world.fault("POST", "/oauth/token", {.body = "{}", .head_delay = 60s});
    Profile profile;
    Program program(profile, {}, world_environment_on(display));
    const auto windows = wait_for_windows(display.name(), program, profile);
    ASSERT_EQ(windows.size(), 1u) << program.standard_error();
    ASSERT_TRUE(eventually([&] { return world.arrived("/oauth/token") >= 1; })) << profile.log_text();

    const QString id = QString::number(windows.front());
    ASSERT_TRUE(xdotool(display.name(), {"windowfocus", "--sync", id}));
    ASSERT_TRUE(xdotool(display.name(), {"key", "ctrl+q"}));
    const auto pressed = Clock::now();
    ASSERT_TRUE(eventually([&] { return windows_of(display.name(), program.pid()).empty(); }, 10s));
    const auto unmapped = Clock::now();
    // Gone while the quit still waits its 3 s for the renewal.
    EXPECT_TRUE(program.running());
    std::printf("the window was unmapped %lld ms after Ctrl+Q\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(unmapped - pressed).count()));
    EXPECT_EQ(program.wait_for_exit(10s), 0) << profile.log_text();
    EXPECT_GE(Clock::now() - unmapped, 1s) << "the quit did not wait for the renewal out of sight";
    EXPECT_EQ(program.standard_error(), "");
}

// A signal that asks the program to end quits it as Ctrl+Q does: the renewal that answers within the
// quit's wait is stored, the socket file goes, the exit status is 0.
TEST_F(ApiWorldTest, ASignalToEndQuitsAsCtrlQDoesAndStoresTheRenewalThatAnswersMeanwhile) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string name = ::sigabbrev_np(signal);
        store_login(std::string(loopback_world::World::kRefreshToken));
        const std::string rotated = "rt-late-" + name;
        world.fault("POST", "/oauth/token",
                    {.body = R"({"access_token": "at-late", "refresh_token": ")" + rotated +
                             R"(", "expires_in": 3600, "token_type": "Bearer"})",
                     .head_delay = 2s},
                    1);
        const auto asked = world.arrived("/oauth/token");
        Profile profile;
        Program program(profile, {}, world_environment());
        ASSERT_TRUE(eventually([&] { return world.arrived("/oauth/token") > asked; }))
            << name << profile.log_text();
        // The renewal comes after the program set up its quit on signals.
        ::kill(static_cast<pid_t>(program.pid()), signal);
        const auto sent = Clock::now();
        EXPECT_EQ(program.wait_for_exit_until(sent + 5s), 0) << name << profile.log_text();
        EXPECT_NE(profile.log_text().find("quitting on a signal signal=" + name), std::string::npos)
            << name << profile.log_text();
        EXPECT_EQ(stored_login(), rotated) << name;
        EXPECT_FALSE(std::filesystem::exists(profile.socket_path())) << name;
        EXPECT_EQ(program.standard_error(), "") << name;
    }
}

// The loopback world with its odd names, as `loopback-world --odd-names` serves it.
loopback_world::Data oddly_named() {
    auto data = loopback_world::seed();
    loopback_world::rename_oddly(data);
    return data;
}

// How the where label of Home's last "For you" row is drawn: its ink left and right of the separator "·",
// a dot alone in its columns with a space's gap on each side.
struct WhereLabel {
    QRect row;
    int before_dot = 0;  // pixels from the label's first ink to the dot
    int after_dot = 0;   // from the dot to the label's last ink
};

// The last "For you" row is the lowest white box (Home's rows and cards are, the page is not) along a
// column just inside the rows' right end, past any card, with the label drawn at the row's right end;
// none until that row is a mention's and a dot in its label is drawn.
std::optional<WhereLabel> last_where_label(const QImage& screen, const QRect& frame) {
    constexpr QRgb kRow = 0xffffff;
    const auto white = [&](int x, int y) { return (screen.pixel(x, y) & 0xffffff) == kRow; };
    const auto ink = [&](int x, int y) { return qGray(screen.pixel(x, y)) < 215; };
    const int scan = frame.right() - 40;
    QRect row;
    for (int y = frame.top() + 100, run = 0; y <= frame.bottom(); ++y) {
        run = white(scan, y) ? run + 1 : 0;
        if (run >= 40) row = QRect(QPoint(scan, y - run + 1), QPoint(scan, y));
    }
    if (row.isNull()) return std::nullopt;
    // Across the row above its text: its padding is white from end to end.
    const int above_text = row.top() + 5;
    int left = scan;
    int right = scan;
    while (left > frame.left() && white(left - 1, above_text)) --left;
    while (right < frame.right() && white(right + 1, above_text)) ++right;
    row.setLeft(left);
    row.setRight(right);
    // A mention's row: its avatar's disc fills where the other rows' line icons leave the row white. The
    // first server's rows come first, so the last row with a mention is the one of the server named in
    // Hebrew.
    if (white(row.left() + 16, row.center().y())) return std::nullopt;
    // The label's columns: from the row's last ink leftwards, until a gap wider than any within the label.
    std::vector<bool> inked(static_cast<std::size_t>(row.width()), false);
    std::vector<int> ink_rows(inked.size(), 0);
    for (int x = row.left(); x <= row.right(); ++x) {
        for (int y = row.top() + 2; y <= row.bottom() - 2; ++y) {
            if (!ink(x, y)) continue;
            inked[static_cast<std::size_t>(x - row.left())] = true;
            ++ink_rows[static_cast<std::size_t>(x - row.left())];
        }
    }
    const int count = static_cast<int>(inked.size());
    int last = count - 1;
    while (last >= 0 && !inked[static_cast<std::size_t>(last)]) --last;
    if (last < 0) return std::nullopt;
    int first = last;
    for (int gap = 0, x = last - 1; x >= 0 && gap < 20; --x) {
        gap = inked[static_cast<std::size_t>(x)] ? 0 : gap + 1;
        if (gap == 0) first = x;
    }
    // Runs of inked columns within the label; the dot is a narrow, short one with four blank columns or more
    // on each side.
    std::optional<std::pair<int, int>> dot;
    for (int x = first; x <= last;) {
        if (!inked[static_cast<std::size_t>(x)]) {
            ++x;
            continue;
        }
        int end = x;
        int tallest = 0;
        while (end <= last && inked[static_cast<std::size_t>(end)]) {
            tallest = std::max(tallest, ink_rows[static_cast<std::size_t>(end)]);
            ++end;
        }
        const auto blank = [&](int from, int to) {
            for (int i = from; i <= to; ++i) {
                if (i < 0 || i >= count || inked[static_cast<std::size_t>(i)]) return false;
            }
            return true;
        };
        if (end - x <= 4 && tallest <= 4 && blank(x - 4, x - 1) && blank(end, end + 3)) dot = {x, end - 1};
        x = end;
    }
    if (!dot) return std::nullopt;
    return WhereLabel{row, dot->first - first, last - dot->second};
}

// Signed in to the world with its odd names, Home's "For you" row for the mention on the server named in
// Hebrew reads "מועדון הספר · #unico" left to right: the server's two words before the separator, the
// channel after it. Turned around by the name that leads it, it read "unico# · מועדון הספר".
TEST_F(ApiWorldTest, WithTheOddNamesHomesWhereLabelReadsTheRightToLeftServerFirst) {
    XDisplay display(QSize(1600, 1000));
    if (!can_run_here(display, {"xdotool"})) return;
    loopback_world::World odd(oddly_named());
    ASSERT_TRUE(process_tests::store_login(odd.issuer(), std::string(loopback_world::World::kRefreshToken)));
    QProcessEnvironment env;
    env.insert("TAVIX_AUTH_ISSUER", QString::fromStdString(odd.issuer()));
    env.insert("TAVIX_API_RESOURCE", QString::fromStdString(odd.resource()));
    Profile profile;
    Program program(profile, {"--window-size", "1440x900"}, display.environment(env));
    const auto windows = wait_for_windows(display.name(), program, profile);
    ASSERT_FALSE(windows.empty()) << program.standard_error() << profile.log_text();
    const QRect frame = window_geometry(display.name(), windows.front());
    // The first server opens at sign-in; Home is the rail's first button.
    ASSERT_TRUE(eventually([&] { return odd.arrived("/v1/storefront/guilds/g-quiet") >= 1; }))
        << profile.log_text();
    ASSERT_TRUE(xdotool(display.name(), {"mousemove", QString::number(frame.x() + 28),
                                         QString::number(frame.y() + 70), "click", "1"}));
    // Off the rows, so that none is drawn hovered.
    ASSERT_TRUE(xdotool(display.name(), {"mousemove", QString::number(frame.x() + 28),
                                         QString::number(frame.bottom() - 150)}));
    QImage screen;
    std::optional<WhereLabel> label;
    const auto read = [&] {
        screen = grab_screen(display.name());
        label = last_where_label(screen, frame);
        return label.has_value();
    };
    ASSERT_TRUE(eventually(read, 20s)) << "no \"For you\" row with a where label was drawn\n"
                                       << keep_picture(screen, "home") << profile.log_text();
    // Its reading once Home has settled: the same on two grabs a second apart.
    std::optional<WhereLabel> before;
    ASSERT_TRUE(eventually(
        [&] {
            before = label;
            std::this_thread::sleep_for(1s);
            return read() && before->row == label->row && before->before_dot == label->before_dot &&
                   before->after_dot == label->after_dot;
        },
        20s))
        << keep_picture(screen, "home");
    keep(screen, "home-odd-names");
    std::printf("the where label: %d px of ink before its dot, %d px after it\n", label->before_dot,
                label->after_dot);
    // The server's name is the wider part: its two words, against "#unico".
    EXPECT_GT(label->before_dot, label->after_dot + 8)
        << "the where label of the last row reads the channel first: " << label->before_dot
        << " px of ink before the dot, " << label->after_dot << " px after it\n"
        << keep_picture(screen.copy(label->row), "where-label");
    program.stop();
    EXPECT_EQ(program.standard_error(), "");
}

// The first reading's list of servers answers at offsets before the quit is asked, and once the quit has
// begun, while the reading's next steps would be on their way on another thread: from the ask on, the API
// sees no request. The program's main thread is held back (so a quit that ends the calls only later leaves
// time for more), and the program is stopped the moment the quit's first steps end, removing the instance
// socket, so that every request sent before is counted before it goes on; its main thread stays stopped
// while the rest of it goes on.
TEST_F(ApiWorldTest, FromTheMomentAQuitIsAskedTheApiIsAskedNothingWhereverAnAnswerLands) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    const std::string servers(kGuilds);
    int requests_in_the_sweep = 0;
    for (const bool by_signal : {false, true}) {
        // Milliseconds before the ask; none: once the quit has begun.
        for (const std::optional<int> answered_before :
             std::initializer_list<std::optional<int>>{10, 2, 0, std::nullopt}) {
            const std::string run = std::string(by_signal ? "SIGTERM" : "Ctrl+Q") + ", the answer " +
                                    (answered_before ? std::to_string(*answered_before) + " ms before the ask"
                                                     : std::string("once the quit has begun"));
            SCOPED_TRACE(run);
            store_login(std::string(loopback_world::World::kRefreshToken));
            world.hold("GET", servers);
            auto env = world_environment();
            env.insert("TAVIX_API_POLL_MS", QString::number(kSlowPace.count()));
            Profile profile;
            Program program(profile, {}, display.environment(env));
            const auto windows = wait_for_windows(display.name(), program, profile);
            ASSERT_FALSE(windows.empty()) << program.standard_error() << profile.log_text();
            ASSERT_TRUE(eventually([&] { return world.held("GET", servers) == 1; })) << profile.log_text();
            if (!by_signal) {
                ASSERT_TRUE(
                    xdotool(display.name(), {"windowfocus", "--sync", QString::number(windows.front())}));
            }
            const auto before = world.storefront_requests();
            MainThreadGate gate(program.pid());
            ASSERT_TRUE(gate.attached()) << "the program's main thread could not be held";
            if (answered_before) {
                world.release("GET", servers);
                std::this_thread::sleep_for(std::chrono::milliseconds(*answered_before));
            }
            if (by_signal) {
                ASSERT_EQ(::kill(static_cast<pid_t>(program.pid()), SIGTERM), 0);
            } else {
                ASSERT_TRUE(xdotool(display.name(), {"key", "ctrl+q"}));
            }
            const bool asked = wait_for_removal(profile.socket_path(), 60s);
            if (asked) ::kill(static_cast<pid_t>(program.pid()), SIGSTOP);
            gate.close();
            ASSERT_TRUE(asked) << "the quit did not begin\n" << profile.log_text();
            // Waiting for the reading's thread when the program goes on, ahead of its main thread.
            if (!answered_before) world.release("GET", servers);
            const auto at_the_ask = settled_storefront_requests();
            // The program goes on, its main thread throttled again: the reading's next step, ahead of the
            // main thread's, has come or never will; then the rest of the quit at the program's own pace.
            ::kill(static_cast<pid_t>(program.pid()), SIGCONT);
            gate.throttle();
            (void)settled_storefront_requests();
            gate.open();
            EXPECT_EQ(program.wait_for_exit(30s), 0) << program.standard_error() << profile.log_text();
            EXPECT_EQ(settled_storefront_requests(), at_the_ask)
                << "the API was asked something after the quit was asked\n"
                << profile.log_text();
            requests_in_the_sweep += static_cast<int>(at_the_ask - before);
        }
    }
    // The sweep is about reads under way: the answers did lead to more requests somewhere in it.
    EXPECT_GT(requests_in_the_sweep, 0);
    std::printf("requests between an answer and the quit's ask, in the whole sweep: %d\n",
                requests_in_the_sweep);
}

}  // namespace
}  // namespace process_tests
