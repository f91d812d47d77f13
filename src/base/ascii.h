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

// Sets of ASCII blanks, as the formats we read count them; each caller names the one its format uses.
inline constexpr std::string_view kSpaceAndTab = " \t";
inline constexpr std::string_view kSpaceTabAndLineEnds = " \t\r\n";
inline constexpr std::string_view kCSpaces = " \t\r\n\v\f";  // isspace() in the C locale

// `text` without the bytes of `blanks` at its start, its end, or both.
std::string_view trim_ascii_start(std::string_view text, std::string_view blanks);
std::string_view trim_ascii_end(std::string_view text, std::string_view blanks);
std::string_view trim_ascii(std::string_view text, std::string_view blanks);

}  // namespace base
