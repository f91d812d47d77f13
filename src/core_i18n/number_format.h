#pragma once

#include <cstdint>
#include <optional>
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

// Bytes in MiB with one decimal and " MB" ("1.5 MB", "1,5 MB"); "—" when there is no reading.
std::string format_megabytes(Language language, std::optional<std::uint64_t> bytes);

// One decimal and "%" ("12.3%", "12,3%"); "—" when there is no value yet.
std::string format_cpu_percent(Language language, std::optional<double> percent);

}  // namespace core_i18n
