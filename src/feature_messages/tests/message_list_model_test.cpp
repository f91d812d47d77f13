// The list model says exactly what changed.
#include "feature_messages/message_list_model.h"

#include <gmock/gmock.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "feature_messages/tests/rows.h"
#include "ui_kit/i18n/translations.h"

namespace feature_messages {
namespace {

using testing::msg;
using testing::msgs;

// Wraps the rows as an immutable shared vector, so a test can't alter rows the model already
// shows. To show a change, it builds another vector and passes that to show().
SharedRows share(std::vector<core_guilds::Message> rows) {
    return std::make_shared<const std::vector<core_guilds::Message>>(std::move(rows));
}

class MessageListModelTest : public ::testing::Test {
protected:
    // Installs English anew for each test, since the texts are compared literally and
    // TheLastReplyPartsReSignalEachAlone leaves Portuguese behind. Nobody is signed in here (the
    // nullopt), and today is 7 March 2026.
    MessageListModelTest() {
        ui_kit::i18n::install(ui_kit::i18n::Language::EnUs);
        inputs.people = {{{"ana", "Ana Souza"}, {"bruno", "Bruno"}}, std::nullopt};
        inputs.days = today_and_yesterday({2026, 3, 7});
    }
    // Declared ahead of the tester and the spies, which take its address when constructed. Members
    // are destroyed in reverse order, so the model also outlives them.
    MessageListModel model{MessageListModel::Rules::Channel};
    // Fatal mode aborts the run as soon as the model's signals and its row counts disagree, so
    // each test also checks the insert and remove protocol without asserting it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    ListInputs inputs;
    // The spies listen from construction on. Tests that count without clearing first therefore
    // also rely on reset() adding nothing to these three counts.
    QSignalSpy inserted{&model, &QAbstractItemModel::rowsInserted};
    QSignalSpy removed{&model, &QAbstractItemModel::rowsRemoved};
    QSignalSpy changed{&model, &QAbstractItemModel::dataChanged};

