#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_guilds/storefront/client/api_error.h"
#include "core_guilds/storefront/records.h"
#include "core_guilds/storefront/request_bodies.h"
#include "platform/http/client.h"

namespace core_guilds::storefront::client {

// Who is calling, sent with every request when set.
struct DesktopIdentity {
    std::string version;
    std::string platform;
    std::optional<std::string> arch;

    friend bool operator==(const DesktopIdentity&, const DesktopIdentity&) = default;
};

// The largest answer body read; a larger one fails as unreadable.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;

// The HTTP client's limits, fixed when the client is created; tests shorten them.
struct ClientLimits {
    std::chrono::milliseconds head_timeout{15000};  // from the start to the answer's last header
    std::chrono::milliseconds body_timeout{15000};  // from the last header to the body's end
    std::size_t max_body_bytes = kMaxBodyBytes;
    // Certificates to trust instead of the system's, for tests' own authorities.
    std::optional<std::filesystem::path> ca_file;
};

// One query pair; an absent value leaves the pair out of the URL.
struct QueryPair {
    std::string key;
    std::optional<std::string> value;
};

template <typename T>
using ApiResult = std::expected<T, ApiError>;

// The blocking client of the product's API. Copies share one HTTP client, built by the first request
// of any copy (a failed build stays failed), with its connections. Every call blocks, so callers keep
// them off the UI thread; copies may be used on several threads at once. Logs nothing, never retries.
class StorefrontClient {
public:
    // Every trailing "/" of `base_url` is dropped; no token, no desktop identity. Makes no request.
    static StorefrontClient create(std::string base_url, std::string user_agent, ClientLimits limits = {});

    [[nodiscard]] const std::string& base_url() const { return base_url_; }
    void set_desktop_identity(DesktopIdentity identity) { identity_ = std::move(identity); }
    [[nodiscard]] bool has_token() const { return token_.has_value(); }

    // A copy that sends `token` as its bearer token.
    [[nodiscard]] StorefrontClient with_token(std::string token) const;

    // Ends every call in flight of every copy, and every later call, at once with Transport (for the
    // quit).
    void close() const;

    // One request under the base URL: `path` begins with "/" and holds its pieces encoded already.
    // Answers the 2xx answer (its body read unless `success_body` says Skip) or the failure.
    [[nodiscard]] ApiResult<platform::http::Response> request(
        platform::http::Method method, std::string_view path, const std::vector<QueryPair>& query = {},
        std::optional<std::string> json_body = std::nullopt,
        platform::http::SuccessBody success_body = platform::http::SuccessBody::Read) const;

    // The operations of the API, each one request; ids go into the path one segment each.
    [[nodiscard]] ApiResult<GetStorefrontGuildsResponse> list_guilds(
        std::int64_t limit, const std::optional<std::string>& cursor) const;
    [[nodiscard]] ApiResult<GetStorefrontProfileResponse> profile() const;
    [[nodiscard]] ApiResult<GetStorefrontGuildsByGuildIdResponse> guild(std::string_view guild_id) const;
    // `guild`'s answer body, unread, and its reading: a caller that kept the body before reads it only
    // when it changed.
    [[nodiscard]] ApiResult<std::string> guild_body(std::string_view guild_id) const;
    [[nodiscard]] static ApiResult<GetStorefrontGuildsByGuildIdResponse> read_guild(std::string_view body);
    [[nodiscard]] ApiResult<PostStorefrontGuildsByGuildIdTokenResponse> voice_token(
        std::string_view guild_id, const PostStorefrontGuildsByGuildIdTokenBody& body) const;
    [[nodiscard]] ApiResult<GetStorefrontGuildsByGuildIdThreadsResponse> threads(
        std::int64_t limit, const std::optional<std::string>& cursor, std::string_view guild_id) const;
    [[nodiscard]] ApiResult<GetStorefrontGuildsByGuildIdVoiceStatesResponse> voice_states(
        std::string_view guild_id) const;
    [[nodiscard]] ApiResult<void> mark_read(
        std::string_view guild_id, std::string_view channel_id,
        const PutStorefrontGuildsByGuildIdChannelsByChannelIdReadBody& body) const;
    [[nodiscard]] ApiResult<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse> messages(
        std::int64_t limit, const std::optional<std::string>& cursor, std::string_view guild_id,
        std::string_view channel_id) const;
    [[nodiscard]] ApiResult<PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse> send_message(
        std::string_view guild_id, std::string_view channel_id,
        const PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesBody& body) const;
    [[nodiscard]] ApiResult<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse>
    thread(std::int64_t limit, const std::optional<std::string>& cursor, std::string_view guild_id,
           std::string_view channel_id, std::string_view message_id) const;
    [[nodiscard]] ApiResult<PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse>
    reply_in_thread(
        std::string_view guild_id, std::string_view channel_id, std::string_view message_id,
        const PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadBody& body) const;
    [[nodiscard]] ApiResult<void> add_reaction(std::string_view guild_id, std::string_view channel_id,
                                               std::string_view message_id, std::string_view key) const;
    [[nodiscard]] ApiResult<void> remove_reaction(std::string_view guild_id, std::string_view channel_id,
                                                  std::string_view message_id, std::string_view key) const;

private:
    struct Shared;
    StorefrontClient(std::string base_url, std::shared_ptr<Shared> shared);

    template <typename R>
    [[nodiscard]] ApiResult<R> read(platform::http::Method method, std::string_view path,
                                    const std::vector<QueryPair>& query = {},
                                    std::optional<std::string> json_body = std::nullopt) const;

    std::string base_url_;
    std::optional<std::string> token_;  // secret: never logged or shown
    std::optional<DesktopIdentity> identity_;
    std::shared_ptr<Shared> shared_;
};

// An id for one path segment: ASCII letters, digits and "-._~" stay, every other byte becomes "%XX"
// with upper-case hex ("a b/ç" → "a%20b%2F%C3%A7").
std::string encode_path_piece(std::string_view text);

}  // namespace core_guilds::storefront::client
