#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core_guilds/ids.h"
#include "core_guilds/model.h"
#include "core_guilds_api/guild_directory.h"
#include "core_guilds_api/voice_participant.h"
#include "core_guilds_api/wire_records.h"

// Servers as the API reads them, turned into the guild model. Pure functions: no I/O, no lock.
namespace core_guilds_api {

// One server's detail, read and mapped once: a later reading that finds the same body takes this as it
// is, and the snapshots of both share its lists.
struct MappedGuild {
    std::shared_ptr<const std::string> body;  // the detail's body it was read from; null when not kept
    std::shared_ptr<const GuildDirectory> directory;
    core_guilds::Server server;  // its rooms without people: each reading fills them from its voice states
};

// What a reading of all servers keeps of one server.
struct ServerReadRecord {
    std::shared_ptr<const MappedGuild> guild;
    VoiceStates voice_states;
};

// A room whose members the API leaves out is shown as one placeholder per counted participant, up
// to this many: the count is the API's, and an absurd one must not exhaust memory.
inline constexpr std::size_t kMaxPlaceholdersPerRoom = 10'000;

// An API count as the model holds it: negative gives 0, past 32 bits gives the largest value.
std::uint32_t clamp_count(std::int64_t count);

// The member id that a voice identity "member-<id>[-desktop]" names; absent for any other form
// and for an empty id.
std::optional<std::string_view> member_of_voice_identity(std::string_view identity);

// OWN_PERSON_ID for the server's own member id, else the member id as a person.
core_guilds::PersonId person_for_member(const GuildDirectory& directory, std::string_view member_id);

// A server's detail mapped: its directory and the server with its rooms left empty.
std::shared_ptr<const MappedGuild> map_guild(const Guild& guild, std::string_view viewer_name,
                                             std::shared_ptr<const std::string> body = nullptr);

// A reading's people and their index by id, made together.
struct IndexedPeople {
    core_guilds::SharedList<core_guilds::Person> people;
    core_guilds::PeopleIndex index;
};

// The "own" person with the viewer name first, then each member with a name once (the first server read
// names it).
IndexedPeople build_people(std::string_view viewer_name, const std::vector<ServerReadRecord>& records);

// The snapshot of `people` and every server in order.
core_guilds::Snapshot build_snapshot(core_guilds::SharedList<core_guilds::Person> people,
                                     const std::vector<ServerReadRecord>& records);
core_guilds::Snapshot build_snapshot(std::string_view viewer_name,
                                     const std::vector<ServerReadRecord>& records);

// One server: its members, its voice rooms (default first, then by position) with their people,
// and its text channels in the API's order; channels of any other kind are dropped.
core_guilds::Server map_server(const MappedGuild& guild, const VoiceStates& voice);
core_guilds::Server map_server(const Guild& guild, const VoiceStates& voice, const GuildDirectory& directory);

// Up to two upper-cased letters or digits: the first of each of the first two words, or the first
// two of a single word.
std::string server_initials(std::string_view name);

// The room's people as the voice engine reports them: one entry per member, flags combined.
std::vector<core_guilds::RoomMember> room_people_from_participants(
    const std::vector<VoiceParticipant>& participants, const GuildDirectory& directory);

// Installs `people` in the room; true when they differ from the room's people before. False, and
// nothing changed, when the snapshot holds no such room.
bool set_room_people(core_guilds::Snapshot& snapshot, const core_guilds::ServerId& server,
                     const core_guilds::RoomId& room, std::vector<core_guilds::RoomMember> people);

// Takes the signed-in person out of the room; true when that removed someone.
bool remove_me_from_room(core_guilds::Snapshot& snapshot, const core_guilds::ServerId& server,
                         const core_guilds::RoomId& room);

// Each server's mapped detail by server id; a later record of the same server wins.
std::unordered_map<std::string, std::shared_ptr<const MappedGuild>> collect_guilds(
    const std::vector<ServerReadRecord>& records);

}  // namespace core_guilds_api
