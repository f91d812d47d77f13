#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core_guilds {

// The reaction key a very short typed reply stands for, or none: a word of up
// to 12 Portuguese letters, digits and "+_!-" (lower-cased), or a sequence of
// up to 8 pictographs with joiners, variation selectors and skin tones (as typed).
std::optional<std::string> reaction_key_from_text(std::string_view text);

}  // namespace core_guilds
