#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

#include "core_guilds/model.h"
#include "feature_messages/row.h"

namespace feature_messages {

// Where a row's message stands on its way to the source, as the delegate tells it apart by name (the QML
// module exports it as `Delivery`).
namespace delivery {
Q_NAMESPACE
enum class Kind { Sent = 0, Sending = 1, Failed = 2 };
Q_ENUM_NS(Kind)
}  // namespace delivery

// What a message row's delegate reads, one role each. Texts that depend on
// data (names, counts, dates) come ready here; fixed labels come from I18n.
enum MessageRole : int {
    IdRole = Qt::UserRole + 1,
    AuthorIdRole,
    AuthorNameRole,
    AuthorFirstNameRole,
    AuthorIsMeRole,
    TimeRole,  // the source's time text, or "now" for a pending row
    TextRole,  // exactly as stored: the delegate shows it as plain text
    EditedRole,
    MentionsMeRole,
    MentionRangesRole,  // [{start, length}] in UTF-16 units of TextRole
    DeliveryRole,       // delivery::Kind
    ReactionsRole,      // [{key, count, me, wordKey, label}]
    ReplyCountRole,
    RepliesTextRole,
    // "last from <name> at <time>" in two: up to the name's end (the name cut there where the line has
    // no room), then what follows it, drawn whole.
    LastReplyHeadRole,
    LastReplyTailRole,
    LastReplyAuthorNameRole,
    LastReplyAuthorIsMeRole,
    ShowThreadLinkRole,
    ReplyToRole,
    HasQuoteRole,
    QuoteNameRole,
    QuoteTextRole,
    DaySeparatorRole,  // a day separator stands above the row
    SeparatorTextRole,
    GroupedRole,
    StoppedHereRole,
    EndRole,
};

inline constexpr int kMessageRoleCount = EndRole - IdRole;

using RowValues = std::array<QVariant, kMessageRoleCount>;

QHash<int, QByteArray> message_role_names();

RowValues row_values(const row::RowContext& context, const People& people);

}  // namespace feature_messages
