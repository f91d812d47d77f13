// The members panel's rows change in place: what two lists share at their ends stays, with its delegates.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <functional>

#include "feature_messages/ui/member_rows.h"
#include "ui_kit/i18n/translations.h"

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
        rows.push_back({.person = core_guilds::PersonId(live ? code.substr(1) : code), .live = live});
    }
    return rows;
}

// People named after their ids, "me" signed in.
People people_of(const std::vector<std::string>& ids) {
    std::vector<core_guilds::Person> people;
    for (const std::string& id : ids) people.emplace_back(id, id);
    return {std::move(people), core_guilds::PersonId("me")};
}

// The labels of the own row and of someone unlisted are catalog texts.
class MemberRowsTest : public ::testing::Test {
protected:
    MemberRowsTest() { ui_kit::i18n::install(ui_kit::i18n::Language::EnUs); }
};

// The rows' changes as "insert a-b", "remove a-b" and "change a" while `act` runs.
std::vector<std::string> changes(MemberRows& model, const std::function<void()>& act) {
    std::vector<std::string> seen;
    QObject ctx;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &ctx, [&](const QModelIndex&, int a, int b) {
        seen.push_back("insert " + std::to_string(a) + "-" + std::to_string(b));
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &ctx, [&](const QModelIndex&, int a, int b) {
        seen.push_back("remove " + std::to_string(a) + "-" + std::to_string(b));
    });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &ctx,
                     [&](const QModelIndex& a) { seen.push_back("change " + std::to_string(a.row())); });
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    act();
    EXPECT_EQ(resets.count(), 0);
    return seen;
}

TEST_F(MemberRowsTest, ANewListKeepsTheSharedEndsAndSignalsOnlyTheChange) {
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
        const People people = people_of({"a", "b", "c"});
        model.set_rows(rows_of(c.before), people);
        EXPECT_EQ(changes(model, [&] { model.set_rows(rows_of(c.after), people); }), c.expected);
        EXPECT_EQ(model.rows(), rows_of(c.after));
    }
}

// The names are read from the people: a new copy of them signals only the rows whose texts it changes.
TEST_F(MemberRowsTest, NewPeopleSignalOnlyTheRowsTheyRenameOrUnlist) {
    MemberRows model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto rows = rows_of({"#", "me", "a", "b", "c"});
    model.set_rows(rows, people_of({"me", "a", "b", "c"}));
    std::vector<core_guilds::Person> renamed;
    for (const char* id : {"me", "a", "b"}) renamed.emplace_back(id, id);
    renamed[1].name = "Ana";
    EXPECT_EQ(changes(model, [&] { model.set_rows(rows, {renamed, core_guilds::PersonId("me")}); }),
              (std::vector<std::string>{"change 2", "change 4"}));
    const auto name = [&](int row) { return model.data(model.index(row), model.roleNames().key("name")); };
    EXPECT_EQ(name(2).toString(), "Ana");
    EXPECT_EQ(name(3).toString(), "b");
    EXPECT_EQ(name(4).toString(), ui_kit::i18n::t("app.someone"));
    // The same people again, as another copy: nothing to signal.
    EXPECT_TRUE(
        changes(model, [&] { model.set_rows(rows, {renamed, core_guilds::PersonId("me")}); }).empty());
}

TEST_F(MemberRowsTest, RolesGiveTheElementIdAndTheRowsTexts) {
    MemberRows model;
    std::vector<MemberRow> rows = rows_of({"#", "me", "ana"});
    rows[1].room = "Sala";
    model.set_rows(rows, people_of({"me", "ana"}));
    const auto value = [&](int row, const char* role) {
        return model.data(model.index(row), model.roleNames().key(role));
    };
    EXPECT_EQ(value(0, "key").toString(), "messages.members.title");
    EXPECT_TRUE(value(0, "section").toBool());
    EXPECT_EQ(value(1, "key").toString(), "members-me");
    EXPECT_FALSE(value(1, "section").toBool());
    EXPECT_EQ(value(1, "room").toString(), "Sala");
    EXPECT_TRUE(value(1, "own").toBool());
    EXPECT_EQ(value(1, "label").toString(), ui_kit::i18n::t("guilds.you"));
    EXPECT_EQ(value(1, "name").toString(), "me");
    EXPECT_EQ(value(2, "label").toString(), "ana");
    EXPECT_FALSE(value(2, "own").toBool());
    EXPECT_EQ(model.property("count").toInt(), 3);
}

}  // namespace
}  // namespace feature_messages::ui
