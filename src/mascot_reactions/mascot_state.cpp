/*
 * Translates between the mascot's faces and their names through one table indexed by the enum's
 * value.
 */
#include "mascot_reactions/mascot_state.h"

#include <array>
#include <string>

#include "platform/log.h"

namespace mascot_reactions {
namespace {

// The order has to match MascotState: entry 5, "ao-vivo", is Live. Adding or moving a face means
// changing both.
constexpr std::array<std::string_view, 12> kNames = {"neutro",  "sono",    "dormindo",     "ouvindo",
                                                     "mudo",    "ao-vivo", "reconectando", "contagem",
                                                     "alegria", "mencao",  "espia-seta",   "desligando"};

}  // namespace

std::string_view state_name(MascotState state) {
    // at() throws for a value beyond the table instead of reading past its end.
    return kNames.at(static_cast<std::size_t>(state));
}

// Names are compared exactly, so a different letter case counts as unknown.
MascotState state_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<MascotState>(i);
    }
    platform::log::warn("tavix::mascot", "the mascot has no such face; it shows the neutral one",
                        {{"state", std::string(name)}});
    return MascotState::Neutral;
}

}  // namespace mascot_reactions
