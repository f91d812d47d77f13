#pragma once

#include <cstddef>
#include <span>

namespace perf {

// The summary of a list of samples, in the samples' unit. No samples give every field 0.
struct Stats {
    std::size_t count = 0;
    double mean = 0.0;
    double p50 = 0.0;  // nearest rank
    double p95 = 0.0;
    double p99 = 0.0;
    double max = 0.0;

    // Sorts a copy by the IEEE total order (a positive NaN last), so the caller's list keeps its order.
    static Stats from_samples(std::span<const double> samples);

    bool operator==(const Stats&) const = default;
};

}  // namespace perf
