#pragma once

#include <optional>

#include "core_guilds/ids.h"
#include "core_guilds/source_event.h"
#include "framework/entity.h"

namespace core_guilds {

// The short-lived signals of the user's room: a plain record. Its empty
// value is nobody speaking and both flags off.
struct RoomSignalsState {
    std::optional<PersonId> speaking;
    bool reconnecting = false;
    bool voice_while_muted = false;

    // Takes in one source event; true when the value changed.
    bool apply(const SourceEvent& event);

    bool operator==(const RoomSignalsState&) const = default;
};

// The entity the stage and the room bar read the room signals from. Only the
// Shell changes it, on the UI thread; it notifies only on a real change.
class RoomSignals final : public framework::Entity {
    Q_OBJECT
public:
    explicit RoomSignals(QObject* parent = nullptr);

    [[nodiscard]] const RoomSignalsState& state() const { return state_; }
    [[nodiscard]] const std::optional<PersonId>& speaking() const { return state_.speaking; }
    [[nodiscard]] bool reconnecting() const { return state_.reconnecting; }
    [[nodiscard]] bool voice_while_muted() const { return state_.voice_while_muted; }

    // Applies the event; true (and notified) when the value changed.
    bool apply(const SourceEvent& event);
    // Replaces the whole value (the Shell's resets); notifies only on a change.
    void set(RoomSignalsState state);

private:
    RoomSignalsState state_;
};

}  // namespace core_guilds
