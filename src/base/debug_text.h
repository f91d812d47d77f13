#pragma once

#include <string>
#include <string_view>

namespace base {

// `text` in double quotes for error and log texts: quotes and backslashes
// escaped, \n \r \t \0, other control characters as \u{..}.
std::string debug_quoted(std::string_view text);

}  // namespace base
