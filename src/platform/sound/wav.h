#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/error.h"

namespace platform::sound {

// Linear PCM read in place from a RIFF/WAVE file: the samples stay where the file's bytes lie.
struct WavAudio {
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::span<const std::byte> samples;  // 16-bit little-endian, interleaved

    [[nodiscard]] std::size_t frames() const { return samples.size() / (2U * channels); }
};

// The format and data chunks of a WAV file. Only what the mixer plays is accepted (16-bit PCM, one or two
// channels, 48000 Hz); anything else, and every chunk that claims more bytes than the file holds, is an
// error whose text says why.
base::Result<WavAudio> read_wav(std::span<const std::byte> bytes);

}  // namespace platform::sound
