#pragma once

#include "core_guilds/storefront/client/storefront_client.h"
#include "core_guilds_api/backend.h"

namespace core_guilds_api {

// A server's detail as its wire record, field by field: the same record as `to_wire_record` gives, without
// writing a server's members out as JSON and reading them back.
Guild guild_of(core_guilds::storefront::GetStorefrontGuildsByGuildIdResponse detail);

// The storefront client as the source's backend: one client operation per backend operation, with the
// page sizes, the voice client kind and the reaction's method fixed here, and each API record turned
// into its wire record through its JSON form. Adds no state, no retry, no log.
class ClientBackend final : public StorefrontBackend {
public:
    // Pages of guilds and of followed threads hold this many.
    static constexpr std::int64_t kPageSize = 50;

    explicit ClientBackend(core_guilds::storefront::client::StorefrontClient client)
        : client_(std::move(client)) {}

    [[nodiscard]] BackendResult<GuildPage> list_guilds(
        const std::optional<std::string>& cursor) const override;
    [[nodiscard]] BackendResult<std::shared_ptr<const std::string>> guild_body(
        std::string_view guild_id) const override;
    [[nodiscard]] BackendResult<Guild> read_guild(const std::string& body) const override;
    [[nodiscard]] BackendResult<VoiceStates> voice_states(std::string_view guild_id) const override;
    [[nodiscard]] BackendResult<MessagePage> messages(
        std::string_view guild_id, std::string_view channel_id, std::int64_t page_size,
        const std::optional<std::string>& cursor) const override;
    [[nodiscard]] BackendResult<WireMessage> send_message(
        std::string_view guild_id, std::string_view channel_id, std::string_view content,
        const std::optional<std::string>& reply_to) const override;
    [[nodiscard]] BackendResult<Thread> thread(std::string_view guild_id, std::string_view channel_id,
                                               std::string_view root_id,
                                               std::int64_t page_size) const override;
    [[nodiscard]] BackendResult<WireMessage> reply_in_thread(
        std::string_view guild_id, std::string_view channel_id, std::string_view root_id,
        std::string_view content, const std::optional<std::string>& reply_to) const override;
    [[nodiscard]] BackendResult<void> set_reaction(std::string_view guild_id, std::string_view channel_id,
                                                   std::string_view message_id, std::string_view key,
                                                   bool on) const override;
    [[nodiscard]] BackendResult<void> mark_read(std::string_view guild_id, std::string_view channel_id,
                                                std::string_view message_id) const override;
    [[nodiscard]] BackendResult<FollowedPage> threads(std::string_view guild_id) const override;
    [[nodiscard]] BackendResult<VoiceToken> voice_token(std::string_view guild_id,
                                                        std::string_view channel_id) const override;

private:
    core_guilds::storefront::client::StorefrontClient client_;
};

}  // namespace core_guilds_api
