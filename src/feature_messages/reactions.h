#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string_view>

namespace feature_messages {

// The six reactions every message's menus offer, in menu order.
inline constexpr std::array<std::string_view, 6> kQuickReactions = {
    "kkkk", "boa", "+1", "\xF0\x9F\x91\x8D", "\xE2\x9D\xA4\xEF\xB8\x8F", "\xF0\x9F\x98\x82"};

// A key made only of letters, digits and "+_!-" (drawn semibold); anything else is an emoji key.
bool is_word_key(std::string_view key);

// The chip's accessible label: "+1: 3 reactions".
QString reaction_label(std::string_view key, std::uint32_t count);

}  // namespace feature_messages