    // Changes one display name and keeps both ids, so passing it with the same rows isolates what
    // a change of names alone signals.
    ListInputs with_bruno_renamed() const {
        auto renamed = inputs;
        renamed.people = {{{"ana", "Ana Souza"}, {"bruno", "Bruno Lima"}}, std::nullopt};
        return renamed;
    }
    // As a view that shows every row.
    void read_every_row() {
        // One role per row is enough to mark the row as read. The model signals dataChanged only
        // for rows that were read, so a test expecting signals must call this, or read the rows
        // itself, before show().
        for (int row = 0; row < model.rowCount(); ++row) (void)model.index(row).data(IdRole);
    }
};

TEST_F(MessageListModelTest, AnEqualCountSpliceIsDataChangedSoDelegatesLiveOn) {
    model.reset(share(msgs({"a", "b", "c"})), inputs);
    read_every_row();
    auto rows = msgs({"a", "b", "c"});
    // Only row 1 differs from what is shown, and only in its reactions. The signal should
    // therefore name that row and carry ReactionsRole alone.
    rows[1].set_reaction("+1", true);
    model.show(share(rows), inputs);
    EXPECT_EQ(inserted.count() + removed.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    // The arguments of dataChanged are the top left index, the bottom right index and the list of
    // roles, so at(0) gives the first row and at(2) the roles.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{ReactionsRole});
}

// Rows no view asked for are not signalled; when one is asked for, it has the values of the rows now shown.
TEST_F(MessageListModelTest, RowsNeverReadAreWorkedOutFromTheRowsShownWhenFirstRead) {
    model.reset(share({msg("a", "ana"), msg("b", "ana"), msg("c", "ana")}), inputs);
    (void)model.index(0).data(IdRole);
    // Row 1 gets a new id and author and row 2 loses its grouping, yet neither has been read, so
    // no signal is due for them.
    model.show(share({msg("a", "ana"), msg("x", "bruno"), msg("c", "ana")}), inputs);
    EXPECT_EQ(changed.count(), 0);
    // These reads have two uses: they show that the values come from the new rows, and they mark
    // rows 1 and 2 as read, so the rename below has something to signal.
    EXPECT_EQ(model.index(1).data(IdRole).toString().toStdString(), "x");
    EXPECT_EQ(model.index(1).data(AuthorNameRole).toString().toStdString(), "Bruno");
    EXPECT_FALSE(model.index(2).data(GroupedRole).toBool());

    // The rows stay the same and only a name differs. Row 1 is the one written by bruno, so rows 0
    // and 2 stay silent.
    model.show(model.rows(), with_bruno_renamed());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(model.index(1).data(AuthorNameRole).toString().toStdString(), "Bruno Lima");
}

TEST_F(MessageListModelTest, ADifferentCountSpliceRemovesAndInsertsOnlyTheRange) {
    model.reset(share(msgs({"a", "b", "c", "d"})), inputs);
    // "a" matches at the front and "d" at the back, which leaves b, c to be replaced by x, y, z.
    // So rows 1 to 2 are removed and rows 1 to 3 inserted, both ends inclusive.
    model.show(share(msgs({"a", "x", "y", "z", "d"})), inputs);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 2);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 3);
    EXPECT_EQ(model.index(4).data(IdRole).toString().toStdString(), "d");
}

// A row that keeps its id beside rows that come or go changes in place: its delegate, and the keys it may
// hold, live on (a thread's root, whose replies moved, before its new reply).
TEST_F(MessageListModelTest, ARowThatKeepsItsIdBesideASpliceChangesInPlace) {
    const auto with_reaction = [](std::string id) {
        auto row = msg(std::move(id));
        row.set_reaction("+1", true);
        return row;
    };
    // In these cases an edit touches the added or removed row, so comparing whole messages from
    // both ends would put the edited row into the splice. From a, b to a (edited), b, c no end
    // matches, yet only row 2 may be inserted.
    const struct {
        const char* what;
        std::vector<core_guilds::Message> before, after;
        int changed_row, removed_at, inserted_at;  // -1: none
    } cases[] = {
        {"first changed, one added", msgs({"a", "b"}), {with_reaction("a"), msg("b"), msg("c")}, 0, -1, 2},
        {"last changed, one added", msgs({"a", "b"}), {msg("a"), with_reaction("b"), msg("c")}, 1, -1, 2},
        {"first changed, one gone", msgs({"a", "b", "c"}), {with_reaction("a"), msg("c")}, 0, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model.reset(share(c.before), inputs);
        read_every_row();
        // The spies gather signals across the cases, so they are emptied once the reset and the
        // reads are done and count only what show() emits.
        inserted.clear();
        removed.clear();
        changed.clear();
        model.show(share(c.after), inputs);
        ASSERT_EQ(removed.count(), c.removed_at < 0 ? 0 : 1);
        if (c.removed_at >= 0) {
            // A single row comes or goes in these cases, so the first and the last index of the
            // range are the same number.
            EXPECT_EQ(removed.at(0).at(1).toInt(), c.removed_at);
            EXPECT_EQ(removed.at(0).at(2).toInt(), c.removed_at);
        }
        ASSERT_EQ(inserted.count(), c.inserted_at < 0 ? 0 : 1);
        if (c.inserted_at >= 0) {
            EXPECT_EQ(inserted.at(0).at(1).toInt(), c.inserted_at);
            EXPECT_EQ(inserted.at(0).at(2).toInt(), c.inserted_at);
        }
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), c.changed_row);
        EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{ReactionsRole});
    }
}

// A row's look depends on the row above: the next row re-signals when its grouping changes.
TEST_F(MessageListModelTest, DerivedRolesOfNeighboursAndNamesReSignal) {
    model.reset(share({msg("a", "ana"), msg("b", "ana"), msg("c", "ana")}), inputs);
    read_every_row();
    EXPECT_TRUE(model.index(1).data(GroupedRole).toBool());
    // Replacing b by a message from bruno changes row 1 itself. Row 2 holds the same message as
    // before but now follows another author, so it is signalled second, with GroupedRole alone.
    model.show(share({msg("a", "ana"), msg("x", "bruno"), msg("c", "ana")}), inputs);
    EXPECT_FALSE(model.index(2).data(GroupedRole).toBool());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(changed.at(1).at(2).value<QList<int>>(), QList<int>{GroupedRole});

    changed.clear();
    const auto renamed = with_bruno_renamed();
    model.show(model.rows(), renamed);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(model.index(1).data(AuthorNameRole).toString().toStdString(), "Bruno Lima");

    changed.clear();
    // The same rows with equal inputs must be silent, otherwise a repeated show() would make views
    // redraw for nothing.
    model.show(model.rows(), renamed);
    EXPECT_EQ(changed.count(), 0);
}

