#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace perf {

// Reads the start of a small system file into `buffer` without allocating; none when it cannot be opened or
// read. A file longer than the buffer is cut off there.
std::optional<std::string_view> read_into(const char* path, std::span<char> buffer);

// The text after "key:" on the line that starts with `key`, blanks trimmed; none when no line does.
std::optional<std::string_view> line_value(std::string_view text, std::string_view key);

// The leading decimal number of `text` after blanks; none when there is none or it overflows.
std::optional<std::uint64_t> leading_number(std::string_view text);

}  // namespace perf
