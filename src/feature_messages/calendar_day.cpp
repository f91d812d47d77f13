/*
 * Pairs the day it is given with the one before.
 */
#include "feature_messages/calendar_day.h"

namespace feature_messages {

ReferenceDays today_and_yesterday(CalendarDay today) {
    return {today, day_before(today)};
}

}  // namespace feature_messages
