#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace core_guilds {

using ScriptInstant = std::chrono::steady_clock::time_point;

// The stop channel of one room script: the script record fires it, the
// script's thread waits on it between steps and ends as soon as it fires.
class StopSignal {
public:
    void fire();

    // Blocks until the signal fires or `ready()` holds, re-checking on every
    // `wake()`; true when `ready()` held, false when the signal fired.
    bool wait(const std::function<bool()>& ready);
    // Blocks until the signal fires or `deadline` passes on the steady clock.
    bool wait_until(ScriptInstant deadline);
    // Makes a waiter re-check its condition.
    void wake();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool fired_ = false;
};

// Where room scripts take their time from; injected so tests turn time by hand.
class ScriptClock {
public:
    virtual ~ScriptClock() = default;
    [[nodiscard]] virtual ScriptInstant now() const = 0;
    // Waits until `deadline` or until `stop` fires; true when the deadline came.
    virtual bool wait_until(StopSignal& stop, ScriptInstant deadline) = 0;
};

// The machine's monotonic clock.
std::shared_ptr<ScriptClock> steady_script_clock();

}  // namespace core_guilds
