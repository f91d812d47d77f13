/*
 * Maps the mascot's states to their design names and catalog keys, and design names back to
 * states. Both tables are indexed by the enumerator's value, and an unknown name becomes neutral
 * with a single warning kept track of for the whole process.
 */
#include "ui_kit/mascot/mascot_state.h"

#include <array>
#include <mutex>
#include <set>
#include <string>

#include "platform/log.h"

namespace ui_kit::mascot {
namespace {

// The order must follow the enumerators: name() indexes by value and from_name() turns a position
// back into a state.
constexpr std::array<std::string_view, MascotState::kCount> kNames{
    "neutro",       "sono",     "dormindo", "ouvindo", "mudo",       "ao-vivo",
    "reconectando", "contagem", "alegria",  "mencao",  "espia-seta", "desligando"};

// Same order as the enumerators, for catalog_key().
constexpr std::array<std::string_view, MascotState::kCount> kKeys{
    "mascot.state.neutral",      "mascot.state.sleepy",    "mascot.state.asleep",
    "mascot.state.listening",    "mascot.state.muted",     "mascot.state.live",
    "mascot.state.reconnecting", "mascot.state.countdown", "mascot.state.joy",
    "mascot.state.mention",      "mascot.state.look_here", "mascot.state.powering_down"};

// The names already reported, for the whole run.
struct WarnedStates {
    // Guards the set, as names may be looked up from several threads.
    std::mutex mutex;
    std::set<std::string, std::less<>> names;
};

WarnedStates& warned_states() {
    static WarnedStates warned;
    return warned;
}

}  // namespace

std::string_view MascotState::name() const {
    return kNames[value_];
}

std::string_view MascotState::catalog_key() const {
    return kKeys[value_];
}

MascotState MascotState::from_name(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<Value>(i);
    }
    bool first = false;
    {
        auto& warned = warned_states();
        std::lock_guard lock(warned.mutex);
        // emplace() reports true only for a name not yet in the set. The lock ends with this
        // block, so the log is written without holding it.
        first = warned.names.emplace(name).second;
    }
    if (first) {
        platform::log::warn("ui_kit::mascot", "the mascot does not show this state; it shows neutral",
                            {{"state", name}});
    }
    return Neutral;
}

std::ostream& operator<<(std::ostream& out, MascotState state) {
    return out << state.name();
}

}  // namespace ui_kit::mascot
