/*
 * Does calendar arithmetic by turning a year, month and day into a day count and back, which
 * leaves month lengths and leap years to std::chrono; Qt supplies the local date.
 */
#include "core_guilds/calendar_date.h"

#include <QDate>
#include <chrono>

namespace core_guilds {
namespace {

std::chrono::sys_days days_of(CalendarDate day) {
    using namespace std::chrono;
    return sys_days(year_month_day{year{day.year}, month{day.month}, std::chrono::day{day.day}});
}

}  // namespace

CalendarDate local_today() {
    const QDate date = QDate::currentDate();
    return {date.year(), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day())};
}

CalendarDate days_before(CalendarDate day, int count) {
    // One day before 2024-03-01 comes out as 2024-02-29; a negative count moves forwards.
    const std::chrono::year_month_day before{days_of(day) - std::chrono::days{count}};
    return {static_cast<int>(before.year()), static_cast<unsigned>(before.month()),
            static_cast<unsigned>(before.day())};
}

unsigned weekday(CalendarDate day) {
    return std::chrono::weekday{days_of(day)}.c_encoding();
}

}  // namespace core_guilds
