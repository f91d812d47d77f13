#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core_guilds/storefront/client/storefront_client.h"
#include "core_guilds_api/backend.h"
#include "feature_account/account.h"

namespace app::shell {

// Why there is no client: the login is gone (no text), or it failed for now (the session's text).
struct ClientRefusal {
    std::optional<std::string> text;
};

using AuthorizedClient =
    std::function<std::expected<core_guilds::storefront::client::StorefrontClient, ClientRefusal>()>;

// The access's client carrying a token valid now (renewed when needed). Blocks on a renewal; any thread.
std::expected<core_guilds::storefront::client::StorefrontClient, ClientRefusal> fresh_storefront_client(
    const feature_account::ApiAccess& access);

// The source's provider over the signed-in person's client: a gone login is NotSignedIn, any other
// failure Unreachable with its text.
class AccountBackendProvider final : public core_guilds_api::BackendProvider {
public:
    explicit AccountBackendProvider(AuthorizedClient authorized_client)
        : authorized_client_(std::move(authorized_client)) {}

    [[nodiscard]] std::expected<std::shared_ptr<const core_guilds_api::StorefrontBackend>,
                                core_guilds::SourceError>
    connect() const override;

private:
    AuthorizedClient authorized_client_;
};

}  // namespace app::shell
