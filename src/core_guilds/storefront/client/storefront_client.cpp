/*
 * Turns typed storefront calls into HTTP requests and the answers into records or an ApiError.
 * Endpoint methods build an encoded path, write any JSON body first, and go through request(),
 * which adds query and headers and sorts failures into Transport, Status and Decode. read() then
 * parses the body into a record, while done() drops it for calls that answer nothing. Copies of a
 * client share one HTTP client through Shared, but each carries its own base URL and token.
 */
#include "core_guilds/storefront/client/storefront_client.h"

#include <mutex>

#include "core_guilds/storefront/read.h"
#include "core_guilds/storefront/write.h"
#include "platform/http/form.h"

namespace core_guilds::storefront::client {
namespace {

using platform::http::Method;
using platform::http::SuccessBody;

// Anything outside 200 to 299 is a refusal, so a 304 that arrives as an answer ends as a Status
// error.
bool is_success(int status) {
    return status >= 200 && status <= 299;
}

// A refused request: the API's error body, or an empty code and message when the body is not one.
ApiError refusal(int status, std::string_view body) {
    auto error = read_record<ErrorBody>(body);
    // The status is kept even when the body is not an error body: a 502 with an HTML page still
    // gives Status 502, with empty code and message.
    return ApiError::status(static_cast<std::uint16_t>(status),
                            error ? std::move(error->error) : ErrorDetail{});
}

std::string query_text(const std::vector<QueryPair>& query) {
    std::vector<platform::http::FormField> fields;
    // An absent value drops the pair, while an empty string still sends the field, so "no cursor"
    // and "empty cursor" stay different requests.
    for (const auto& pair : query)
        if (pair.value) fields.push_back({pair.key, *pair.value});
    return platform::http::encode_form(fields);
}

// limit first, then the cursor when one is given (empty included).
std::vector<QueryPair> page_query(std::int64_t limit, const std::optional<std::string>& cursor) {
    return {{"limit", std::to_string(limit)}, {"cursor", cursor}};
}

// The path builders nest, each adding one encoded piece to the one before. Encoding keeps an id
// inside its own segment: the guild id "a/b" gives "/v1/storefront/guilds/a%2Fb".
std::string guild_path(std::string_view guild_id) {
    return "/v1/storefront/guilds/" + encode_path_piece(guild_id);
}

std::string channel_path(std::string_view guild_id, std::string_view channel_id) {
    return guild_path(guild_id) + "/channels/" + encode_path_piece(channel_id);
}

std::string message_path(std::string_view guild_id, std::string_view channel_id,
                         std::string_view message_id) {
    return channel_path(guild_id, channel_id) + "/messages/" + encode_path_piece(message_id);
}

// The key may be any text, since its bytes are encoded too: the UTF-8 bytes F0 9F 91 8D become
// "%F0%9F%91%8D".
std::string reaction_path(std::string_view guild_id, std::string_view channel_id, std::string_view message_id,
                          std::string_view key) {
    return message_path(guild_id, channel_id, message_id) + "/reactions/" + encode_path_piece(key);
}

template <typename Body>
ApiResult<std::string> body_text(const Body& body) {
    // A body that cannot be written is reported as Transport. Callers return on it before
    // request() runs, so nothing is sent.
    auto text = write_body(body);
    if (!text) return std::unexpected(ApiError::transport(text.error().display()));
    return std::move(*text);
}

// Keeps only success or the error; the response body is not looked at.
ApiResult<void> done(const ApiResult<platform::http::Response>& answer) {
    if (!answer) return std::unexpected(answer.error());
    return {};
}

}  // namespace

// The HTTP client every copy shares, built once by the first request; a failed build stays failed.
struct StorefrontClient::Shared {
    // The agent and limits are read once, when the client is built, so they must be set before the
    // first client() call; a later change has no effect.
    std::string user_agent;
    ClientLimits limits;
    std::once_flag once;
    // Empty until call_once has run; the dereference in client() relies on that order.
    std::optional<base::Result<platform::http::Client>> http;