// The thread link's two parts re-signal apart: a new time moves only what follows the name, a renamed
// replier only the part up to it, a language switch both.
TEST_F(MessageListModelTest, TheLastReplyPartsReSignalEachAlone) {
    auto root = msg("a", "ana");
    root.replies = {msg("r1", "ana"), msg("r2", "bruno")};
    model.reset(share({root}), inputs);
    read_every_row();
    const auto head = [&] { return model.index(0).data(LastReplyHeadRole).toString().toStdString(); };
    const auto tail = [&] { return model.index(0).data(LastReplyTailRole).toString().toStdString(); };
    ASSERT_EQ(head() + "|" + tail(), "last from Bruno| at 10:00");
    // Takes the signal out of the spy, so the next call again expects exactly one. The isEmpty()
    // check keeps takeFirst() from running on an empty list after the count has already failed.
    const auto signalled = [&] {
        EXPECT_EQ(changed.count(), 1);
        return changed.isEmpty() ? QList<int>{} : changed.takeFirst().at(2).value<QList<int>>();
    };

    root.replies.back().time = "10:05";
    model.show(share({root}), inputs);
    EXPECT_EQ(signalled(), QList<int>{LastReplyTailRole});
    EXPECT_EQ(head() + "|" + tail(), "last from Bruno| at 10:05");

    auto renamed = inputs;
    // The head shows just the first name, so "Beto Lima" appears as "Beto". The name role is
    // signalled with it, while the tail holds only the time and stays out.
    renamed.people = {{{"ana", "Ana Souza"}, {"bruno", "Beto Lima"}}, std::nullopt};
    model.show(model.rows(), renamed);
    EXPECT_EQ(signalled(), (QList<int>{LastReplyHeadRole, LastReplyAuthorNameRole}));
    EXPECT_EQ(head() + "|" + tail(), "last from Beto| at 10:05");

    ui_kit::i18n::translations().set_language(ui_kit::i18n::Language::PtBr);
    auto switched = renamed;
    // The revision is read after the language was set and travels in the inputs, so show() sees a
    // difference although rows and names are equal.
    switched.labels = labels_revision();
    model.show(model.rows(), switched);
    EXPECT_EQ(signalled(),
              (QList<int>{RepliesTextRole, LastReplyHeadRole, LastReplyTailRole, SeparatorTextRole}));
    EXPECT_EQ(head() + "|" + tail(), "última de Beto| às 10:05");
}

TEST_F(MessageListModelTest, AQuoteFollowsTheMessageItQuotes) {
    auto quoting = msg("q", "bruno");
    quoting.reply_to = core_guilds::MessageId("a");
    model.reset(share({msg("a", "ana"), msg("b"), msg("c"), quoting}), inputs);
    EXPECT_EQ(model.index(3).data(QuoteTextRole).toString().toStdString(), "a");
    auto edited = msg("a", "ana");
    edited.text = "a, edited";
    // The quoting message is unchanged, but its quote shows the text of "a". Row 3 is therefore
    // signalled too, after the edit and with QuoteTextRole alone.
    model.show(share({edited, msg("b"), msg("c"), quoting}), inputs);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toModelIndex().row(), 3);
    EXPECT_EQ(changed.at(1).at(2).value<QList<int>>(), QList<int>{QuoteTextRole});
    // With "a" gone the quoting row moves up to index 2. Its reply_to still names "a", but there
    // is no row left to quote, so the quote disappears.
    model.show(share({msg("b"), msg("c"), quoting}), inputs);
    EXPECT_FALSE(model.index(2).data(HasQuoteRole).toBool());
}

TEST_F(MessageListModelTest, ANewTodayRelabelsTheSeparators) {
    model.reset(share({msg("a")}), inputs);
    EXPECT_EQ(model.index(0).data(SeparatorTextRole).toString().toStdString(), "Today");
    auto next_day = inputs;
    next_day.days = today_and_yesterday({2026, 3, 8});
    model.show(model.rows(), next_day);  // an undated row is always today
    EXPECT_EQ(changed.count(), 0);

    auto dated = msg("a");
    dated.date = CalendarDay{2026, 3, 7};
    // 7 March is still today under the fixture's inputs. The row is shown under that date first
    // and the spy cleared, so the count below covers the change of day alone: with today at 8
    // March, the 7th becomes "Yesterday".
    model.show(share({dated}), inputs);
    changed.clear();
    model.show(model.rows(), next_day);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(model.index(0).data(SeparatorTextRole).toString().toStdString(), "Yesterday");
}

}  // namespace
}  // namespace feature_messages
