// How rows relate to their neighbours, how authors are named, and the texts in both languages.
#include "feature_messages/row.h"

#include <gmock/gmock.h>

#include "feature_messages/calendar_day.h"
#include "feature_messages/row_roles.h"
#include "feature_messages/tests/rows.h"
#include "ui_kit/i18n/translations.h"

namespace feature_messages::row {
namespace {

using core_guilds::Message;
using core_guilds::MessageId;
using testing::msg;

// A fixed day keeps the expectations independent of the clock. Yesterday is then 6 March 2026.
constexpr CalendarDay kToday{2026, 3, 7};
const ReferenceDays kDays = today_and_yesterday(kToday);

// An absent date is passed on as it is, and row_context() treats such a row as today's.
Message dated(const std::string& id, const std::string& author, std::optional<CalendarDay> date) {
    Message m = msg(id, author);
    m.date = date;
    return m;
}

TEST(RowContextTest, SeparatorsGroupsDividerAndQuotes) {
    const CalendarDay old_day{2025, 12, 24};
    std::vector<Message> rows = {
        dated("a", "ana", old_day),          // 0: first row, a date
        dated("b", "ana", old_day),          // 1: grouped with a
        dated("c", "ana", kDays.yesterday),  // 2: yesterday
        dated("d", "ana", std::nullopt),     // 3: no date counts as today; not grouped across the day
        dated("e", "ana", std::nullopt),     // 4: the stopped-here row: never grouped
        dated("f", "ana", std::nullopt),     // 5: answers a: its own header and a quote
        dated("g", "ana", std::nullopt),     // 6: opened a thread
        dated("h", "ana", std::nullopt),     // 7: after a thread: not grouped
        dated("i", "bruno", std::nullopt),   // 8: another author
        dated("j", "bruno", std::nullopt),   // 9: answers a thread reply: no quote
    };
    // An answer starts its own header even below the same author, so "f" is not grouped although
    // "e" is also by ana.
    rows[5].reply_to = MessageId("a");
    // A thread breaks the group below it, not above: "g" itself still joins "f", while "h" starts
    // anew.
    rows[6].replies = {msg("r")};
    // "r" exists only among the replies of "g", so positions_of(rows) can't find it and no quote
    // results. The row still counts as an answer, which is why "j" is not grouped with "i"
    // although both are by bruno.
    rows[9].reply_to = MessageId("r");
    struct Expect {
        DaySeparatorKind separator;
        bool grouped;
        bool stopped_here;
        const char* quoted;
    };
    // One entry for each row above, at the same index. A row added to one list needs its partner
    // in the other, because the loop reads both with one counter.
    const std::vector<Expect> expected = {
        {DaySeparatorKind::Date, false, false, nullptr},
        {DaySeparatorKind::None, true, false, nullptr},
        {DaySeparatorKind::Yesterday, false, false, nullptr},
        {DaySeparatorKind::Today, false, false, nullptr},
        {DaySeparatorKind::None, false, true, nullptr},
        {DaySeparatorKind::None, false, false, "a"},
        {DaySeparatorKind::None, true, false, nullptr},
        {DaySeparatorKind::None, false, false, nullptr},
        {DaySeparatorKind::None, false, false, nullptr},
        {DaySeparatorKind::None, false, false, nullptr},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // "e" is passed as the message where reading stopped. It breaks the group at that row,
        // although the row above has the same author and day.
        const auto context = row_context(rows, i, kDays, MessageId("e"), positions_of(rows));
        // The result is optional, and the checks below dereference it, so an empty one has to end
        // the test here.
        ASSERT_TRUE(context);
        EXPECT_EQ(context->separator.kind, expected[i].separator) << i;
        EXPECT_EQ(context->grouped, expected[i].grouped) << i;
        EXPECT_EQ(context->stopped_here, expected[i].stopped_here) << i;
        // A missing quote is compared as an empty text on both sides, since a std::string can't be
        // built from the null pointer in the table.
        EXPECT_EQ(context->replied_to ? context->replied_to->id.text() : "",
                  std::string(expected[i].quoted ? expected[i].quoted : ""))
            << i;
        EXPECT_FALSE(context->hide_thread_link);
    }
    // For a separator of the Date kind the day itself is kept too, so that its text can be written
    // later in the current language.
    EXPECT_EQ(row_context(rows, 0, kDays, std::nullopt, positions_of(rows))->separator.date, old_day);
    // An index equal to the row count is one past the end and gives an empty result instead of
    // reading beyond the vector.
    EXPECT_FALSE(row_context(rows, rows.size(), kDays, std::nullopt, positions_of(rows)));
}

// The first element is the root and the rest are its replies. "r1" starts a group although ana
// also wrote the root, "r2" joins it, and "r3" starts anew because its author differs.
TEST(RowContextTest, InAThreadTheRootAndTheFirstReplyStartGroups) {
    const std::vector<Message> thread = {msg("root", "ana"), msg("r1", "ana"), msg("r2", "ana"),
                                         msg("r3", "bruno")};
    std::vector<bool> grouped;
    for (std::size_t i = 0; i < thread.size(); ++i) {
        const auto context = thread_context(thread, i);
        EXPECT_TRUE(context->hide_thread_link);
        // Day separators stay out of a thread even at its first row, where row_context() would set
        // one.
        EXPECT_EQ(context->separator.kind, DaySeparatorKind::None);
        grouped.push_back(context->grouped);
    }
    EXPECT_EQ(grouped, (std::vector<bool>{false, false, true, false}));
}

TEST(AuthorNamesTest, PeopleFirstThenTheSourcesNameThenAFallback) {
    ui_kit::i18n::install(ui_kit::i18n::Language::EnUs);
    const People people({{"ana", "Ana Souza"}}, std::nullopt);
    Message unknown = msg("m", "zé");
    // The uneven blanks are deliberate: the full name keeps them as they came, while the short
    // name is the first word, "José".
    unknown.author_name = "  José  Pereira";
    Message nameless = msg("n", "zé");
    Message former = msg("o", "");
    // An empty author id marks a former member and wins over the name the source supplied, so this
    // text must not show up.
    former.author_name = "Ignored Name";
    EXPECT_EQ(author_names(people, msg("a", "ana")), (AuthorNames{"Ana Souza", "Ana"}));
    EXPECT_EQ(author_names(people, unknown), (AuthorNames{"  José  Pereira", "José"}));
    EXPECT_EQ(author_names(people, nameless), (AuthorNames{"Someone", "Someone"}));
    // The short form is the first word of the label, which gives "Former" in English. The
    // Portuguese "Ex-membro" has no blank and stays whole, since a hyphen does not part words.
    EXPECT_EQ(author_names(people, former), (AuthorNames{"Former member", "Former"}));
    ui_kit::i18n::install(ui_kit::i18n::Language::PtBr);
    EXPECT_EQ(author_names(people, nameless), (AuthorNames{"Alguém", "Alguém"}));
    EXPECT_EQ(author_names(people, former), (AuthorNames{"Ex-membro", "Ex-membro"}));
}

// The values lie in an array in the order of the roles, with IdRole at index 0. This lookup holds
// only while the roles are numbered without gaps from there.
QString value(const RowValues& values, MessageRole role) {
    return values[static_cast<std::size_t>(role - IdRole)].toString();
}

// Plural, time and date texts of a row, in both languages.
TEST(RowTextsTest, CountsTimesAndDatesInBothLanguages) {
    const People people{{{"me", "Maria"}, {"ana", "Ana Souza"}}, core_guilds::PersonId("me")};
    // The same day and month as today but a year earlier, so the separator must spell out the
    // date. The day and the month differ, which shows their order: 3/7/2025 against 7/3/2025.
    Message one = dated("a", "ana", CalendarDay{2025, 3, 7});
    one.replies = {msg("r1", "ana")};
    Message three = msg("b", "ana");
    three.replies = {msg("r1"), msg("r2"), msg("r3", "ana")};
    // Only the last reply gets another time. The link has to read 14:05 from it and not the 10:00
    // of the replies before.
    three.replies.back().time = "14:05";
    Message pending = msg("c", "me");
    // An empty time stands for a message that has none yet, and is shown as "now" or "agora".
    pending.time.clear();
    // The list copies the message before the assignment, so the inner reply has no replies of its
    // own but shares the empty time. That gives the "just now" form of the link.
    pending.replies = {pending};
    struct Case {
        ui_kit::i18n::Language language;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {ui_kit::i18n::Language::EnUs,
         {"3/7/2025", "1 reply", "last from Ana at 10:00", "3 replies", "last from Ana at 14:05", "now",
          "last from Maria, just now"}},
        {ui_kit::i18n::Language::PtBr,
         {"7/3/2025", "1 resposta", "última de Ana às 10:00", "3 respostas", "última de Ana às 14:05",
          "agora", "última de Maria, agora"}},
    };
    for (const auto& c : cases) {
        // The language is installed before row_values() runs, because the texts are made there in
        // the language then current. The rows are the same in both passes.
        ui_kit::i18n::install(c.language);
        const std::vector<Message> rows = {one, three, pending};
        std::vector<RowValues> values;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            values.push_back(
                row_values(*row_context(rows, i, kDays, std::nullopt, positions_of(rows)), people));
        }
        // Joins the two parts, so this test checks the sentence as a whole. Where it is parted is
        // left to the next test.
        const auto last_reply = [&](std::size_t i) {
            return (value(values[i], LastReplyHeadRole) + value(values[i], LastReplyTailRole)).toStdString();
        };
        // The order has to follow the texts in the cases: separator, reply count and last reply
        // for row 0, the last two for row 1, then time and last reply for row 2.
        const std::vector<std::string> texts = {value(values[0], SeparatorTextRole).toStdString(),
                                                value(values[0], RepliesTextRole).toStdString(),
                                                last_reply(0),
                                                value(values[1], RepliesTextRole).toStdString(),
                                                last_reply(1),
                                                value(values[2], TimeRole).toStdString(),
                                                last_reply(2)};
        EXPECT_EQ(texts, c.texts);
    }
}

// Who replied last, parted just after the name as the catalog's sentence places it: the head ends with the
// name (its isolates with it), the tail is the rest, also where the name holds the words that follow it.
TEST(RowTextsTest, TheLastReplyIsPartedAfterTheName) {
    struct Case {
        ui_kit::i18n::Language language;
        const char* first_name;
        const char* time;  // empty: just now
        const char* head;
        const char* tail;
    };
    using Language = ui_kit::i18n::Language;
    // Names such as " at " show that the cut follows the name's place, not a search for the words
    // after it: the head is "last from  at " and the tail " at 10:03". Arabic and Hebrew names
    // come wrapped in isolates, which stay in the head.
    const Case cases[] = {
        {Language::EnUs, "Ana", "10:03", "last from Ana", " at 10:03"},
        {Language::EnUs, "Ana", "", "last from Ana", ", just now"},
        {Language::EnUs, "at", "10:03", "last from at", " at 10:03"},
        {Language::EnUs, " at ", "10:03", "last from  at ", " at 10:03"},
        {Language::EnUs, ", just now", "", "last from , just now", ", just now"},
        {Language::EnUs, "عبد", "10:03", "last from \u2068عبد\u2069", " at 10:03"},
        {Language::EnUs, "עדי", "", "last from \u2068עדי\u2069", ", just now"},
        {Language::PtBr, "Ana", "10:03", "última de Ana", " às 10:03"},
        {Language::PtBr, "Ana", "", "última de Ana", ", agora"},
        {Language::PtBr, "às", "10:03", "última de às", " às 10:03"},
        {Language::PtBr, " às ", "10:03", "última de  às ", " às 10:03"},
        {Language::PtBr, ", agora", "", "última de , agora", ", agora"},
        {Language::PtBr, "عبد", "10:03", "última de \u2068عبد\u2069", " às 10:03"},
        {Language::PtBr, "עדי", "", "última de \u2068עדי\u2069", ", agora"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first_name) + " at '" + c.time + "'");
        ui_kit::i18n::install(c.language);
        core_guilds::Person replier("bia", "Bia");
        // Set directly, so that the first name can hold blanks or a comma. The head takes this
        // field as it stands and does not use the full name "Bia".
        replier.first_name = c.first_name;
        const People people{std::vector<core_guilds::Person>{replier}, std::nullopt};
        Message root = msg("a", "bia");
        root.replies = {msg("r1", "bia")};
        root.replies.back().time = c.time;
        const std::vector<Message> rows = {root};
        const auto values =
            row_values(*row_context(rows, 0, kDays, std::nullopt, positions_of(rows)), people);
        EXPECT_EQ(value(values, LastReplyHeadRole).toStdString(), c.head);
        EXPECT_EQ(value(values, LastReplyTailRole).toStdString(), c.tail);
    }
}

