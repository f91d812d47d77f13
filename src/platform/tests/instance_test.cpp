#include "platform/instance.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>

#include "framework/main_thread.h"
#include "platform/log_capture.h"
#include "test_support/temp_dir.h"

namespace platform::instance {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(InstanceTest, SocketNameHashesTheConfigPathBytesAsTheyStand) {
    EXPECT_EQ(socket_name("").value(), "com.penvor.tavix-cbf29ce484222325.sock");
    // Case and separators are part of the name: no normalising.
    EXPECT_NE(socket_name("/home/A/config").value(), socket_name("/home/a/config").value());
    EXPECT_NE(socket_name("/home/a/config").value(), socket_name("/home/a/config/").value());
    EXPECT_FALSE(socket_name(fs::path(std::string("/x\0y", 4))));
}

TEST(InstanceTest, ActivationLinesAreWrittenCompactAndReadStrictly) {
    EXPECT_EQ(render_activation_line({}), "{\"urls\":[]}\n");
    EXPECT_EQ(render_activation_line({{"a", "b"}}), "{\"urls\":[\"a\",\"b\"]}\n");
    EXPECT_EQ(render_activation_line({{"q\"\\\n\x01ç"}}), "{\"urls\":[\"q\\\"\\\\\\n\\u0001ç\"]}\n");

    struct Case {
        std::string line;
        std::optional<std::vector<std::string>> urls;
        std::string error;
    };
    const Case cases[] = {
        {"{\"urls\":[\"a\"],\"extra\":{\"x\":1}}\n", std::vector<std::string>{"a"}, ""},
        {"  [[\"a\",\"b\"]]\n", std::vector<std::string>{"a", "b"}, ""},
        {"{}\n", std::nullopt, "missing field `urls` at line 1 column 2"},
        {"{\"urls\":\"a\"}\n", std::nullopt,
         "invalid type: string \"a\", expected a sequence at line 1 column 11"},
        {"{\"urls\":[\"a\"]} x\n", std::nullopt, "trailing characters at line 1 column 16"},
        {"{\"urls\":[],\"urls\":[]}\n", std::nullopt, "duplicate field `urls` at line 1 column 17"},
        {"{\"urls\":[], \"x\": [1,}\n", std::nullopt, "expected value at line 1 column 21"},
        {"7\n", std::nullopt, "invalid type: integer `7`, expected struct Activation at line 1 column 1"},
    };
    // The running instance's answer: its own two lines, byte for byte, and nothing else.
    EXPECT_EQ(render_answer_line(Answer::Taken), "taken\n");
    EXPECT_EQ(render_answer_line(Answer::Quitting), "quitting\n");
    EXPECT_EQ(parse_answer("taken\n"), Answer::Taken);
    EXPECT_EQ(parse_answer("quitting\n"), Answer::Quitting);
    for (const char* not_an_answer : {"", "taken", "taken\n\n", " taken\n", "Taken\n", "quitting\r\n",
                                      "{\"urls\":[]}\n", "taken\nquitting\n"}) {
        EXPECT_EQ(parse_answer(not_an_answer), std::nullopt) << not_an_answer;
    }

    for (const auto& c : cases) {
        const auto parsed = parse_activation(c.line);
        if (c.urls) {
            ASSERT_TRUE(parsed) << c.line << parsed.error().display();
            EXPECT_EQ(parsed->urls, *c.urls);
        } else {
            ASSERT_FALSE(parsed) << c.line;
            EXPECT_EQ(parsed.error().display(), c.error) << c.line;
        }
    }
}

// Sends `bytes` over a fresh socket pair and reads it back as an activation.
std::optional<Activation> read_bytes(const std::string& bytes, ReaderLimits limits = {}) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    Connection reader(fds[0]);
    std::thread writer([fd = fds[1], bytes] {
        Connection c(fd);
        (void)c.write_all(bytes);
    });
    auto result = read_activation(reader, limits);
    writer.join();
    return result;
}

