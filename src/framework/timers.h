#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "framework/clock.h"
#include "framework/main_thread.h"

namespace framework {

// A started one-shot timer. Dropping it, or calling cancel(), stops it.
class [[nodiscard]] Timer {
public:
    Timer() = default;
    explicit Timer(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Timer(Timer&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Timer& operator=(Timer&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { cancel(); }

    void cancel() {
        if (auto c = std::exchange(cancel_, nullptr)) c();
    }
    [[nodiscard]] bool armed() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

// Starts timers on the main thread; `on_fire` runs there inside an update.
class Timers {
public:
    virtual ~Timers() = default;
    virtual Timer start(std::chrono::nanoseconds delay, Job on_fire) = 0;
};

// Timers of the Qt event loop.
Timers& qt_timers();

}  // namespace framework
