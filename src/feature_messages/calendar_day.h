#pragma once

#include "core_guilds/model.h"

namespace feature_messages {

// A local calendar date, as the sources fill `Message::date`.
using CalendarDay = core_guilds::CalendarDate;

// The days the separators compare against. Kept by the view and renewed on each
// accepted page, so labels follow the last load rather than the clock.
struct ReferenceDays {
    CalendarDay today;
    CalendarDay yesterday;
    bool operator==(const ReferenceDays&) const = default;
};

// The calendar day before `day`, across month and year ends, leap years included.
CalendarDay day_before(CalendarDay day);

ReferenceDays today_and_yesterday(CalendarDay today);

// Today in the computer's local time zone.
CalendarDay local_today();

}  // namespace feature_messages