    const base::Result<platform::http::Client>& client() {
        // Threads that make their first request together wait here for one build and then use the
        // same result.
        std::call_once(once, [this] {
            http = platform::http::Client::create({.user_agent = user_agent,
                                                   .timeout = std::nullopt,
                                                   .head_timeout = limits.head_timeout,
                                                   .body_timeout = limits.body_timeout,
                                                   .max_body_bytes = limits.max_body_bytes,
                                                   .max_redirects = 0,
                                                   .ca_file = limits.ca_file});
        });
        return *http;
    }
};

StorefrontClient::StorefrontClient(std::string base_url, std::shared_ptr<Shared> shared)
    : base_url_(std::move(base_url)), shared_(std::move(shared)) {}

// Trailing slashes go because every path starts with one: a base ending in "/api//" becomes
// "/api". No HTTP client is built yet, so a failure to build shows up at the first request, not
// here.
StorefrontClient StorefrontClient::create(std::string base_url, std::string user_agent, ClientLimits limits) {
    while (base_url.ends_with('/')) base_url.pop_back();
    auto shared = std::make_shared<Shared>();
    shared->user_agent = std::move(user_agent);
    shared->limits = std::move(limits);
    return {std::move(base_url), std::move(shared)};
}

// The copy points to the same Shared, so it reuses the HTTP client, and the original keeps the
// token it had.
StorefrontClient StorefrontClient::with_token(std::string token) const {
    StorefrontClient copy = *this;
    copy.token_ = std::move(token);
    return copy;
}

// Closes the HTTP client for every copy that shares it, not just this one. The build happens only
// once, so no later request replaces the closed client.
void StorefrontClient::close() const {
    // Building costs no request, and a built client is what in-flight calls wait on.
    if (const auto& http = shared_->client()) http->close();
}

// Sends one request and answers with a response only for a 2xx status, so callers need not check
// the status again. It does not retry.
ApiResult<platform::http::Response> StorefrontClient::request(Method method, std::string_view path,
                                                              const std::vector<QueryPair>& query,
                                                              std::optional<std::string> json_body,
                                                              SuccessBody success_body) const {
    const auto& http = shared_->client();
    // The failed build is remembered, so each later request returns this same Transport error
    // without trying to build again.
    if (!http) return std::unexpected(ApiError::transport(http.error().display()));
    platform::http::Request request{.method = method, .url = base_url_ + std::string(path)};
    // The question mark is added only when a pair is left after absent values are dropped: a limit
    // of 50 without a cursor ends the URL in "?limit=50".
    if (const std::string pairs = query_text(query); !pairs.empty()) request.url += "?" + pairs;
    // Without a token the request still goes out, just with no Authorization header.
    if (token_) request.headers.push_back({"Authorization", "Bearer " + *token_});
    if (identity_) {
        request.headers.push_back({"x-tavix-desktop-version", identity_->version});
        request.headers.push_back({"x-tavix-desktop-platform", identity_->platform});
        if (identity_->arch) request.headers.push_back({"x-tavix-desktop-arch", *identity_->arch});
    }
    // Body and Content-Type go together, so a call without a body, such as add_reaction(), sends
    // neither.
    if (json_body) {
        request.headers.push_back({"Content-Type", "application/json"});
        request.body = std::move(*json_body);
    }
    request.success_body = success_body;
    auto response = http->send(request);
    if (!response) {
        const auto& failure = response.error();
        // A transport failure must be sorted out first, as the checks below rely on a status
        // having arrived.
        if (failure.stage == platform::http::FailureStage::Transport)
            return std::unexpected(ApiError::transport(failure.text));
        // The status now decides: a 200 whose body could not be read is Decode, while a 503 is
        // Status with empty detail.
        if (is_success(failure.status)) return std::unexpected(ApiError::decode(failure.text));
        // A refusal whose body could not be read still is a refusal.
        return std::unexpected(ApiError::status(static_cast<std::uint16_t>(failure.status), {}));
    }
    // send() also hands back refusals as plain responses, so a 404 with a readable body is turned
    // into an error here.
    if (!is_success(response->status)) return std::unexpected(refusal(response->status, response->body));
    return std::move(*response);
}

// The template's body lives in this .cpp, so code in another .cpp cannot instantiate it for a new
// record type.
template <typename R>
ApiResult<R> StorefrontClient::read(Method method, std::string_view path, const std::vector<QueryPair>& query,
                                    std::optional<std::string> json_body) const {
    auto answer = request(method, path, query, std::move(json_body));
    if (!answer) return std::unexpected(answer.error());
    auto record = read_record<R>(answer->body);
    // The API did answer with success here, so a body that does not fit R is Decode, not Status.
    if (!record) return std::unexpected(ApiError::decode(record.error().display()));
    return std::move(*record);
}

ApiResult<GetStorefrontGuildsResponse> StorefrontClient::list_guilds(
    std::int64_t limit, const std::optional<std::string>& cursor) const {
    return read<GetStorefrontGuildsResponse>(Method::Get, "/v1/storefront/guilds", page_query(limit, cursor));
}

ApiResult<GetStorefrontProfileResponse> StorefrontClient::profile() const {
    return read<GetStorefrontProfileResponse>(Method::Get, "/v1/storefront/profile");
}

// Does in one call what guild_body() and read_guild() do apart, so both ways give the same record
// and the same errors.
ApiResult<GetStorefrontGuildsByGuildIdResponse> StorefrontClient::guild(std::string_view guild_id) const {
    auto body = guild_body(guild_id);
    if (!body) return std::unexpected(std::move(body.error()));
    return read_guild(*body);
}

// Hands out the body unparsed: malformed JSON in a 200 answer is a success here and fails only in
// read_guild().
ApiResult<std::string> StorefrontClient::guild_body(std::string_view guild_id) const {
    auto answer = request(Method::Get, guild_path(guild_id));
    if (!answer) return std::unexpected(std::move(answer.error()));
    return std::move(answer->body);
}

// Needs no request and no client state, so it can also parse a body obtained earlier.
ApiResult<GetStorefrontGuildsByGuildIdResponse> StorefrontClient::read_guild(std::string_view body) {
    auto record = read_record<GetStorefrontGuildsByGuildIdResponse>(body);
    if (!record) return std::unexpected(ApiError::decode(record.error().display()));
    return std::move(*record);
}

ApiResult<PostStorefrontGuildsByGuildIdTokenResponse> StorefrontClient::voice_token(
    std::string_view guild_id, const PostStorefrontGuildsByGuildIdTokenBody& body) const {
    auto text = body_text(body);
    if (!text) return std::unexpected(text.error());
    // The empty braces are the query, which comes before the body in read()'s parameters.
    return read<PostStorefrontGuildsByGuildIdTokenResponse>(Method::Post, guild_path(guild_id) + "/token", {},
                                                            std::move(*text));
}

ApiResult<GetStorefrontGuildsByGuildIdThreadsResponse> StorefrontClient::threads(
    std::int64_t limit, const std::optional<std::string>& cursor, std::string_view guild_id) const {
    return read<GetStorefrontGuildsByGuildIdThreadsResponse>(Method::Get, guild_path(guild_id) + "/threads",
                                                             page_query(limit, cursor));
}

ApiResult<GetStorefrontGuildsByGuildIdVoiceStatesResponse> StorefrontClient::voice_states(
    std::string_view guild_id) const {
    return read<GetStorefrontGuildsByGuildIdVoiceStatesResponse>(Method::Get,
                                                                 guild_path(guild_id) + "/voice-states");
}

// Success rests on the status alone, because done() ignores the body and SuccessBody::Skip is
// passed for it.
ApiResult<void> StorefrontClient::mark_read(
    std::string_view guild_id, std::string_view channel_id,
    const PutStorefrontGuildsByGuildIdChannelsByChannelIdReadBody& body) const {
    auto text = body_text(body);
    if (!text) return std::unexpected(text.error());
    return done(request(Method::Put, channel_path(guild_id, channel_id) + "/read", {}, std::move(*text),
                        SuccessBody::Skip));
}

// The ids are both string views, so swapping guild and channel compiles and merely asks for the
// wrong path.
ApiResult<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse> StorefrontClient::messages(
    std::int64_t limit, const std::optional<std::string>& cursor, std::string_view guild_id,
    std::string_view channel_id) const {
    return read<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse>(
        Method::Get, channel_path(guild_id, channel_id) + "/messages", page_query(limit, cursor));
}

// The POST goes out once. A caller that tries again after an error issues a second POST.
ApiResult<PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse> StorefrontClient::send_message(
    std::string_view guild_id, std::string_view channel_id,
    const PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesBody& body) const {
    auto text = body_text(body);
    if (!text) return std::unexpected(text.error());
    return read<PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse>(
        Method::Post, channel_path(guild_id, channel_id) + "/messages", {}, std::move(*text));
}

// Reads "/thread" below the message's path, with the same paging as messages().
ApiResult<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse>
StorefrontClient::thread(std::int64_t limit, const std::optional<std::string>& cursor,
                         std::string_view guild_id, std::string_view channel_id,
                         std::string_view message_id) const {
    return read<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse>(
        Method::Get, message_path(guild_id, channel_id, message_id) + "/thread", page_query(limit, cursor));
}

// Posts to the path that thread() reads, so the two must keep using the same message_path()
// pieces.
ApiResult<PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse>
StorefrontClient::reply_in_thread(
    std::string_view guild_id, std::string_view channel_id, std::string_view message_id,
    const PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadBody& body) const {
    auto text = body_text(body);
    if (!text) return std::unexpected(text.error());
    return read<PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse>(
        Method::Post, message_path(guild_id, channel_id, message_id) + "/thread", {}, std::move(*text));
}

// The path says everything, guild, channel, message and key, so the PUT carries no body.
ApiResult<void> StorefrontClient::add_reaction(std::string_view guild_id, std::string_view channel_id,
                                               std::string_view message_id, std::string_view key) const {
    return done(request(Method::Put, reaction_path(guild_id, channel_id, message_id, key), {}, std::nullopt,
                        SuccessBody::Skip));
}

// Only the method differs from add_reaction(). Sharing reaction_path() makes the same key reach
// the same path in both.
ApiResult<void> StorefrontClient::remove_reaction(std::string_view guild_id, std::string_view channel_id,
                                                  std::string_view message_id, std::string_view key) const {
    return done(request(Method::Delete, reaction_path(guild_id, channel_id, message_id, key), {},
                        std::nullopt, SuccessBody::Skip));
}

// Percent-encodes one path segment, leaving only letters, digits and "-._~" as they are. A space
// becomes "%20", not "+". Pass raw text and encode it once: "%" is encoded too, so "a%20b" would
// become "a%2520b".
std::string encode_path_piece(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xF0 would be negative and give a bad index into
        // kHex; the cast keeps it in 0 to 255.
        const auto byte = static_cast<unsigned char>(ch);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                           byte == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            // The high half comes first: "/" is 0x2F, so digits 2 and 15 give "%2F".
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

}  // namespace core_guilds::storefront::client
