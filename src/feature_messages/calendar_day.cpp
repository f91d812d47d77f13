#include "feature_messages/calendar_day.h"

#include <QDate>
#include <chrono>

namespace feature_messages {

CalendarDay day_before(CalendarDay day) {
    using namespace std::chrono;
    const year_month_day date{year{day.year}, month{day.month}, std::chrono::day{day.day}};
    const year_month_day before{sys_days(date) - days{1}};
    return {static_cast<int>(before.year()), static_cast<unsigned>(before.month()),
            static_cast<unsigned>(before.day())};
}

ReferenceDays today_and_yesterday(CalendarDay today) {
    return {today, day_before(today)};
}

CalendarDay local_today() {
    const QDate date = QDate::currentDate();
    return {date.year(), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day())};
}

}  // namespace feature_messages
