#include "feature_performance/page_formats.h"

#include <cstdio>

#include "core_i18n/number_format.h"

namespace feature_performance {
namespace {

constexpr std::string_view kNoValue = "—";

}  // namespace

std::string format_megabytes(core_i18n::Language language, std::optional<std::uint64_t> bytes) {
    if (!bytes) return std::string(kNoValue);
    return core_i18n::format_decimal(language, static_cast<double>(*bytes) / 1048576.0, 1) + " MB";
}

std::string format_cpu_percent(core_i18n::Language language, std::optional<double> percent) {
    if (!percent) return std::string(kNoValue);
    return core_i18n::format_decimal(language, *percent, 1) + "%";
}

std::string format_uptime(std::chrono::nanoseconds open_for) {
    const auto seconds =
        open_for.count() > 0 ? std::chrono::duration_cast<std::chrono::seconds>(open_for).count() : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace feature_performance
