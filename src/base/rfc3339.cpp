/*
 * Turns moments into RFC 3339 text and back. Both formatting overloads end in the one that takes
 * whole seconds and nanoseconds, which refuses what four year digits or nine fraction digits
 * cannot hold. Parsing checks the date and time fields at their fixed positions, then moves an
 * index over the optional fraction and the offset, and returns at the first mismatch with an error
 * for that part.
 */
#include "base/rfc3339.h"

#include <cstdio>

namespace base {
namespace {

// 0000-01-01T00:00:00Z and 10000-01-01T00:00:00Z in seconds since the Unix epoch.
constexpr std::int64_t kFirstSecond = -62167219200;
constexpr std::int64_t kPastLastSecond = 253402300800;

}  // namespace

std::string format_rfc3339(std::chrono::sys_seconds seconds, std::uint32_t nanoseconds) {
    using namespace std::chrono;
    const std::int64_t count = seconds.time_since_epoch().count();
    // The upper bound is exclusive: 253402300799 is 9999-12-31T23:59:59Z, the last second with a
    // four-digit year.
    if (count < kFirstSecond || count >= kPastLastSecond || nanoseconds >= 1'000'000'000) return {};

    // Rounding down keeps the time of day from going negative before 1970: second -1 falls on
    // 1969-12-31 at 23:59:59.
    const sys_days day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> clock{seconds - day};
    char text[80];
    int length =
        std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                      static_cast<int>(clock.seconds().count()));
    // 250000000 is written as ".250000000" and cut back to ".25". As the value is not zero, the
    // trimming loop meets another digit before it could reach the point.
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
    // Rounding down also keeps the fraction positive for the unsigned cast: 0.25 s before the
    // epoch becomes second -1 and 750000000 ns.
    const auto whole = floor<std::chrono::seconds>(time);
    const auto fraction = duration_cast<nanoseconds>(time - whole).count();
    return format_rfc3339(sys_seconds{whole.time_since_epoch()}, static_cast<std::uint32_t>(fraction));
}

namespace {

// Reads exactly `count` digits at `at`; false when any is missing.
bool read_digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// A position past the end is simply no match, so the parser can probe short text without checking
// its length first.
bool is_at(std::string_view text, std::size_t at, char c) {
    return at < text.size() && text[at] == c;
}

}  // namespace

Result<OffsetDateTime> parse_rfc3339(std::string_view text) {
    using namespace std::chrono;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!read_digits(text, 0, 4, y) || !is_at(text, 4, '-') || !read_digits(text, 5, 2, mo) ||
        !is_at(text, 7, '-') || !read_digits(text, 8, 2, d))
        return std::unexpected(Error("expected a date as YYYY-MM-DD"));
    if (!is_at(text, 10, 'T') && !is_at(text, 10, 't'))
        return std::unexpected(Error("expected \"T\" and a time of day after the date"));
    if (!read_digits(text, 11, 2, h) || !is_at(text, 13, ':') || !read_digits(text, 14, 2, mi) ||
        !is_at(text, 16, ':') || !read_digits(text, 17, 2, s))
        return std::unexpected(Error("expected a time of day as HH:MM:SS"));
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() knows the month lengths and leap years, so 2023-02-29 is refused and 2024-02-29 passes.
    if (!date.ok()) return std::unexpected(Error("the date does not exist"));
    if (h > 23 || mi > 59 || s > 59) return std::unexpected(Error("the time of day is out of range"));

    std::size_t at = 19;
    std::uint32_t nanoseconds = 0;
    if (is_at(text, at, '.')) {
        ++at;
        const std::size_t first = at;
        // The first digit is worth 100000000 ns, so ".25" adds 200000000 and 50000000. After nine
        // digits the scale is 0: later digits are read but add nothing, which cuts the value off
        // without rounding.
        std::uint32_t scale = 100'000'000;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            nanoseconds += static_cast<std::uint32_t>(text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first) return std::unexpected(Error("expected digits after the decimal point"));
    }

    int offset = 0;
    if (is_at(text, at, 'Z') || is_at(text, at, 'z')) {
        ++at;
    } else if (is_at(text, at, '+') || is_at(text, at, '-')) {
        const int sign = text[at] == '-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!read_digits(text, at + 1, 2, oh) || !is_at(text, at + 3, ':') ||
            !read_digits(text, at + 4, 2, om) || oh > 23 || om > 59)
            return std::unexpected(Error("expected an offset as +HH:MM or -HH:MM"));
        // The sign covers hours and minutes alike: "-05:30" gives -330.
        offset = sign * (oh * 60 + om);
        at += 6;
    } else {
        return std::unexpected(Error("expected \"Z\" or an offset after the time of day"));
    }
    if (at != text.size()) return std::unexpected(Error("trailing characters after the date-time"));

    const sys_seconds local = sys_days{date} + hours{h} + minutes{mi} + seconds{s};
    // Local time runs ahead of UTC by the offset, hence the subtraction: 12:00:00+02:00 is
    // 10:00:00 UTC. Near the ends of the year range this can leave years 0 to 9999, and
    // format_rfc3339 then gives empty text.
    return OffsetDateTime{local - minutes{offset}, nanoseconds, offset};
}

}  // namespace base
