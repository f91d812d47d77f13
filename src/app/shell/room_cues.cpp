/*
 * Compares two looks at the room the user has joined and turns the differences into sound cues.
 * `hear_room` leaves the user out, has `changes_between` compare the others with the remembered
 * members, and gives each change a sound, a side, an optional reaction and a name. Nothing is kept
 * here between calls: the new memory goes back with the cues, and the caller hands it in at the
 * next look.
 */
#include "app/shell/room_cues.h"

#include <algorithm>

namespace app::shell {
namespace {

using core_guilds::PersonId;
using Members = std::vector<RoomMemory::Member>;

struct ChangeEffect {
    std::string_view sound;
    std::string_view reaction;  // empty: none
    bool remembered_side;       // placed where the tile stood before the change
};

ChangeEffect effect_of(RoomChangeKind kind) {
    switch (kind) {
        case RoomChangeKind::Joined:
            return {"alguem-entrou", "entrou", false};
        case RoomChangeKind::Departed:
            return {"alguem-saiu", "", true};
        case RoomChangeKind::WentLive:
            return {"ao-vivo", "ao-vivo-outro", false};
        case RoomChangeKind::StoppedLive:
            break;
    }
    // Outside the switch, so a value is returned on every path; StoppedLive breaks out to reach
    // it.
    return {"ao-vivo-fim", "", false};
}

// The pointer reaches into `members` and lasts only while that vector is left unchanged; null when
// the person is not in it.
const RoomMemory::Member* find_member(const Members& members, const PersonId& person) {
    const auto it = std::ranges::find(members, person, &RoomMemory::Member::person);
    return it == members.end() ? nullptr : &*it;
}

std::string name_of(const core_guilds::Snapshot& snapshot, const PersonId& person) {
    const core_guilds::Person* found = snapshot.person(person);
    return found == nullptr ? person.text() : found->first_name;
}

sound_pack::Side side_in(const std::map<PersonId, sound_pack::Side>& sides, const PersonId& person) {
    const auto it = sides.find(person);
    return it == sides.end() ? sound_pack::Side::Centre : it->second;
}

}  // namespace

// Matches people by id, so a mere change of order yields nothing. From {A live, B} to {A not live,
// C} it gives A StoppedLive, B Departed, C Joined.
std::vector<RoomChange> changes_between(const Members& before, const Members& now) {
    std::vector<RoomChange> changes;
    for (const auto& old : before) {
        const auto* current = find_member(now, old.person);
        // Someone who leaves while live gives one Departed and no StoppedLive.
        if (current == nullptr) {
            changes.push_back({old.person, RoomChangeKind::Departed});
        } else if (current->live != old.live) {
            changes.push_back(
                {old.person, current->live ? RoomChangeKind::WentLive : RoomChangeKind::StoppedLive});
        }
    }
    // Someone who arrives already live gives one Joined and no WentLive, since there is no earlier
    // state to compare with.
    for (const auto& current : now) {
        if (find_member(before, current.person) == nullptr) {
            changes.push_back({current.person, RoomChangeKind::Joined});
        }
    }
    return changes;
}

std::map<PersonId, sound_pack::Side> sides_of(const Members& members, const SideOf& side_of) {
    std::map<PersonId, sound_pack::Side> sides;
    for (const auto& member : members) sides.emplace(member.person, side_of(member.person));
    return sides;
}

std::optional<RoomHearing> hear_room(const std::optional<RoomMemory>& before,
                                     const core_guilds::Snapshot& snapshot,
                                     const core_guilds::JoinedRoom& joined, const core_guilds::Room& room,
                                     const SideOf& side_of) {
    if (!snapshot.me) return std::nullopt;
    const auto& me = *snapshot.me;
    if (std::ranges::find(room.people, me, &core_guilds::RoomMember::person) == room.people.end()) {
        return std::nullopt;
    }

    Members members;
    for (const auto& member : room.people) {
        if (member.person != me) members.push_back({member.person, member.live});
    }
    // Both the server and the room must match; otherwise everybody in a newly joined room would
    // sound as an arrival.
    const bool same_room = before && before->server == joined.server && before->room == joined.room;
    const auto changes = same_room ? changes_between(before->members, members) : std::vector<RoomChange>{};

    RoomHearing hearing;
    // Holds only the people here now. A departed person is missing from it, which is why their
    // side is looked up in the memory from before.
    auto sides = sides_of(members, side_of);
    for (const auto& change : changes) {
        const auto effect = effect_of(change.kind);
        const auto& sides_then = effect.remembered_side && before ? before->sides : sides;
        hearing.cues.push_back({effect.sound, side_in(sides_then, change.person), effect.reaction,
                                name_of(snapshot, change.person)});
    }
    // The moves come after the loop because the cues still read `sides`.
    hearing.memory = RoomMemory{std::move(members), joined.server, joined.room, std::move(sides)};
    return hearing;
}

}  // namespace app::shell
