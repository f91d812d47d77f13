#include "core_guilds/storefront/client/storefront_client.h"

#include <chrono>
#include <mutex>

#include "core_guilds/storefront/read.h"
#include "platform/http/reason_phrase.h"

namespace core_guilds::storefront::client {
namespace {

constexpr std::chrono::seconds kTimeout{30};

bool is_success(int status) { return status >= 200 && status <= 299; }

// A refused request: the API's error body, or a decode error when the body is not one.
ApiError refusal(int status, std::string_view body) {
    auto error = read_record<ErrorBody>(body);
    if (!error) {
        const auto phrase = platform::http::reason_phrase(status);
        return ApiError::decode("the API answered " + std::to_string(status) + " " +
                                std::string(phrase ? *phrase : "<unknown status code>") +
                                " without an error body: " + error.error().display());
    }
    return ApiError::status(static_cast<std::uint16_t>(status), std::move(error->error));
}

}  // namespace

struct StorefrontClient::Shared {
    std::string user_agent;
    std::once_flag once;
    std::optional<base::Result<platform::http::Client>> http;

    const base::Result<platform::http::Client>& client() {
        std::call_once(once, [this] { http = platform::http::Client::create({.user_agent = user_agent, .timeout = kTimeout}); });
        return *http;
    }
};

StorefrontClient::StorefrontClient(std::string base_url, std::shared_ptr<Shared> shared)
    : base_url_(std::move(base_url)), shared_(std::move(shared)) {}

StorefrontClient StorefrontClient::create(std::string base_url, std::string user_agent) {
    while (base_url.ends_with('/')) base_url.pop_back();
    auto shared = std::make_shared<Shared>();
    shared->user_agent = std::move(user_agent);
    return {std::move(base_url), std::move(shared)};
}

StorefrontClient StorefrontClient::with_token(std::string token) const {
    StorefrontClient copy = *this;
    copy.token_ = std::move(token);
    return copy;
}

ApiResult<std::string> StorefrontClient::get(std::string_view path) const {
    const auto& http = shared_->client();
    if (!http) return std::unexpected(ApiError::transport(http.error().display()));
    platform::http::Request request{.method = platform::http::Method::Get, .url = base_url_ + std::string(path)};
    request.headers.push_back({"Accept", "application/json"});
    if (token_) request.headers.push_back({"Authorization", "Bearer " + *token_});
    if (identity_) {
        request.headers.push_back({"x-tavix-desktop-version", identity_->version});
        request.headers.push_back({"x-tavix-desktop-platform", identity_->platform});
        if (identity_->arch) request.headers.push_back({"x-tavix-desktop-arch", *identity_->arch});
    }
    auto response = http->send(request);
    if (!response) {
        const auto& failure = response.error();
        if (failure.stage == platform::http::FailureStage::Transport)
            return std::unexpected(ApiError::transport(failure.text));
        return std::unexpected(ApiError::decode(failure.text));
    }
    if (!is_success(response->status)) return std::unexpected(refusal(response->status, response->body));
    return std::move(response->body);
}

ApiResult<GetStorefrontProfileResponse> StorefrontClient::profile() const {
    auto body = get("/v1/storefront/profile");
    if (!body) return std::unexpected(body.error());
    auto record = read_record<GetStorefrontProfileResponse>(*body);
    if (!record) return std::unexpected(ApiError::decode(record.error().display()));
    return std::move(*record);
}

}  // namespace core_guilds::storefront::client
