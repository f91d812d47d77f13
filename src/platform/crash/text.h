#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::crash {

// Caps `text` at `limit` characters (code points, not bytes): a longer text keeps
// its first limit - 1 characters and ends in "…", so it is exactly `limit` long
// (a limit of 0 or 1 leaves the ellipsis alone). Expects valid UTF-8.
std::string truncate_chars(std::string_view text, std::size_t limit);

// Replaces every occurrence of `pattern` with "~", left to right and never
// overlapping. Only A-Z fold to a-z when comparing; everything else, non-ASCII
// included, must match exactly. An empty pattern changes nothing.
std::string replace_ignore_ascii_case(std::string_view text, std::string_view pattern);

// A source file's path as the compiler was given it (absolute, relative to the build folder, or
// relative to the source tree) made relative to the source tree: from its last "src" folder on, else
// its file name alone, so that no folder of the building machine is left in it.
std::string_view source_tree_path(std::string_view compiled_path);

}  // namespace platform::crash
