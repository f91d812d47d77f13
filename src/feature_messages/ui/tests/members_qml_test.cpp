// The members panel of a large server: its rows are made as they come into sight, and a key typed in the
// composer leaves the server's people alone.
#include <functional>

#include "feature_messages/ui/server_people.h"
#include "page_fixture.h"

namespace feature_messages::ui::testing {
namespace {

constexpr int kMembers = 20'000;

// The fixture's server with the signed-in person and 20,000 others, "p0" to "p19999", and no rooms: the
// panel's rows are its title, "You", then "Member 0" onwards.
core_guilds::Snapshot large_snapshot() {
    core_guilds::Snapshot snapshot = fixture_snapshot();
    core_guilds::Server& server = snapshot.servers.front();
    server.rooms.clear();
    server.members = {core_guilds::PersonId("me")};
    for (int i = 0; i < kMembers; ++i) {
        const std::string id = "p" + std::to_string(i);
        snapshot.people.emplace_back(id, "Member " + std::to_string(i));
        server.members.emplace_back(id);
    }
    return snapshot;
}

class MembersPanelTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        act([&] { guilds->apply(core_guilds::SourceEvent::Snapshot{large_snapshot()}); });
        open_fixture();
        load();
        people = fixture_.root()->findChild<ServerPeople*>();
        ASSERT_NE(people, nullptr);
        QObject::connect(people, &ServerPeople::refreshed, [this] { ++refreshes; });
    }
    void open_panel() {
        act([&] { view->toggle_members(); });
        settle();
        list = item("members-scroll");
        ASSERT_NE(list, nullptr);
    }
    // The rows the list holds now, each a person's or a section's element, top to bottom.
    std::vector<QQuickItem*> made_rows() const {
        std::vector<QQuickItem*> rows;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* from) {
            for (QQuickItem* child : from->childItems()) {
                const QString name = child->objectName();
                if (name.startsWith("members-") || name.startsWith("section-")) {
                    rows.push_back(child);
                } else {
                    collect(child);
                }
            }
        };
        collect(list->property("contentItem").value<QQuickItem*>());
        std::ranges::sort(rows, {}, [](QQuickItem* row) { return row->mapToScene({0, 0}).y(); });
        return rows;
    }
    // The names drawn in the rows wholly in sight, top to bottom.
    std::vector<std::string> names_in_sight() const {
        const QRectF sight = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        std::vector<std::string> names;
        for (QQuickItem* row : made_rows()) {
            const QRectF box = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            if (!sight.contains(box)) continue;
            names.push_back(text_of(find_below(row, "member-label")).toStdString());
        }
        return names;
    }
    void show(int index, int mode) {
        ASSERT_TRUE(
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, mode)));
        settle();
    }
    // The most rows the panel may hold: the page's window is 720 px high, a member's row 1.75 rem (28 px),
    // so a screenful is at most 26 rows; a screenful again above and below it for the view's margin. The
    // test's own number, so a view that makes more however it is set holds more than this.
    [[nodiscard]] static std::size_t row_bound() { return 3 * (720 / 28 + 1); }
    // The members from the one `names` starts with, as many as it holds; none when it starts elsewhere.
    static std::vector<std::string> run_from_first(const std::vector<std::string>& names) {
        if (names.empty() || !names.front().starts_with("Member ")) return {};
        return members_from(std::stoi(names.front().substr(7)), static_cast<int>(names.size()));
    }
    static std::vector<std::string> members_from(int first, int count) {
        std::vector<std::string> names;
        for (int i = first; i < first + count; ++i) names.push_back("Member " + std::to_string(i));
        return names;
    }

    ServerPeople* people = nullptr;
    QQuickItem* list = nullptr;
    int refreshes = 0;
};

TEST_F(MembersPanelTest, ScrolledThroughTwentyThousandMembersItHoldsAScreenfulAndReadsTheRightNames) {
    open_panel();
    ASSERT_EQ(list->property("count").toInt(), kMembers + 2);
    // Down the whole list, at stops spread evenly from its top to its end: a list that keeps the rows it
    // made holds more at each stop. Each stop costs a few passes over the page, so they are few.
    constexpr int kStops = 40;
    const qreal last_y = list->property("contentHeight").toReal() - list->height();
    std::size_t most = 0;
    for (int stop = 0; stop <= kStops; ++stop) {
        list->setProperty("contentY", last_y * stop / kStops);
        settle();
        most = std::max(most, made_rows().size());
    }
    EXPECT_LE(most, row_bound());
    EXPECT_GT(most, 0u);

    show(0, 1);  // ListView.Beginning
    const std::vector<std::string> top = names_in_sight();
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top[0], "");  // the title's row has no name
    EXPECT_EQ(top[1], "You");
    EXPECT_EQ(std::vector(top.begin() + 2, top.end()), members_from(0, static_cast<int>(top.size()) - 2));

    // Elsewhere, a run of members in order through the one shown, the last one at the end.
    show(10'002, 1);  // row 10,002 is member 10,000
    const std::vector<std::string> middle = names_in_sight();
    EXPECT_GE(middle.size(), 5u);
    EXPECT_EQ(middle, run_from_first(middle));
    EXPECT_NE(std::ranges::find(middle, "Member 10000"), middle.end());

    show(kMembers + 1, 3);  // ListView.End
    const std::vector<std::string> last = names_in_sight();
    EXPECT_GE(last.size(), 5u);
    EXPECT_EQ(last, run_from_first(last));
    EXPECT_EQ(last.back(), "Member 19999");
    EXPECT_LE(made_rows().size(), row_bound());
}

// The rows hold no texts: a name is looked up when its row comes into sight, not for every member on open.
TEST_F(MembersPanelTest, OpeningThePanelLooksUpOnlyTheNamesInSight) {
    const std::size_t before = view->people().lookups();
    open_panel();
    ASSERT_EQ(list->property("count").toInt(), kMembers + 2);
    // A row reads its name, label and own flag, each of which may look the person up.
    EXPECT_LE(view->people().lookups() - before, 3 * row_bound());
    const std::size_t shown = view->people().lookups();
    show(kMembers / 2, 1);  // ListView.Beginning
    EXPECT_LE(view->people().lookups() - shown, 2 * 3 * row_bound());
}

TEST_F(MembersPanelTest, AComposerKeyRunsNoPeopleRefreshAndAClosedPanelHoldsNoRows) {
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "panel open" : "panel closed");
        if (open) open_panel();
        EXPECT_EQ(people->members()->rowCount(), open ? kMembers + 2 : 0);
        QQuickItem* input = item("composer");
        ASSERT_NE(input, nullptr);
        input->forceActiveFocus();
        settle();
        const int before = refreshes;
        for (const char key : {'o', 'i'}) QTest::keyClick(fixture_.window(), key);
        settle();
        EXPECT_TRUE(view->channel_draft().endsWith("oi"));
        EXPECT_EQ(refreshes, before);
    }
    // The counter counts: closing the panel is a change the people follow.
    const int before = refreshes;
    act([&] { view->toggle_members(); });
    EXPECT_GT(refreshes, before);
    EXPECT_EQ(people->members()->rowCount(), 0);
}

}  // namespace
}  // namespace feature_messages::ui::testing
