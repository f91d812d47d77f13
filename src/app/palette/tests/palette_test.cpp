#include <QtQml/qqmlextensionplugin.h>
#include <QQuickWindow>
#include <QtTest/QTest>

#include "app/palette/palette.h"
#include "app/palette/tests/palette_fixture.h"
#include "framework/globals.h"
#include "test_support/drawn_parts.h"
#include "test_support/item_search.h"
#include "test_support/label_fit.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/contrast.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/dialogs/dialog_stack.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/tests/held_key.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

Q_IMPORT_QML_PLUGIN(Tavix_PalettePlugin)
Q_IMPORT_QML_PLUGIN(Tavix_DialogsPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_I18nPlugin)

namespace app::palette::testing {
namespace {

using test_support::find_item;

class OpenPaletteTest : public PaletteTest {
protected:
    Palette* open() {
        return Palette::open(window, guilds, transmit, false, time,
                             [this](const PalettePick& pick) { picks.push_back(pick); });
    }
    QQuickWindow window;
    std::vector<PalettePick> picks;
};

TEST_F(OpenPaletteTest, TypingFiltersTheRowsAndTheGuildsRefreshThemWhileOpen) {
    auto* palette = open();
    auto& stack = ui_kit::dialogs::DialogStack::of(window);
    EXPECT_TRUE(stack.contains(palette));
    EXPECT_EQ(palette->shown().size(), 3u);

    set_snapshot(one_server());
    EXPECT_EQ(palette->shown().size(), 5u) << "the open palette follows the guilds";

    palette->set_query(" one");
    framework::run_until_idle();
    EXPECT_EQ(labels(palette->shown()), (QStringList{"Lounge · One", "general · One"}));

    palette->set_query("nothing like it");
    framework::run_until_idle();
    EXPECT_TRUE(palette->empty());
    palette->confirm(0);
    EXPECT_TRUE(picks.empty()) << "confirming with no rows does nothing";
    EXPECT_TRUE(stack.contains(palette)) << "and leaves the dialog open";
}

TEST_F(OpenPaletteTest, ConfirmingARowClosesTheDialogThenHandsThePickOn) {
    set_snapshot(one_server());
    QPointer<Palette> palette = open();
    palette->confirm(static_cast<int>(palette->shown().size()));
    palette->confirm(-1);
    EXPECT_TRUE(picks.empty());

    palette->confirm(2);  // general · One
    ASSERT_EQ(picks.size(), 1u);
    const auto* channel = std::get_if<PalettePick::Channel>(&picks[0].value);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->channel, core_guilds::ChannelId("general"));
    EXPECT_EQ(ui_kit::dialogs::DialogStack::of(window).count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(palette);
}

class StillAppearance final : public ui_kit::SystemAppearance {
public:
    [[nodiscard]] bool is_dark() const override { return false; }
};

// What the palette draws as marked: the name shown in the row whose mark is drawn, or "none".
std::string drawn_mark(test_support::QmlFixture& qml) {
    qml.settle();
    QQuickItem* content = qml.window()->contentItem();
    for (int index = 0;; ++index) {
        auto* row = find_item(content, "palette-row-" + QString::number(index));
        if (row == nullptr) return "none";
        auto* mark = find_item(row, "palette-current");
        if (mark != nullptr && mark->isVisible())
            return find_item(row, "palette-name")->property("text").toString().toStdString();
    }
}

// The palette opened, on the kit's light theme, in a dialog host of the fixture's window; picks land in
// `picks`.
class DrawnPaletteTest : public OpenPaletteTest {
protected:
    void open_in_a_host(test_support::QmlFixture& qml) {
        ui_kit::KitTheme::init(std::make_unique<StillAppearance>());
        ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
        ui_kit::install_asset_images(qml.engine());
        ASSERT_TRUE(qml.load_source(R"(
            import QtQuick
            import Tavix.Dialogs
            Item {
                property var stack: null
                DialogHost { stack: parent.stack }
            })",
                                    {}, {900, 700}))
            << qml.errors().toStdString();
        auto& stack = ui_kit::dialogs::DialogStack::of(*qml.window());
        qml.root()->setProperty("stack", QVariant::fromValue(static_cast<QObject*>(&stack)));
        Palette::open(*qml.window(), guilds, transmit, false, time,
                      [this](const PalettePick& pick) { picks.push_back(pick); });
        qml.settle();
    }
    // In a room, the palette opened 0.6 s into the countdown with "Stream" marked, then the count run out:
    // live, the first row turned into "Stop streaming" under the mark.
    void open_as_the_count_ends(test_support::QmlFixture& qml) {
        count_down();
        time.advance(std::chrono::milliseconds(600));
        ASSERT_NO_FATAL_FAILURE(open_in_a_host(qml));
        ASSERT_EQ(drawn_mark(qml), "Stream");
        time.advance(std::chrono::milliseconds(2400));
        framework::run_until_idle();
        ASSERT_TRUE(live()) << "the count did not end live";
        ASSERT_EQ(drawn_mark(qml), "Stop streaming") << "the first row did not turn under the mark";
    }
    void TearDown() override {
        framework::clear_global<ui_kit::tokens::Tokens>();
        framework::clear_global<ui_kit::KitTheme>();
        OpenPaletteTest::TearDown();
    }
};

TEST_F(DrawnPaletteTest, TheDialogTakesTheTypingAndEnterConfirmsTheHighlightedRow) {
    set_snapshot(one_server());
    test_support::QmlFixture qml;
    ASSERT_NO_FATAL_FAILURE(open_in_a_host(qml));
    const auto& stack = ui_kit::dialogs::DialogStack::of(*qml.window());
    auto* input = find_item(qml.window()->contentItem(), "palette-input");
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->hasActiveFocus());

