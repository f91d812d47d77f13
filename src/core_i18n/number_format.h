#pragma once

#include <cstdint>
#include <string>

#include "core_i18n/language.h"

namespace core_i18n {

// The count in decimal digits, grouped by three: "26.490" in Portuguese, "26,490" in English.
std::string format_count(Language language, std::uint64_t count);

inline constexpr std::uint32_t kMaxDecimals = 65535;

// Fixed point with exactly `decimals` digits after the point, correctly rounded from the double's exact
// value (ties to even), no grouping; Portuguese writes "," as the decimal point. NaN is "NaN" and the
// infinities are "inf" and "-inf", in both languages. More than kMaxDecimals is a caller's fault and ends
// the process.
std::string format_decimal(Language language, double value, std::uint32_t decimals);

}  // namespace core_i18n
