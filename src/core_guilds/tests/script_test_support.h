#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "core_guilds/script_clock.h"
#include "core_guilds/source.h"

// Helpers for tests where source threads are involved: a hand-turned script
// clock, a listener that records what it receives, and waits that give up
// after a generous cap instead of hanging a broken test.
namespace core_guilds::testing {

inline constexpr auto kWaitCap = std::chrono::seconds(20);

// Waits on `changed` until `done()` holds; false when the cap ran out first.
inline bool wait_with_cap(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                          const std::function<bool()>& done) {
    return changed.wait_for(lock, kWaitCap, done);
}

// A one-shot flag one thread raises and another waits for.
class Flag {
public:
    void raise() {
        {
            const std::lock_guard lock(mutex_);
            raised_ = true;
        }
        changed_.notify_all();
    }
    bool wait() {
        std::unique_lock lock(mutex_);
        return wait_with_cap(lock, changed_, [&] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

// Time that moves only when the test says so. Raises `gone` when destroyed,
// which tells the test that every script thread holding it has ended.
class FakeScriptClock final : public ScriptClock {
public:
    explicit FakeScriptClock(std::shared_ptr<Flag> gone = nullptr) : gone_(std::move(gone)) {}
    ~FakeScriptClock() override {
        if (gone_) gone_->raise();
    }

    [[nodiscard]] ScriptInstant now() const override {
        return ScriptInstant(std::chrono::nanoseconds(elapsed_ns_.load()));
    }

    bool wait_until(StopSignal& stop, ScriptInstant deadline) override {
        {
            const std::lock_guard lock(mutex_);
            waiters_.insert(&stop);
        }
        changed_.notify_all();
        const bool came = stop.wait([&] { return now() >= deadline; });
        {
            const std::lock_guard lock(mutex_);
            waiters_.erase(&stop);
        }
        changed_.notify_all();
        return came;
    }

    void advance(std::chrono::nanoseconds by) {
        elapsed_ns_ += by.count();
        // Under the lock: a waiter cannot unregister, so its signal stays alive.
        const std::lock_guard lock(mutex_);
        for (StopSignal* waiter : waiters_) waiter->wake();
    }

    // Until exactly `count` script threads wait on this clock.
    bool wait_for_waiters(std::size_t count) {
        std::unique_lock lock(mutex_);
        return wait_with_cap(lock, changed_, [&] { return waiters_.size() == count; });
    }

private:
    std::shared_ptr<Flag> gone_;
    std::atomic<std::int64_t> elapsed_ns_{std::chrono::nanoseconds(std::chrono::hours(1)).count()};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<StopSignal*> waiters_;
};

// A listener's other end: keeps every event, from any thread.
class EventRecorder {
public:
    [[nodiscard]] Listener listener() const {
        return [inner = inner_](SourceEvent event) {
            {
                const std::lock_guard lock(inner->mutex);
                inner->events.push_back(std::move(event));
            }
            inner->changed.notify_all();
        };
    }

    [[nodiscard]] std::vector<SourceEvent> events() const {
        const std::lock_guard lock(inner_->mutex);
        return inner_->events;
    }
    [[nodiscard]] std::size_t count() const {
        const std::lock_guard lock(inner_->mutex);
        return inner_->events.size();
    }
    // Until at least `count` events have arrived.
    bool wait_for(std::size_t count) const {
        std::unique_lock lock(inner_->mutex);
        return wait_with_cap(lock, inner_->changed, [&] { return inner_->events.size() >= count; });
    }

private:
    struct Inner {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<SourceEvent> events;
    };
    std::shared_ptr<Inner> inner_ = std::make_shared<Inner>();
};

}  // namespace core_guilds::testing
