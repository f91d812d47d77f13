#pragma once

#include <string>
#include <string_view>

// Unicode character classes and case mapping past ASCII, from the system's ICU.
namespace base {

// Whether `c` is Alphabetic or a number (general category Nd, Nl or No).
bool is_alphanumeric(char32_t c);

// `text` (UTF-8) upper-cased by the full mapping, in which one character may become several
// ("ß" gives "SS"); bytes that start no well-formed sequence become U+FFFD.
std::string to_upper(std::string_view text);

}  // namespace base