    for (const char c : std::string_view("general")) QTest::keyClick(qml.window(), c);
    qml.settle();
    EXPECT_EQ(find_item(qml.window()->contentItem(), "palette-row-1"), nullptr);
    if (const char* out = std::getenv("TAVIX_PALETTE_SCREENSHOT"))
        qml.grab().save(QString::fromLocal8Bit(out));
    QTest::keyClick(qml.window(), Qt::Key_Return);
    qml.settle();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<PalettePick::Channel>(picks[0].value));
    EXPECT_EQ(stack.count(), 0);
}

// A header button's tooltip, shown under a resting pointer, is gone once the palette opens over it (as
// Ctrl+K opens it with the pointer left on the button): the palette's dimming takes the hover.
TEST_F(DrawnPaletteTest, NoTooltipIsDrawnOverTheOpenPalette) {
    set_snapshot(one_server());
    ui_kit::KitTheme::init(std::make_unique<StillAppearance>());
    ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
    test_support::QmlFixture qml;
    ui_kit::install_asset_images(qml.engine());
    ASSERT_TRUE(qml.load_source(R"(
        import QtQuick
        import Tavix.Kit
        import Tavix.Dialogs
        Item {
            property var stack: null
            KitButton { objectName: "search"; x: 700; y: 8; text: "Go to"; tooltip: "Go to Ctrl+K" }
            DialogHost { stack: parent.stack }
        })",
                                {}, {900, 700}))
        << qml.errors().toStdString();
    auto& stack = ui_kit::dialogs::DialogStack::of(*qml.window());
    qml.root()->setProperty("stack", QVariant::fromValue(static_cast<QObject*>(&stack)));
    auto* button = find_item(qml.root(), "search");
    ASSERT_NE(button, nullptr);
    auto* tip = find_item(button, "kit-button-tooltip");
    ASSERT_NE(tip, nullptr);
    const auto drawn = [&] {
        auto* popup = tip->property("item").value<QObject*>();
        return popup != nullptr && popup->property("opened").toBool();
    };
    QTest::mouseMove(qml.window(),
                     button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor(drawn, 5000)) << "the resting pointer shows the tooltip";

    Palette::open(*qml.window(), guilds, transmit, false, time,
                  [this](const PalettePick& pick) { picks.push_back(pick); });
    qml.settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !drawn(); }, 5000)) << "the tooltip stays over the palette";
    EXPECT_FALSE(button->property("hovered").toBool());
}

