#pragma once

#include <cstdint>
#include <string_view>

namespace mascot_reactions {

// The mascot's faces.
enum class MascotState : std::uint8_t {
    Neutral,
    Sleepy,
    Asleep,
    Listening,
    Muted,
    Live,
    Reconnecting,
    Countdown,
    Joy,
    Mention,
    LookHere,
    PoweringDown
};

// "neutro", "sono", "dormindo", "ouvindo", "mudo", "ao-vivo", "reconectando", "contagem", "alegria",
// "mencao", "espia-seta", "desligando".
std::string_view state_name(MascotState state);
// The face a state name stands for; any other name gives the neutral face, with a warning.
MascotState state_from_name(std::string_view name);

}  // namespace mascot_reactions
