// The PulseAudio output against a real server of the test's own (a null sink), started and stopped by
// process id: an open fails at once without a server, a write failure after the server dies is one report,
// and a server started later is found by the next open. The client library itself is loaded at the first
// open.
#include <gtest/gtest.h>

#include <signal.h>

#include <QProcess>
#include <QStandardPaths>
#include <atomic>
#include <thread>

#include "platform/sound/embedded_store.h"
#include "platform/sound/pulse_output.h"
#include "platform/sound/wav.h"
#include "test_support/temp_dir.h"

namespace platform::sound {
namespace {

// A PulseAudio process that keeps its files under a test directory. It can be stopped and started
// again on the same socket path, which lets one client address serve the whole test.
class PulseServer {
public:
    explicit PulseServer(const std::filesystem::path& root) : root_(root) {
        std::filesystem::create_directories(root_ / "runtime");
        std::filesystem::create_directories(root_ / "state");
        std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
    }
    ~PulseServer() { stop(); }

    bool start() {
        // The rest of the environment is inherited, but the runtime, state and home paths point
        // into the test directory, away from the user's own server and settings.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_RUNTIME_PATH", QString::fromStdString((root_ / "runtime").string()));
        env.insert("PULSE_STATE_PATH", QString::fromStdString((root_ / "state").string()));
        env.insert("HOME", QString::fromStdString(root_.string()));
        server_ = std::make_unique<QProcess>();
        server_->setProcessEnvironment(env);
        // Staying in the foreground keeps the server as this child process, so its process id is
        // the one to kill. The -n option skips the default script, which leaves only the two
        // modules named here, and the negative idle time keeps the server from leaving when no
        // client is connected.
        server_->start("pulseaudio", {"--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "-n",
                                      "--disable-shm=yes", "--log-target=stderr", "--log-level=error", "-L",
                                      "module-native-protocol-unix socket=" + socket() + " auth-anonymous=1",
                                      "-L", "module-null-sink sink_name=tavix_null"});
        if (!server_->waitForStarted(10000)) return false;
        // A started process does not accept clients yet, so this polls for its socket, for up to
        // about 300 * 20 ms = 6 s. Waiting for the process to finish doubles as the sleep and
        // notices a server that exits early.
        for (int i = 0; i < 300; ++i) {
            if (std::filesystem::exists(socket().toStdString())) return true;
            if (server_->waitForFinished(20)) return false;
        }
        return false;
    }
    void stop() {
        if (!server_) return;
        // A kill gives the server no chance to say goodbye to its clients, so the stream meets a
        // broken connection as after a crash.
        if (server_->processId() > 0) ::kill(static_cast<pid_t>(server_->processId()), SIGKILL);
        server_->waitForFinished(10000);
        server_.reset();
        // A killed server leaves its socket file behind; without the removal the next start would
        // take the old file for a ready server.
        std::filesystem::remove(socket().toStdString());
    }
    [[nodiscard]] QString socket() const {
        return QString::fromStdString((root_ / "runtime" / "native").string());
    }

private:
    std::filesystem::path root_;
    std::unique_ptr<QProcess> server_;
};

// Fills the owned samples and leaves the view empty, so the source carries its own copy of the
// file's audio.
VoiceSource looping(const char* file) {
    const auto audio = read_wav(*asset(file));
    return {audio->channels, {}, {audio->samples.begin(), audio->samples.end()}, true};
}

TEST(PulseOutput, OpensPerConnectionAndReportsAFailedWriteOnce) {
#if defined(__SANITIZE_THREAD__)
    // libpulse's own threads are not instrumented; the sanitizer loses track of the mixer's lock around them.
    GTEST_SKIP() << "libpulse under ThreadSanitizer";
#endif
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty()) GTEST_SKIP() << "pulseaudio is not installed";
    test_support::TempDir temp;
    PulseServer server(temp.path());
    const QString address = "unix:" + server.socket();
    ::setenv("PULSE_SERVER", address.toLocal8Bit().constData(), 1);

    PulseOutput output;
    // Atomic because the reports come from the stream's writer thread while the test reads the
    // count.
    std::atomic<int> reports = 0;
    auto count = [&](const std::string&) { ++reports; };
    // This open already loads the client library; the later ones reuse it and differ only in
    // whether a server answers.
    EXPECT_FALSE(output.open(count)) << "no server yet: the open fails at once";

    ASSERT_TRUE(server.start());
    auto opened = output.open(count);
    ASSERT_TRUE(opened) << opened.error().display();
    // The player is held so that the sound goes on, and a loop does not run out, so the writer is
    // still writing when the server dies.
    auto loop = (*opened)->mixer().play(looping("tavix-som-chamada.wav"));
    server.stop();
    // Waits at most 500 * 10 ms = 5 s for the first report.
    for (int i = 0; i < 500 && reports.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Long enough for about twenty more 10 ms chunks, so a writer that went on after the failure
    // would have reported again.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(reports.load(), 1) << "the writer stops at its first failed write";
    opened->reset();

    ASSERT_TRUE(server.start());
    auto again = output.open(count);
    EXPECT_TRUE(again) << "a restarted server is found by the next open";
    ::unsetenv("PULSE_SERVER");
}

TEST(PulseOutput, WithoutItsLibraryEveryOpenFailsNamingIt) {
    PulseOutput output("Tavix", "libtavix-absent-pulse.so.0");
    // The second attempt gets the result kept from the first load, so its error must read the
    // same. Loading comes before connecting, so no server is needed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto opened = output.open([](const std::string&) {});
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().display(),
                  "could not load libtavix-absent-pulse.so.0: cannot open shared object file: No such file "
                  "or directory");
    }
}

}  // namespace
}  // namespace platform::sound
