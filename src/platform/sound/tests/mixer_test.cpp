/*
 * Checks the mixer's sums by hand-made samples: interleaved stereo goes in as little-endian bytes
 * and comes out as 16-bit values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/sound/mixer.h"

namespace platform::sound {
namespace {

// Goes through the unsigned type so that the shift is on plain bits: -100 is 0xFF9C and becomes
// the bytes 9C, FF.
std::vector<std::byte> pcm(const std::vector<std::int16_t>& samples) {
    std::vector<std::byte> out;
    for (auto s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        out.push_back(static_cast<std::byte>(u & 0xFF));
        out.push_back(static_cast<std::byte>(u >> 8));
    }
    return out;
}

std::vector<std::int16_t> mix(Mixer& mixer, std::size_t frames) {
    // The buffer starts full of sevens, so a sample the mixer failed to overwrite would show up in
    // the comparison.
    std::vector<std::int16_t> out(frames * 2, 7);
    mixer.mix(out);
    return out;
}

TEST(Mixer, SumsPlayersClampsAndEndsOneShots) {
    Mixer mixer;
    const auto a = pcm({100, -100, 30000, 30000});
    const auto b = pcm({1, 2, 30000, -30000, 5, 5});
    auto first = mixer.play({2, a, {}, false});
    auto second = mixer.play({2, b, {}, false});
    // 100 + 1 = 101 and -100 + 2 = -98; 30000 + 30000 is clamped to 32767, and 30000 - 30000 is 0.
    // The first sound ends after two frames, so the third is the second sound alone and the fourth
    // is silence.
    EXPECT_EQ(mix(mixer, 4), (std::vector<std::int16_t>{101, -98, 32767, 0, 5, 5, 0, 0}));
    EXPECT_FALSE(first.has_sound());
    EXPECT_FALSE(second.has_sound());
    EXPECT_EQ(mixer.sounding(), 0U);
    // Ended one-shots stay attached while their players are held.
    EXPECT_EQ(mixer.attached(), 2U);
}

TEST(Mixer, LoopsRepeatBackToBackAndDroppingStops) {
    Mixer mixer;
    auto loop = mixer.play({2, {}, pcm({1, 1, 2, 2, 3, 3}), true});
    auto mono = mixer.play({1, {}, pcm({10}), false});
    // The mono 10 goes to both sides of the first frame, giving 11, 11. The three-frame loop
    // starts over in the fourth.
    EXPECT_EQ(mix(mixer, 4), (std::vector<std::int16_t>{11, 11, 2, 2, 3, 3, 1, 1}));
    EXPECT_TRUE(loop.has_sound());
    {
        auto gone = std::move(loop);
    }
    EXPECT_EQ(mixer.attached(), 1U);
    EXPECT_EQ(mix(mixer, 2), (std::vector<std::int16_t>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace platform::sound
