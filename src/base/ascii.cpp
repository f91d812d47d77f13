/*
 * ASCII-only case folding, comparison and trimming that leave non-ASCII bytes alone; the trims
 * return views into the caller's text, which must outlive them.
 */
#include "base/ascii.h"

namespace base {

std::string to_ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

std::string_view trim_ascii_start(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    // Text that is empty or all blanks has no first byte to keep and gives an empty view.
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view trim_ascii_end(std::string_view text, std::string_view blanks) {
    const std::size_t last = text.find_last_not_of(blanks);
    // The index becomes a length: "ab " has its last kept byte at 1, so 2 bytes stay.
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view trim_ascii(std::string_view text, std::string_view blanks) {
    return trim_ascii_end(trim_ascii_start(text, blanks), blanks);
}

}  // namespace base
