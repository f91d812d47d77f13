/*
 * Sorts a failed API call into one of the guild source's errors, first by the kind of failure and
 * then, for an answered call, by its HTTP status. Transport and decode failures return at once;
 * only a status failure goes on to the text of status, code and message that most of its results
 * carry.
 */
#include "core_guilds_api/from_api_error.h"

namespace core_guilds_api {

using core_guilds::SourceError;
using core_guilds::storefront::client::ApiError;

SourceError from_api_error(ApiError error) {
    switch (error.kind()) {
        case ApiError::Kind::Transport:
            return SourceError::unreachable(error.text());
        case ApiError::Kind::Decode:
            return SourceError::unreachable("unexpected answer: " + error.text());
        case ApiError::Kind::Status:
            break;
    }
    const std::uint16_t status = error.status();
    std::string text = std::to_string(status) + " " + error.detail().code + ": " + error.detail().message;
    switch (status) {
        case 401:
            return SourceError::not_signed_in();
        case 404:
        case 410:
            return SourceError::not_found(std::move(text));
        case 409:
            // Needs a case of its own: as a status below 500 it would otherwise end up as refused.
            return SourceError::unreachable(std::move(text));
        case 426:
            return SourceError::outdated(std::move(text));
        case 429:
            return SourceError::too_soon(std::move(text));
        default:
            break;
    }
    if (status >= 500) return SourceError::unreachable(std::move(text));
    return SourceError::refused(std::move(text));
}

}  // namespace core_guilds_api
