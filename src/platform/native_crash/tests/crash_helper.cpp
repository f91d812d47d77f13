// A program that starts its crash monitor and then crashes as asked:
//   helper [--exit-now | --listen-after MS] --crash-monitor SOCKET FOLDER PARENT   (the monitor)
//   helper client FOLDER SOCKET_FOLDER segv|abort|fpe|exit|request|wait   (the crashing process;
//   SOCKET_FOLDER "-" for the program's own choice)
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/native_crash/crash_handler.h"
#include "platform/native_crash/native_crash.h"

namespace {

// Read at run time, so the compiler cannot see the faults coming and drop them.
int* volatile g_null_target = nullptr;
volatile int g_dividend = 7;
volatile int g_zero = 0;

[[gnu::noinline]] void after_the_write() {
    asm volatile("");
}

// Not a leaf, so it keeps a frame pointer like the program's own functions do.
[[gnu::noinline]] void write_through_null() {
    *g_null_target = 42;
    after_the_write();
    asm volatile("");  // no tail call: the frame stays
}

[[gnu::noinline]] int divide_by_zero() {
    return g_dividend / g_zero;
}

int run_monitor(int argc, char** argv) {
    int at = 1;
    if (std::string_view(argv[at]) == "--exit-now") return 3;
    if (std::string_view(argv[at]) == "--listen-after") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[at + 1])));
        at += 2;
    }
    if (argc - at != 4) return 2;
    auto served =
        platform::native_crash::run_crash_monitor(argv[at + 1], argv[at + 2], std::atol(argv[at + 3]));
    if (!served) {
        std::fprintf(stderr, "%s\n", served.error().display().c_str());
        return 1;
    }
    return 0;
}

[[gnu::noinline]] int run_client(char** argv) {
    platform::native_crash::MonitorLaunch launch;
    launch.executable = "/proc/self/exe";
    if (std::string_view(argv[3]) != "-") launch.socket_folder = argv[3];
    platform::native_crash::use_alternate_signal_stack();
    if (auto started = platform::native_crash::start_crash_monitor(argv[2], launch); !started) {
        std::fprintf(stderr, "%s\n", started.error().display().c_str());
        return 1;
    }
    const std::string_view mode = argv[4];
    if (mode == "segv") write_through_null();
    if (mode == "abort") std::abort();
    if (mode == "fpe") return divide_by_zero();
    if (mode == "request") {
        const auto requested = platform::native_crash::request_dump_of_current_thread();
        std::_Exit(requested ? 7 : 1);
    }
    if (mode == "wait") {
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;) ::pause();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string_view(argv[1]) == "client") return run_client(argv);
    if (argc >= 4) return run_monitor(argc, argv);
    return 2;
}
