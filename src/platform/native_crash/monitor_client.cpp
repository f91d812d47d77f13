#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/child_process.h"
#include "platform/instance.h"
#include "platform/local_socket.h"
#include "platform/native_crash/crash_handler.h"
#include "platform/native_crash/native_crash.h"

namespace platform::native_crash {
namespace {

constexpr auto kConnectPause = std::chrono::milliseconds(10);

std::atomic<int> g_starts_under_way{0};

class StartUnderWay {
public:
    StartUnderWay() { ++g_starts_under_way; }
    ~StartUnderWay() { --g_starts_under_way; }
    StartUnderWay(const StartUnderWay&) = delete;
    StartUnderWay& operator=(const StartUnderWay&) = delete;
};

bool has_exited(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

std::filesystem::path crash_socket_path(const std::filesystem::path& folder, long pid) {
    return folder / ("tavix-" + std::to_string(pid) + ".crash");
}

base::Result<void> start_crash_monitor(const std::filesystem::path& crashes_folder) {
    return start_crash_monitor(crashes_folder, MonitorLaunch{});
}

bool crash_monitor_starting() {
    return g_starts_under_way.load() > 0;
}

base::Result<void> start_crash_monitor(const std::filesystem::path& crashes_folder,
                                       const MonitorLaunch& launch) {
    const StartUnderWay under_way;
    std::error_code ec;
    std::filesystem::create_directories(crashes_folder, ec);
    if (ec) return std::unexpected(base::Error("creating the crash folder", base::Error(ec.message())));

    std::filesystem::path socket_folder;
    if (launch.socket_folder) {
        socket_folder = *launch.socket_folder;
    } else {
        auto folder = instance::socket_folder();
        if (!folder) return std::unexpected(base::Error("starting the crash monitor", folder.error()));
        socket_folder = *folder;
    }
    const std::filesystem::path socket_path = crash_socket_path(socket_folder, ::getpid());

    std::filesystem::path executable;
    if (launch.executable) {
        executable = *launch.executable;
    } else {
        executable = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return std::unexpected(base::Error("locating the executable", base::Error(ec.message())));
    }

    std::vector<std::string> arguments = launch.leading_arguments;
    arguments.insert(arguments.end(), {"--crash-monitor", socket_path.string(), crashes_folder.string(),
                                       std::to_string(::getpid())});
    // A monitor holding the instance's socket would keep it answering after a crash. A session of its
    // own keeps it out of the signals a terminal or a job control sends this process's group (Ctrl+C,
    // a closed terminal): it stays to record a crash in the quit they start, and ends when our
    // connection does, however we ended.
    auto monitor = start_child(executable, arguments, {.own_session = true});
    if (!monitor) return std::unexpected(base::Error("starting the crash monitor", monitor.error()));
    const pid_t pid = *monitor;
    const auto started = std::chrono::steady_clock::now();
    // Where ptrace is limited to ancestors, the monitor needs this to read our memory.
    ::prctl(PR_SET_PTRACER, static_cast<unsigned long>(pid), 0, 0, 0);

    for (;;) {
        if (auto client = instance::Connection::connect(socket_path)) {
            if (auto installed = install_crash_handler(std::move(*client)); !installed) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                return std::unexpected(base::Error("attaching the crash handler", installed.error()));
            }
            // It runs until this process ends; reaped here if it ends first.
            reap_when_it_ends(pid);
            return {};
        }
        const bool exited = has_exited(pid);
        if (exited || std::chrono::steady_clock::now() - started > launch.start_limit) {
            if (!exited) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
            return std::unexpected(base::Error("the crash monitor did not start"));
        }
        std::this_thread::sleep_for(kConnectPause);
    }
}

}  // namespace platform::native_crash
