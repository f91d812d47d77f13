/*
 * A single scanner, `fill`, serves both public functions; `interpolate_parts` also has it record
 * an offset in the output and cuts the result there.
 */
#include "core_i18n/interpolate.h"

#include "base/white_space.h"
#include "core_i18n/bidi_isolation.h"

namespace core_i18n {
namespace {

// The filled text; `split_at`, where given, is set to the end of the first placeholder named `split_after`
// in it (and left alone without one).
std::string fill(std::string_view text, Arguments arguments, std::string_view split_after,
                 std::size_t* split_at) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (true) {
        const std::size_t open = text.find("{{", at);
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            return out;
        }
        out.append(text.substr(at, open - at));
        const std::size_t close = text.find("}}", open + 2);
        if (close == std::string_view::npos) {
            out.append(text.substr(open));
            return out;
        }
        // For "{{a}}" at 0, `close` is 3, so the name is the one character from 2.
        const std::string_view name = base::trim_white_space(text.substr(open + 2, close - open - 2));
        const Argument* match = nullptr;
        for (const Argument& argument : arguments) {
            if (argument.name == name) {
                match = &argument;
                break;
            }
        }
        if (match != nullptr) {
            out.append(isolated(match->value));
        } else {
            out.append(text.substr(open, close + 2 - open));
        }
        // Measured after the append, so the value with its isolates, or the placeholder kept as
        // written, belongs to the head.
        if (split_at != nullptr && name == split_after) {
            *split_at = out.size();
            // Clearing the pointer keeps a later placeholder of the same name from moving the cut.
            split_at = nullptr;
        }
        at = close + 2;
    }
}

}  // namespace

std::string interpolate(std::string_view text, Arguments arguments) {
    return fill(text, arguments, {}, nullptr);
}

FilledParts interpolate_parts(std::string_view text, Arguments arguments, std::string_view split_after) {
    // Serves as "not found", since a real offset is at most the text's length.
    std::size_t split_at = std::string::npos;
    std::string head = fill(text, arguments, split_after, &split_at);
    if (split_at == std::string::npos) return {std::move(head), {}};
    // The tail must be copied before the head is shortened.
    std::string tail = head.substr(split_at);
    head.resize(split_at);
    return {std::move(head), std::move(tail)};
}

}  // namespace core_i18n
