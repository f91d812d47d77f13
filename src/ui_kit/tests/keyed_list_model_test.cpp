/*
 * Checks how a list model turns one list of keyed rows into the next: which signals it sends, in
 * what order, and what it holds afterwards. Each update case fills a fresh model, attaches a
 * Journal that writes the signals down as text, sets the second list and compares both the lines
 * and the final rows. The second test looks at the roles named in a change and at the count
 * signal.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "ui_kit/keyed_list_model.h"

namespace ui_kit {
namespace {

using Row = KeyedListModel::Row;

Row row(const char* key, int value) {
    return {QString::fromLatin1(key), {value}};
}

QStringList keys_of(const KeyedListModel& model) {
    QStringList keys;
    for (const auto& r : model.rows()) keys.push_back(r.key);
    return keys;
}

// Every change recorded as one short line: "insert 0-1", "remove 2-2", "move 3->0", "change 1".
class Journal {
public:
    // The connections last as long as the model, and their lambdas point at this Journal. So the
    // model must not change once the Journal is gone, and a copied Journal would record nothing
    // itself.
    explicit Journal(KeyedListModel& model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this](const QModelIndex&, int a, int b) { add("insert", a, b); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [this](const QModelIndex&, int a, int b) { add("remove", a, b); });
        // Qt gives the target as the row that the moved one is put before, counted before the
        // move; "move 2->0" puts the third row first.
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model,
                         [this](const QModelIndex&, int a, int, const QModelIndex&, int to) {
                             lines.push_back(QString("move %1->%2").arg(a).arg(to));
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this](const QModelIndex& a, const QModelIndex&, const QList<int>&) {
                             lines.push_back(QString("change %1").arg(a.row()));
                         });
        // No case expects this line, so a model that reset itself instead of sending single
        // changes would fail.
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
                         [this] { lines.push_back("reset"); });
    }
    QStringList lines;

private:
    void add(const char* what, int a, int b) { lines.push_back(QString("%1 %2-%3").arg(what).arg(a).arg(b)); }
};

struct UpdateCase {
    const char* what;
    std::vector<Row> before;
    std::vector<Row> after;
    QStringList changes;
};

TEST(KeyedListModel, AppliesANewListByKeyWithTheSmallestSignals) {
    const UpdateCase cases[] = {
        {"the same rows signal nothing", {row("a", 1), row("b", 2)}, {row("a", 1), row("b", 2)}, {}},
        {"a changed value signals its row only",
         {row("a", 1), row("b", 2)},
         {row("a", 1), row("b", 3)},
         {"change 1"}},
        {"new rows in a run go in at once",
         {row("a", 1)},
         {row("x", 0), row("y", 0), row("a", 1)},
         {"insert 0-1"}},
        {"a run of gone rows leaves at once",
         {row("a", 1), row("b", 2), row("c", 3), row("d", 4)},
         {row("a", 1), row("d", 4)},
         {"remove 1-2"}},
        {"a row that moves keeps its identity",
         {row("a", 1), row("b", 2), row("c", 3)},
         {row("c", 3), row("a", 1), row("b", 2)},
         {"move 2->0"}},
        {"everything at once",
         {row("a", 1), row("b", 2), row("c", 3)},
         {row("c", 4), row("n", 0), row("a", 1)},
         {"remove 1-1", "move 1->0", "change 0", "insert 1-1"}},
        {"a repeated key keeps its first row", {}, {row("a", 1), row("a", 2)}, {"insert 0-0"}},
    };
    for (const auto& c : cases) {
        KeyedListModel model({"value"});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        // Filled before the Journal is attached, so the insertions of the starting rows are not
        // recorded.
        model.set_rows(c.before);
        Journal journal(model);
        model.set_rows(c.after);
        // The order counts as well. In "everything at once", b leaves a, c; c moves ahead of a;
        // its value goes from 3 to 4; and n goes in between them at 1.
        EXPECT_EQ(journal.lines, c.changes) << c.what;
        QStringList expected_keys;
        for (const auto& r : c.after)
            if (!expected_keys.contains(r.key)) expected_keys.push_back(r.key);
        EXPECT_EQ(keys_of(model), expected_keys) << c.what;
        for (int i = 0; i < model.count(); ++i) {
            // Finds the first row with the key, so for a repeated key the first value is the one
            // wanted: 1 for "a", not 2.
            const auto wanted = std::ranges::find(c.after, model.rows()[i].key, &Row::key);
            EXPECT_EQ(model.value(i, "value"), wanted->values[0]) << c.what;
        }
    }
}

TEST(KeyedListModel, ChangedRolesAreNamedExactlyAndCountFollowsTheRows) {
    KeyedListModel model({"first", "second"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy count(&model, &KeyedListModel::countChanged);
    model.set_rows({{"a", {1, 2}}});
    EXPECT_EQ(count.size(), 1);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.set_rows({{"a", {1, 5}}});
    ASSERT_EQ(changed.size(), 1);
    const auto roles = changed.front().at(2).value<QList<int>>();
    // Qt::UserRole holds the key and the named roles follow it, so "first" is at + 1 and "second"
    // at + 2. Only the second value changed, from 2 to 5, and the unchanged first must not be
    // listed.
    EXPECT_EQ(roles, QList<int>{Qt::UserRole + 2});
    EXPECT_EQ(model.roleNames().value(Qt::UserRole + 2), "second");
    EXPECT_EQ(model.data(model.index(0), Qt::UserRole).toString(), "a");
    EXPECT_EQ(count.size(), 1) << "same length";
    EXPECT_FALSE(model.value(0, "missing").isValid());
    EXPECT_EQ(model.find("b"), nullptr);
}

}  // namespace
}  // namespace ui_kit
