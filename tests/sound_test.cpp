// The real program on a private sound server: nothing is heard until the person joins a room through the
// palette, and then the pack's "entrar" file is what the server plays.
#include <gtest/gtest.h>

#include <signal.h>

#include <QProcess>
#include <cstring>

#include "pictures.h"
#include "platform/sound/embedded_store.h"
#include "platform/sound/wav.h"
#include "program.h"
#include "screens.h"
#include "test_support/temp_dir.h"
#include "x_display.h"

namespace process_tests {
namespace {

// A PulseAudio server of the test's own whose only sink is a null sink at the pack's format, so what a
// client plays reaches the sink's monitor unchanged. Stopped by its process id.
class NullSinkServer {
public:
    NullSinkServer() {
        for (const char* sub : {"runtime", "state", "home"}) std::filesystem::create_directories(dir(sub));
        std::filesystem::permissions(dir("runtime"), std::filesystem::perms::owner_all);
        environment_.insert("PULSE_RUNTIME_PATH", QString::fromStdString(dir("runtime")));
        environment_.insert("PULSE_STATE_PATH", QString::fromStdString(dir("state")));
        environment_.insert("HOME", QString::fromStdString(dir("home")));
        environment_.insert("PULSE_SERVER", address());
        end_with_the_test(server_);
        server_.setProcessEnvironment(environment_);
        server_.start("pulseaudio",
                      {"--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "-n",
                       "--disable-shm=yes", "--log-target=stderr", "--log-level=error", "-L",
                       "module-native-protocol-unix socket=" + QString::fromStdString(dir("runtime")) +
                           "/native auth-anonymous=1",
                       "-L", "module-null-sink sink_name=tavix_null rate=48000 format=s16le channels=2"});
        started_ =
            server_.waitForStarted(10000) && eventually([&] { return answers(); }, std::chrono::seconds(15));
    }
    ~NullSinkServer() {
        if (server_.processId() > 0) ::kill(static_cast<pid_t>(server_.processId()), SIGTERM);
        server_.waitForFinished(10000);
    }
    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] QString address() const {
        return "unix:" + QString::fromStdString(dir("runtime")) + "/native";
    }
    [[nodiscard]] const QProcessEnvironment& environment() const { return environment_; }

private:
    [[nodiscard]] std::string dir(const char* sub) const { return (temp_.path() / sub).string(); }
    bool answers() {
        QProcess info;
        info.setProcessEnvironment(environment_);
        info.start("pactl", {"info"});
        return info.waitForFinished(5000) && info.exitCode() == 0;
    }

