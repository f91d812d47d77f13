/*
 * Works out whether a value could disturb the direction of a left-to-right text, wraps it if so,
 * and strips isolate controls again. The passes walk the UTF-8 text one code point at a time; the
 * two behind `isolated` take ICU's direction class and count open isolates, first to decide and
 * then to balance.
 */
#include "core_i18n/bidi_isolation.h"

#include <unicode/uchar.h>

#include "base/utf8.h"

namespace core_i18n {
namespace {

constexpr char32_t kLeftToRightIsolate = 0x2066;  // the first of the four isolate controls
constexpr char32_t kFirstStrongIsolate = 0x2068;
constexpr char32_t kPopDirectionalIsolate = 0x2069;

bool opens_isolate(UCharDirection direction) {
    return direction == U_LEFT_TO_RIGHT_ISOLATE || direction == U_RIGHT_TO_LEFT_ISOLATE ||
           direction == U_FIRST_STRONG_ISOLATE;
}

// Whether a character outside every isolate can reorder what stands around it in a left-to-right text.
bool turns_a_left_to_right_text(UCharDirection direction) {
    switch (direction) {
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_ARABIC_NUMBER:
        // Embeddings and overrides count even when they run left to right, because their effect
        // lasts until a closer or the paragraph's end and so can reach past the value.
        case U_LEFT_TO_RIGHT_EMBEDDING:
        case U_LEFT_TO_RIGHT_OVERRIDE:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_POP_DIRECTIONAL_FORMAT:
            return true;
        default:
            return false;
    }
}

bool needs_isolation(std::string_view value) {
    int open = 0;
    for (std::size_t at = 0; at < value.size();) {
        const base::CodePoint c = base::decode_utf8_at(value, at);
        at = c.end;
        const auto direction = u_charDirection(static_cast<UChar32>(c.value));
        if (opens_isolate(direction)) {
            ++open;
        } else if (direction == U_POP_DIRECTIONAL_ISOLATE) {
            // With nothing open inside the value, this closer could end an isolate of the
            // surrounding text.
            if (open == 0) return true;
            --open;
        } else if (open == 0 && turns_a_left_to_right_text(direction)) {
            return true;
        }
    }
    // An isolate still open here would take in the text that follows the value.
    return open != 0;
}

}  // namespace

std::string isolated(std::string_view value) {
    if (!needs_isolation(value)) return std::string(value);
    std::string out;
    // The two wrapper controls take three bytes each in UTF-8, six in all; added closers may need
    // more.
    out.reserve(value.size() + 8);
    base::append_utf8(out, kFirstStrongIsolate);
    int open = 0;
    for (std::size_t at = 0; at < value.size();) {
        const base::CodePoint c = base::decode_utf8_at(value, at);
        at = c.end;
        const auto direction = u_charDirection(static_cast<UChar32>(c.value));
        if (direction == U_POP_DIRECTIONAL_ISOLATE) {
            if (open == 0) continue;  // it would end the wrapper early
            --open;
        } else if (opens_isolate(direction)) {
            ++open;
        }
        out.append(value.substr(c.begin, c.end - c.begin));
    }
    // Inner isolates close before the wrapper: a value that leaves one open ends in two closers.
    for (; open > 0; --open) base::append_utf8(out, kPopDirectionalIsolate);
    base::append_utf8(out, kPopDirectionalIsolate);
    return out;
}

std::string without_isolates(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const base::CodePoint c = base::decode_utf8_at(text, at);
        at = c.end;
        // The four isolate controls are contiguous, so one range test covers them; embeddings,
        // overrides and direction marks stay.
        if (c.value >= kLeftToRightIsolate && c.value <= kPopDirectionalIsolate) continue;
        out.append(text.substr(c.begin, c.end - c.begin));
    }
    return out;
}

}  // namespace core_i18n
