/*
 * Turns an API error into one log line, taking the text, or the status with its code and message,
 * according to the kind.
 */
#include "core_guilds/storefront/client/api_error.h"

namespace core_guilds::storefront::client {

std::string ApiError::display() const {
    switch (kind_) {
        case Kind::Transport:
            return "could not reach the API: " + text_;
        case Kind::Status:
            return "the API answered " + std::to_string(status_) + " " + detail_.code + ": " +
                   detail_.message;
        case Kind::Decode:
            return "unexpected answer from the API: " + text_;
    }
    return {};
}

}  // namespace core_guilds::storefront::client
