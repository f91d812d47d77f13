#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "core_guilds/storefront/client/api_error.h"
#include "core_guilds/storefront/records.h"
#include "platform/http/client.h"

namespace core_guilds::storefront::client {

// Who is calling, sent with every request when set.
struct DesktopIdentity {
    std::string version;
    std::string platform;
    std::optional<std::string> arch;

    friend bool operator==(const DesktopIdentity&, const DesktopIdentity&) = default;
};

template <typename T>
using ApiResult = std::expected<T, ApiError>;

// The blocking client of the product's API. Copies share one HTTP client, built by the first request;
// every call blocks, so callers keep them off the UI thread.
class StorefrontClient {
public:
    // Every trailing "/" of `base_url` is dropped; no token, no desktop identity. Makes no request.
    static StorefrontClient create(std::string base_url, std::string user_agent);

    [[nodiscard]] const std::string& base_url() const { return base_url_; }
    [[nodiscard]] const std::optional<DesktopIdentity>& desktop_identity() const { return identity_; }
    void set_desktop_identity(DesktopIdentity identity) { identity_ = std::move(identity); }
    [[nodiscard]] bool has_token() const { return token_.has_value(); }

    // A copy that sends `token` as its bearer token.
    [[nodiscard]] StorefrontClient with_token(std::string token) const;

    // GET /v1/storefront/profile.
    [[nodiscard]] ApiResult<GetStorefrontProfileResponse> profile() const;

private:
    struct Shared;
    StorefrontClient(std::string base_url, std::shared_ptr<Shared> shared);

    [[nodiscard]] ApiResult<std::string> get(std::string_view path) const;

    std::string base_url_;
    std::optional<DesktopIdentity> identity_;
    std::optional<std::string> token_;  // secret: never logged or shown
    std::shared_ptr<Shared> shared_;
};

}  // namespace core_guilds::storefront::client
