#pragma once

#include <string>
#include <string_view>

namespace base {

// Outside text (argv, environment, paths, peers) made valid UTF-8: every
// ill-formed sequence becomes U+FFFD, so JSON writers and the log never choke.
std::string to_valid_utf8(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

}  // namespace base
