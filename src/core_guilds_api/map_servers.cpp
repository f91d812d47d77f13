/*
 * Builds the model's servers, rooms and people from API guild records and voice states. The work
 * has two stages: map_guild prepares a server with empty rooms along with its directory, and
 * map_server copies that server and fills in who is in each room, so new voice states need no new
 * mapping of the guild. build_snapshot joins the servers of all records with one list of people,
 * in which the viewer stands under OWN_PERSON_ID. Other functions change the people of a single
 * room in a finished snapshot.
 */
#include "core_guilds_api/map_servers.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/unicode.h"
#include "base/utf8.h"
#include "base/white_space.h"
#include "core_guilds/key_table.h"
#include "core_guilds_api/own_person.h"

namespace core_guilds_api {
namespace {

using core_guilds::PersonId;
using core_guilds::RoomMember;

constexpr std::string_view kMemberPrefix = "member-";
constexpr std::string_view kDesktopSuffix = "-desktop";
constexpr std::string_view kVoiceKind = "VOICE";
constexpr std::string_view kTextKind = "TEXT";

// The rooms' order: the default room first, then by position; ties keep the API's order.
bool room_before(const GuildChannel* a, const GuildChannel* b) {
    // When exactly one of the two is the default room it wins outright, and its position is not
    // looked at.
    if (a->is_default_voice != b->is_default_voice) return a->is_default_voice;
    return a->position < b->position;
}

// Stands in for people when the voice state gives a number but no member list. The number is
// clamped first, so a negative one gives nobody, and then capped to keep a large one from filling
// the room.
std::vector<RoomMember> placeholders(const core_guilds::RoomId& room, const VoiceChannel& voice) {
    const std::size_t count =
        std::min<std::size_t>(clamp_count(voice.participant_count), kMaxPlaceholdersPerRoom);
    std::vector<RoomMember> people;
    people.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Made from the room id and a running number, such as "~r1-0", so the ids differ within a
        // room and come out the same each time the room is mapped.
        const std::string person = "~" + room.text() + "-" + std::to_string(i);
        // The number of live people is known but not who they are, so the first ones are marked: 3
        // participants with 1 live gives live, not live, not live.
        people.push_back({PersonId(person), true, static_cast<std::int64_t>(i) < voice.live_count});
    }
    return people;
}

// The room's people from the server's voice states.
std::vector<RoomMember> room_people(const core_guilds::RoomId& room, const VoiceStates& voice,
                                    const GuildDirectory& directory) {
    if (!voice.available) return {};
    const auto found = std::ranges::find_if(
        voice.channels, [&](const VoiceChannel& v) { return v.channel_id == room.text(); });
    if (found == voice.channels.end()) return {};
    // A missing member list is not an empty one: missing leads to placeholders, while an empty
    // list leaves the room empty whatever the participant count says.
    if (!found->members) return placeholders(room, *found);
    std::vector<RoomMember> people;
    people.reserve(found->members->size());
    for (const VoiceMember& member : *found->members) {
        // Only the id and the live mark are read from the voice state here, so the microphone is
        // entered as on.
        people.push_back({person_for_member(directory, member.member_id), true, member.is_live});
    }
    return people;
}

// The server without the people of its rooms.
core_guilds::Server map_server_detail(const Guild& guild, const GuildDirectory& directory) {
    core_guilds::Server server(guild.id, guild.name, server_initials(guild.name));
    // Shares the directory's list, whose ids are the same ones person_for_member gives to people
    // in rooms and to message authors.
    server.members = directory.members();

    std::vector<const GuildChannel*> voice_channels;
    for (const GuildChannel& channel : guild.channels) {
        if (channel.kind == kVoiceKind) {
            // Text channels go straight into the server in the API's order, while voice channels
            // are collected for sorting. A channel of any other kind appears in neither list.
            voice_channels.push_back(&channel);
        } else if (channel.kind == kTextKind) {
            core_guilds::Channel text(channel.id, channel.topic.value_or(""));
            text.name = channel.name;
            text.unread = clamp_count(channel.unread_count);
            text.mentions = clamp_count(channel.mention_count);
            server.channels.push_back(std::move(text));
        }
    }
    // The sort must be stable, as room_before calls two rooms with equal position equal. It moves
    // pointers into `guild.channels`, not the channels.
    std::ranges::stable_sort(voice_channels, room_before);
    for (const GuildChannel* channel : voice_channels) server.rooms.emplace_back(channel->id, channel->name);
    return server;
}

void fill_rooms(core_guilds::Server& server, const VoiceStates& voice, const GuildDirectory& directory) {
    for (core_guilds::Room& room : server.rooms) room.people = room_people(room.id, voice, directory);
}

// The first room of that server that has that id, or nullptr.
core_guilds::Room* find_room(core_guilds::Snapshot& snapshot, const core_guilds::ServerId& server,
                             const core_guilds::RoomId& room) {
    for (core_guilds::Server& candidate : snapshot.servers) {
        // A server with the right id but without the room does not end the search. The pointer
        // returned reaches into the snapshot and is lost once its servers or rooms are moved or
        // resized.
        if (candidate.id != server) continue;
        const auto found =
            std::ranges::find_if(candidate.rooms, [&](const core_guilds::Room& r) { return r.id == room; });
        if (found != candidate.rooms.end()) return &*found;
    }
    return nullptr;
}

}  // namespace

