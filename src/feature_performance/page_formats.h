#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core_i18n/language.h"

namespace feature_performance {

// Bytes in MiB with one decimal and " MB" ("1.5 MB", "1,5 MB"); "—" when there is no reading.
std::string format_megabytes(core_i18n::Language language, std::optional<std::uint64_t> bytes);

// One decimal and "%" ("12.3%", "12,3%"); "—" when there is no value yet.
std::string format_cpu_percent(core_i18n::Language language, std::optional<double> percent);

// Whole seconds as hours:minutes:seconds, two digits at least each; the hours grow past 99 ("100:00:05").
// A negative span reads 00:00:00.
std::string format_uptime(std::chrono::nanoseconds open_for);

}  // namespace feature_performance
