/*
 * Summarises samples by sorting a copy once and reading the percentiles and the maximum from it by
 * position.
 */
#include "perf/stats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace perf {
namespace {

// Orders as a signed integer exactly like the IEEE 754 total order: -NaN, -inf, …, -0, +0, …, +inf, +NaN.
std::int64_t total_order_key(double value) {
    auto bits = std::bit_cast<std::int64_t>(value);
    // For a negative value this flips every bit but the sign, so larger magnitudes sort lower;
    // other values stay unchanged.
    bits ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
    return bits;
}

double nearest_rank(const std::vector<double>& sorted, double p) {
    // With 10 samples, p 0.95 gives rank 10 and index 9, and p 0.5 gives rank 5 and index 4.
    const double rank = std::ceil(p * static_cast<double>(sorted.size()));
    const auto r = rank > 0.0 ? static_cast<std::size_t>(rank) : std::size_t{0};
    const std::size_t index = r == 0 ? 0 : std::min(r, sorted.size()) - 1;
    return sorted[index];
}

}  // namespace

Stats Stats::from_samples(std::span<const double> samples) {
    if (samples.empty()) return {};
    std::vector<double> sorted(samples.begin(), samples.end());
    // A plain < is no valid sort order once a NaN is present.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](double a, double b) { return total_order_key(a) < total_order_key(b); });
    double sum = 0.0;
    for (const double value : sorted) sum += value;
    const auto n = sorted.size();
    return Stats{
        .count = n,
        .mean = sum / static_cast<double>(n),
        .p50 = nearest_rank(sorted, 0.5),
        .p95 = nearest_rank(sorted, 0.95),
        .p99 = nearest_rank(sorted, 0.99),
        .max = sorted.back(),
    };
}

}  // namespace perf
