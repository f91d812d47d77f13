/*
 * Turns a moment into UTC text: the clock overload splits it into whole seconds and nanoseconds,
 * and the other overload checks the range and prints them.
 */
#include "platform/crash/rfc3339.h"

#include <cstdio>

namespace platform::crash {
namespace {

// 0000-01-01T00:00:00Z and 10000-01-01T00:00:00Z in seconds since the Unix epoch.
constexpr std::int64_t kFirstSecond = -62167219200;
constexpr std::int64_t kPastLastSecond = 253402300800;

}  // namespace

std::string format_rfc3339(std::chrono::sys_seconds seconds, std::uint32_t nanoseconds) {
    using namespace std::chrono;
    const std::int64_t count = seconds.time_since_epoch().count();
    // The upper bound is exclusive. Within these bounds the year fits four digits without a sign,
    // and the nanoseconds fit the nine digits printed below.
    if (count < kFirstSecond || count >= kPastLastSecond || nanoseconds >= 1'000'000'000) return {};

    const sys_days day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> clock{seconds - day};
    char text[80];
    int length =
        std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                      static_cast<int>(clock.seconds().count()));
    // 250000000 is printed as ".250000000" and trimmed to ".25". The trimming loop stops before
    // the point, since a non-zero fraction has a non-zero digit.
    if (nanoseconds != 0) {
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ".%09u",
                                static_cast<unsigned>(nanoseconds));
        while (text[length - 1] == '0') --length;
    }
    std::string out(text, static_cast<std::size_t>(length));
    out += 'Z';
    return out;
}

std::string format_rfc3339(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor rounds towards the past, so the fraction is never negative: 0.25 s before the epoch
    // becomes second -1 and 750000000 ns.
    const auto whole = floor<std::chrono::seconds>(time);
    const auto fraction = duration_cast<nanoseconds>(time - whole).count();
    return format_rfc3339(sys_seconds{whole.time_since_epoch()}, static_cast<std::uint32_t>(fraction));
}

}  // namespace platform::crash