std::uint32_t clamp_count(std::int64_t count) {
    constexpr auto kLargest = std::numeric_limits<std::uint32_t>::max();
    // Clamps before narrowing, so -3 becomes 0 and 5000000000 becomes 4294967295 instead of
    // wrapping round.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(count, 0, kLargest));
}

// Takes the member id out of a voice identity: "member-42" and "member-42-desktop" both give "42",
// while "member-" and "member--desktop" leave nothing and are refused. The result is a view into
// `identity` and must not outlive it.
std::optional<std::string_view> member_of_voice_identity(std::string_view identity) {
    if (!identity.starts_with(kMemberPrefix)) return std::nullopt;
    std::string_view member = identity.substr(kMemberPrefix.size());
    if (member.ends_with(kDesktopSuffix)) member.remove_suffix(kDesktopSuffix.size());
    if (member.empty()) return std::nullopt;
    return member;
}

PersonId person_for_member(const GuildDirectory& directory, std::string_view member_id) {
    // The one place where the viewer's member id in a server is swapped for OWN_PERSON_ID. Rooms
    // and messages both pass through it, so the viewer is the same person in each server.
    if (member_id == directory.current_member_id()) return OWN_PERSON_ID;
    return PersonId(member_id);
}

std::shared_ptr<const MappedGuild> map_guild(const Guild& guild, std::string_view viewer_name,
                                             std::shared_ptr<const std::string> body) {
    auto directory = GuildDirectory::build(guild, viewer_name);
    // Has to run before the record is put together, since the directory is moved into it there.
    auto server = map_server_detail(guild, *directory);
    return std::make_shared<const MappedGuild>(
        MappedGuild{std::move(body), std::move(directory), std::move(server)});
}

IndexedPeople build_people(std::string_view viewer_name, const std::vector<ServerReadRecord>& records) {
    // Upper bound for the list: the viewer plus each record's named members. People met in several
    // servers only make the real number smaller, so both the list and the table are sized once.
    std::size_t most = 1;
    for (const ServerReadRecord& record : records) most += record.guild->directory->named().size();
    std::vector<core_guilds::Person> people;
    people.reserve(most);
    people.emplace_back(OWN_PERSON_ID.text(), viewer_name);
    people.back().id = OWN_PERSON_ID;
    // Who is in already, by position in `people`: the people's index once they are all in.
    core_guilds::KeyTable named(most);
    const auto id_at = [&](std::uint32_t i) -> std::string_view { return people[i].id.text(); };
    // The viewer is entered first, at position 0, matching the entry just made in `people`. From
    // here on a person's position in the table and in the list must stay equal.
    named.find_or_insert(OWN_PERSON_ID.text(), 0, id_at);
    for (const ServerReadRecord& record : records) {
        const GuildDirectory& directory = *record.guild->directory;
        const auto& members = directory.named();
        const auto id_of = [&](std::size_t i) -> std::string_view { return members[i].id.text(); };
        named.for_each_hashed(members.size(), id_of, [&](std::size_t i, std::size_t hashed) {
            const core_guilds::Person& person = members[i];
            // This member is the viewer, who is already in the list under OWN_PERSON_ID; adding
            // the server's id would list the same person twice.
            if (person.id.text() == directory.current_member_id()) return;
            const auto fresh = static_cast<std::uint32_t>(people.size());
            // Someone in several servers is kept once, with the name from the earliest record: if
            // the first server says Ann and the second says Annie for the same id, Ann stays.
            if (named.find_or_insert(person.id.text(), hashed, fresh, id_at) != fresh) return;
            people.push_back(person);
        });
    }
    IndexedPeople built{.people = std::move(people), .index = {}};
    // The table is handed over only after the list has reached its final place. Its positions
    // still fit, because moving the list does not reorder it.
    built.index.adopt(built.people.items(), std::move(named));
    return built;
}

core_guilds::Snapshot build_snapshot(core_guilds::SharedList<core_guilds::Person> people,
                                     const std::vector<ServerReadRecord>& records) {
    core_guilds::Snapshot snapshot;
    // This form leaves `people_index` unset; the form that takes the viewer's name fills it in
    // afterwards.
    snapshot.people = std::move(people);
    snapshot.servers.reserve(records.size());
    for (const ServerReadRecord& record : records) {
        snapshot.servers.push_back(map_server(*record.guild, record.voice_states));
    }
    snapshot.me = OWN_PERSON_ID;
    return snapshot;
}

