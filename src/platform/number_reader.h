#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"

namespace platform {

// Number readers for command-line values. They follow one fixed grammar (no
// blanks, no locale, no hex) and fail with a short cause text such as
// "invalid digit found in string".

// An optional single "+" and one or more digits 0-9, up to 2^64-1.
base::Result<std::uint64_t> read_whole_number(std::string_view text);

// An optional sign, digits with an optional decimal point (one digit at least),
// an optional exponent; or "inf", "infinity", "nan" in any letter case.
// Out of range gives an infinity; too small gives zero.
base::Result<double> read_decimal(std::string_view text);
base::Result<float> read_decimal_f32(std::string_view text);

}  // namespace platform
