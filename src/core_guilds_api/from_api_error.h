#pragma once

#include "core_guilds/source_error.h"
#include "core_guilds/storefront/client/api_error.h"

namespace core_guilds_api {

// What a failed API call means to the guild source: 401 signed out, 404 and 410 not found, 426 too
// old, 429 too soon, 409 and 500 up (and no answer or an unreadable one) unreachable, the rest refused.
core_guilds::SourceError from_api_error(core_guilds::storefront::client::ApiError error);

// Whether the API answered 404: the few calls that treat a missing thing as empty ask this first.
inline bool is_not_found(const core_guilds::storefront::client::ApiError& error) {
    return error.kind() == core_guilds::storefront::client::ApiError::Kind::Status && error.status() == 404;
}

}  // namespace core_guilds_api
