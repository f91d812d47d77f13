/*
 * Describes each request body as a plain struct that also lists its own JSON form. fields() pairs
 * a JSON key with a pointer to the member that holds its value, so code can walk these bodies
 * without knowing the struct. Key and member are spelled apart, as channelId and channel_id are,
 * and only fields() ties them together, so a new member needs its entry there. Plain members
 * always hold a value, while std::optional ones may be left unset.
 */
#pragma once

// The JSON bodies of the requests that carry one, each under its catalogue name: the operation's
// method, "Storefront", the path's segments and "Body".

#include <optional>
#include <string>
#include <tuple>

#include "core_guilds/storefront/field.h"
#include "core_guilds/storefront/type_name.h"

namespace core_guilds::storefront {

// POST /v1/storefront/guilds/{guildId}/token
struct PostStorefrontGuildsByGuildIdTokenBody {
    // A literal of its own, so renaming the struct does not change it.
    static constexpr TypeName kTypeName{"PostStorefrontGuildsByGuildIdTokenBody"};
    // Unset and an empty text are different states, and they compare unequal.
    std::optional<std::string> client;
    std::optional<std::string> channel_id;

    static constexpr auto fields() {
        return std::tuple{Field{"client", &PostStorefrontGuildsByGuildIdTokenBody::client},
                          Field{"channelId", &PostStorefrontGuildsByGuildIdTokenBody::channel_id}};
    }
    friend bool operator==(const PostStorefrontGuildsByGuildIdTokenBody&,
                           const PostStorefrontGuildsByGuildIdTokenBody&) = default;
};

// PUT /v1/storefront/guilds/{guildId}/channels/{channelId}/read
struct PutStorefrontGuildsByGuildIdChannelsByChannelIdReadBody {
    static constexpr TypeName kTypeName{"PutStorefrontGuildsByGuildIdChannelsByChannelIdReadBody"};
    // Empty until set; nothing in the type tells that from a real id.
    std::string last_read_message_id;

    // A single field still comes as a tuple, so the caller gets the same form as from the other
    // bodies.
    static constexpr auto fields() {
        return std::tuple{
            Field{"lastReadMessageId",
                  &PutStorefrontGuildsByGuildIdChannelsByChannelIdReadBody::last_read_message_id}};
    }
    friend bool operator==(const PutStorefrontGuildsByGuildIdChannelsByChannelIdReadBody&,
                           const PutStorefrontGuildsByGuildIdChannelsByChannelIdReadBody&) = default;
};

// POST /v1/storefront/guilds/{guildId}/channels/{channelId}/messages
struct PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesBody {
    static constexpr TypeName kTypeName{"PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesBody"};
    std::string content;
    std::optional<std::string> reply_to_id;

    static constexpr auto fields() {
        using Body = PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesBody;
        return std::tuple{Field{"content", &Body::content}, Field{"replyToId", &Body::reply_to_id}};
    }
    friend bool operator==(const PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesBody&,
                           const PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesBody&) = default;
};

// POST /v1/storefront/guilds/{guildId}/channels/{channelId}/messages/{messageId}/thread
struct PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadBody {
    static constexpr TypeName kTypeName{
        "PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadBody"};
    std::string content;
    // Three states: unset, false and true.
    std::optional<bool> also_in_channel;
    std::optional<std::string> reply_to_id;

    static constexpr auto fields() {
        using Body = PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadBody;
        // The entries differ in type (text, optional flag, optional text), which a tuple can hold
        // and an array cannot.
        return std::tuple{Field{"content", &Body::content}, Field{"alsoInChannel", &Body::also_in_channel},
                          Field{"replyToId", &Body::reply_to_id}};
    }
    friend bool operator==(
        const PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadBody&,
        const PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadBody&) = default;
};

}  // namespace core_guilds::storefront
