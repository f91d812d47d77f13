/*
 * Forwards each backend operation to a call on the storefront client and gives back a plain wire
 * record or the client's error. Most answers go through `wire`, which converts them with
 * `to_wire_record`. A server's detail takes a path of its own in two steps: `guild_body` fetches
 * the text and `read_guild` parses it through `guild_of`, so a caller can hold or compare bodies
 * without paying for a parse. Reactions and read marks have no record to return and pass the
 * client's result straight on.
 */
#include "core_guilds_api/client_backend.h"

#include "core_guilds_api/to_wire_record.h"

namespace core_guilds_api {
namespace {

// The client's answer as its wire record, or the client's error unchanged.
template <WireRecord Wire, typename Api>
BackendResult<Wire> wire(core_guilds::storefront::client::ApiResult<Api> answer) {
    // The error keeps the client's form here because callers still have to tell a not-found answer
    // from other failures before they map it.
    if (!answer) return std::unexpected(std::move(answer.error()));
    return to_wire_record<Wire>(*answer);
}

// Gives an owned string already wrapped for an optional request field. An empty view becomes a
// present, empty string, not an absent one.
std::optional<std::string> copy(std::string_view text) {
    return std::string(text);
}

}  // namespace

// One call reads one page from `cursor` on; going on to further pages is up to the caller.
BackendResult<GuildPage> ClientBackend::list_guilds(const std::optional<std::string>& cursor) const {
    return wire<GuildPage>(client_.list_guilds(kPageSize, cursor));
}

// The text is moved into shared, immutable storage, so several owners can hold a large body
// without copying it.
BackendResult<std::shared_ptr<const std::string>> ClientBackend::guild_body(std::string_view guild_id) const {
    auto body = client_.guild_body(guild_id);
    if (!body) return std::unexpected(std::move(body.error()));
    return std::make_shared<const std::string>(std::move(*body));
}

// Parses with the client class's static function and never touches `client_`, so it needs no
// connection. Text that cannot be read comes back as an error.
BackendResult<Guild> ClientBackend::read_guild(const std::string& body) const {
    auto detail = core_guilds::storefront::client::StorefrontClient::read_guild(body);
    if (!detail) return std::unexpected(std::move(detail.error()));
    return guild_of(std::move(*detail));
}

// Takes the detail by value so that its strings can be moved, not copied. Fields are listed by
// hand: one added to the wire record stays at its default until it is also filled in here.
Guild guild_of(core_guilds::storefront::GetStorefrontGuildsByGuildIdResponse detail) {
    Guild guild{.id = std::move(detail.id),
                .name = std::move(detail.name),
                .current_member_id = std::move(detail.current_member_id),
                .members = {},
                .channels = {}};
    // The count is known, so one allocation is enough; growing step by step would move the records
    // again and again on a server of 100,000 members.
    guild.members.reserve(detail.members.size());
    for (auto& member : detail.members) {
        // These arguments are positional, unlike the named channel fields below, so their order
        // must follow the member record's own.
        guild.members.emplace_back(std::move(member.id), std::move(member.name), std::move(member.username));
    }
    guild.channels.reserve(detail.channels.size());
    for (auto& channel : detail.channels) {
        // Position and counts are copied as they came, and channels keep the order of the detail;
        // nothing is sorted or clamped at this stage.
        guild.channels.push_back({.id = std::move(channel.id),
                                  .kind = std::move(channel.kind),
                                  .name = std::move(channel.name),
                                  .topic = std::move(channel.topic),
                                  .position = channel.position,
                                  .is_default_voice = channel.is_default_voice,
                                  .unread_count = channel.unread_count,
                                  .mention_count = channel.mention_count});
    }
    return guild;
}

BackendResult<VoiceStates> ClientBackend::voice_states(std::string_view guild_id) const {
    return wire<VoiceStates>(client_.voice_states(guild_id));
}

BackendResult<MessagePage> ClientBackend::messages(std::string_view guild_id, std::string_view channel_id,
                                                   std::int64_t page_size,
                                                   const std::optional<std::string>& cursor) const {
    // The client wants page size and cursor ahead of the ids. Both ids are plain text views, so
    // the compiler would not notice them swapped.
    return wire<MessagePage>(client_.messages(page_size, cursor, guild_id, channel_id));
}

BackendResult<WireMessage> ClientBackend::send_message(std::string_view guild_id, std::string_view channel_id,
                                                       std::string_view content,
                                                       const std::optional<std::string>& reply_to) const {
    return wire<WireMessage>(client_.send_message(
        guild_id, channel_id, {.content = std::string(content), .reply_to_id = reply_to}));
}

BackendResult<Thread> ClientBackend::thread(std::string_view guild_id, std::string_view channel_id,
                                            std::string_view root_id, std::int64_t page_size) const {
    // No cursor is passed, so a thread is read as a single page: replies beyond `page_size` are
    // not asked for.
    return wire<Thread>(client_.thread(page_size, std::nullopt, guild_id, channel_id, root_id));
}

BackendResult<WireMessage> ClientBackend::reply_in_thread(std::string_view guild_id,
                                                          std::string_view channel_id,
                                                          std::string_view root_id, std::string_view content,
                                                          const std::optional<std::string>& reply_to) const {
    // `also_in_channel` is left unset, which is not the same as sending false.
    return wire<WireMessage>(client_.reply_in_thread(
        guild_id, channel_id, root_id,
        {.content = std::string(content), .also_in_channel = std::nullopt, .reply_to_id = reply_to}));
}

BackendResult<void> ClientBackend::set_reaction(std::string_view guild_id, std::string_view channel_id,
                                                std::string_view message_id, std::string_view key,
                                                bool on) const {
    return on ? client_.add_reaction(guild_id, channel_id, message_id, key)
              : client_.remove_reaction(guild_id, channel_id, message_id, key);
}

BackendResult<void> ClientBackend::mark_read(std::string_view guild_id, std::string_view channel_id,
                                             std::string_view message_id) const {
    return client_.mark_read(guild_id, channel_id, {.last_read_message_id = std::string(message_id)});
}

BackendResult<FollowedPage> ClientBackend::threads(std::string_view guild_id) const {
    // Only one page is read, so at most `kPageSize` followed threads are asked for per server.
    return wire<FollowedPage>(client_.threads(kPageSize, std::nullopt, guild_id));
}

BackendResult<VoiceToken> ClientBackend::voice_token(std::string_view guild_id,
                                                     std::string_view channel_id) const {
    return wire<VoiceToken>(
        client_.voice_token(guild_id, {.client = "desktop", .channel_id = copy(channel_id)}));
}

}  // namespace core_guilds_api
