#include "core_guilds_api/map_servers.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "base/unicode.h"
#include "base/utf8.h"
#include "base/white_space.h"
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
    if (a->is_default_voice != b->is_default_voice) return a->is_default_voice;
    return a->position < b->position;
}

std::vector<RoomMember> placeholders(const core_guilds::RoomId& room, const VoiceChannel& voice) {
    const std::size_t count =
        std::min<std::size_t>(clamp_count(voice.participant_count), kMaxPlaceholdersPerRoom);
    std::vector<RoomMember> people;
    people.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string person = "~" + room.text() + "-" + std::to_string(i);
        people.push_back({PersonId(person), true, static_cast<std::int64_t>(i) < voice.live_count});
    }
    return people;
}

core_guilds::Room map_room(const GuildChannel& channel, const VoiceStates& voice,
                           const GuildDirectory& directory) {
    core_guilds::Room room(channel.id, channel.name);
    if (!voice.available) return room;
    const auto found = std::ranges::find_if(
        voice.channels, [&](const VoiceChannel& v) { return v.channel_id == channel.id; });
    if (found == voice.channels.end()) return room;
    if (!found->members) {
        room.people = placeholders(room.id, *found);
        return room;
    }
    for (const VoiceMember& member : *found->members) {
        room.people.push_back({person_for_member(directory, member.member_id), true, member.is_live});
    }
    return room;
}

// The first room of that server that has that id, or nullptr.
core_guilds::Room* find_room(core_guilds::Snapshot& snapshot, const core_guilds::ServerId& server,
                             const core_guilds::RoomId& room) {
    for (core_guilds::Server& candidate : snapshot.servers) {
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
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(count, 0, kLargest));
}

std::optional<std::string_view> member_of_voice_identity(std::string_view identity) {
    if (!identity.starts_with(kMemberPrefix)) return std::nullopt;
    std::string_view member = identity.substr(kMemberPrefix.size());
    if (member.ends_with(kDesktopSuffix)) member.remove_suffix(kDesktopSuffix.size());
    if (member.empty()) return std::nullopt;
    return member;
}

PersonId person_for_member(const GuildDirectory& directory, std::string_view member_id) {
    if (member_id == directory.current_member_id) return OWN_PERSON_ID;
    return PersonId(member_id);
}

core_guilds::Snapshot build_snapshot(std::string_view viewer_name,
                                     const std::vector<ServerReadRecord>& records) {
    core_guilds::Snapshot snapshot;
    snapshot.people.emplace_back(OWN_PERSON_ID.text(), viewer_name);
    std::unordered_set<std::string> named{OWN_PERSON_ID.text()};
    for (const ServerReadRecord& record : records) {
        for (const Member& member : record.guild.members) {
            if (member.id == record.guild.current_member_id) continue;
            if (!named.insert(member.id).second) continue;
            snapshot.people.emplace_back(member.id, member_display_name(member.name, member.username));
        }
    }
    for (const ServerReadRecord& record : records) {
        snapshot.servers.push_back(map_server(record.guild, record.voice_states, record.directory));
    }
    snapshot.me = OWN_PERSON_ID;
    return snapshot;
}

core_guilds::Server map_server(const Guild& guild, const VoiceStates& voice,
                               const GuildDirectory& directory) {
    core_guilds::Server server(guild.id, guild.name, server_initials(guild.name));
    for (const Member& member : guild.members)
        server.members.push_back(person_for_member(directory, member.id));

    std::vector<const GuildChannel*> voice_channels;
    for (const GuildChannel& channel : guild.channels) {
        if (channel.kind == kVoiceKind) {
            voice_channels.push_back(&channel);
        } else if (channel.kind == kTextKind) {
            core_guilds::Channel text(channel.id, channel.topic.value_or(""));
            text.name = channel.name;
            text.unread = clamp_count(channel.unread_count);
            text.mentions = clamp_count(channel.mention_count);
            server.channels.push_back(std::move(text));
        }
    }
    std::ranges::stable_sort(voice_channels, room_before);
    for (const GuildChannel* channel : voice_channels) {
        server.rooms.push_back(map_room(*channel, voice, directory));
    }
    return server;
}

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
        if (!member) continue;
        const PersonId person = person_for_member(directory, *member);
        const auto known =
            std::ranges::find_if(people, [&](const RoomMember& m) { return m.person == person; });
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
    return found->people.size() < before;
}

std::unordered_map<std::string, GuildDirectory> collect_directories(std::vector<ServerReadRecord> records) {
    std::unordered_map<std::string, GuildDirectory> directories;
    for (ServerReadRecord& record : records) {
        directories.insert_or_assign(std::move(record.guild.id), std::move(record.directory));
    }
    return directories;
}

}  // namespace core_guilds_api
