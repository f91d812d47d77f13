#pragma once

#include <cstdint>

#include "framework/clock.h"

namespace sound_pack {

// Draws variant indexes: xorshift64* over one 64-bit state word.
class VariantRng {
public:
    explicit VariantRng(std::uint64_t state = 1) : state_(state) {}

    // A number below `n` (0 when `n` is 0); advances the state.
    std::uint64_t draw(std::uint64_t n);

    // Nanoseconds since 1970 at 100 ns resolution, plus one; 1 for a clock before 1970.
    static VariantRng seeded_from(framework::UtcTime now);

    [[nodiscard]] std::uint64_t state() const { return state_; }

private:
    std::uint64_t state_;
};

}  // namespace sound_pack
