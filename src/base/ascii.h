#pragma once

#include <string>
#include <string_view>

namespace base {

// A-Z to a-z; every other byte, non-ASCII included, as it is.
constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string to_ascii_lower(std::string_view text);

// Equal when only A-Z against a-z differ.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace base
