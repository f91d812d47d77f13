/*
 * Checks the palette's data without a window: the rows built from the guilds and the stream, the
 * list model that holds them and the matching of a typed query. Most tests apply a snapshot, build
 * the rows anew and compare labels, kinds and picks by position. Built rows are a plain vector
 * that does not follow later changes, so a test builds them again after changing the state.
 */
#include "app/palette/tests/palette_fixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "app/palette/palette_rows.h"
#include "test_support/odd_names.h"

namespace app::palette::testing {
namespace {

// Typing narrows and widens the rows: the list says which rows went or came and never resets, since a
// list view cancels the delegate it was making by the old row on a reset ("DelegateModel::cancel: index
// out range").
TEST_F(PaletteTest, TheRowsShrinkAndGrowAtTheirEndWithoutAReset) {
    // Five rows come of this: Home, Lounge, general, the theme and Settings. No room is joined, so
    // there are no room actions.
    set_snapshot(one_server(2, 3));
    const auto all = build_palette_items(guilds, transmit, false);
    ASSERT_GE(all.size(), 5u);
    PaletteRows rows;
    // Watches the model from before its first change and aborts the test run if a signal and the
    // row count disagree.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    // Reads through the model's own data(), as a view would, rather than through rows().
    const auto labels_of = [&] {
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            out << rows.data(rows.index(i), PaletteRows::LabelRole).toString();
        return out;
    };

    rows.set_rows(all);
    EXPECT_EQ(labels_of(), labels(all));
    // Row 0 turns from Home into the theme's row while row 1 stays Lounge, so a kept row has to
    // take its new text in place.
    const std::vector<PaletteItem> two{all[3], all[1]};
    rows.set_rows(two);
    EXPECT_EQ(labels_of(), labels(two));
    // One signal covers the whole cut. Its arguments are the parent, the first row and the last:
    // with five rows cut to two, 2 and 4.
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 2);
    EXPECT_EQ(removed[0][2].toInt(), static_cast<int>(all.size()) - 1);
    rows.set_rows(all);
    EXPECT_EQ(labels_of(), labels(all));
    // One insertion filled the empty model and the other put back the three rows that were cut.
    EXPECT_EQ(inserted.size(), 2);
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(PaletteTest, WithoutARoomOrServersTheRowsAreHomeTheThemeAndSettings) {
    const auto items = build_palette_items(guilds, transmit, false);
    EXPECT_EQ(labels(items), (QStringList{"Home", "Dark theme", "Settings"}));
    EXPECT_TRUE(std::holds_alternative<PalettePick::Home>(items[0].pick.value));
    const auto* theme = std::get_if<PalettePick::Theme>(&items[1].pick.value);
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->theme, platform::ThemeSetting::Dark);
    EXPECT_EQ(items[1].icon, "moon");
    // The last argument says whether the theme is dark now; the row offers the opposite one.
    EXPECT_EQ(build_palette_items(guilds, transmit, true)[1].label, "Light theme");
}

TEST_F(PaletteTest, InARoomTheRoomActionsComeFirstAndFollowTheMicrophoneAndTheStream) {
    set_snapshot(one_server(2, 3));
    join(true);
    auto items = build_palette_items(guilds, transmit, false);
    // The room's three actions push Home to index 3, so the room is at 4 and the channel at 5.
    EXPECT_EQ(labels(items), (QStringList{"Stream", "Turn the microphone off", "Leave the room", "Home",
                                          "Lounge · One", "general · One", "Dark theme", "Settings"}));
    EXPECT_EQ(items[4].kind, "2 here");
    EXPECT_EQ(items[5].kind, "3 new");
    const auto* room = std::get_if<PalettePick::Room>(&items[4].pick.value);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->room, core_guilds::RoomId("r1"));
    const auto* mute = std::get_if<PalettePick::Microphone>(&items[1].pick.value);
    ASSERT_NE(mute, nullptr);
    // The pick carries the state to switch to, not the present one: with the microphone on, it
    // asks for off.
    EXPECT_FALSE(mute->on);

