#pragma once

#include "core_guilds/model.h"

namespace core_guilds {

// Today in the computer's local time zone.
CalendarDate local_today();

// The calendar day `count` days before `day`, across month and year ends, leap years included.
CalendarDate days_before(CalendarDate day, int count);
inline CalendarDate day_before(CalendarDate day) {
    return days_before(day, 1);
}

// 0 for a Sunday, 1 for a Monday, … 6 for a Saturday.
unsigned weekday(CalendarDate day);

}  // namespace core_guilds
