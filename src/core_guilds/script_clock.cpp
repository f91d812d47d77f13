/*
 * Lets a script thread sleep until a deadline, a condition or a stop, with the steady clock as the
 * real time source.
 */
#include "core_guilds/script_clock.h"

namespace core_guilds {
namespace {

class SteadyScriptClock final : public ScriptClock {
public:
    [[nodiscard]] ScriptInstant now() const override { return std::chrono::steady_clock::now(); }
    bool wait_until(StopSignal& stop, ScriptInstant deadline) override { return stop.wait_until(deadline); }
};

}  // namespace

void StopSignal::fire() {
    {
        // Setting the flag under the lock keeps a waiter from missing it between its check and its
        // sleep.
        const std::lock_guard lock(mutex_);
        fired_ = true;
    }
    changed_.notify_all();
}

bool StopSignal::wait(const std::function<bool()>& ready) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return fired_ || ready(); });
    return !fired_;
}

bool StopSignal::wait_until(ScriptInstant deadline) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return fired_; });
    // The flag decides, not the time: a stop fired right at the deadline still answers false.
    return !fired_;
}

void StopSignal::wake() {
    // Taking the lock orders the wake after a waiter's last check.
    {
        const std::lock_guard lock(mutex_);
    }
    changed_.notify_all();
}

std::shared_ptr<ScriptClock> steady_script_clock() {
    return std::make_shared<SteadyScriptClock>();
}

}  // namespace core_guilds
