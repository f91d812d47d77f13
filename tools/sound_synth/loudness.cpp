/*
 * Measures how loud an interleaved stereo signal sounds and how high its samples reach. Each
 * channel is filtered and squared on its own, the squares of both are averaged over overlapping
 * blocks, and two gating passes drop quiet blocks before the mean becomes LUFS. Nothing is kept
 * between calls.
 */
#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace sound_synth {
namespace {

// A second-order filter with a0 normalised to 1; z1 and z2 carry state between samples, so each
// channel needs its own fresh pair.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double step(double x) {
        const double y = b0 * x + z1;
        // z1 takes the old z2, so it must be updated first.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages for 48000 Hz.
std::vector<double> k_weighted_squares(std::span<const float> stereo, int channel) {
    Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    Biquad high_pass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    std::vector<double> squares(stereo.size() / 2);
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const double y = high_pass.step(shelf.step(stereo[2 * i + static_cast<std::size_t>(channel)]));
        squares[i] = y * y;
    }
    return squares;
}

double to_lufs(double mean_square) {
    return mean_square <= 0 ? -std::numeric_limits<double>::infinity()
                            : -0.691 + 10.0 * std::log10(mean_square);
}

}  // namespace

double integrated_loudness(std::span<const float> stereo) {
    const auto left = k_weighted_squares(stereo, 0);
    const auto right = k_weighted_squares(stereo, 1);
    const std::size_t frames = left.size();
    constexpr std::size_t kBlock = 19200;  // 400 ms
    constexpr std::size_t kStep = 4800;    // 100 ms
    std::vector<double> blocks;
    const std::size_t length = std::min(kBlock, frames);
    // One second, 48000 frames, gives starts 0 to 28800 and so 7 blocks; an empty signal gives
    // none and ends as minus infinity.
    for (std::size_t start = 0; start + length <= frames && length > 0; start += kStep) {
        double sum = 0;
        for (std::size_t i = start; i < start + length; ++i) sum += left[i] + right[i];
        blocks.push_back(sum / static_cast<double>(length));
        if (length < kBlock) break;
    }
    auto gated_mean = [&](double threshold) {
        double sum = 0;
        std::size_t count = 0;
        for (double z : blocks) {
            if (to_lufs(z) > threshold) {
                sum += z;
                ++count;
            }
        }
        return count == 0 ? 0.0 : sum / static_cast<double>(count);
    };
    const double absolute = gated_mean(-70.0);
    if (absolute <= 0) return -std::numeric_limits<double>::infinity();
    // The mean is taken over power, not decibels; blocks averaging -20 LUFS put the second gate at
    // -30.
    return to_lufs(gated_mean(to_lufs(absolute) - 10.0));
}

double peak_dbfs(std::span<const float> samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    // A peak of 0.5 gives about -6.02.
    return peak <= 0 ? -std::numeric_limits<double>::infinity() : 20.0 * std::log10(peak);
}

}  // namespace sound_synth