TEST(InstanceTest, TheReaderTakesOneBoundedUtf8Line) {
    const std::string max_json = "{\"urls\":[\"" + std::string(65535 - 13, 'x') + "\"]}";
    ASSERT_EQ(max_json.size(), 65535u);
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::size_t> urls;
        std::string warning;
    };
    const Case cases[] = {
        {"65535 bytes and a line feed", max_json + "\n", 1, ""},
        {"65536 bytes without a line feed", std::string(65536, ' '), std::nullopt,
         "ignored an activation cut short or over 65536 bytes"},
        {"only the first line", "{\"urls\":[\"a\"]}\n{\"urls\":[\"b\",\"c\"]}\n", 1, ""},
        {"closed mid-line", "{\"urls\":[", std::nullopt,
         "ignored an activation cut short or over 65536 bytes"},
        {"nothing at all", "", std::nullopt, ""},
        {"invalid JSON", "{\"urls\":[}\n", std::nullopt, "ignored an invalid activation"},
        {"invalid UTF-8", "{\"urls\":[\"\xff\"]}\n", std::nullopt,
         "ignored an activation that did not arrive"},
    };
    for (const auto& c : cases) {
        log::Capture capture;
        const auto activation = read_bytes(c.bytes);
        EXPECT_EQ(activation ? std::optional(activation->urls.size()) : std::nullopt, c.urls) << c.name;
        if (c.warning.empty()) {
            EXPECT_TRUE(capture.events().empty()) << c.name;
        } else {
            ASSERT_EQ(capture.events().size(), 1u) << c.name;
            EXPECT_EQ(capture.events()[0].message, c.warning) << c.name;
            EXPECT_EQ(capture.events()[0].target, "platform::instance") << c.name;
        }
    }
}

TEST(InstanceTest, ASilentConnectionLosesItsReaderAtTheDeadline) {
    log::Capture capture;
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    Connection silent_peer(fds[1]);
    ReaderLimits limits;
    limits.read_deadline = 50ms;
    Connection reader(fds[0]);
    EXPECT_FALSE(read_activation(reader, limits));
    ASSERT_EQ(capture.events().size(), 1u);
    EXPECT_EQ(capture.events()[0].message, "ignored an activation that did not arrive");
}

