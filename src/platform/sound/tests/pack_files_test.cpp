// The pack the synthesiser makes: every file in the format the manifest states, at its category's
// loudness, and loops that repeat without a click.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "loudness.h"
#include "platform/sound/embedded_store.h"
#include "platform/sound/wav.h"

namespace platform::sound {
namespace {

// Turns interleaved little-endian 16-bit bytes into floats from -1 up to just below 1. The bytes
// 00 80 make 0x8000, which is -32768 as a signed value and so -1.0.
std::vector<float> as_floats(const WavAudio& audio) {
    std::vector<float> out(audio.samples.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto u = static_cast<std::uint16_t>(static_cast<std::uint16_t>(audio.samples[2 * i]) |
                                                  static_cast<std::uint16_t>(audio.samples[2 * i + 1]) << 8);
        out[i] = static_cast<float>(static_cast<std::int16_t>(u)) / 32768.0F;
    }
    return out;
}

TEST(PackFiles, EveryFileIsPlainStereoPcmOfItsLengthAndLoudness) {
    const auto manifest = nlohmann::json::parse(*load_manifest());
    // Variants share the target of the sound they belong to. Being a map, it counts a file once
    // even if the manifest names it twice.
    std::map<std::string, double> target_of;  // file to its category's loudness
    for (const auto& sound : manifest["sons"]) {
        const double lufs =
            manifest["categorias"][sound["categoria"].get<std::string>()]["lufs"].get<double>();
        target_of[sound["arquivo"].get<std::string>()] = lufs;
        // The manifest is const, and reading a missing key of a const JSON object is undefined, so
        // the key is checked first.
        if (!sound.contains("variantes")) continue;
        for (const auto& [side, files] : sound["variantes"].items()) {
            for (const auto& f : files) target_of[f.get<std::string>()] = lufs;
        }
    }
    // Checked before the loop, which would pass without testing anything if the manifest gave no
    // files.
    ASSERT_EQ(target_of.size(), 134U);
    for (const auto& [file, target] : target_of) {
        const auto bytes = asset(file);
        ASSERT_TRUE(bytes) << file;
        const auto audio = read_wav(*bytes);
        ASSERT_TRUE(audio) << file << ": " << audio.error().display();
        // The samples are a view into the stored bytes, so the pointer shows where the data
        // begins: right after the header, with no other chunk between.
        EXPECT_EQ(audio->samples.data(), bytes->data() + 44) << file << ": the plain 44-byte header";
        EXPECT_EQ(audio->channels, 2) << file;
        // At 48000 frames a second the limits are 9600 and 144000 frames; the longer of the two
        // loops below lies exactly on the upper one.
        const double seconds = static_cast<double>(audio->frames()) / 48000.0;
        EXPECT_GE(seconds, 0.2) << file;
        EXPECT_LE(seconds, 3.0) << file;
        const auto samples = as_floats(*audio);
        EXPECT_NEAR(sound_synth::integrated_loudness(samples), target, 0.5) << file;
        EXPECT_LT(sound_synth::peak_dbfs(samples), -1.0) << file;
    }
}

TEST(PackFiles, LoopsAreOneCycleAndJoinWithoutAClick) {
    // At 48000 frames a second these are cycles of 3 seconds and 2.5 seconds.
    for (const auto& [file, frames] :
         {std::pair{"tavix-som-chamada.wav", 144000U}, {"tavix-som-chamando.wav", 120000U}}) {
        const auto audio = read_wav(*asset(file));
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->frames(), frames) << file;
        const auto samples = as_floats(*audio);
        float largest_step = 0;
        // Channels are interleaved, so two places back is the same channel one frame earlier. The
        // largest such step in either channel is the yardstick for the seam.
        for (std::size_t i = 2; i < samples.size(); ++i)
            largest_step = std::max(largest_step, std::abs(samples[i] - samples[i - 2]));
        for (std::size_t channel = 0; channel < 2; ++channel) {
            // When the loop repeats, the last frame is followed by the first; this is the jump
            // between them in one channel. It must stay under a twentieth of the largest step
            // inside the file.
            const float seam = std::abs(samples[channel] - samples[samples.size() - 2 + channel]);
            EXPECT_LT(seam, largest_step * 0.05F)
                << file << ": the step across the seam is no louder than a click";
        }
    }
}

TEST(PackFiles, MeterReadsAFullScaleSineAtZero) {
    // A 997 Hz sine at full scale in both channels measures 0 LUFS by the standard's calibration.
    std::vector<float> sine(48000 * 2 * 2);
    for (std::size_t i = 0; i < sine.size() / 2; ++i) {
        const auto v = static_cast<float>(std::sin(2 * M_PI * 997.0 * static_cast<double>(i) / 48000.0));
        sine[2 * i] = v;
        sine[2 * i + 1] = v;
    }
    EXPECT_NEAR(sound_synth::integrated_loudness(sine), 0.0, 0.1);
    // A tenth of the amplitude is 20 * log10(0.1) = -20 dB, so the reading must fall from 0 to
    // -20.
    for (auto& s : sine) s *= 0.1F;
    EXPECT_NEAR(sound_synth::integrated_loudness(sine), -20.0, 0.1);
}

}  // namespace
}  // namespace platform::sound
