/*
 * Turns the account session's token into a storefront client, and that client into a backend. A
 * refusal without text carries an ended login from the token error through to connect(), which
 * picks its error by that alone.
 */
#include "app/shell/api_backend_provider.h"

#include "core_guilds_api/client_backend.h"

namespace app::shell {

std::expected<core_guilds::storefront::client::StorefrontClient, ClientRefusal> fresh_storefront_client(
    const feature_account::ApiAccess& access) {
    auto token = access.session->access_token();
    if (token) return access.client.with_token(std::move(*token));
    // Checked before the error's text is used: a refusal with text would reach connect() as
    // unreachable instead of not signed in.
    if (token.error().ends_login()) return std::unexpected(ClientRefusal{});
    return std::unexpected(ClientRefusal{token.error().display()});
}

std::expected<std::shared_ptr<const core_guilds_api::StorefrontBackend>, core_guilds::SourceError>
AccountBackendProvider::connect() const {
    auto client = authorized_client_();
    if (!client) {
        if (!client.error().text) return std::unexpected(core_guilds::SourceError::not_signed_in());
        return std::unexpected(core_guilds::SourceError::unreachable(std::move(*client.error().text)));
    }
    return std::make_shared<const core_guilds_api::ClientBackend>(std::move(*client));
}

}  // namespace app::shell
