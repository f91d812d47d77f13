/*
 * Sends form POSTs to the issuer's token and revocation endpoints and turns the outcome into
 * tokens, plain success or a SessionError. Both grants build a form and go through token_request,
 * while revocation calls post directly; they share one HTTP client that is built on first use.
 * Errors are sorted by how far the exchange got: no client or a transport failure, a non-2xx
 * answer, or a 2xx answer whose body cannot be used.
 */
#include "core_session/oauth_client.h"

#include <array>
#include <chrono>

#include "platform/http/reason_phrase.h"

namespace core_session {
namespace {

using platform::http::FormField;
using platform::http::Response;

constexpr std::chrono::seconds kTimeout{30};

bool is_success(int status) {
    return status >= 200 && status <= 299;
}

std::string answered(int status) {
    return "the server answered " + platform::http::status_text(status);
}

// A non-2xx answer: the issuer's OAuth error when the body is one, whatever the status.
SessionError refusal(int status, std::optional<std::string_view> body) {
    if (body) {
        if (auto error = read_oauth_error(*body)) return SessionError::refused(std::move(*error));
    }
    return SessionError::unexpected(answered(status));
}

}  // namespace

OAuthClient::OAuthClient(std::string issuer, std::string resource, std::string client_id,
                         std::string user_agent)
    : issuer_(std::move(issuer)),
      resource_(std::move(resource)),
      client_id_(std::move(client_id)),
      user_agent_(std::move(user_agent)) {}

const base::Result<platform::http::Client>& OAuthClient::http() const {
    // Threads that arrive together wait here for a single build. Afterwards the stored result is
    // only read through this method, so no further lock is needed, and the dereference below
    // always finds a value.
    std::call_once(lazy_once_, [this] {
        lazy_client_ = platform::http::Client::create({.user_agent = user_agent_, .timeout = kTimeout});
    });
    return *lazy_client_;
}

// Going through http() means that closing before the first request builds a client and closes it.
// A later request then meets that closed client instead of building an open one.
void OAuthClient::close() const {
    // Building costs no request, and a built client is what the requests in flight wait on.
    if (const auto& client = http()) client->close();
}

SessionResult<Response> OAuthClient::post(std::string_view path, std::span<const FormField> form,
                                          platform::http::SuccessBody success_body) const {
    const auto& client = http();
    if (!client) return std::unexpected(SessionError::transport(client.error().display()));
    platform::http::Request request{platform::http::Method::Post,
                                    issuer_ + std::string(path),
                                    {{"Content-Type", "application/x-www-form-urlencoded"}},
                                    platform::http::encode_form(form),
                                    success_body};
    auto response = client->send(request);
    // A response is handed on whatever its status, so the callers must check it themselves; they
    // also have the body that refusal needs.
    if (response) return std::move(*response);
    const auto& failure = response.error();
    if (failure.stage == platform::http::FailureStage::Transport)
        return std::unexpected(SessionError::transport(failure.text));
    // Past the transport stage the failure still carries a status. With a 200 the status explains
    // nothing, so the failure's own text is reported; with a 502 the status is the news, and there
    // is no body to search for an OAuth error.
    if (is_success(failure.status)) return std::unexpected(SessionError::unexpected(failure.text));
    return std::unexpected(refusal(failure.status, std::nullopt));
}

SessionResult<TokenSet> OAuthClient::token_request(std::span<const FormField> form) const {
    auto response = post("/oauth/token", form, platform::http::SuccessBody::Read);
    if (!response) return std::unexpected(response.error());
    // The status is judged before the body is parsed, so an error document is never taken for a
    // token set.
    if (!is_success(response->status)) return std::unexpected(refusal(response->status, response->body));
    auto tokens = read_token_set(response->body);
    if (!tokens) return std::unexpected(SessionError::unexpected(tokens.error().display()));
    return std::move(*tokens);
}

SessionResult<TokenSet> OAuthClient::exchange_code(std::string_view code, std::string_view code_verifier,
                                                   std::string_view redirect_uri) const {
    // The verifier must be the one whose challenge went into the authorization request, and the
    // redirect URI the same one as there, or the issuer refuses the code.
    const std::array<FormField, 5> form{{{"grant_type", "authorization_code"},
                                         {"client_id", client_id_},
                                         {"code", code},
                                         {"code_verifier", code_verifier},
                                         {"redirect_uri", redirect_uri}}};
    return token_request(form);
}

SessionResult<TokenSet> OAuthClient::refresh(std::string_view refresh_token) const {
    // The answer may carry a new refresh token that replaces this one, so the caller has to keep
    // it.
    const std::array<FormField, 3> form{
        {{"grant_type", "refresh_token"}, {"client_id", client_id_}, {"refresh_token", refresh_token}}};
    return token_request(form);
}

SessionResult<void> OAuthClient::revoke(std::string_view token) const {
    const std::array<FormField, 2> form{{{"token", token}, {"client_id", client_id_}}};
    // Success shows in the status alone, so the body of a successful answer is not asked for.
    auto response = post("/oauth/revoke", form, platform::http::SuccessBody::Skip);
    if (!response) return std::unexpected(response.error());
    if (!is_success(response->status)) return std::unexpected(refusal(response->status, response->body));
    return {};
}

}  // namespace core_session
