#pragma once

// API messages into the guild model and mentions back into the API's form. Pure functions of their
// arguments, safe on any thread; they never fail.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_guilds/model.h"
#include "core_guilds_api/guild_directory.h"
#include "core_guilds_api/wire_records.h"

namespace core_guilds_api {

// Seconds east of UTC in which times are shown; absent is the computer's zone at each instant.
using UtcOffset = std::optional<std::int32_t>;

// The replies to show under the message with that id, already mapped, oldest first.
using ReplyProvider = std::function<std::vector<core_guilds::Message>(std::string_view message_id)>;

// One message with its local time and date, rendered mentions, author and reactions; nothing for a
// deleted one. Unread stays clear and the replies empty.
std::optional<core_guilds::Message> map_message(const WireMessage& wire, const GuildDirectory& directory,
                                                UtcOffset utc_offset);

// A page given newest first, answered oldest first without its deleted messages. The first
// `unread_budget` messages of the page that are not the person's own are marked unread; a message
// with a thread summary gets what `replies` answers for its id.
std::vector<core_guilds::Message> map_message_page(const std::vector<WireMessage>& page,
                                                   const GuildDirectory& directory, UtcOffset utc_offset,
                                                   std::uint32_t unread_budget, const ReplyProvider& replies);

// Thread replies given newest first, answered oldest first without deleted ones.
std::vector<core_guilds::Message> map_reply_list(const std::vector<WireMessage>& replies,
                                                 const GuildDirectory& directory, UtcOffset utc_offset);

// The reactions somebody holds, counts saturated at 32 bits.
std::vector<core_guilds::MessageReaction> map_reactions(const std::vector<WireReaction>& reactions);

// The text to send with each "@name" that names exactly one member as that member's token.
std::string encode_mentions(std::string_view text, const GuildDirectory& directory);

}  // namespace core_guilds_api
