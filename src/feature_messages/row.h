#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core_guilds/model.h"
#include "feature_messages/calendar_day.h"
#include "feature_messages/people.h"

// How a message row relates to its neighbours, and the one rule that names
// the author of a message.
namespace feature_messages::row {

enum class DaySeparatorKind : std::uint8_t { None = 0, Today = 1, Yesterday = 2, Date = 3 };

struct DaySeparator {
    DaySeparatorKind kind = DaySeparatorKind::None;
    CalendarDay date;  // meaningful for Date only
    bool operator==(const DaySeparator&) const = default;
};

// What one row is drawn from. The pointers are valid while the rows are unchanged.
struct RowContext {
    DaySeparator separator;
    const core_guilds::Message* message = nullptr;
    const core_guilds::Message* replied_to = nullptr;  // the loaded message this one answers
    bool grouped = false;                              // no avatar, name or time
    bool stopped_here = false;                         // the "you stopped here" divider above
    bool hide_thread_link = false;
};

// Where each row of a list sits, by id: how a reply finds the row it quotes.
using RowPositions = std::unordered_map<core_guilds::MessageId, std::size_t>;
RowPositions positions_of(const std::vector<core_guilds::Message>& rows);

// The context of the channel's row at `index` (0 is the oldest); none past the end.
// `positions` are those of `rows`.
std::optional<RowContext> row_context(const std::vector<core_guilds::Message>& rows, std::size_t index,
                                      const ReferenceDays& days,
                                      const std::optional<core_guilds::MessageId>& last_read,
                                      const RowPositions& positions);

// The context of entry `index` of a thread given as its root followed by its replies.
std::optional<RowContext> thread_context(const std::vector<core_guilds::Message>& thread, std::size_t index);

// The separator's label in the active language.
QString separator_label(const DaySeparator& separator);

struct AuthorNames {
    QString display;  // where a full name is shown
    QString first;    // where a short one reads better
    bool operator==(const AuthorNames&) const = default;
};

AuthorNames author_names(const People& people, const core_guilds::Message& message);

}  // namespace feature_messages::row
