#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core_guilds::internal {

// One character of a UTF-8 text and the bytes it spans. A byte that starts no
// well-formed sequence reads as U+FFFD spanning that one byte.
struct CodePoint {
    char32_t value = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::vector<CodePoint> decode_utf8(std::string_view text);

void append_utf8(std::string& out, char32_t value);

// The characters with the Unicode White_Space property.
bool is_white_space(char32_t value);

// `text` without leading and trailing White_Space characters.
std::string_view trim_white_space(std::string_view text);

}  // namespace core_guilds::internal