    test_support::TempDir temp_;
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
    QProcess server_;
    bool started_ = false;
};

// Records the null sink's monitor as raw 48000 Hz stereo 16-bit samples.
class MonitorRecording {
public:
    explicit MonitorRecording(const NullSinkServer& server) {
        end_with_the_test(recorder_);
        recorder_.setProcessEnvironment(server.environment());
        recorder_.start("parec", {"--latency-msec=20", "-d", "tavix_null.monitor", "--raw", "--format=s16le",
                                  "--rate=48000", "--channels=2"});
        recorder_.waitForStarted(10000);
    }
    ~MonitorRecording() {
        if (recorder_.processId() > 0) ::kill(static_cast<pid_t>(recorder_.processId()), SIGTERM);
        recorder_.waitForFinished(10000);
    }
    // Every sample recorded so far.
    const std::vector<std::int16_t>& samples() {
        recorder_.waitForReadyRead(50);
        const QByteArray bytes = recorder_.readAllStandardOutput();
        pending_.append(bytes);
        const auto whole = pending_.size() / 2 * 2;
        const auto old = samples_.size();
        samples_.resize(old + static_cast<std::size_t>(whole) / 2);
        std::memcpy(samples_.data() + old, pending_.constData(), static_cast<std::size_t>(whole));
        pending_.remove(0, whole);
        return samples_;
    }

private:
    QProcess recorder_;
    QByteArray pending_;
    std::vector<std::int16_t> samples_;
};

// Where `needle` lies in `haystack`, sample for sample within one step of rounding.
bool contains(const std::vector<std::int16_t>& haystack, const std::vector<std::int16_t>& needle) {
    if (haystack.size() < needle.size()) return false;
    for (std::size_t at = 0; at + needle.size() <= haystack.size(); at += 2) {
        std::size_t i = 0;
        while (i < needle.size() && std::abs(haystack[at + i] - needle[i]) <= 1) ++i;
        if (i == needle.size()) return true;
    }
    return false;
}

// A stretch of the file's samples where it sounds clearly: the frames from its loudest part.
std::vector<std::int16_t> signature_of(const char* file) {
    const auto audio = platform::sound::read_wav(*platform::sound::asset(file));
    std::vector<std::int16_t> all(audio->samples.size() / 2);
    std::memcpy(all.data(), audio->samples.data(), all.size() * 2);
    const auto loudest =
        std::ranges::max_element(all, {}, [](std::int16_t s) { return std::abs(s); }) - all.begin();
    const auto from = static_cast<std::size_t>(loudest) / 2 * 2;
    return {all.begin() + static_cast<std::ptrdiff_t>(from),
            all.begin() + static_cast<std::ptrdiff_t>(from + 960)};
}

bool silent(const std::vector<std::int16_t>& samples) {
    return std::ranges::all_of(samples, [](std::int16_t s) { return s == 0; });
}

TEST(SoundTest, JoiningARoomThroughThePalettePlaysTheJoinSound) {
    XDisplay display;
    if (!can_run_here(display, {"pulseaudio", "parec", "xdotool"})) return;
    NullSinkServer server;
    ASSERT_TRUE(server.started()) << "the private sound server did not start";
    MonitorRecording recording(server);

    Profile profile;
    QProcessEnvironment env = display.environment();
    env.insert("PULSE_SERVER", server.address());
    Program program(profile, {}, env);
    const auto windows = wait_for_windows(display.name(), program, profile);
    ASSERT_FALSE(windows.empty()) << program.standard_error() << profile.log_text();

    // A second of the monitor while the program runs outside a room.
    ASSERT_TRUE(eventually([&] { return recording.samples().size() >= 2 * 48000; })) << "the monitor records";
    EXPECT_TRUE(silent(recording.samples())) << "nothing sounds before the person joins a room";

    const auto window = QString::number(windows.front());
    ASSERT_TRUE(xdotool(display.name(), {"windowfocus", "--sync", window}));
    // The palette open before its text is typed.
    const QRect frame = window_geometry(display.name(), windows.front());
    QImage screen;
    ASSERT_TRUE(act_and_see(
        display.name(), [&] { return xdotool(display.name(), {"key", "--window", window, "ctrl+k"}); },
        [&](const QImage& now) { return palette_mark(now, frame).has_value(); }, frame,
        std::chrono::milliseconds(400), "palette", screen));
    // Return only once the typed text has filtered the rows: the room, one in each of the four servers, so
    // the list is plain from its fifth row down. On a loaded machine Return could otherwise confirm
    // a row of a query still being typed.
    const auto filtered = [&](const QImage& now) {
        const auto mark = palette_mark(now, frame);
        if (!mark) return false;
        constexpr int kRow = 36;
        const QRect fifth(frame.center().x() - 240, mark->first + 4 * kRow, 480, kRow);
        const QRgb plain = now.pixel(fifth.topLeft());
        for (int y = fifth.top(); y <= fifth.bottom(); ++y) {
            for (int x = fifth.left(); x <= fifth.right(); ++x) {
                if (now.pixel(x, y) != plain) return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(act_and_see(
        display.name(), [&] { return type_text(display.name(), "principal", windows.front()); }, filtered,
        frame, std::chrono::milliseconds(400), "typed", screen));
    ASSERT_TRUE(xdotool(display.name(), {"key", "--window", window, "Return"}));

    const auto entrar = signature_of("tavix-som-entrar.wav");
    EXPECT_TRUE(eventually([&] { return contains(recording.samples(), entrar); }, std::chrono::seconds(20)))
        << "the join sound reaches the sink" << keep_picture(grab_screen(display.name()), "no-join-sound")
        << "\n"
        << profile.log_text() << program.standard_error();
    program.stop();
}

}  // namespace
}  // namespace process_tests
