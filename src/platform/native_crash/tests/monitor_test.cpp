/*
 * Runs the crash monitor and the crash handler, mostly as real processes, and checks what they
 * leave behind: dumps, sockets, exit codes and error texts. NativeCrashTest spawns the helper
 * program as a client that starts its own monitor and then ends in the way asked for, or calls
 * start_crash_monitor with a monitor that misbehaves. MonitorTest starts the monitor directly, so
 * that the test process is the parent being served. Since a monitor can outlive its client for a
 * moment, the tests poll with eventually where they do not wait on the process itself.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "platform/local_socket.h"
#include "platform/native_crash/crash_handler.h"
#include "platform/native_crash/crash_request.h"
#include "platform/native_crash/native_crash.h"
#include "test_support/temp_dir.h"

extern char** environ;

namespace platform::native_crash {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<fs::path> dumps_in(const fs::path& folder) {
    std::vector<fs::path> found;
    // With the error code, a folder that does not exist counts as holding no dumps, so a test can
    // look before anything has created it.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".dmp") found.push_back(entry.path());
    }
    return found;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look, since the condition may have come true during the final sleep.
    return condition();
}

// With `environment` the program gets only that; without it this process's own.
pid_t spawn(const std::vector<std::string>& arguments,
            const std::optional<std::vector<std::string>>& environment = std::nullopt) {
    // posix_spawn wants writable char pointers ended by a null one. They point into the strings
    // passed in, so those are taken by reference and must stay alive and unchanged until the call.
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts) list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<std::string> copies = arguments;
    std::vector<std::string> variables = environment.value_or(std::vector<std::string>{});
    std::vector<char*> argv = pointers(copies);
    std::vector<char*> envp = pointers(variables);
    pid_t pid = 0;
    EXPECT_EQ(
        ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environment ? envp.data() : environ), 0);
    return pid;
}

// This process's environment without the variables that choose the socket's folder, then `chosen`.
std::vector<std::string> environment_choosing(const std::vector<std::string>& chosen) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // Left in place, an inherited TMPDIR would come before the chosen one, and a lookup takes
        // the first match.
        const std::string_view text(*variable);
        if (!text.starts_with("XDG_RUNTIME_DIR=") && !text.starts_with("TMPDIR="))
            variables.emplace_back(text);
    }
    variables.insert(variables.end(), chosen.begin(), chosen.end());
    return variables;
}

struct Ended {
    bool by_signal = false;
    int value = 0;  // the signal or the exit code
};

Ended wait_for(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
    return {false, WEXITSTATUS(status)};
}

class NativeCrashTest : public ::testing::Test {
protected:
    // Declared first because the two paths below are built from it. SetUp creates only the socket
    // folder; the crash folder is left to the code under test.
    test_support::TempDir temp;
    fs::path crashes = temp.path() / "crashes";
    fs::path sockets = temp.path() / "run";

    void SetUp() override { fs::create_directories(sockets); }

    pid_t start_client(const std::string& mode) {
        return spawn({TAVIX_CRASH_HELPER, "client", crashes.string(), sockets.string(), mode});
    }
    [[nodiscard]] bool no_socket_left() const {
        for (const auto& entry : fs::directory_iterator(sockets)) {
            if (entry.path().extension() == ".crash") return false;
        }
        return true;
    }
};

TEST_F(NativeCrashTest, AFaultLeavesOneDumpAndTheProcessDiesByItsSignal) {
    struct Case {
        const char* mode;
        int signal;
    };
    for (const Case c : {Case{"segv", SIGSEGV}, Case{"abort", SIGABRT}, Case{"fpe", SIGFPE}}) {
        SCOPED_TRACE(c.mode);
        // Clears the last case's dump, so that the count of one below belongs to this case alone.
        fs::remove_all(crashes);
        const Ended ended = wait_for(start_client(c.mode));
        EXPECT_TRUE(ended.by_signal);
        EXPECT_EQ(ended.value, c.signal);
        // Looked at once, without polling: the dump has to be in place before the crashing process
        // dies.
        const auto dumps = dumps_in(crashes);
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(fs::status(dumps[0]).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << "a dump holds the process's memory";
        EXPECT_TRUE(eventually([&] { return no_socket_left(); }));
    }
}

TEST_F(NativeCrashTest, ANormalEndWritesNoDumpAndTheMonitorRemovesItsSocket) {
    const Ended ended = wait_for(start_client("exit"));
    EXPECT_FALSE(ended.by_signal);
    EXPECT_EQ(ended.value, 0);
    EXPECT_TRUE(eventually([&] { return no_socket_left(); }));
    // Checked after the socket has gone; earlier, an empty folder could just mean that the monitor
    // was not done.
    EXPECT_TRUE(dumps_in(crashes).empty());
}

TEST_F(NativeCrashTest, AKillBySignalIsReportedToo) {
    const pid_t client = start_client("wait");
    // The handler is in place once the monitor's socket exists and a moment has passed
    // for the connection; a dump then follows the signal.
    ASSERT_TRUE(eventually([&] { return !no_socket_left(); }));
    std::this_thread::sleep_for(200ms);
    ::kill(client, SIGSEGV);
    const Ended ended = wait_for(client);
    EXPECT_TRUE(ended.by_signal);
    EXPECT_EQ(ended.value, SIGSEGV);
    EXPECT_EQ(dumps_in(crashes).size(), 1u);
}

TEST_F(NativeCrashTest, AnAskedForDumpIsWrittenAndAnswered) {
    const Ended ended = wait_for(start_client("request"));
    EXPECT_FALSE(ended.by_signal);
    // The helper exits with 7 only when its request succeeded, and with 1 otherwise, so 7 shows
    // that the process got its answer and went on running.
    EXPECT_EQ(ended.value, 7);
    EXPECT_EQ(dumps_in(crashes).size(), 1u);
}

TEST_F(NativeCrashTest, AnIndependentDebuggerReadsTheDump) {
    wait_for(start_client("segv"));
    const auto dumps = dumps_in(crashes);
    ASSERT_EQ(dumps.size(), 1u);
    // Batch mode loads the dump as a core file, prints the backtrace and quits. The test needs
    // lldb-16 on the PATH; error output is merged in, so a failed run shows in the message.
    const std::string command = "lldb-16 -b -c '" + dumps[0].string() + "' -o bt 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    ::pclose(pipe);
    EXPECT_NE(output.find("SIGSEGV"), std::string::npos) << output;
    EXPECT_NE(output.find("write_through_null"), std::string::npos) << output;
}

// Left to choose, the monitor listens in the user's runtime folder, or without one in a private folder
// of the user's under the shared temporary folder; the socket's mode lets no one else in, whatever the
// umask says.
TEST_F(NativeCrashTest, TheSocketIsTheUsersOwnInAFolderOfTheirOwn) {
    const fs::path runtime = temp.path() / "runtime";
    const fs::path shared = temp.path() / "tmp";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    fs::create_directories(shared);
    const struct {
        const char* what;
        std::vector<std::string> chosen;
        fs::path folder;
    } cases[] = {
        {"a runtime folder", {"XDG_RUNTIME_DIR=" + runtime.string(), "TMPDIR=" + shared.string()}, runtime},
        {"none", {"TMPDIR=" + shared.string()}, shared / ("tavix-" + std::to_string(::getuid()))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The child inherits the umask, and 0 masks nothing off, so a mode of 0600 has to be set
        // outright by the code under test. The umask belongs to the whole process and is put back
        // right after the spawn.
        const mode_t umask_was = ::umask(0);
        const pid_t client = spawn({TAVIX_CRASH_HELPER, "client", crashes.string(), "-", "wait"},
                                   environment_choosing(c.chosen));
        ::umask(umask_was);
        const fs::path socket = crash_socket_path(c.folder, client);
        const bool listening = eventually([&] { return fs::exists(socket); }, 5s);
        EXPECT_TRUE(listening) << "no socket at " << socket;
        struct stat info{};
        // The mode is set right after the socket is bound, in a folder where no one else can reach it.
        const bool private_socket =
            listening &&
            eventually([&] { return ::lstat(socket.c_str(), &info) == 0 && (info.st_mode & 0777) == 0600; },
                       5s);
        EXPECT_TRUE(private_socket) << socket << ": mode " << std::oct << (info.st_mode & 0777);
        EXPECT_TRUE(!listening || (S_ISSOCK(info.st_mode) && info.st_uid == ::getuid()));
        EXPECT_EQ(::lstat(c.folder.c_str(), &info), 0);
        // info now describes the folder. The mask 077 picks the bits of group and others: 0700 &
        // 077 is 0, while 0755 would leave 055.
        EXPECT_EQ(info.st_mode & 077, 0u) << "the folder is the user's alone";
        ::kill(client, SIGKILL);
        // SIGKILL cannot be caught, so the client ends without its handler running and the monitor
        // only sees the connection close.
        wait_for(client);
        EXPECT_TRUE(eventually([&] { return !fs::exists(socket); })) << "the monitor ended with its client";
    }
}

TEST_F(NativeCrashTest, AMonitorThatEndsAtOnceIsNoticedWellBeforeTheLimit) {
    // The helper returns 3 at once for --exit-now. The limit of 60 s against the 30 s checked
    // below tells an exit that was noticed from a limit that ran out.
    MonitorLaunch launch{.executable = TAVIX_CRASH_HELPER,
                         .leading_arguments = {"--exit-now"},
                         .socket_folder = sockets,
                         .start_limit = 60s};
    const auto began = std::chrono::steady_clock::now();
    const auto started = start_crash_monitor(crashes, launch);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().display(), "the crash monitor did not start");
    EXPECT_LT(std::chrono::steady_clock::now() - began, 30s);
    EXPECT_FALSE(crash_handler_installed());
}

TEST_F(NativeCrashTest, AMonitorThatListensTooLateIsEndedAndReaped) {
    // The helper sleeps 3000 ms before it listens, ten times the limit of 300 ms, so the start has
    // to give up first.
    MonitorLaunch launch{.executable = TAVIX_CRASH_HELPER,
                         .leading_arguments = {"--listen-after", "3000"},
                         .socket_folder = sockets,
                         .start_limit = 300ms};
    const auto started = start_crash_monitor(crashes, launch);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().display(), "the crash monitor did not start");
    // Terminated and reaped: this process has no child left.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    // A child still running would make waitpid give 0, and one ended but not reaped its pid; -1
    // with ECHILD means that there is none.
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(NativeCrashTest, FailuresBeforeStartingNameTheirStep) {
    // A plain file where a parent folder is needed makes creating the crash folder fail.
    std::ofstream(temp.path() / "file") << "x";
    MonitorLaunch launch{.socket_folder = sockets};
    const auto no_folder = start_crash_monitor(temp.path() / "file" / "crashes", launch);
    ASSERT_FALSE(no_folder);
    EXPECT_TRUE(no_folder.error().display().starts_with("creating the crash folder: "))
        << no_folder.error().display();

    launch.executable = temp.path() / "missing-program";
    const auto no_program = start_crash_monitor(crashes, launch);
    ASSERT_FALSE(no_program);
    EXPECT_TRUE(no_program.error().display().starts_with("starting the crash monitor: "))
        << no_program.error().display();
}

TEST(CrashHandlerTest, ASecondHandlerIsReleasedAtOnceAndTheFirstStays) {
    // Index 0 of each pair goes to the handler; index 1 plays the monitor's end and shows whether
    // the handler still holds its side open.
    int first[2], second[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, first), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, second), 0);
    ASSERT_TRUE(install_crash_handler(instance::Connection(first[0])));
    ASSERT_TRUE(install_crash_handler(instance::Connection(second[0])));
    EXPECT_TRUE(crash_handler_installed());
    char byte = 0;
    EXPECT_EQ(::recv(second[1], &byte, 1, MSG_DONTWAIT), 0);  // closed: end of stream
    EXPECT_EQ(::recv(first[1], &byte, 1, MSG_DONTWAIT), -1);  // open, nothing sent
    EXPECT_EQ(errno, EAGAIN);
    // The handler belongs to the whole process, so leaving it installed would carry over into
    // later tests.
    uninstall_crash_handler_for_tests();
    ::close(first[1]);
    ::close(second[1]);
}

// The monitor as its own process, started by this test, so this test is its client.
class MonitorTest : public NativeCrashTest {
protected:
    fs::path socket = sockets / "tavix-1.crash";

    pid_t start_monitor() {
        return spawn({TAVIX_CRASH_HELPER, "--crash-monitor", socket.string(), crashes.string(),
                      std::to_string(::getpid())});
    }
    instance::Connection connect_when_listening() {
        std::optional<instance::Connection> connection;
        EXPECT_TRUE(eventually([&] {
            auto c = instance::Connection::connect(socket);
            if (c) connection = std::move(*c);
            // Still true after the move, which empties the connection but not the result around
            // it.
            return c.has_value();
        }));
        return connection ? std::move(*connection) : instance::Connection();
    }
};

// A child connects on its own and asks for a dump; the monitor closes it unanswered.
bool a_stranger_is_turned_away(const fs::path& socket, bool drop_to_nobody) {
    // The child is a copy of the test process, so it leaves through _exit: a normal exit would run
    // the copy's exit handlers and could flush buffered test output twice.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after giving up its user id the process may no longer
        // change it. This takes the right to change ids, as root has; without it the child ends
        // with 2, which counts as a failure.
        if (drop_to_nobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        auto connection = instance::Connection::connect(socket);
        // The monitor may not be listening yet: up to 1000 tries, 10 ms apart, give it about 10
        // seconds. A failure of kind Other ends the retries at once.
        for (int tries = 0;
             !connection && connection.error().failure != instance::ConnectFailure::Other && tries < 1000;
             ++tries) {
            std::this_thread::sleep_for(10ms);
            connection = instance::Connection::connect(socket);
        }
        if (!connection) ::_exit(0);  // not even let in
        const CrashRequest request;
        (void)connection->write_all(
            std::string_view(reinterpret_cast<const char*>(&request), sizeof request));
        char answer = 0;
        // Only a received byte counts as having been served and ends the child with 1.
        const auto read = connection->read_some(&answer, 1, std::chrono::steady_clock::now() + 10s);
        ::_exit(read && *read == 1 ? 1 : 0);  // closed or reset, never answered
    }
    const Ended ended = wait_for(child);
    return !ended.by_signal && ended.value == 0;
}

TEST_F(MonitorTest, OnlyTheProcessThatStartedItIsServed) {
    const pid_t monitor = start_monitor();
    // The first stranger runs as the same user under another pid, the second as another user too.
    EXPECT_TRUE(a_stranger_is_turned_away(socket, false));
    EXPECT_TRUE(a_stranger_is_turned_away(socket, true));
    EXPECT_TRUE(dumps_in(crashes).empty());
    EXPECT_TRUE(fs::exists(socket));

    // The parent itself still gets its dump (of this very test process).
    instance::Connection client = connect_when_listening();
    CrashRequest request;
    request.thread_id = static_cast<std::int32_t>(::gettid());
    ASSERT_TRUE(client.write_all(std::string_view(reinterpret_cast<const char*>(&request), sizeof request)));
    char answer = 0;
    const auto read = client.read_some(&answer, 1, std::chrono::steady_clock::now() + 20s);
    ASSERT_TRUE(read);
    EXPECT_EQ(answer, kDumpWritten);
    // The monitor ends by itself after one dump; waiting for that here means the folder and the
    // socket are in their final state below.
    EXPECT_EQ(wait_for(monitor).value, 0);
    EXPECT_EQ(dumps_in(crashes).size(), 1u);
    EXPECT_FALSE(fs::exists(socket));
}

// Its starter ended before the monitor ran, so the monitor's parent is another process now.
TEST_F(MonitorTest, AMonitorWhoseStarterIsGoneEndsByItself) {
    const pid_t gone = spawn({"/bin/true"});
    // Reaping makes the pid disappear; an unreaped process would still be found under it.
    wait_for(gone);
    const pid_t monitor = spawn(
        {TAVIX_CRASH_HELPER, "--crash-monitor", socket.string(), crashes.string(), std::to_string(gone)});
    int status = 0;
    // Polled with WNOHANG, since a blocking wait would hang the whole run if the monitor never
    // ended.
    const bool ended = eventually([&] { return ::waitpid(monitor, &status, WNOHANG) == monitor; }, 10s);
    if (!ended) {
        ::kill(monitor, SIGKILL);
        ::waitpid(monitor, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "the monitor waits for a process that is gone";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(socket));
}

TEST_F(MonitorTest, AServingErrorStillRemovesTheSocket) {
    const pid_t monitor = start_monitor();
    instance::Connection client = connect_when_listening();
    // These 19 bytes are too few for a request, and the close that follows cuts it off there.
    ASSERT_TRUE(client.write_all("not a crash request"));
    client.close();
    const Ended ended = wait_for(monitor);
    EXPECT_EQ(ended.value, 1);
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_TRUE(dumps_in(crashes).empty());
}

TEST_F(MonitorTest, AnOpeningErrorLeavesWhatIsAtThePath) {
    // A regular file, not a socket, stands in the way; the monitor has to give up and leave it.
    std::ofstream(socket) << "someone else's file";
    const Ended ended = wait_for(start_monitor());
    EXPECT_EQ(ended.value, 1);
    EXPECT_TRUE(fs::exists(socket));
}

TEST_F(MonitorTest, ASocketLeftByAKilledMonitorIsTakenOver) {
    // A bound socket whose server is gone: connecting to it is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    // Binding creates the file and closing the descriptor does not remove it, which leaves the
    // same remains as a killed monitor.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);

    const pid_t monitor = start_monitor();
    instance::Connection client = connect_when_listening();
    client.close();  // a normal end
    EXPECT_EQ(wait_for(monitor).value, 0);
    EXPECT_FALSE(fs::exists(socket));
}

}  // namespace
}  // namespace platform::native_crash
