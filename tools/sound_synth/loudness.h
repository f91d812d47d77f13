#pragma once

#include <span>

namespace sound_synth {

// Integrated loudness of a stereo signal at 48000 Hz in LUFS: K-weighting, 400 ms blocks every 100 ms,
// the absolute gate at -70 LUFS and the relative gate 10 LU down. A signal shorter than one block is
// measured as one block of its own length. Samples are interleaved, full scale 1.0.
double integrated_loudness(std::span<const float> stereo);

// The largest sample magnitude in dBFS.
double peak_dbfs(std::span<const float> samples);

}  // namespace sound_synth
