/*
 * Turns a clock reading into a nonzero seed, then steps that state once per draw.
 */
#include "sound_pack/variant_rng.h"

#include <chrono>

namespace sound_pack {

std::uint64_t VariantRng::draw(std::uint64_t n) {
    std::uint64_t x = state_;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state_ = x;
    const std::uint64_t r = x * 0x2545F4914F6CDD1DULL;
    return n == 0 ? 0 : r % n;
}

VariantRng VariantRng::seeded_from(framework::UtcTime now) {
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
            now.time_since_epoch())
            .count();
    if (ticks < 0) return VariantRng(1);
    // The product is even, so adding one keeps the state nonzero; xorshift would stay at zero
    // forever. One second gives 1,000,000,001.
    return VariantRng(static_cast<std::uint64_t>(ticks) * 100U + 1U);
}

}  // namespace sound_pack
