#pragma once

#include <expected>
#include <string>
#include <variant>

#include "core_guilds/storefront/client/storefront_client.h"
#include "core_session/session.h"

namespace feature_account {

// Why a profile could not be had: no access token, or the API's answer.
using ProfileError = std::variant<core_session::SessionError, core_guilds::storefront::client::ApiError>;
using ProfileResult = std::expected<core_guilds::storefront::GetStorefrontProfileResponse, ProfileError>;

std::string display(const ProfileError& error);

// The person's profile, read with the login's access token (renewed first when needed): how a login
// is confirmed. Blocks; any thread.
ProfileResult fetch_profile(core_session::Session& session,
                            const core_guilds::storefront::client::StorefrontClient& client);

}  // namespace feature_account
