/*
 * Turns one message, seen in its row context, into the array of values that a message row's
 * delegate reads, and lists the names under which it reads them. row_values makes one pass over
 * the message: names come from row::author_names, the helpers above it work out mention offsets,
 * delivery state, reaction chips and the split last-reply sentence, and at() finds the array slot
 * for each result. Nothing is kept between calls, so a row depends only on the context, the people
 * and the current translations. The role enum, the name table and the writes in row_values must
 * change together.
 */
#include "feature_messages/row_roles.h"

#include "core_i18n/interpolate.h"
#include "feature_messages/conversation.h"
#include "feature_messages/reactions.h"
#include "ui_kit/i18n/translations.h"

namespace feature_messages {
namespace {

using core_guilds::Message;

QString text_of(const std::string& text) {
    return QString::fromStdString(text);
}

// Roles start at Qt::UserRole + 1, so the slot is the distance from IdRole: IdRole is slot 0,
// AuthorIdRole slot 1. The index is not checked, so EndRole, which only marks the count, must not
// be passed.
QVariant& at(RowValues& values, MessageRole role) {
    return values[static_cast<std::size_t>(role - IdRole)];
}

// Byte ranges of the UTF-8 text as UTF-16 offsets, the unit QML text uses.
QVariantList utf16_ranges(const std::string& text, const std::vector<conversation::ByteRange>& ranges) {
    QVariantList out;
    for (const auto& range : ranges) {
        // The decoded length of everything before the range is its UTF-16 start. For "é @Zé" with
        // bytes 3 to 7, the prefix "é " is 3 bytes but 2 units and "@Zé" is 4 bytes but 3 units,
        // giving start 2, length 3. Ranges must begin and end on whole characters, or the cut
        // bytes decode to replacement characters and the counts shift.
        const auto start = QString::fromUtf8(text.data(), static_cast<qsizetype>(range.begin)).size();
        const auto length =
            QString::fromUtf8(text.data() + range.begin, static_cast<qsizetype>(range.end - range.begin))
                .size();
        out.push_back(QVariantMap{{"start", start}, {"length", length}});
    }
    return out;
}

delivery::Kind delivery_of(core_guilds::SendState state) {
    // The states are matched by name, so the two enums need not share numbers. With no default
    // label, compilers can warn when a new state has no case.
    switch (state) {
        case core_guilds::SendState::Sent:
            return delivery::Kind::Sent;
        case core_guilds::SendState::Sending:
            return delivery::Kind::Sending;
        case core_guilds::SendState::Failed:
            return delivery::Kind::Failed;
    }
    return delivery::Kind::Sent;
}

QVariantList reaction_chips(const Message& message) {
    QVariantList chips;
    for (const auto& reaction : message.reactions) {
        chips.push_back(QVariantMap{{"key", text_of(reaction.key)},
                                    {"count", reaction.count},
                                    {"me", reaction.me},
                                    {"wordKey", is_word_key(reaction.key)},
                                    {"label", reaction_label(reaction.key, reaction.count)}});
    }
    return chips;
}

// Who replied last and when, cut just after the name (with its isolates, when it is written right to
// left), so that the link cuts the name and keeps the time whole.
core_i18n::FilledParts last_reply_parts(const QString& name, const std::string& time) {
    const std::string name_text = name.toStdString();
    const std::array arguments = {core_i18n::Argument{"name", name_text}, core_i18n::Argument{"time", time}};
    // A reply without a time gets its own sentence, since the usual one would leave a gap where
    // the time belongs.
    const auto sentence = ui_kit::i18n::t(time.empty() ? "messages.last_reply_now" : "messages.last_reply");
    return core_i18n::interpolate_parts(sentence.toStdString(), arguments, "name");
}

}  // namespace

QHash<int, QByteArray> message_role_names() {
    // A role left out here is still filled by row_values, but QML cannot read it by name.
    return {
        {IdRole, "messageId"},
        {AuthorIdRole, "authorId"},
        {AuthorNameRole, "authorName"},
        {AuthorFirstNameRole, "authorFirstName"},
        {AuthorIsMeRole, "authorIsMe"},
        {TimeRole, "time"},
        {TextRole, "text"},
        {EditedRole, "edited"},
        {MentionsMeRole, "mentionsMe"},
        {MentionRangesRole, "mentionRanges"},
        {DeliveryRole, "delivery"},
        {ReactionsRole, "reactions"},
        {ReplyCountRole, "replyCount"},
        {RepliesTextRole, "repliesText"},
        {LastReplyHeadRole, "lastReplyHead"},
        {LastReplyTailRole, "lastReplyTail"},
        {LastReplyAuthorNameRole, "lastReplyAuthorName"},
        {LastReplyAuthorIsMeRole, "lastReplyAuthorIsMe"},
        {ShowThreadLinkRole, "showThreadLink"},
        {ReplyToRole, "replyTo"},
        {HasQuoteRole, "hasQuote"},
        {QuoteNameRole, "quoteName"},
        {QuoteTextRole, "quoteText"},
        {DaySeparatorRole, "daySeparator"},
        {SeparatorTextRole, "separatorText"},
        {GroupedRole, "grouped"},
        {StoppedHereRole, "stoppedHere"},
    };
}

RowValues row_values(const row::RowContext& context, const People& people) {
    // context.message must not be null; replied_to may be.
    const Message& message = *context.message;
    // Null when nobody is signed in: no row then counts as one's own, and no mention ranges are
    // looked for.
    const auto* me = people.signed_in();
    const auto names = row::author_names(people, message);
    RowValues values;
    at(values, IdRole) = text_of(message.id.text());
    at(values, AuthorIdRole) = text_of(message.author.text());
    at(values, AuthorNameRole) = names.display;
    at(values, AuthorFirstNameRole) = names.first;
    at(values, AuthorIsMeRole) = me != nullptr && me->id == message.author;
    at(values, TimeRole) = message.time.empty() ? ui_kit::i18n::t("messages.now") : text_of(message.time);
    at(values, TextRole) = text_of(message.text);
    at(values, EditedRole) = message.edited;
    at(values, MentionsMeRole) = message.mentions_me;
    at(values, MentionRangesRole) =
        me == nullptr ? QVariantList{}
                      : utf16_ranges(message.text, conversation::mention_ranges(message.text, me->name));
    at(values, DeliveryRole) = static_cast<int>(delivery_of(message.send_state));
    at(values, ReactionsRole) = reaction_chips(message);

    const auto replies = static_cast<std::uint64_t>(message.replies.size());
    // QVariant takes qulonglong directly, while std::uint64_t is unsigned long on some platforms,
    // which has no constructor of its own.
    at(values, ReplyCountRole) = static_cast<qulonglong>(replies);
    at(values, ShowThreadLinkRole) = replies > 0 && !context.hide_thread_link;
    if (replies > 0) {
        // back() needs the check above, because it is undefined on an empty list.
        const Message& last = message.replies.back();
        const auto last_names = row::author_names(people, last);
        at(values, RepliesTextRole) = ui_kit::i18n::t_count("messages.replies", replies);
        const auto sentence = last_reply_parts(last_names.first, last.time);
        at(values, LastReplyHeadRole) = QString::fromStdString(sentence.head);
        at(values, LastReplyTailRole) = QString::fromStdString(sentence.tail);
        at(values, LastReplyAuthorNameRole) = last_names.display;
        at(values, LastReplyAuthorIsMeRole) = me != nullptr && me->id == last.author;
    } else {
        // Empty values of the same types as above, so that the delegate's bindings get no
        // undefined value.
        at(values, RepliesTextRole) = QString();
        at(values, LastReplyHeadRole) = QString();
        at(values, LastReplyTailRole) = QString();
        at(values, LastReplyAuthorNameRole) = QString();
        at(values, LastReplyAuthorIsMeRole) = false;
    }

    // The id and the quote are filled separately: a reply whose answered message is not in the
    // context keeps its id here and has no quote.
    at(values, ReplyToRole) = message.reply_to ? text_of(message.reply_to->text()) : QString();
    at(values, HasQuoteRole) = context.replied_to != nullptr;
    at(values, QuoteNameRole) =
        context.replied_to ? row::author_names(people, *context.replied_to).first : QString();
    at(values, QuoteTextRole) = context.replied_to ? text_of(context.replied_to->text) : QString();

    at(values, DaySeparatorRole) = context.separator.kind != row::DaySeparatorKind::None;
    at(values, SeparatorTextRole) = row::separator_label(context.separator);
    at(values, GroupedRole) = context.grouped;
    at(values, StoppedHereRole) = context.stopped_here;
    return values;
}

}  // namespace feature_messages
