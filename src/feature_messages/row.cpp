/*
 * Derives what a row shows from its position in the list: the day separator above it, whether it
 * joins the group before it, and the message it quotes. A channel row needs the position map built
 * from the same rows, while a thread entry needs only the row before it. The contexts point into
 * the caller's vector and copy no message. Separator labels and author names are worked out apart
 * from them, from translations and the people list.
 */
#include "feature_messages/row.h"

#include "ui_kit/i18n/translations.h"

namespace feature_messages::row {
namespace {

using core_guilds::Message;

// A message without a date counts as today's, so after older rows it opens the Today separator.
CalendarDay day_of(const Message& message, const CalendarDay& today) {
    return message.date.value_or(today);
}

// The next row starts a new group after a reply, after a message that opened a thread, or under a new author.
bool continues_group(const Message& before, const Message& row) {
    return before.author == row.author && !row.reply_to && before.replies.empty();
}

}  // namespace

RowPositions positions_of(const std::vector<Message>& rows) {
    RowPositions positions;
    positions.reserve(rows.size());
    // The first row of an id wins, as a scan from the top would find it.
    for (std::size_t i = 0; i < rows.size(); ++i) positions.try_emplace(rows[i].id, i);
    return positions;
}

std::optional<RowContext> row_context(const std::vector<Message>& rows, std::size_t index,
                                      const ReferenceDays& days,
                                      const std::optional<core_guilds::MessageId>& last_read,
                                      const RowPositions& positions) {
    if (index >= rows.size()) return std::nullopt;
    const Message& row = rows[index];
    RowContext context;
    context.message = &row;
    context.stopped_here = last_read && *last_read == row.id;
    const CalendarDay day = day_of(row, days.today);
    // Row 0 opens a day whatever its date, and testing it first keeps index - 1 in range. With
    // today the 12th, rows dated 10, 11, 11 and undated get Date, Yesterday, None and Today.
    if (index == 0 || day_of(rows[index - 1], days.today) != day) {
        if (day == days.today) {
            context.separator.kind = DaySeparatorKind::Today;
        } else if (day == days.yesterday) {
            context.separator.kind = DaySeparatorKind::Yesterday;
        } else {
            context.separator = {DaySeparatorKind::Date, day};
        }
    }
    // The separator test must come first: row 0 has a separator, so the chain stops before it
    // reads rows[index - 1].
    context.grouped = context.separator.kind == DaySeparatorKind::None && !context.stopped_here &&
                      continues_group(rows[index - 1], row);
    if (row.reply_to) {
        // A quoted message outside the loaded rows leaves replied_to null. The stored index is
        // used unchecked, which is why the map must match these rows.
        if (const auto quoted = positions.find(*row.reply_to); quoted != positions.end()) {
            context.replied_to = &rows[quoted->second];
        }
    }
    return context;
}

// Separator and stopped_here keep their defaults, so a thread shows neither day breaks nor the
// last-read divider.
std::optional<RowContext> thread_context(const std::vector<Message>& thread, std::size_t index) {
    if (index >= thread.size()) return std::nullopt;
    RowContext context;
    context.message = &thread[index];
    context.hide_thread_link = true;
    // Entry 0 is the root and entry 1 the first reply: neither continues a group.
    context.grouped = index > 1 && continues_group(thread[index - 1], thread[index]);
    return context;
}

QString separator_label(const DaySeparator& separator) {
    switch (separator.kind) {
        case DaySeparatorKind::None:
            return {};
        case DaySeparatorKind::Today:
            return ui_kit::i18n::t("messages.today");
        case DaySeparatorKind::Yesterday:
            return ui_kit::i18n::t("messages.yesterday");
        case DaySeparatorKind::Date:
            break;
    }
    const auto& date = separator.date;
    // QString::number adds no padding or digit grouping, so day 5 is passed as "5".
    return ui_kit::i18n::t_args("messages.date", {{"day", QString::number(date.day)},
                                                  {"month", QString::number(date.month)},
                                                  {"year", QString::number(date.year)}});
}

// The people list wins over the name carried by the message, so a listed author shows their
// current name there. For an unlisted one, an empty author id is tested before author_name and
// hides it.
AuthorNames author_names(const People& people, const Message& message) {
    if (const core_guilds::Person* person = people.find(message.author)) {
        return {QString::fromStdString(person->name), QString::fromStdString(person->first_name)};
    }
    QString fallback;
    if (message.author.text().empty()) {
        fallback = ui_kit::i18n::t("app.former_member");
    } else if (message.author_name) {
        fallback = QString::fromStdString(*message.author_name);
    } else {
        fallback = ui_kit::i18n::t("app.someone");
    }
    // The same first-word rule as the people of a snapshot.
    const core_guilds::Person named("", fallback.toStdString());
    return {fallback, QString::fromStdString(named.first_name)};
}

}  // namespace feature_messages::row
