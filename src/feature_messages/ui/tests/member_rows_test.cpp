// The members panel's rows change in place: what two lists share at their ends stays, with its delegates.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "feature_messages/ui/member_rows.h"

namespace feature_messages::ui {
namespace {

// Rows from a compact text: "#" a section, "+x" a person x in a room and live, "x" a person x.
std::vector<MemberRow> rows_of(const std::vector<std::string>& codes) {
    std::vector<MemberRow> rows;
    for (const std::string& code : codes) {
        if (code == "#") {
            rows.push_back({.kind = MemberRow::Kind::Section, .section = "messages.members.title"});
            continue;
        }
        const bool live = code.starts_with('+');
        const std::string id = live ? code.substr(1) : code;
        const QString name = QString::fromStdString(id);
        rows.push_back({.person = core_guilds::PersonId(id), .label = name, .name = name, .live = live});
    }
    return rows;
}

TEST(MemberRowsTest, ANewListKeepsTheSharedEndsAndSignalsOnlyTheChange) {
    struct Case {
        const char* what;
        std::vector<std::string> before, after;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"the same list", {"#", "a", "b"}, {"#", "a", "b"}, {}},
        {"a member joins at the end", {"#", "a"}, {"#", "a", "b"}, {"insert 2-2"}},
        {"a member leaves the middle", {"#", "a", "b", "c"}, {"#", "a", "c"}, {"remove 2-2"}},
        {"a member goes live", {"#", "a", "b"}, {"#", "+a", "b"}, {"change 1"}},
        {"two swap", {"#", "a", "b", "c"}, {"#", "b", "a", "c"}, {"remove 1-2", "insert 1-2"}},
        {"from none", {}, {"#", "a"}, {"insert 0-1"}},
        {"to none", {"#", "a"}, {}, {"remove 0-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemberRows model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.set_rows(rows_of(c.before));
        std::vector<std::string> seen;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int a, int b) {
            seen.push_back("insert " + std::to_string(a) + "-" + std::to_string(b));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int a, int b) {
            seen.push_back("remove " + std::to_string(a) + "-" + std::to_string(b));
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& a) { seen.push_back("change " + std::to_string(a.row())); });
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.set_rows(rows_of(c.after));
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(model.rows(), rows_of(c.after));
    }
}

TEST(MemberRowsTest, RolesGiveTheElementIdAndTheRowsTexts) {
    MemberRows model;
    std::vector<MemberRow> rows = rows_of({"#", "ana"});
    rows[1].room = "Sala";
    rows[1].own = true;
    model.set_rows(rows);
    const auto value = [&](int row, const char* role) {
        return model.data(model.index(row), model.roleNames().key(role));
    };
    EXPECT_EQ(value(0, "key").toString(), "messages.members.title");
    EXPECT_TRUE(value(0, "section").toBool());
    EXPECT_EQ(value(1, "key").toString(), "members-ana");
    EXPECT_FALSE(value(1, "section").toBool());
    EXPECT_EQ(value(1, "room").toString(), "Sala");
    EXPECT_TRUE(value(1, "own").toBool());
    EXPECT_EQ(model.property("count").toInt(), 2);
}

}  // namespace
}  // namespace feature_messages::ui
