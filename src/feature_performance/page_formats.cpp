/*
 * Formats a time span by cutting it to whole seconds and splitting those with division and
 * remainder.
 */
#include "feature_performance/page_formats.h"

#include <cstdio>

namespace feature_performance {

std::string format_uptime(std::chrono::nanoseconds open_for) {
    const auto seconds =
        open_for.count() > 0 ? std::chrono::duration_cast<std::chrono::seconds>(open_for).count() : 0;
    char text[32];
    // For 3725 seconds: 3725 / 3600 = 1, 62 % 60 = 2, 3725 % 60 = 5, giving 01:02:05.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace feature_performance