// Down, Down: the mark is drawn over the third row, and Enter opens that row.
TEST_F(DrawnPaletteTest, TheArrowsMoveAMarkDrawnOverTheRowThatEnterOpens) {
    set_snapshot(one_server(2));
    test_support::QmlFixture qml;
    ASSERT_NO_FATAL_FAILURE(open_in_a_host(qml));
    QQuickItem* content = qml.window()->contentItem();
    auto* third = find_item(content, "palette-row-2");
    ASSERT_NE(third, nullptr) << "at least three rows";
    const QString third_label = third->property("label").toString();
    // A point inside the row, left of its icon: only the mark is drawn there.
    const auto inside = [&](QQuickItem* row) {
        return row->mapToScene(QPointF(3, row->height() / 2)).toPoint();
    };
    const QColor unmarked = qml.grab().pixelColor(inside(third));

    QTest::keyClick(qml.window(), Qt::Key_Down);
    QTest::keyClick(qml.window(), Qt::Key_Down);
    const QImage shot = qml.grab();
    EXPECT_NE(shot.pixelColor(inside(third)), unmarked) << "the mark is drawn over the third row";
    EXPECT_EQ(shot.pixelColor(inside(find_item(content, "palette-row-0"))), unmarked) << "and left the first";

    QTest::keyClick(qml.window(), Qt::Key_Return);
    qml.settle();
    ASSERT_EQ(picks.size(), 1u);
    const auto rows = build_palette_items(guilds, transmit, false);
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[2].label, third_label);
    EXPECT_EQ(picks[0].value.index(), rows[2].pick.value.index());
}

// The current row's mark stands out from the row's fill beside it and from the palette by 3:1 at least, in
// both themes: the fill alone parts from the palette by about 1.1:1.
TEST_F(DrawnPaletteTest, TheCurrentRowsMarkStandsOutInBothThemes) {
    set_snapshot(one_server());
    test_support::QmlFixture qml;
    ASSERT_NO_FATAL_FAILURE(open_in_a_host(qml));
    auto* row = find_item(qml.window()->contentItem(), "palette-row-0");
    ASSERT_NE(row, nullptr);
    const auto at = [&](qreal x) { return row->mapToScene(QPointF(x, row->height() / 2)).toPoint(); };
    for (const auto appearance : {ui_kit::tokens::Appearance::Light, ui_kit::tokens::Appearance::Dark}) {
        ui_kit::theme::set_appearance(appearance);
        qml.settle();
        const QImage shot = qml.grab();
        const QColor mark = shot.pixelColor(at(3));
        const QColor fill = shot.pixelColor(at(7));  // the row's own, between the mark and the icon
        const QColor palette = shot.pixelColor(at(-4));
        const std::string where = appearance == ui_kit::tokens::Appearance::Light ? "light" : "dark";
        EXPECT_GE(ui_kit::contrast_ratio(mark, fill), ui_kit::kRingContrast)
            << where << ": " << mark.name().toStdString() << " on " << fill.name().toStdString();
        EXPECT_GE(ui_kit::contrast_ratio(mark, palette), ui_kit::kRingContrast)
            << where << ": " << mark.name().toStdString() << " on " << palette.name().toStdString();
        RecordProperty(where + " mark/row", std::to_string(ui_kit::contrast_ratio(mark, fill)));
    }
}

// Rooms and channels named with each odd name, on a server of a short name and on one named with it: a
// place's name is cut inside its row, and the server's name after it and the kind at the row's end stay
// in sight, each after what precedes it.
TEST_F(DrawnPaletteTest, AnOddPlaceNameIsCutAndTheServerAndKindAfterItStayInSight) {
    for (const auto& odd : test_support::kOddNames) {
        SCOPED_TRACE(odd.kind);
        core_guilds::Snapshot snapshot = one_server(2, 3);
        auto& one = snapshot.servers[0];
        one.rooms[0].name = odd.text;
        one.channels[0].name = odd.text;
        core_guilds::Server named("s2", odd.text, "W");
        named.channels = {core_guilds::Channel("geral", "")};
        snapshot.servers.push_back(named);
        set_snapshot(snapshot);
        test_support::QmlFixture qml;
        ASSERT_NO_FATAL_FAILURE(open_in_a_host(qml));
        QQuickItem* content = qml.window()->contentItem();
        auto* palette = find_item(content, "palette");
        ASSERT_NE(palette, nullptr);
        if (const char* out = std::getenv("TAVIX_PALETTE_SCREENSHOT"))
            qml.grab().save(QString::fromLocal8Bit(out) + "-" +
                            QString::number(&odd - test_support::kOddNames) + ".png");
        // Home, the room, the channel, then the channel of the oddly named server.
        for (const int index : {1, 2, 3}) {
            SCOPED_TRACE(index);
            auto* row = find_item(content, "palette-row-" + QString::number(index));
            ASSERT_NE(row, nullptr);
            EXPECT_TRUE(test_support::wholly_inside(row, palette));
            auto* name = find_item(row, "palette-name");
            auto* server = find_item(row, "palette-server");
            auto* kind = find_item(row, "palette-kind");
            ASSERT_TRUE(name != nullptr && server != nullptr && kind != nullptr);
            EXPECT_TRUE(test_support::label_fits(name, row));
            EXPECT_TRUE(test_support::label_fits(server, row));
            EXPECT_TRUE(test_support::wholly_inside(kind, row));
            EXPECT_GE(server->width(), std::min(server->implicitWidth(), row->width() / 4) - 0.5)
                << "the server's name is out of sight";
            EXPECT_EQ(name->property("text").toString(),
                      index < 3 ? QString::fromUtf8(odd.text) : QStringLiteral("geral"));
            const QRectF name_box = test_support::scene_box(name);
            const QRectF server_box = test_support::scene_box(server);
            EXPECT_GE(server_box.left(), name_box.right() - 0.5) << "the name runs over the server";
            EXPECT_GE(test_support::scene_box(kind).left(), server_box.right() - 0.5)
                << "the server runs over the kind";
        }
    }
}

