#pragma once

#include <string_view>

namespace base {

// Whether `c` has the Unicode White_Space property.
bool is_white_space(char32_t c);

// `text` without leading and trailing White_Space characters (UTF-8; bytes
// that start no well-formed sequence are no white space and stay).
std::string_view trim_white_space(std::string_view text);

}  // namespace base
