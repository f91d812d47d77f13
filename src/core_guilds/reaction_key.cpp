#include "core_guilds/reaction_key.h"

#include <algorithm>
#include <vector>

#include "base/utf8.h"
#include "base/white_space.h"

namespace core_guilds {
namespace {

constexpr std::size_t kMaxCharacters = 12;
constexpr std::size_t kMaxEmojiCharacters = 8;
constexpr std::u32string_view kAccentedAndSigns = U"áàâãéêíóôõúüç+_!-";

bool is_word_character(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') ||
           kAccentedAndSigns.find(c) != kAccentedAndSigns.npos;
}

// The full lower-case mapping, for the characters whose mapping can consist of
// word characters only; every other character maps to something the word
// shape rejects, so it is left alone.
std::u32string lower_case(char32_t c) {
    if (c >= U'A' && c <= U'Z') return {char32_t(c + 0x20)};
    // Upper-case forms of the accented letters sit 0x20 below them.
    if (c >= 0xC0 && c <= 0xDE && kAccentedAndSigns.find(char32_t(c + 0x20)) != kAccentedAndSigns.npos) {
        return {char32_t(c + 0x20)};
    }
    if (c == 0x212A) return {U'k'};          // KELVIN SIGN
    if (c == 0x0130) return {U'i', 0x0307};  // LATIN CAPITAL LETTER I WITH DOT ABOVE
    return {c};
}

bool is_pictograph(char32_t c) {
    return (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2600 && c <= 0x27BF) ||
           (c >= 0x2B00 && c <= 0x2BFF) || (c >= 0x1F000 && c <= 0x1FAFF);
}

bool is_emoji_part(char32_t c) {
    return is_pictograph(c) || c == 0x200D || c == 0xFE0F || (c >= 0x1F3FB && c <= 0x1F3FF);
}

std::optional<std::string> word_key(const std::vector<base::CodePoint>& chars) {
    std::string word;
    for (const auto& c : chars) {
        for (const char32_t lower : lower_case(c.value)) {
            if (!is_word_character(lower)) return std::nullopt;
            base::append_utf8(word, lower);
        }
    }
    return word;
}

bool is_emoji_sequence(const std::vector<base::CodePoint>& chars) {
    if (!is_pictograph(chars.front().value)) return false;
    if (!std::ranges::all_of(chars, [](const auto& c) { return is_emoji_part(c.value); })) return false;
    return chars.size() <= kMaxEmojiCharacters;
}

}  // namespace

std::optional<std::string> reaction_key_from_text(std::string_view text) {
    const std::string_view trimmed = base::trim_white_space(text);
    const auto chars = base::decode_utf8(trimmed);
    if (chars.empty() || chars.size() > kMaxCharacters) return std::nullopt;
    if (auto word = word_key(chars)) return word;
    if (is_emoji_sequence(chars)) return std::string(trimmed);
    return std::nullopt;
}

}  // namespace core_guilds
