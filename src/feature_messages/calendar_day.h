#pragma once

#include "core_guilds/calendar_date.h"
#include "core_guilds/model.h"

namespace feature_messages {

// A local calendar date, as the sources fill `Message::date`.
using CalendarDay = core_guilds::CalendarDate;
using core_guilds::day_before;
using core_guilds::local_today;

// The days the separators compare against. Kept by the view and renewed on each
// accepted page, so labels follow the last load rather than the clock.
struct ReferenceDays {
    CalendarDay today;
    CalendarDay yesterday;
    bool operator==(const ReferenceDays&) const = default;
};

ReferenceDays today_and_yesterday(CalendarDay today);

}  // namespace feature_messages
