#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "framework/timers.h"

namespace test_support {

// A clock and timers that move only when the test says so.
class FakeTime final : public framework::Clock, public framework::Timers {
public:
    FakeTime();
    ~FakeTime() override;

    [[nodiscard]] framework::Instant now() const override { return now_; }
    [[nodiscard]] framework::UtcTime utc_now() const override { return utc_; }

    framework::Timer start(std::chrono::nanoseconds delay, framework::Job on_fire) override;

    // Moves both clocks forward by `delta`, firing each timer that falls due on
    // the way at its own deadline, earliest first (start order on ties).
    void advance(std::chrono::nanoseconds delta);
    [[nodiscard]] std::size_t pending_timers() const;

private:
    framework::Instant now_;
    framework::UtcTime utc_;
    std::uint64_t next_sequence_ = 0;
    // Keyed by (deadline, sequence) so iteration is firing order.
    std::shared_ptr<std::map<std::pair<framework::Instant, std::uint64_t>, std::shared_ptr<framework::Job>>>
        pending_;
};

}  // namespace test_support
