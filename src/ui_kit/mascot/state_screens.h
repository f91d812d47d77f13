#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_error.h"
#include "ui_kit/mascot/mascot_state.h"
#include "ui_kit/mascot/params.h"

namespace ui_kit::mascot {

// One entry of the states file as the program keeps it.
struct StateEntry {
    std::string nome;
    Params telas;
};

// The twelve states' screen channels, in state order: the pair at i belongs to the state of value i.
using StateScreens = std::array<std::pair<MascotState, Params>, MascotState::kCount>;

// Reads the states file: names and screen channels only, every other key skipped.
base::JsonResult<std::vector<StateEntry>> read_states_file(std::string_view text);
// Builds the table from a states file's text; an unreadable file and every state it lacks are warned
// about, and those states show the neutral channels.
StateScreens load_state_screens(std::string_view text);
// The process-wide table, built from the embedded states file on first use.
const StateScreens& state_screens();

// The states file compiled into the program.
std::string embedded_states_file();

}  // namespace ui_kit::mascot
