#include "platform/native_crash/crash_handler.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/native_crash/crash_request.h"

namespace platform::native_crash {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
// How long a crashing thread waits for the monitor's answer before dying anyway.
constexpr int kAnswerWaitMs = 15000;
constexpr std::size_t kAlternateStackSize = 64 * 1024;

// Everything the signal handler touches exists before any crash: no allocation,
// no locks, only system calls that are safe inside a handler.
std::atomic<int> g_client_fd{-1};
struct sigaction g_previous[kSignalCount];
CrashRequest g_request;
std::atomic<bool> g_reporting{false};
std::atomic<bool> g_reported{false};
std::mutex g_install_mutex;

pid_t current_thread_id() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

void sleep_ms(long ms) {
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

bool send_request(int fd, const CrashRequest& request) {
    const char* bytes = reinterpret_cast<const char*>(&request);
    std::size_t left = sizeof request;
    while (left > 0) {
        const ssize_t n = ::send(fd, bytes, left, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool wait_for_answer(int fd) {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (waited >= kAnswerWaitMs) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(kAnswerWaitMs - waited));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char answer = 0;
        const ssize_t n = ::recv(fd, &answer, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        return n == 1 && answer == kDumpWritten;
    }
}

// Fills the shared request from the handler's arguments and sends it.
bool report(int fd, const siginfo_t* info, const ucontext_t* context) {
    g_request = CrashRequest{};
    g_request.thread_id = current_thread_id();
    if (info != nullptr) std::memcpy(&g_request.info, info, sizeof(siginfo_t));
    std::memcpy(&g_request.context, context, sizeof(ucontext_t));
    if (context->uc_mcontext.fpregs != nullptr) {
        std::memcpy(&g_request.float_state, context->uc_mcontext.fpregs, sizeof(_libc_fpstate));
        g_request.has_float_state = 1;
    }
    return send_request(fd, g_request) && wait_for_answer(fd);
}

void on_crash_signal(int signal, siginfo_t* info, void* context) {
    // First of all, before the long wait for the dump: a launch from now on becomes the primary itself.
    instance::stop_listener_at_crash();
    const int fd = g_client_fd.load();
    if (fd >= 0) {
        if (!g_reporting.exchange(true)) {
            report(fd, info, static_cast<const ucontext_t*>(context));
            g_reported.store(true);
        } else {
            // Another thread is already reporting: let it finish before anything dies.
            for (int waited = 0; !g_reported.load() && waited < kAnswerWaitMs; waited += 10) sleep_ms(10);
        }
    }
    // Die by the same signal, as if no handler had been there. It is blocked while
    // this handler runs, so it arrives as soon as the handler returns; a fault that
    // returns to its instruction would fault again under the default action too.
    struct sigaction default_action{};
    default_action.sa_handler = SIG_DFL;
    ::sigemptyset(&default_action.sa_mask);
    ::sigaction(signal, &default_action, nullptr);
    ::syscall(SYS_tgkill, ::getpid(), current_thread_id(), signal);
}

}  // namespace

base::Result<void> install_crash_handler(instance::Connection client) {
    const std::lock_guard lock(g_install_mutex);
    if (g_client_fd.load() >= 0) return {};  // the first handler stays; `client` closes here
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction action{};
        action.sa_sigaction = on_crash_signal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigemptyset(&action.sa_mask);
        if (::sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            const int code = errno;
            for (int j = 0; j < i; ++j) ::sigaction(kSignals[j], &g_previous[j], nullptr);
            return std::unexpected(base::Error("installing the signal handlers", base::system_error(code)));
        }
    }
    g_reporting.store(false);
    g_reported.store(false);
    g_client_fd.store(client.release());
    return {};
}

bool crash_handler_installed() {
    return g_client_fd.load() >= 0;
}

void use_alternate_signal_stack() {
    // Kept for the thread's whole life; a thread that ends leaves it behind.
    stack_t stack{};
    stack.ss_sp = new char[kAlternateStackSize];
    stack.ss_size = kAlternateStackSize;
    ::sigaltstack(&stack, nullptr);
}

base::Result<void> request_dump_of_current_thread() {
    const int fd = g_client_fd.load();
    if (fd < 0) return std::unexpected(base::Error("the crash handler is not attached"));
    if (g_reporting.exchange(true)) return std::unexpected(base::Error("a crash is already being reported"));
    ucontext_t context{};
    ::getcontext(&context);
    siginfo_t info{};  // no signal: asked for
    const bool answered = report(fd, &info, &context);
    g_reported.store(true);
    if (!answered) return std::unexpected(base::Error("the crash monitor did not answer"));
    return {};
}

void uninstall_crash_handler_for_tests() {
    const std::lock_guard lock(g_install_mutex);
    const int fd = g_client_fd.exchange(-1);
    if (fd < 0) return;
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    ::close(fd);
}

}  // namespace platform::native_crash
