#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_guilds/guilds.h"
#include "sound_pack/sound_player.h"

// What the other people in the user's room do, as cues to hear: arrivals, departures and streams,
// placed where their tiles stand. Pure: the Shell plays what these decide.
namespace app::shell {

// Where a person's tile stands on the stage now.
using SideOf = std::function<sound_pack::Side(const core_guilds::PersonId&)>;

// The joined room as the Shell last saw it.
struct RoomMemory {
    struct Member {
        core_guilds::PersonId person;
        bool live = false;
        bool operator==(const Member&) const = default;
    };
    std::vector<Member> members;  // everyone but the user, in room order
    core_guilds::ServerId server;
    core_guilds::RoomId room;
    std::map<core_guilds::PersonId, sound_pack::Side> sides;  // where each tile stood when measured
    bool operator==(const RoomMemory&) const = default;
};

enum class RoomChangeKind : std::uint8_t { Joined, Departed, WentLive, StoppedLive };

struct RoomChange {
    core_guilds::PersonId person;
    RoomChangeKind kind;
    bool operator==(const RoomChange&) const = default;
};

// One change told by ear: its sound on a side, the name its spoken line and reaction carry.
struct RoomCue {
    std::string_view sound;
    sound_pack::Side side = sound_pack::Side::Centre;
    std::string_view reaction;  // empty: none
    std::string name;           // the first name, or the id of someone the snapshot does not know
    bool operator==(const RoomCue&) const = default;
};

struct RoomHearing {
    RoomMemory memory;
    std::vector<RoomCue> cues;
};

// Departures and stream changes in the remembered order, then arrivals in room order.
std::vector<RoomChange> changes_between(const std::vector<RoomMemory::Member>& before,
                                        const std::vector<RoomMemory::Member>& now);

// Each member's side now.
std::map<core_guilds::PersonId, sound_pack::Side> sides_of(const std::vector<RoomMemory::Member>& members,
                                                           const SideOf& side_of);

// The room as it stands and the cues since `before`; none when the user is not among its people.
// A first look, or a look at another room, has no cues. A departure sounds where the tile stood.
std::optional<RoomHearing> hear_room(const std::optional<RoomMemory>& before,
                                     const core_guilds::Snapshot& snapshot,
                                     const core_guilds::JoinedRoom& joined, const core_guilds::Room& room,
                                     const SideOf& side_of);

}  // namespace app::shell