// A room and a channel on a server named in Hebrew: each row reads left to right as the interface does, the
// place's name, then the separator, then the server's name; the server's direction does not turn the
// separator to its far side ("general<server> ·").
TEST_F(DrawnPaletteTest, ARightToLeftServerReadsAfterThePlaceAndTheSeparator) {
    const QString hebrew = QString::fromUtf8(test_support::kNamesInASentence.server);
    auto snapshot = one_server();
    snapshot.servers[0].name = test_support::kNamesInASentence.server;
    set_snapshot(snapshot);
    test_support::QmlFixture qml;
    ASSERT_NO_FATAL_FAILURE(open_in_a_host(qml));
    if (const char* out = std::getenv("TAVIX_PALETTE_SCREENSHOT"))
        qml.grab().save(QString::fromLocal8Bit(out) + "-right-to-left.png");
    for (const int index : {1, 2}) {
        SCOPED_TRACE(index);
        auto* row = find_item(qml.window()->contentItem(), "palette-row-" + QString::number(index));
        ASSERT_NE(row, nullptr);
        auto* name = find_item(row, "palette-name");
        auto* server = find_item(row, "palette-server");
        ASSERT_TRUE(name != nullptr && server != nullptr);
        ASSERT_FALSE(server->property("truncated").toBool())
            << "cut: the test wants the whole server in sight";
        const auto place = test_support::drawn_columns(qml, name);
        const auto separator = test_support::drawn_columns(qml, server, QStringLiteral("·"));
        const auto server_name = test_support::drawn_columns(qml, server, hebrew);
        ASSERT_TRUE(place.drawn() && separator.drawn() && server_name.drawn())
            << place << ", " << separator << ", " << server_name;
        EXPECT_LT(place.right, separator.left)
            << "the place at " << place << ", the separator at " << separator;
        EXPECT_LT(separator.right, server_name.left)
            << "the separator at " << separator << ", the server's name at " << server_name;
    }
}

