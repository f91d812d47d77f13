#include "platform/number_reader.h"

#include <locale.h>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/ascii.h"

namespace platform {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `text` (without its sign) is digits with an optional point and exponent.
bool is_plain_decimal(std::string_view text) {
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponent_start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        if (i == exponent_start) return false;
    }
    return i == text.size();
}

// The program may run under a locale with "," as the decimal point; numbers on
// the command line always use ".".
locale_t c_locale() {
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

template <typename T>
base::Result<T> read_floating(std::string_view text) {
    if (text.empty()) return std::unexpected(base::Error("cannot parse float from empty string"));
    const base::Error invalid("invalid float literal");
    const bool negative = text.front() == '-';
    const std::string_view unsigned_part =
        (text.front() == '-' || text.front() == '+') ? text.substr(1) : text;
    if (base::equals_ignoring_ascii_case(unsigned_part, "inf") ||
        base::equals_ignoring_ascii_case(unsigned_part, "infinity")) {
        const T inf = std::numeric_limits<T>::infinity();
        return negative ? -inf : inf;
    }
    if (base::equals_ignoring_ascii_case(unsigned_part, "nan")) {
        return std::copysign(std::numeric_limits<T>::quiet_NaN(), negative ? T(-1) : T(1));
    }
    if (!is_plain_decimal(unsigned_part)) return std::unexpected(invalid);
    // The grammar is checked; strto*_l rounds correctly and saturates to an
    // infinity or to zero, which is the wanted result at both ends.
    const std::string terminated(text);
    if constexpr (std::is_same_v<T, float>) {
        return ::strtof_l(terminated.c_str(), nullptr, c_locale());
    } else {
        return ::strtod_l(terminated.c_str(), nullptr, c_locale());
    }
}

}  // namespace

base::Result<std::uint64_t> read_whole_number(std::string_view text) {
    if (text.empty()) return std::unexpected(base::Error("cannot parse integer from empty string"));
    std::string_view digits = text;
    if (digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::unexpected(base::Error("invalid digit found in string"));
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    // Left to right, so the first problem met is the one reported.
    for (const char c : digits) {
        if (!is_digit(c)) return std::unexpected(base::Error("invalid digit found in string"));
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kMax - digit) / 10) {
            return std::unexpected(base::Error("number too large to fit in target type"));
        }
        value = value * 10 + digit;
    }
    return value;
}

base::Result<double> read_decimal(std::string_view text) {
    return read_floating<double>(text);
}

base::Result<float> read_decimal_f32(std::string_view text) {
    return read_floating<float>(text);
}

}  // namespace platform
