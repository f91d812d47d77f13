/*
 * Reads a colour text in one pass of checks and one of conversion. Prefix, length and digits are
 * checked first, each with its own error, so the conversion below never meets a bad digit.
 */
#include "ui_kit/color.h"

#include <fmt/format.h>
#include <array>

namespace ui_kit {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

base::Result<QColor> parse_color(std::string_view text) {
    if (text.empty() || text.front() != '#') {
        return std::unexpected(base::Error("a colour begins with \"#\""));
    }
    const std::string_view digits = text.substr(1);
    const std::size_t count = digits.size();
    if (count != 3 && count != 4 && count != 6 && count != 8) {
        return std::unexpected(
            base::Error(fmt::format("a colour has 3, 4, 6 or 8 hexadecimal digits, not {}", count)));
    }
    for (const char c : digits) {
        if (hex_digit(c) < 0)
            return std::unexpected(base::Error(fmt::format("`{}` is no hexadecimal digit", c)));
    }
    const bool short_form = count <= 4;
    const std::size_t channels = short_form ? count : count / 2;
    // Alpha starts opaque and is overwritten only when the text has a fourth channel.
    std::array<int, 4> value{0, 0, 0, 255};
    for (std::size_t i = 0; i < channels; ++i) {
        if (short_form) {
            // Multiplying by 17 repeats the digit: f gives 255 and 8 gives 136, the same as 88 in
            // the long form.
            value[i] = hex_digit(digits[i]) * 17;
        } else {
            value[i] = hex_digit(digits[2 * i]) * 16 + hex_digit(digits[2 * i + 1]);
        }
    }
    return QColor(value[0], value[1], value[2], value[3]);
}

}  // namespace ui_kit
