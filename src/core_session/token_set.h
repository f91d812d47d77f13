#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_error.h"
#include "core_session/session_error.h"

namespace core_session {

// The token endpoint's answer. Its texts are secrets: never logged, shown or put into an error.
struct TokenSet {
    std::string access_token;
    std::optional<std::string> refresh_token;
    std::optional<std::uint64_t> expires_in;  // seconds
    std::optional<std::string> scope;

    friend bool operator==(const TokenSet&, const TokenSet&) = default;
};

// Whole bodies, strictly: unknown keys are skipped, a repeated key fails, and an error names only the
// kind of a wrong value, never the value, so no body byte reaches the text.
base::JsonResult<TokenSet> read_token_set(std::string_view body);
base::JsonResult<OAuthError> read_oauth_error(std::string_view body);

}  // namespace core_session