    join(false);
    // The demo answers at once; skipping the countdown needs no clock.
    framework::update([&] { transmit.open_sheet(nullptr); });
    ASSERT_TRUE(framework::run_until_idle());
    // Confirming and going live share one update, and the fake clock is not moved, so no countdown
    // has to run out.
    framework::update([&] {
        transmit.confirm();
        transmit.go_live_now();
    });
    ASSERT_TRUE(framework::run_until_idle());
    items = build_palette_items(guilds, transmit, false);
    EXPECT_EQ(items[0].label, "Stop streaming");
    EXPECT_EQ(items[1].label, "Turn the microphone on");
    EXPECT_TRUE(std::get<PalettePick::Microphone>(items[1].pick.value).on);
}

// With nobody in the room and nothing unread, the kind is a plain word instead of a count such as
// "2 here" or "3 new".
TEST_F(PaletteTest, AnEmptyRoomAndAReadChannelShowTheirPlainKinds) {
    set_snapshot(one_server());
    const auto items = build_palette_items(guilds, transmit, false);
    EXPECT_EQ(items[1].kind, "room");
    EXPECT_EQ(items[2].kind, "channel");
}

// A place on a server named right to left, and one named so itself: typing what the row shows across the
// name's edge finds it, a screen reader is given the label without the isolates round the name, and the row
// splits at the place's own name.
TEST_F(PaletteTest, RightToLeftNamesAreFoundSplitAndReadWithoutTheirIsolates) {
    const QString hebrew = QString::fromUtf8(test_support::kNamesInASentence.server);
    auto snapshot = one_server();
    snapshot.servers[0].name = test_support::kNamesInASentence.server;
    snapshot.servers[0].rooms[0].name = test_support::kNamesInASentence.person;
    set_snapshot(snapshot);
    PaletteRows rows;
    rows.set_rows(build_palette_items(guilds, transmit, false));
    const QString arabic = QString::fromUtf8(test_support::kNamesInASentence.person);
    // Row 1 has both names right to left, row 2 only the server's. Each query spans the separator,
    // as in the name's last three characters, " · " and the server's first three, so a hidden mark
    // left at either edge would break a plain text search.
    const struct {
        int row;
        QString head;
        QString query;
    } cases[] = {
        {1, arabic, arabic.right(3) + " · " + hebrew.left(3)},
        {2, "general", "general · " + hebrew.left(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const auto at = rows.index(c.row);
        EXPECT_EQ(rows.data(at, PaletteRows::LabelRole).toString(), c.head + " · " + hebrew);
        EXPECT_EQ(rows.data(at, PaletteRows::HeadRole).toString(), c.head);
        EXPECT_TRUE(rows.data(at, PaletteRows::TailRole).toString().startsWith(" · "));
        // The query is matched against the stored item's label, while the checks above read what
        // the model hands out.
        EXPECT_TRUE(palette_matches(rows.rows()[static_cast<std::size_t>(c.row)].label, c.query))
            << c.query.toStdString();
    }
}

TEST(PaletteMatchesTest, QueriesMatchLabelsLowerCasedFoldedAndTrimmed) {
    struct Case {
        const char* label;
        const char* query;
        bool matches;
    };
    // Blank queries trim to nothing and match. "  ício " becomes "icio", found inside "inicio".
    // The separator is searched like other text: "· " trims to "·", which "Lounge · One" has and
    // "Home" lacks. Accents fold away, but "æ" and "ae" stay different in both directions.
    const Case cases[] = {
        {"Home", "HOME", true},          {"Home", "   ", true},        {"Home", "", true},
        {"Início", "inicio", true},      {"Início", "início", true},   {"Início", "INÍCIO", true},
        {"Início", "  ício ", true},     {"Cæsar", "æ", true},         {"Caesar", "æ", false},
        {"Cæsar", "ae", false},          {"Lounge · One", "· ", true}, {"Home", "· ", false},
        {"general · One", "new", false}, {"Ação", "acao", true},       {"Home", "homes", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(palette_matches(QString::fromUtf8(c.label), QString::fromUtf8(c.query)), c.matches)
            << c.label << " / " << c.query;
    }
}

}  // namespace
}  // namespace app::palette::testing
