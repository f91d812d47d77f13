#pragma once

#include <span>
#include <string>
#include <string_view>

namespace core_i18n {

// One placeholder value a caller passes; the list is read during the call, never kept.
struct Argument {
    std::string_view name;
    std::string_view value;
};
using Arguments = std::span<const Argument>;

// Fills every "{{name}}" of `text` in one left-to-right pass. The name is what lies between "{{" and the
// first following "}}", trimmed of Unicode white space, matched exactly against the first argument of that
// name. A placeholder without an argument stays as written, an unclosed "{{" is copied with the rest, and
// values are never scanned for placeholders. Each value comes as `isolated` gives it: one written right to
// left keeps its own order and leaves the text's.
std::string interpolate(std::string_view text, Arguments arguments);

// `text` filled as `interpolate` fills it, cut just after its first placeholder named `split_after`: for a
// line that draws a value and what comes before it apart from what follows it. Without such a placeholder
// the whole text is the head; head and tail together are always the whole filled text.
struct FilledParts {
    std::string head;
    std::string tail;
    bool operator==(const FilledParts&) const = default;
};
FilledParts interpolate_parts(std::string_view text, Arguments arguments, std::string_view split_after);

}  // namespace core_i18n