// Waits, bounded, until another thread's log has `message`.
bool logged(const log::Capture& capture, std::string_view message) {
    for (int i = 0; i < 30'000; ++i) {
        if (capture.has(log::Level::Warn, "platform::instance", message)) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Waits, bounded, until a job waits for the main thread (a launch the listener read, here).
bool eventually_pending_main_job() {
    for (int i = 0; i < 30'000; ++i) {
        if (framework::pending_main_jobs() > 0) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

class HandOverTest : public ::testing::Test {
protected:
    InstanceOptions options() const { return InstanceOptions{.socket_folder = folder.path()}; }
    [[nodiscard]] fs::path socket_path() const { return folder / socket_name(config).value(); }

    // This launch's listener, as the first launch on the profile.
    std::shared_ptr<Listener> become_primary() {
        auto first = ensure_single_instance(config, {}, options());
        EXPECT_TRUE(first && std::holds_alternative<Primary>(*first));
        return first && std::holds_alternative<Primary>(*first) ? std::get<Primary>(*first).listener
                                                                : nullptr;
    }
    // Listens as the primary, this thread its main thread; the links of the launches it takes land in
    // `links_received`.
    void listen(std::shared_ptr<Listener> listener, ReaderLimits limits = {}) {
        auto [sender, receiver] = framework::UnboundedChannel<PendingLaunch>::create();
        launches_ = std::move(receiver);
        auto [links, links_receiver] = framework::UnboundedChannel<LaunchLinks>::create();
        links_ = std::move(links_receiver);
        links_.set_handler([this](LaunchLinks links) {
            links_received.push_back(std::move(links));
            if (after_links) after_links();
        });
        take_launches(launches_, links, quit_asked());
        spawn_instance_listener(std::move(listener), sender, quit_asked(), std::move(limits));
    }
    QuitAsked quit_asked() {
        return [this] { return quitting.load(); };
    }
    // The primary ends: what it read and had not taken goes with it.
    void end_primary() { launches_.close(); }

    // A later launch on a thread of its own, its result once this thread, the primary's main thread, has
    // run its queue until the launch ended.
    base::Result<Instance> launch(const Activation& activation) { return launch(activation, options()); }
    base::Result<Instance> launch(const Activation& activation, const InstanceOptions& with) {
        auto launched = start_launch(activation, with);
        return serve_until(launched);
    }
    std::future<base::Result<Instance>> start_launch(const Activation& activation,
                                                     const InstanceOptions& with) {
        return std::async(std::launch::async, [this, activation, with] {
            return ensure_single_instance(config, activation, with);
        });
    }
    base::Result<Instance> serve_until(std::future<base::Result<Instance>>& launched) {
        while (launched.wait_for(1ms) != std::future_status::ready) framework::run_until_idle();
        return launched.get();
    }

    test_support::TempDir folder;
    const fs::path config = folder / "home" / "config";
    std::vector<LaunchLinks> links_received;
    // Runs on the main thread once links were delivered (where the window comes forward).
    std::function<void()> after_links;
    std::atomic<bool> quitting = false;

private:
    framework::Receiver<PendingLaunch> launches_;
    framework::Receiver<LaunchLinks> links_;
};

bool handed_over(const base::Result<Instance>& launched) {
    return launched && std::holds_alternative<HandedOver>(*launched);
}
bool primary(const base::Result<Instance>& launched) {
    return launched && std::holds_alternative<Primary>(*launched);
}

TEST_F(HandOverTest, ASecondLaunchHandsItsLinksToThePrimaryOnceItsMainThreadTookThem) {
    listen(become_primary());

    // The launch ends only once the links are through: this thread has delivered them by then.
    auto second = launch({{"tavix://settings", "tavix://home"}});
    ASSERT_TRUE(second) << second.error().display();
    EXPECT_TRUE(std::holds_alternative<HandedOver>(*second));
    EXPECT_EQ(links_received, (std::vector<LaunchLinks>{{"tavix://settings", "tavix://home"}}));
    // A launch without links still hands over: the primary only comes forward.
    ASSERT_TRUE(handed_over(launch({})));
    EXPECT_EQ(links_received.size(), 2u);
    EXPECT_EQ(links_received[1], LaunchLinks{});

    // Another config folder gets another socket, so it runs side by side.
    auto other = ensure_single_instance(folder / "other" / "config", {}, options());
    ASSERT_TRUE(primary(other));
}

// The quit is asked at each step of a hand-over in turn; the launch is never taken, so it takes the
// primary's place once the quitting one has stopped serving (its quit's first steps).
TEST_F(HandOverTest, ALaunchToAPrimaryThatQuitsBeforeItsMainThreadTookItBecomesThePrimary) {
    enum class Ask {
        BeforeTheLaunch,
        WithTheLaunchReadButNotActedOn,
        AndThePrimaryEndsWithIt,
        InTheTurnTheLaunchComes,
        OnceTheWindowCameForward,
    };
    const struct {
        const char* name;
        Ask ask;
        bool links_delivered;
    } cases[] = {
        {"quit asked before the launch is read", Ask::BeforeTheLaunch, false},
        {"quit asked with the launch read, not yet acted on", Ask::WithTheLaunchReadButNotActedOn, false},
        {"the primary ends with the launch read, not yet acted on", Ask::AndThePrimaryEndsWithIt, false},
        // As a quit's key that waits behind the launch in the same turn of the event loop.
        {"quit asked in the turn the launch comes, after it", Ask::InTheTurnTheLaunchComes, false},
        // The window the quit takes away next is no window for the launch.
        {"quit asked once the links were delivered, before the answer", Ask::OnceTheWindowCameForward, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log::Capture capture;
        test_support::TempDir sockets;
        const InstanceOptions in_here{.socket_folder = sockets.path()};
        quitting = false;
        links_received.clear();
        auto first = ensure_single_instance(config, {}, in_here);
        ASSERT_TRUE(primary(first));
        const auto listener = std::get<Primary>(*first).listener;
        listen(listener);
        if (c.ask == Ask::BeforeTheLaunch) quitting = true;
        after_links = [this, &c] {
            if (c.ask == Ask::OnceTheWindowCameForward) quitting = true;
        };

        auto launched = start_launch({{"tavix://home"}}, in_here);
        if (c.ask != Ask::BeforeTheLaunch && c.ask != Ask::OnceTheWindowCameForward) {
            // Read, and waiting for this thread: the quit comes before it has a turn.
            ASSERT_TRUE(eventually_pending_main_job());
            if (c.ask == Ask::InTheTurnTheLaunchComes) {
                framework::post_to_main([this] { quitting = true; });
            } else {
                quitting = true;
            }
            if (c.ask == Ask::AndThePrimaryEndsWithIt) end_primary();
        }
        // The primary has its turn and says it is quitting (or closes without an answer, and says so to
        // the launch's next try), unless it took the launch; then the quit's first steps stop the listener.
        for (int i = 0; i < 30'000 && launched.wait_for(1ms) != std::future_status::ready; ++i) {
            framework::run_until_idle();
            if (capture.has(log::Level::Info, "platform::instance",
                            "the running instance is quitting; taking its place once it is gone"))
                break;
        }
        listener->stop();
        auto second = serve_until(launched);
        ASSERT_TRUE(second) << second.error().display();
        EXPECT_TRUE(std::holds_alternative<Primary>(*second))
            << "the launch was handed to a quitting primary";
        EXPECT_EQ(links_received.size(), c.links_delivered ? 1u : 0u)
            << "the links reached the window of a quitting primary";
    }
}

// The primary's main thread never takes the launch (it is hung): the launch gives up once its wait is out.
TEST_F(HandOverTest, ALaunchGivesUpOnAPrimaryThatNeverAnswers) {
    listen(become_primary());
    InstanceOptions brief = options();
    brief.answer_wait = 1s;
    const auto launched = ensure_single_instance(config, {{"tavix://home"}}, brief);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().display(),
              "the running instance neither took the launch nor was gone after 1 s");
}

TEST_F(HandOverTest, AStoppedPrimaryTakesNoMoreLaunchesAndLeavesNoSocket) {
    auto listener = become_primary();
    ASSERT_TRUE(listener);
    listen(listener);
    ASSERT_TRUE(handed_over(launch({{"tavix://home"}})));

    listener->stop();
    EXPECT_FALSE(fs::exists(socket_path()));
    // Its thread ends, and with it the last other hold on the listener.
    const std::weak_ptr<Listener> held = listener;
    listener.reset();
    for (int i = 0; i < 500 && !held.expired(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(held.expired()) << "the listener thread still accepts";

    // The next launch becomes the primary itself.
    auto next = ensure_single_instance(config, {}, options());
    ASSERT_TRUE(next && std::holds_alternative<Primary>(*next));
    EXPECT_TRUE(fs::exists(socket_path()));
}

TEST_F(HandOverTest, StoppingLeavesTheSocketOfALaterPrimaryAtThePath) {
    auto gone = become_primary();
    ASSERT_TRUE(gone);
    // Its file removed by hand, the path goes to a later launch while the first still runs.
    fs::remove(socket_path());
    auto later = become_primary();
    ASSERT_TRUE(later);
    listen(later);
    gone->stop();
    EXPECT_TRUE(fs::exists(socket_path()));
    ASSERT_TRUE(handed_over(launch({{"tavix://home"}})));
    EXPECT_EQ(links_received, std::vector<LaunchLinks>{{"tavix://home"}});
    later->stop();
}

TEST_F(HandOverTest, AStaleSocketLeftByAGonePrimaryIsTakenOver) {
    const fs::path path = folder / socket_name(config).value();
    {
        // Bound but never listening, then closed: the file stays, nobody answers.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(fs::exists(path));
    auto instance = ensure_single_instance(config, {}, options());
    ASSERT_TRUE(instance) << instance.error().display();
    EXPECT_TRUE(std::holds_alternative<Primary>(*instance));
}

TEST_F(HandOverTest, LaunchesStartedAtOnceGiveExactlyOnePrimary) {
    constexpr int kLaunches = 6;
    std::vector<std::future<base::Result<Instance>>> launches;
    std::promise<void> go;
    auto start = go.get_future().share();
    for (int i = 0; i < kLaunches; ++i) {
        launches.push_back(std::async(std::launch::async, [&, start] {
            start.wait();
            return ensure_single_instance(config, {}, options());
        }));
    }
    go.set_value();
    // The one that becomes the primary serves the others, with this thread as its main thread.
    std::vector<std::optional<base::Result<Instance>>> results(kLaunches);
    for (int ended = 0; ended < kLaunches;) {
        for (int i = 0; i < kLaunches; ++i) {
            if (results[i] || launches[i].wait_for(1ms) != std::future_status::ready) continue;
            results[i] = launches[i].get();
            ++ended;
            if (primary(*results[i])) listen(std::get<Primary>(**results[i]).listener);
        }
        framework::run_until_idle();
    }
    int primaries = 0;
    for (const auto& result : results) {
        ASSERT_TRUE(*result) << result->error().display();
        primaries += primary(*result) ? 1 : 0;
    }
    EXPECT_EQ(primaries, 1);
    EXPECT_EQ(links_received.size(), static_cast<std::size_t>(kLaunches - 1));
}

// Runs the main thread's queue until `received` holds `count` launches (bounded by the run's own cap).
void receive(std::vector<LaunchLinks>& received, std::size_t count) {
    while (received.size() < count) ASSERT_TRUE(framework::run_until_idle());
}

// What a local stream socket's send buffer holds here, as the kernel reports it.
std::size_t local_send_buffer_bytes() {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return std::size_t{1} << 20;
    int bytes = 0;
    socklen_t size = sizeof bytes;
    const bool read = ::getsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &bytes, &size) == 0 && bytes > 0;
    ::close(pair[0]);
    ::close(pair[1]);
    return read ? static_cast<std::size_t>(bytes) : std::size_t{1} << 20;
}

std::size_t count_of(const log::Capture& capture, std::string_view message) {
    std::size_t n = 0;
    for (const auto& event : capture.events()) n += event.message == message ? 1 : 0;
    return n;
}

TEST_F(HandOverTest, EightLaunchesBeingReadAreTheMostAndALaterOneIsDropped) {
    log::Capture capture;
    ReaderLimits limits;
    limits.read_deadline = 60s;
    listen(become_primary(), limits);

    const fs::path path = socket_path();
    std::vector<Connection> silent;
    for (int i = 0; i < 8; ++i) silent.push_back(Connection::connect(path).value());
    auto ninth = Connection::connect(path).value();
    (void)ninth.write_all(render_activation_line({{"tavix://ninth"}}));
    ASSERT_TRUE(logged(capture, "dropped a launch: 8 are being read"));

    // A reader that is done frees its slot for the next launch.
    silent.front().close();
    constexpr std::string_view kDropped = "dropped a launch: 8 are being read";
    for (int tries = 0; links_received.empty(); ++tries) {
        ASSERT_LT(tries, 1000) << "no reader slot came free";
        const std::size_t dropped = count_of(capture, kDropped);
        auto later = Connection::connect(path).value();
        (void)later.write_all(render_activation_line({{"tavix://later"}}));  // a dropped one may fail
        later.close();
        // Each try is either dropped, with one more warning, or read and delivered.
        for (int wait = 0; links_received.empty() && count_of(capture, kDropped) == dropped; ++wait) {
            ASSERT_LT(wait, 30'000) << "a launch was neither dropped nor delivered";
            framework::run_until_idle();
            std::this_thread::sleep_for(1ms);
        }
    }
    EXPECT_EQ(links_received, std::vector<LaunchLinks>{{"tavix://later"}});
}

TEST_F(HandOverTest, AFailingAcceptWarnsOnceAndTheListenerCarriesOn) {
    auto listener = become_primary();
    log::Capture capture;

    // The launch waits in the backlog while the process has no descriptor left for it.
    auto launch = Connection::connect(socket_path()).value();
    ASSERT_TRUE(launch.write_all(render_activation_line({{"tavix://waited"}})));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest_free = ::dup(0);
    ASSERT_GE(lowest_free, 0);
    ::close(lowest_free);
    std::atomic<int> failures{0};
    ReaderLimits limits;
    limits.after_failed_accept = [&] {
        if (failures.fetch_add(1) + 1 == 5) ::setrlimit(RLIMIT_NOFILE, &saved);
    };
    const rlimit none_left{static_cast<rlim_t>(lowest_free), saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none_left), 0);
    listen(listener, limits);

    receive(links_received, 1);
    EXPECT_EQ(links_received, std::vector<LaunchLinks>{{"tavix://waited"}});
    EXPECT_EQ(failures.load(), 5);
    EXPECT_EQ(count_of(capture, "accepting launches fails; retrying"), 1u);
}

TEST_F(HandOverTest, AHandOverWhoseWriteFailsIsRetriedAndOnlyThenGivenUp) {
    const struct {
        std::string name;
        int closed_unread;  // connections the primary drops before reading one
        bool handed_over;
    } cases[] = {
        {"the primary drops two, then reads", 2, true},
        {"the primary drops every attempt", 3, false},
    };
    for (const auto& c : cases) {
        test_support::TempDir sockets;
        const fs::path path = sockets / socket_name(config).value();
        auto listener = Listener::create(path, false);
        ASSERT_TRUE(listener) << listener.error().display();
        // Far more than a socket buffer holds, so each write is still under way when the primary closes.
        const std::string link = "tavix://" + std::string(4 * local_send_buffer_bytes(), 'x');
        std::string read;
        std::thread primary([&] {
            for (int i = 0; i < c.closed_unread; ++i) listener->accept().value().close();
            if (c.handed_over) {
                auto connection = listener->accept();
                char buffer[65536];
                const auto deadline = std::chrono::steady_clock::now() + 60s;
                while (!read.ends_with('\n')) {
                    auto n = connection->read_some(buffer, sizeof buffer, deadline);
                    if (!n || *n == 0) break;
                    read.append(buffer, *n);
                }
                (void)connection->write_all(render_answer_line(Answer::Taken));
            }
        });
        auto launch = ensure_single_instance(
            config, {{link}},
            InstanceOptions{.socket_folder = sockets.path(), .attempts = 3, .retry_wait = 1ms});
        // A launch that gave up early leaves the primary waiting: these let it end.
        std::vector<Connection> unblock;
        for (int i = 0; i <= c.closed_unread; ++i) {
            if (auto extra = Connection::connect(path)) unblock.push_back(std::move(*extra));
        }
        unblock.clear();
        primary.join();
        if (c.handed_over) {
            ASSERT_TRUE(launch) << c.name << ": " << launch.error().display();
            EXPECT_TRUE(std::holds_alternative<HandedOver>(*launch)) << c.name;
            EXPECT_EQ(read, render_activation_line({{link}})) << c.name;
        } else {
            ASSERT_FALSE(launch) << c.name;
            EXPECT_TRUE(launch.error().display().starts_with("handing the launch over")) << c.name;
        }
    }
}

// Runs only as root, which can connect as another user; CI runs as root, so it runs there.
TEST_F(HandOverTest, LaunchesFromAnotherUserAreDropped) {
    if (::getuid() != 0) GTEST_SKIP() << "runs only as root: connecting as another user needs it";
    auto listener = become_primary();
    ASSERT_TRUE(listener);
    ::chmod(folder.path().c_str(), 0755);
    log::Capture capture;
    listen(listener);

    const std::string path = socket_path().string();
    ::chmod(path.c_str(), 0777);  // past the file's own permission, so the uid check is what stops it
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setuid(65534) != 0) ::_exit(2);
        auto c = Connection::connect(path);
        if (!c) ::_exit(3);
        ::_exit(c->write_all("{\"urls\":[\"tavix://x\"]}\n") ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The primary closes the connection unread; the write may or may not get through before that.
    ASSERT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 4) << WEXITSTATUS(status);
    // The user's own launch still gets through afterwards.
    ASSERT_TRUE(handed_over(launch({{"tavix://mine"}})));
    EXPECT_EQ(links_received, std::vector<LaunchLinks>{{"tavix://mine"}});
    EXPECT_TRUE(capture.has(log::Level::Warn, "platform::instance", "dropped a launch from another user"));
}

}  // namespace
}  // namespace platform::instance
