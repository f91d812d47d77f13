/*
 * Turns a session and a client into a profile, passing a token failure or an API failure on in one
 * variant, so callers handle both through one type.
 */
#include "feature_account/profile_load.h"

namespace feature_account {

std::string display(const ProfileError& error) {
    return std::visit([](const auto& e) { return e.display(); }, error);
}

ProfileResult fetch_profile(core_session::Session& session,
                            const core_guilds::storefront::client::StorefrontClient& client) {
    auto token = session.access_token();
    // Without a token no profile request is sent.
    if (!token) return std::unexpected(token.error());
    auto profile = client.with_token(std::move(*token)).profile();
    if (!profile) return std::unexpected(profile.error());
    return std::move(*profile);
}

}  // namespace feature_account
