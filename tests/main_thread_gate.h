#pragma once

#include <sys/types.h>

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace process_tests {

// Holds the main thread of process `pid` (the thread whose id is the pid) through the debugger's interface,
// the program's other threads running free at their own priority. Throttled, the main thread runs `kRun` of
// every `kRun + kHold` at its normal priority: it goes slowly however busy the machine, and surely, whatever
// else runs where it does, so the steps of a quit are far apart in time and another thread's work (a read
// taking its next step) goes ahead of the main thread's next step. Closed, it stays stopped, as a main thread
// busy for as long would, through a stop and a continue of the whole program, until opened. Its requests come
// from a thread of its own: the interface takes them only from the thread that attached. A test process that
// ends lets the program go too.
class MainThreadGate {
public:
    static constexpr std::chrono::microseconds kRun{200};
    static constexpr std::chrono::milliseconds kHold{10};

    explicit MainThreadGate(qint64 pid) : pid_(static_cast<pid_t>(pid)) {
        tracer_ = std::thread([this] { trace(); });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return attached_.has_value(); });
    }
    ~MainThreadGate() { open(); }
    MainThreadGate(const MainThreadGate&) = delete;
    MainThreadGate& operator=(const MainThreadGate&) = delete;
    [[nodiscard]] bool attached() const { return attached_.value_or(false); }
    // The main thread stopped from now until open(); back once it is.
    void close() {
        std::unique_lock lock(mutex_);
        if (want_ == Want::Throttle) want_ = Want::Close;
        changed_.notify_all();
        changed_.wait(lock, [this] { return closed_ || done_; });
    }
    // Throttled again, after close().
    void throttle() {
        const std::lock_guard lock(mutex_);
        if (want_ == Want::Close) want_ = Want::Throttle;
        closed_ = false;
        changed_.notify_all();
    }
    // The main thread free again at the program's own pace, the gate gone.
    void open() {
        {
            const std::lock_guard lock(mutex_);
            want_ = Want::Open;
            changed_.notify_all();
        }
        if (tracer_.joinable()) tracer_.join();
    }

private:
    enum class Want { Throttle, Close, Open };
    enum class Stop { Held, InTheProgramsStop, Gone };

    void trace();
    // Stops the main thread; how it stopped. A signal on its way to it goes on.
    [[nodiscard]] Stop interrupt() const;

    pid_t pid_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<bool> attached_;
    Want want_ = Want::Throttle;
    bool closed_ = false;
    bool done_ = false;
    std::thread tracer_;
};

}  // namespace process_tests