TEST(RowTextsTest, MentionsOfTheSignedInPersonInUtf16Units) {
    ui_kit::i18n::install(ui_kit::i18n::Language::EnUs);
    const People people{{{"me", "Zé"}}, core_guilds::PersonId("me")};
    Message m = msg("a", "ana");
    // In UTF-16 the accented letters take one unit each, so the first @ is at 4 and "@Zé" has
    // length 3. In UTF-8 bytes they would be 5 and 4, which would shift the highlight in a
    // QString.
    m.text = "olá @Zé e @Zéca";
    const std::vector<Message> rows = {m};
    const auto values = row_values(*row_context(rows, 0, kDays, std::nullopt, positions_of(rows)), people);
    const auto ranges = values[MentionRangesRole - IdRole].toList();
    // "@Zéca" gives a range as well, from unit 10: a longer word that begins with the name still
    // counts as a mention.
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0].toMap()["start"].toInt(), 4);
    EXPECT_EQ(ranges[0].toMap()["length"].toInt(), 3);
    EXPECT_EQ(ranges[1].toMap()["start"].toInt(), 10);
    // The same text without a signed-in person gives no ranges, since there is no name to look
    // for.
    EXPECT_TRUE(row_values(*row_context(rows, 0, kDays, std::nullopt, positions_of(rows)),
                           People{{}, std::nullopt})[MentionRangesRole - IdRole]
                    .toList()
                    .isEmpty());
}

}  // namespace
}  // namespace feature_messages::row
