#pragma once

#include <string>
#include <string_view>

namespace feature_account {

// "&", "<", ">" and the double quote as their entities, the ampersand first; apostrophes stay.
std::string escape_html(std::string_view text);

// The page the browser shows when it comes back to the program, in the active language.
std::string sign_in_page();

}  // namespace feature_account