// The palette opened 0.6 s into the countdown marks "Stream"; the stream goes live as the count ends and
// the marked row turns into "Stop streaming" under the key. An Enter that meets it then was pressed for
// "Stream": pressed at once, twice, held with its repeats marked or not (a busy machine handling each
// repeat's press well after its release), or delivered late by a busy machine, it leaves the stream live and
// the palette open with the new row drawn marked. Once the row has shown a second and an Enter has met it,
// Enter stops the stream; marked again by the arrows, at once.
TEST_F(DrawnPaletteTest, AnEnterAsTheFirstRowTurnsIntoStopLeavesTheStreamLive) {
    set_snapshot(one_server());
    join(true);
    using Keys = std::function<void(test_support::QmlFixture&)>;
    const auto enter = [](test_support::QmlFixture& qml) {
        QTest::keyClick(qml.window(), Qt::Key_Return);
        qml.settle();
    };
    // Pressed 0.3 s after the row turned and held past the display's repeat delay: its repeats come once
    // the row has shown a second.
    // `apart`: how long after each repeat's release its press is handled.
    const auto held = [&](ui_kit::testing::Repeats repeats, std::chrono::milliseconds apart = {}) {
        return [&, repeats, apart](test_support::QmlFixture& qml) {
            time.advance(std::chrono::milliseconds(300));
            QTest::keyPress(qml.window(), Qt::Key_Return);
            time.advance(std::chrono::milliseconds(700));
            ui_kit::testing::repeat_held_key(*qml.window(), Qt::Key_Return, repeats,
                                             [&] { time.advance(apart); });
            QTest::keyRelease(qml.window(), Qt::Key_Return);
            qml.settle();
        };
    };
    const struct {
        const char* name;
        Keys keys;
    } cases[] = {
        {"Enter as the row turns", enter},
        {"Enter twice, a quarter of a second apart",
         [&](test_support::QmlFixture& qml) {
             enter(qml);
             time.advance(std::chrono::milliseconds(250));
             enter(qml);
         }},
        {"Enter held, its repeats marked", held(ui_kit::testing::Repeats::Marked)},
        {"Enter held, its repeats unmarked", held(ui_kit::testing::Repeats::Unmarked)},
        {"Enter held, its repeats unmarked and each handled 0.1 s after its release",
         held(ui_kit::testing::Repeats::Unmarked, std::chrono::milliseconds(100))},
        {"Enter delivered two seconds late",
         [&](test_support::QmlFixture& qml) {
             time.advance(std::chrono::seconds(2));
             enter(qml);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picks.clear();
        test_support::QmlFixture qml;
        ASSERT_NO_FATAL_FAILURE(open_as_the_count_ends(qml));

        c.keys(qml);
        EXPECT_TRUE(picks.empty()) << "the Enter meant for \"Stream\" acted on the row that took its place";
        EXPECT_EQ(ui_kit::dialogs::DialogStack::of(*qml.window()).count(), 1) << "the palette closed";
        EXPECT_EQ(drawn_mark(qml), "Stop streaming");

        time.advance(Palette::kSeen);
        enter(qml);
        ASSERT_EQ(picks.size(), 1u) << "Enter on the row shown a while did nothing";
        EXPECT_TRUE(std::holds_alternative<PalettePick::Stop>(picks[0].value));
        EXPECT_EQ(ui_kit::dialogs::DialogStack::of(*qml.window()).count(), 0);
        framework::update([&] { transmit.stop(); });
        framework::run_until_idle();
    }

    // Marked again by the person, the row is theirs: Enter acts on it at once.
    picks.clear();
    test_support::QmlFixture qml;
    ASSERT_NO_FATAL_FAILURE(open_as_the_count_ends(qml));
    QTest::keyClick(qml.window(), Qt::Key_Down);
    QTest::keyClick(qml.window(), Qt::Key_Up);
    ASSERT_EQ(drawn_mark(qml), "Stop streaming");
    enter(qml);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<PalettePick::Stop>(picks[0].value));
}

// A click on "Stream" as it turns into "Stop streaming" under the pointer leaves the stream live; one on the
// row shown a second stops it.
TEST_F(DrawnPaletteTest, AClickOnTheFirstRowAsItTurnsIntoStopLeavesTheStreamLive) {
    set_snapshot(one_server());
    join(true);
    test_support::QmlFixture qml;
    ASSERT_NO_FATAL_FAILURE(open_as_the_count_ends(qml));
    auto* first = find_item(qml.window()->contentItem(), "palette-row-0");
    ASSERT_NE(first, nullptr);
    const QPoint centre = first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint();

    QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centre);
    qml.settle();
    EXPECT_TRUE(picks.empty()) << "the click meant for \"Stream\" acted on the row that took its place";
    EXPECT_EQ(ui_kit::dialogs::DialogStack::of(*qml.window()).count(), 1) << "the palette closed";

    time.advance(Palette::kSeen);
    QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centre);
    qml.settle();
    ASSERT_EQ(picks.size(), 1u) << "a click on the row shown a while did nothing";
    EXPECT_TRUE(std::holds_alternative<PalettePick::Stop>(picks[0].value));
}

// The mark stays on the row it was put on when rows come before it: "general" marked, the room joined
// while the palette shows puts the room's three actions first; the mark is drawn over "general" and
// Enter opens it, not "Leave the room" now in its place.
TEST_F(DrawnPaletteTest, TheMarkFollowsItsRowWhenRowsComeBeforeIt) {
    set_snapshot(one_server());
    test_support::QmlFixture qml;
    ASSERT_NO_FATAL_FAILURE(open_in_a_host(qml));
    QTest::keyClick(qml.window(), Qt::Key_Down);
    QTest::keyClick(qml.window(), Qt::Key_Down);
    ASSERT_EQ(drawn_mark(qml), "general");

    join(true);
    ASSERT_EQ(find_item(qml.window()->contentItem(), "palette-row-2")->property("label").toString(),
              "Leave the room");
    EXPECT_EQ(drawn_mark(qml), "general");
    QTest::keyClick(qml.window(), Qt::Key_Return);
    qml.settle();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<PalettePick::Channel>(picks[0].value));
}

}  // namespace
}  // namespace app::palette::testing
