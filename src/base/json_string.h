#pragma once

#include <string>
#include <string_view>

namespace base {

// Appends `text` as a JSON string: in quotes, with quotes, backslashes and
// control characters escaped. Other bytes go out as they are.
void append_json_string(std::string& out, std::string_view text);

}  // namespace base