core_guilds::Snapshot build_snapshot(std::string_view viewer_name,
                                     const std::vector<ServerReadRecord>& records) {
    IndexedPeople built = build_people(viewer_name, records);
    auto snapshot = build_snapshot(std::move(built.people), records);
    // Only the list was moved out of `built` above, so the index can still be read here.
    snapshot.people_index = built.index;
    return snapshot;
}

core_guilds::Server map_server(const MappedGuild& guild, const VoiceStates& voice) {
    // Works on a copy, because the mapped guild is shared and its server must keep its rooms empty
    // for the next call.
    core_guilds::Server server = guild.server;
    fill_rooms(server, voice, *guild.directory);
    return server;
}

core_guilds::Server map_server(const Guild& guild, const VoiceStates& voice,
                               const GuildDirectory& directory) {
    core_guilds::Server server = map_server_detail(guild, directory);
    fill_rooms(server, voice, directory);
    return server;
}

// Makes the short label of a server: "red fox" gives RF and the single word "guild" gives GU. An
// empty or all-white name gives an empty label.
std::string server_initials(std::string_view name) {
    // The alphanumeric characters of the first two words, each word's in order.
    std::vector<std::u32string> words;
    bool in_word = false;
    for (const base::CodePoint& c : base::decode_utf8(name)) {
        if (base::is_white_space(c.value)) {
            in_word = false;
            continue;
        }
        if (!in_word) {
            // The start of a third word ends the scan. A word counts even if it holds no letter or
            // digit: "- Big Cats" has "-" and "Big" as its two words, so its label is just B.
            if (words.size() == 2) break;
            words.emplace_back();
            in_word = true;
        }
        if (base::is_alphanumeric(c.value)) words.back().push_back(c.value);
    }
    std::string picked;
    if (words.size() == 1) {
        for (const char32_t c : words[0].substr(0, 2)) base::append_utf8(picked, c);
    } else {
        for (const std::u32string& word : words) {
            if (!word.empty()) base::append_utf8(picked, word.front());
        }
    }
    return base::to_upper(picked);
}

std::vector<RoomMember> room_people_from_participants(const std::vector<VoiceParticipant>& participants,
                                                      const GuildDirectory& directory) {
    std::vector<RoomMember> people;
    for (const VoiceParticipant& participant : participants) {
        const auto member = member_of_voice_identity(participant.identity);
        // A participant whose identity does not have the member form is left out of the room.
        if (!member) continue;
        const PersonId person = person_for_member(directory, *member);
        const auto known =
            std::ranges::find_if(people, [&](const RoomMember& m) { return m.person == person; });
        // One member can take part more than once, for example as "member-42" and
        // "member-42-desktop". They are merged into a single entry at the place of the first, with
        // microphone and live each on if any of them has it on.
        if (known != people.end()) {
            known->microphone = known->microphone || participant.microphone;
            known->live = known->live || participant.live;
        } else {
            people.push_back({person, participant.microphone, participant.live});
        }
    }
    return people;
}

bool set_room_people(core_guilds::Snapshot& snapshot, const core_guilds::ServerId& server,
                     const core_guilds::RoomId& room, std::vector<RoomMember> people) {
    core_guilds::Room* found = find_room(snapshot, server, room);
    if (found == nullptr) return false;
    // Compared before the move below replaces the old list. The order counts too, so the same
    // people in another order are a change. False is also the answer when the room is not found.
    const bool changed = found->people != people;
    found->people = std::move(people);
    return changed;
}

bool remove_me_from_room(core_guilds::Snapshot& snapshot, const core_guilds::ServerId& server,
                         const core_guilds::RoomId& room) {
    core_guilds::Room* found = find_room(snapshot, server, room);
    if (found == nullptr) return false;
    const std::size_t before = found->people.size();
    core_guilds::remove_person(found->people, OWN_PERSON_ID);
    // The list got shorter only if the viewer was in it, so a second call for the same room
    // answers false.
    return found->people.size() < before;
}

std::unordered_map<std::string, std::shared_ptr<const MappedGuild>> collect_guilds(
    const std::vector<ServerReadRecord>& records) {
    std::unordered_map<std::string, std::shared_ptr<const MappedGuild>> guilds;
    for (const ServerReadRecord& record : records) {
        // If two records carry the same server id, the later one replaces the earlier. The map
        // shares the mapped guilds and copies none of them.
        guilds.insert_or_assign(record.guild->server.id.text(), record.guild);
    }
    return guilds;
}

}  // namespace core_guilds_api
