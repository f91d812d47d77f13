#pragma once

#include <chrono>

namespace framework {

using Instant = std::chrono::steady_clock::time_point;
using UtcTime = std::chrono::system_clock::time_point;

// Where time comes from; injected so tests turn it by hand instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual Instant now() const = 0;
    [[nodiscard]] virtual UtcTime utc_now() const = 0;
};

// The machine's clocks.
Clock& system_clock();

}  // namespace framework
