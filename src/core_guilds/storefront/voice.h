/*
 * Describes the voice answers as plain records whose `fields()` ties each JSON key to a member.
 * The writer walks that tuple, so it decides which keys appear and in what order. States hold
 * channels and a channel may hold members, each nested type taking its name from the type around
 * it.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core_guilds/storefront/field.h"
#include "core_guilds/storefront/type_name.h"

namespace core_guilds::storefront {

// The grant to join a server's voice service. `token` is a credential: nothing
// logs it or puts it into a text.
template <TypeName Name>
struct VoiceToken {
    static constexpr auto kTypeName = Name;
    std::string token;
    std::string url;
    std::string identity;

    // A member missing from this tuple is not written, yet the defaulted `operator==` still
    // compares it, so a new member has to be added in both places.
    static constexpr auto fields() {
        return std::tuple{Field{"token", &VoiceToken::token}, Field{"url", &VoiceToken::url},
                          Field{"identity", &VoiceToken::identity}};
    }
    friend bool operator==(const VoiceToken&, const VoiceToken&) = default;
};

template <TypeName Name>
struct VoiceMember {
    static constexpr auto kTypeName = Name;
    std::string member_id;
    bool is_live = false;

    // The first member in the round trip test is written as {"memberId":"m-1","isLive":true}.
    static constexpr auto fields() {
        return std::tuple{Field{"memberId", &VoiceMember::member_id}, Field{"isLive", &VoiceMember::is_live}};
    }
    friend bool operator==(const VoiceMember&, const VoiceMember&) = default;
};

// One voice channel. The counts are held as they come; nothing ties them to `members`.
template <TypeName Name>
struct VoiceChannel {
    static constexpr auto kTypeName = Name;
    using Member = VoiceMember<kNested<Name, "MembersItem">>;

    std::string channel_id;
    std::int64_t participant_count = 0;
    std::int64_t live_count = 0;
    // `write_record` turns an absent list into null and an empty one into [].
    std::optional<std::vector<Member>> members;  // absent differs from empty

    static constexpr auto fields() {
        return std::tuple{Field{"channelId", &VoiceChannel::channel_id},
                          Field{"participantCount", &VoiceChannel::participant_count},
                          Field{"liveCount", &VoiceChannel::live_count},
                          Field{"members", &VoiceChannel::members}};
    }
    friend bool operator==(const VoiceChannel&, const VoiceChannel&) = default;
};

// Names grow with depth: under the name "X" a channel is "XChannelsItem" and its member
// "XChannelsItemMembersItem".
template <TypeName Name>
struct VoiceStates {
    static constexpr auto kTypeName = Name;
    using Channel = VoiceChannel<kNested<Name, "ChannelsItem">>;

    // A default record is written as {"available":false,"channels":[]}.
    bool available = false;
    std::vector<Channel> channels;

    static constexpr auto fields() {
        return std::tuple{Field{"available", &VoiceStates::available},
                          Field{"channels", &VoiceStates::channels}};
    }
    friend bool operator==(const VoiceStates&, const VoiceStates&) = default;
};

}  // namespace core_guilds::storefront
