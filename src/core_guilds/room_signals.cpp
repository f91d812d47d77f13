/*
 * Folds source events into the room's short-lived signals and notifies the entity's observers
 * through notify() only when the folded value differs from the one before.
 */
#include "core_guilds/room_signals.h"

namespace core_guilds {

bool RoomSignalsState::apply(const SourceEvent& event) {
    // The comparison with this copy makes a repeated event, such as Reconnecting on while already
    // reconnecting, answer false, so RoomSignals::apply stays quiet.
    const RoomSignalsState before = *this;
    if (const auto* speaking_event = event.get_if<SourceEvent::Speaking>()) {
        speaking = speaking_event->person;
    } else if (const auto* reconnecting_event = event.get_if<SourceEvent::Reconnecting>()) {
        reconnecting = reconnecting_event->on;
    } else if (event.get_if<SourceEvent::VoiceWhileMuted>() != nullptr) {
        voice_while_muted = true;
    } else if (event.get_if<SourceEvent::RoomEnded>() != nullptr) {
        *this = RoomSignalsState{};
    }
    return *this != before;
}

RoomSignals::RoomSignals(QObject* parent) : framework::Entity(parent) {}

bool RoomSignals::apply(const SourceEvent& event) {
    const bool changed = state_.apply(event);
    if (changed) notify();
    return changed;
}

void RoomSignals::set(RoomSignalsState state) {
    if (state == state_) return;
    state_ = std::move(state);
    notify();
}

}  // namespace core_guilds
