#pragma once

#include <optional>

#include "core_guilds/model.h"
#include "core_guilds/source_event.h"
#include "framework/entity.h"

namespace core_guilds {

// The voice room the user is in, with the user's own voice controls.
struct JoinedRoom {
    ServerId server;
    RoomId room;
    bool microphone = true;
    bool audio = true;
    bool camera = false;
    bool operator==(const JoinedRoom&) const = default;
};

// Where the joined room stands in a snapshot: the first server with its server id and, in it, the first
// room with its room id. Either is null when the snapshot does not list it (no room without its server).
struct JoinedPlace {
    const Server* server = nullptr;
    const Room* room = nullptr;
};
[[nodiscard]] JoinedPlace find_joined(const Snapshot& snapshot, const JoinedRoom& joined);

// The latest model from the source and the joined room: a plain record.
struct GuildsState {
    Snapshot snapshot;
    std::optional<JoinedRoom> room;

    // Takes in one source event: a new snapshot (dropping the joined room when
    // it no longer lists it), a microphone failure or the end of the room.
    void apply(SourceEvent event);
    // Marks the user's own member of the joined room live or not, ahead of the
    // source's next snapshot.
    void set_my_live(bool live);

    bool operator==(const GuildsState&) const = default;
};

// The entity the views read the guild model from. Only the Shell changes it,
// on the UI thread; every change notifies.
class Guilds final : public framework::Entity {
    Q_OBJECT
public:
    explicit Guilds(QObject* parent = nullptr);

    [[nodiscard]] const GuildsState& state() const { return state_; }
    [[nodiscard]] const Snapshot& snapshot() const { return state_.snapshot; }
    [[nodiscard]] const std::optional<JoinedRoom>& room() const { return state_.room; }
    // The joined room in the snapshot; both null outside a room.
    [[nodiscard]] JoinedPlace joined_place() const;
    // The joined room's record; null outside a room or while the snapshot does not list it.
    [[nodiscard]] const Room* joined_room() const { return joined_place().room; }

    void apply(SourceEvent event);
    void set_my_live(bool live);
    // The Shell's own join, leave and voice-control results.
    void set_room(std::optional<JoinedRoom> room);

private:
    GuildsState state_;
};

}  // namespace core_guilds
