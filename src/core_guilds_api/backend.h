#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core_guilds/source_error.h"
#include "core_guilds/storefront/client/api_error.h"
#include "core_guilds_api/wire_records.h"

namespace core_guilds_api {

using core_guilds::storefront::client::ApiError;

template <typename T>
using BackendResult = std::expected<T, ApiError>;

// The blocking API operations the guild source uses, each answering a wire record, nothing or an
// ApiError. Implementations are shared, called on const objects from any thread at once.
class StorefrontBackend {
public:
    virtual ~StorefrontBackend() = default;

    // One page of the person's guilds; no cursor asks for the first.
    [[nodiscard]] virtual BackendResult<GuildPage> list_guilds(
        const std::optional<std::string>& cursor) const = 0;
    // A guild's detail as its body, unread: a reading reads only a body that differs from the one
    // before.
    [[nodiscard]] virtual BackendResult<std::shared_ptr<const std::string>> guild_body(
        std::string_view guild_id) const = 0;
    // The detail of a body that `guild_body` answered.
    [[nodiscard]] virtual BackendResult<Guild> read_guild(const std::string& body) const = 0;
    // `guild_body` read at once.
    [[nodiscard]] BackendResult<Guild> guild(std::string_view guild_id) const {
        auto body = guild_body(guild_id);
        if (!body) return std::unexpected(std::move(body.error()));
        return read_guild(**body);
    }
    [[nodiscard]] virtual BackendResult<VoiceStates> voice_states(std::string_view guild_id) const = 0;
    // Newest first.
    [[nodiscard]] virtual BackendResult<MessagePage> messages(
        std::string_view guild_id, std::string_view channel_id, std::int64_t page_size,
        const std::optional<std::string>& cursor) const = 0;
    [[nodiscard]] virtual BackendResult<WireMessage> send_message(
        std::string_view guild_id, std::string_view channel_id, std::string_view content,
        const std::optional<std::string>& reply_to) const = 0;
    [[nodiscard]] virtual BackendResult<Thread> thread(std::string_view guild_id, std::string_view channel_id,
                                                       std::string_view root_id,
                                                       std::int64_t page_size) const = 0;
    [[nodiscard]] virtual BackendResult<WireMessage> reply_in_thread(
        std::string_view guild_id, std::string_view channel_id, std::string_view root_id,
        std::string_view content, const std::optional<std::string>& reply_to) const = 0;
    // `on` adds the person's reaction, otherwise takes it away (sent either way).
    [[nodiscard]] virtual BackendResult<void> set_reaction(std::string_view guild_id,
                                                           std::string_view channel_id,
                                                           std::string_view message_id, std::string_view key,
                                                           bool on) const = 0;
    [[nodiscard]] virtual BackendResult<void> mark_read(std::string_view guild_id,
                                                        std::string_view channel_id,
                                                        std::string_view message_id) const = 0;
    [[nodiscard]] virtual BackendResult<FollowedPage> threads(std::string_view guild_id) const = 0;
    [[nodiscard]] virtual BackendResult<VoiceToken> voice_token(std::string_view guild_id,
                                                                std::string_view channel_id) const = 0;
};

// Hands the source a backend that carries a token valid when `connect` ran, at the start of each
// operation: NotSignedIn when nobody is signed in or the login is no longer accepted, Unreachable
// with the login's failure otherwise. Called from several threads at once.
class BackendProvider {
public:
    virtual ~BackendProvider() = default;

    [[nodiscard]] virtual std::expected<std::shared_ptr<const StorefrontBackend>, core_guilds::SourceError>
    connect() const = 0;
};

}  // namespace core_guilds_api
