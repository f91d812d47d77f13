#include "main_thread_gate.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

namespace process_tests {

void MainThreadGate::trace() {
    const bool attached = ::ptrace(PTRACE_SEIZE, pid_, nullptr, nullptr) == 0;
    std::unique_lock lock(mutex_);
    attached_ = attached;
    changed_.notify_all();
    const auto asked_otherwise = [this] { return want_ != Want::Throttle; };
    bool stopped = false;
    Stop stop = Stop::Held;
    while (attached && want_ != Want::Open && stop != Stop::Gone) {
        const auto stop_it = [&] {
            lock.unlock();
            stop = interrupt();
            lock.lock();
            stopped = stop != Stop::Gone;
        };
        if (want_ == Want::Close) {
            if (!stopped) stop_it();
            closed_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return want_ != Want::Close; });
            // Let go by the test once the program goes on again.
            if (stop == Stop::InTheProgramsStop) stop = Stop::Held;
        } else if (stop == Stop::InTheProgramsStop) {
            // Run on by the throttle, it would go on alone while the rest of the program is stopped.
            changed_.wait(lock, asked_otherwise);
        } else {
            if (stopped) {
                (void)::ptrace(PTRACE_CONT, pid_, nullptr, nullptr);
                stopped = false;
            }
            changed_.wait_for(lock, kRun, asked_otherwise);
            stop_it();
            if (stop == Stop::Held) changed_.wait_for(lock, kHold, asked_otherwise);
        }
    }
    if (attached && stop != Stop::Gone) {
        lock.unlock();
        if (!stopped) stop = interrupt();
        if (stop != Stop::Gone) (void)::ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
        lock.lock();
    }
    done_ = true;
    changed_.notify_all();
}

MainThreadGate::Stop MainThreadGate::interrupt() const {
    (void)::ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr);
    for (;;) {
        siginfo_t info{};
        // Stops only, polled: the program's end is for its parent's own wait to take.
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WNOHANG | __WALL) != 0)
            return Stop::Gone;
        if (info.si_pid == 0) {
            siginfo_t ended{};
            if (::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT | __WALL) != 0 ||
                (ended.si_pid != 0 && ended.si_code != CLD_TRAPPED && ended.si_code != CLD_STOPPED))
                return Stop::Gone;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            continue;
        }
        const int signal = info.si_status & 0xff;
        if ((info.si_status >> 8) == PTRACE_EVENT_STOP)
            return signal == SIGTRAP ? Stop::Held : Stop::InTheProgramsStop;
        // A signal for the main thread: delivered, and the interrupt still comes.
        (void)::ptrace(PTRACE_CONT, pid_, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
}

}  // namespace process_tests
