#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace sound_synth {

enum class Timbre { Bell, Wood, Click, Soft, Breath };

// One struck or held tone of a recipe; times in seconds, gain relative (the file is normalised after).
struct Note {
    double at;
    double freq;
    double length;
    double gain;
    Timbre timbre;
};

// The notes of a sound id; none for an id without a recipe.
std::optional<std::vector<Note>> recipe(std::string_view id);

}  // namespace sound_synth
