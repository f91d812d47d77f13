#pragma once

#include <string_view>

namespace feature_account {

// Every event of the account module goes under this target.
inline constexpr std::string_view kLogTarget = "feature_account::account";

}  // namespace feature_account
