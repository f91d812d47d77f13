#include <QtQml/qqmlextensionplugin.h>

#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "core_guilds/example_data.h"
#include "feature_guilds/column_view.h"
#include "feature_guilds/home_rows.h"
#include "feature_guilds/home_view.h"
#include "feature_guilds/rail_view.h"
#include "feature_guilds/tests/guilds_fixture.h"
#include "feature_guilds/tests/rows_made.h"
#include "feature_guilds/tests/threads_source.h"
#include "framework/executor.h"
#include "test_support/drawn_parts.h"
#include "test_support/fake_time.h"
#include "test_support/item_search.h"
#include "test_support/label_fit.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/contrast.h"
#include "ui_kit/motion.h"
#include "ui_kit/tests/ring_apart.h"
#include "ui_kit/theme.h"

Q_IMPORT_QML_PLUGIN(Tavix_GuildsPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_ExampleScreenPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_MascotPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_I18nPlugin)

namespace feature_guilds::testing {
namespace {

QUrl view_url(const char* file) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavix/Guilds/qml/%1.qml").arg(QString::fromLatin1(file)));
}

// One server with a live room, an empty room and channels with news.
Snapshot games() {
    return people(
        {server("g", "Games", {room("main", {member("ana"), member("bruno", true, false)}), room("quiet")},
                {channel("general"), channel("news", 4, 1), channel("clips", 7)}),
         server("s", "Studio", {room("desk", {member("carla")})})});
}

// One server of `rooms` empty rooms ("Sala N") and `channels` channels ("canal-N").
Snapshot long_server(int rooms, int channels) {
    std::vector<Room> made_rooms;
    std::vector<Channel> made_channels;
    for (int i = 0; i < rooms; ++i)
        made_rooms.emplace_back("r" + std::to_string(i), "Sala " + std::to_string(i));
    for (int i = 0; i < channels; ++i) made_channels.emplace_back("canal-" + std::to_string(i), "");
    return people({server("g", "Games", std::move(made_rooms), std::move(made_channels))});
}

// `count` servers without rooms ("s0" to "s<count - 1>").
Snapshot many_servers(int count) {
    std::vector<core_guilds::Server> servers;
    for (int i = 0; i < count; ++i)
        servers.push_back(server(("s" + std::to_string(i)).c_str(), ("Server " + std::to_string(i)).c_str()));
    return people(std::move(servers));
}

// The keyboard's rings shown at or below `item` (clipped or not).
void rings_shown(QQuickItem* item, std::vector<QQuickItem*>& out) {
    if (!item->isVisible()) return;
    if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("FocusRings")))
        out.push_back(item);
    for (auto* child : item->childItems()) rings_shown(child, out);
}

// After a key: the item holding the keys is the only one ringed, its ring lies wholly inside `area` (a
// view's visible part) and is drawn there, standing out from the surface beside it.
::testing::AssertionResult one_ring_in_sight(test_support::QmlFixture& qml, const QQuickItem* area) {
    std::vector<QQuickItem*> rings;
    rings_shown(qml.root(), rings);
    QQuickItem* focused = qml.window()->activeFocusItem();
    const std::string name = focused != nullptr ? focused->objectName().toStdString() : "(nothing)";
    if (rings.size() != 1)
        return ::testing::AssertionFailure() << rings.size() << " rings shown, the keys on " << name;
    QQuickItem* ring = rings.front();
    if (focused == nullptr || !focused->isAncestorOf(ring))
        return ::testing::AssertionFailure() << "the ring is not on " << name;
    const QRectF shown = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
    // The ring's band lies 1 to 3 px outside the item it rings.
    const QRectF drawn = ring->mapRectToScene(QRectF(-3, -3, ring->width() + 6, ring->height() + 6));
    if (!shown.contains(drawn))
        return ::testing::AssertionFailure()
               << name << "'s ring is drawn at y " << drawn.top() << " to " << drawn.bottom()
               << ", the view shows " << shown.top() << " to " << shown.bottom();
    const QImage shot = qml.grab();
    const auto at = [&](qreal x) {
        return shot.pixelColor(ring->mapToScene(QPointF(x, ring->height() / 2)).toPoint());
    };
    if (ui_kit::contrast_ratio(at(-2), at(-6)) < ui_kit::kRingContrast)
        return ::testing::AssertionFailure() << "no ring drawn round " << name;
    return ::testing::AssertionSuccess() << name;
}

class ViewsQmlTest : public GuildsTest {
protected:
    void SetUp() override {
        GuildsTest::SetUp();
        // The mascots' and eyes' frames on the test's own clock: no timer of theirs asks the window for a
        // frame.
        ui_kit::motion::set_time(ui_kit::motion::Time{&motion_time, &motion_time});
        ui_kit::install_asset_images(qml.engine());
    }
    void TearDown() override {
        ui_kit::motion::set_time();
        GuildsTest::TearDown();
    }
    void load(const char* file, const char* property, QObject* view, QSize size = {800, 600}) {
        ASSERT_TRUE(qml.load_url(view_url(file), {{property, QVariant::fromValue(view)}}, size))
            << qml.errors().toStdString();
    }
    // A look at the view: TAVIX_GUILDS_SCREENSHOTS names a folder.
    void screenshot(const char* name) {
        if (const char* folder = std::getenv("TAVIX_GUILDS_SCREENSHOTS")) {
            qml.grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
        }
    }
    // The rail at the window's left edge, with room to its right for its peek cards.
    void load_rail(RailView& rail, QSize size) {
        ASSERT_TRUE(qml.load_source(R"(
            import QtQuick
            import Tavix.Guilds
            Item {
                required property RailView rail
                GuildRail { rail: parent.rail; height: parent.height }
            })",
                                    {{"rail", QVariant::fromValue<QObject*>(&rail)}}, size))
            << qml.errors().toStdString();
    }
    QQuickItem* find(const char* id) { return test_support::find_item(qml.root(), QString::fromLatin1(id)); }
    // The column of a `long_server` 480 px high, no channel selected; its list.
    QQuickItem* load_long_column(ColumnView& column) {
        in_update([&] { column.set_selection(core_guilds::ServerId("g"), std::nullopt); });
        load("GuildColumn", "column", &column, {240, 480});
        return find("column-scroll");
    }
    [[nodiscard]] std::string focused_name() const {
        const QQuickItem* focused = qml.window()->activeFocusItem();
        return focused != nullptr ? focused->objectName().toStdString() : std::string();
    }
    void press(Qt::Key key) {
        QTest::keyClick(qml.window(), key);
        qml.settle();
    }
    void expect_ids(std::initializer_list<const char*> ids) {
        for (const char* id : ids) EXPECT_NE(find(id), nullptr) << id;
    }
    // Clicks the centre of the item; false when there is none.
    bool click(const char* id) {
        auto* item = find(id);
        if (item == nullptr) return false;
        const auto centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centre);
        qml.settle();
        return true;
    }

    test_support::FakeTime motion_time;
    test_support::QmlFixture qml;
};

TEST_F(ViewsQmlTest, RailDrawsItsButtonsAndServers) {
    show(games());
    RailView rail(guilds.get(), nullptr);
    std::vector<RailEvent> events;
    auto subscription =
        framework::subscribe<RailEvent>(rail, [&](const RailEvent& e) { events.push_back(e); });
    load("GuildRail", "rail", &rail, {56, 600});
    expect_ids({"rail", "rail-home", "rail-servers", "rail-add", "rail-search", "rail-account",
                "rail-server-g", "rail-eyes-g", "rail-server-s"});
    screenshot("rail");

    ASSERT_TRUE(click("rail-add"));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_TRUE(events.empty()) << "the add button does nothing";
    ASSERT_TRUE(click("rail-server-s"));
    ASSERT_TRUE(click("rail-home"));
    ASSERT_TRUE(framework::run_until_idle());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0],
              (RailEvent{core_guilds::Intent{core_guilds::Intent::OpenServer{core_guilds::ServerId("s")}}}));
    EXPECT_EQ(events[1].tag(), 0);

    in_update([&] { rail.set_narrow(true); });
    qml.settle();
    EXPECT_FALSE(find("rail-add")->isVisible());
    EXPECT_FALSE(find("rail-search")->isVisible());
}

// The keyboard's ring on the rail stands apart from the selected server's brand frame by 3:1, and from the
// rail, in both themes: on the selected server itself and on its unselected neighbour.
TEST_F(ViewsQmlTest, TheRailsFocusRingIsToldApartFromItsSelection) {
    show(games());
    RailView rail(guilds.get(), nullptr);
    in_update([&] { rail.set_selection(RailSelection::of_server(core_guilds::ServerId("g"))); });
    load("GuildRail", "rail", &rail, {56, 600});
    auto* selected = find("rail-server-g");
    auto* other = find("rail-server-s");
    ASSERT_NE(selected, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(selected->property("selected").toBool());
    for (const auto appearance : {ui_kit::tokens::Appearance::Light, ui_kit::tokens::Appearance::Dark}) {
        ui_kit::theme::set_appearance(appearance);
        for (QQuickItem* focused : {selected, other}) {
            focused->forceActiveFocus(Qt::TabFocusReason);
            qml.settle();
            const QImage shot = qml.grab();
            const std::string where =
                std::string(appearance == ui_kit::tokens::Appearance::Dark ? "dark " : "light ") +
                (focused == selected ? "selected" : "other");
            ui_kit::testing::RingFigures figures;
            EXPECT_TRUE(ui_kit::testing::ring_stands_apart(shot, focused, selected, figures)) << where;
            RecordProperty(where + " ring/selection", std::to_string(figures.to_selection));
            RecordProperty(where + " ring/rail", std::to_string(figures.to_surface));
        }
    }
}

// A hovered rail button shows its tooltip: the label alone, and for search the palette's key binding too.
TEST_F(ViewsQmlTest, RailTooltipsShowTheirLabelAndSearchItsKeyBinding) {
    show(games());
    RailView rail(guilds.get(), nullptr);
    load("GuildRail", "rail", &rail, {56, 600});
    const struct {
        const char* button;
        QString text;
    } cases[] = {
        {"rail-home", ui_kit::i18n::t("guilds.home_hint")},
        {"rail-search", ui_kit::i18n::t("guilds.search") + QStringLiteral(" Ctrl+K")},
    };
    for (const auto& c : cases) {
        auto* button = find(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        QTest::mouseMove(qml.window(),
                         button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        qml.settle();
        auto* tip = test_support::find_item(button, QStringLiteral("rail-tooltip"));
        ASSERT_NE(tip, nullptr) << c.button;
        auto* popup = tip->property("item").value<QObject*>();
        ASSERT_NE(popup, nullptr) << c.button << ": shown while hovered";
        EXPECT_EQ(popup->property("text").toString(), c.text) << c.button;
    }
}

// A resting pointer shows a server's peek card; Escape closes it and it stays closed while the pointer
// stays; a server whose card is shown can leave the rail without a QML error.
TEST_F(ViewsQmlTest, APeekCardClosesOnEscapeAndItsServerCanLeave) {
    show(games());
    RailView rail(guilds.get(), nullptr);
    load("GuildRail", "rail", &rail, {56, 600});
    auto* server = find("rail-server-g");
    ASSERT_NE(server, nullptr);
    const auto opened = [&] {
        auto* card = test_support::find_item(qml.window()->contentItem(), QStringLiteral("rail-peek-g"));
        return card != nullptr && card->isVisible();
    };
    const auto wait_for = [&](bool shown) {
        return QTest::qWaitFor([&] { return opened() == shown; }, 5000);
    };
    QTest::mouseMove(qml.window(),
                     server->mapToScene(QPointF(server->width() / 2, server->height() / 2)).toPoint());
    ASSERT_TRUE(wait_for(true)) << "no card under a resting pointer";
    QTest::keyClick(qml.window(), Qt::Key_Escape);
    EXPECT_TRUE(wait_for(false)) << "Escape did not close the card";
    QTest::qWait(600);
    EXPECT_FALSE(opened()) << "the card came back under the same pointer";

    // Shown again, then its server leaves: the card's rows outlive the server's item for a moment.
    QTest::mouseMove(qml.window(), QPoint(28, 590));
    ASSERT_TRUE(wait_for(false));
    QTest::mouseMove(qml.window(),
                     server->mapToScene(QPointF(server->width() / 2, server->height() / 2)).toPoint());
    ASSERT_TRUE(wait_for(true));

    Snapshot without = games();
    std::erase_if(without.servers,
                  [](const core_guilds::Server& s) { return s.id == core_guilds::ServerId("g"); });
    show(std::move(without));
    qml.settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qml.settle();
    EXPECT_EQ(find("rail-server-g"), nullptr);
}

// A server's peek card lies beside its button, right of it, clear of it and inside the window, so a click on
// the button under the resting pointer opens that server.
TEST_F(ViewsQmlTest, APeekCardLiesBesideItsServerAndLeavesItsButtonToTheClick) {
    show(games());
    RailView rail(guilds.get(), nullptr);
    std::vector<RailEvent> events;
    auto subscription =
        framework::subscribe<RailEvent>(rail, [&](const RailEvent& e) { events.push_back(e); });
    ASSERT_NO_FATAL_FAILURE(load_rail(rail, {400, 300}));
    for (const char* id : {"g", "s"}) {
        SCOPED_TRACE(id);
        auto* button = find((std::string("rail-server-") + id).c_str());
        ASSERT_NE(button, nullptr);
        const QRectF around = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        const QPoint at = around.center().toPoint();
        QTest::mouseMove(qml.window(), at);
        auto* card = static_cast<QQuickItem*>(nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                card =
                    test_support::find_item(qml.window()->contentItem(), QStringLiteral("rail-peek-") + id);
                return card != nullptr && card->isVisible();
            },
            5000))
            << "no card under a resting pointer";
        // The card's panel: its content's parent, padding and all.
        QQuickItem* panel = card->parentItem();
        const QRectF drawn = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        EXPECT_FALSE(drawn.intersects(around)) << "over its server";
        EXPECT_GT(drawn.left(), around.right()) << "not right of its server";
        EXPECT_NEAR(drawn.top(), around.top(), 0.5) << "not level with its server";
        EXPECT_TRUE(QRectF(0, 0, 400, 300).contains(drawn)) << "cut by the window";
        screenshot((std::string("rail-peek-") + id).c_str());
        events.clear();
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, at);
        qml.settle();
        ASSERT_TRUE(framework::run_until_idle());
        ASSERT_EQ(events.size(), 1u) << "the click did not reach the server";
        EXPECT_EQ(
            events[0],
            (RailEvent{core_guilds::Intent{core_guilds::Intent::OpenServer{core_guilds::ServerId(id)}}}));
        QTest::mouseMove(qml.window(), QPoint(300, 290));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card->isVisible(); }, 5000));
    }
}

// Servers named with each odd name, with live people and mentions: under a resting pointer, each peek
// card cuts the name inside the card and draws every summary line after it, the live count's included,
// inside the card and the window.
TEST_F(ViewsQmlTest, APeekCardCutsAnOddServerNameAndKeepsItsCountsInSight) {
    std::vector<core_guilds::Server> servers;
    for (const auto& odd : test_support::kOddNames) {
        const std::string id = "o" + std::to_string(servers.size());
        servers.push_back(server(id.c_str(), odd.text, {room("main", {member("ana", true), member("bruno")})},
                                 {channel("general", 4, 2)}));
    }
    show(people(std::move(servers)));
    RailView rail(guilds.get(), nullptr);
    ASSERT_NO_FATAL_FAILURE(load_rail(rail, {400, 420}));
    for (std::size_t i = 0; i < std::size(test_support::kOddNames); ++i) {
        SCOPED_TRACE(test_support::kOddNames[i].kind);
        const std::string id = "o" + std::to_string(i);
        auto* button = find(("rail-server-" + id).c_str());
        ASSERT_NE(button, nullptr);
        auto* item = button->parentItem();
        QTest::mouseMove(qml.window(), test_support::scene_box(button).center().toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->property("peekOpened").toBool(); }, 5000))
            << "no card under a resting pointer";
        auto* card =
            test_support::find_item(qml.window()->contentItem(), QString::fromStdString("rail-peek-" + id));
        ASSERT_NE(card, nullptr);
        screenshot(("rail-peek-odd-" + id).c_str());
        EXPECT_TRUE(test_support::wholly_inside(card, qml.window()->contentItem()));
        const auto lines = card->childItems();
        // The name, then the people in rooms, the live count and the mentions.
        std::vector<QQuickItem*> shown;
        for (auto* line : lines) {
            if (line->isVisible() && line->property("text").isValid()) shown.push_back(line);
        }
        ASSERT_EQ(shown.size(), 4u);
        EXPECT_EQ(shown[0]->property("text").toString(), QString::fromUtf8(test_support::kOddNames[i].text));
        EXPECT_TRUE(test_support::label_fits(shown[0], card));
        for (std::size_t line = 1; line < shown.size(); ++line) {
            SCOPED_TRACE(shown[line]->property("text").toString().toStdString());
            EXPECT_TRUE(test_support::label_fits(shown[line], card));
            EXPECT_FALSE(shown[line]->property("truncated").toBool()) << "a count is cut";
            EXPECT_GE(test_support::scene_box(shown[line]).top(),
                      test_support::scene_box(shown[line - 1]).bottom() - 0.5)
                << "runs over the line before it";
        }
        QTest::mouseMove(qml.window(), QPoint(300, 410));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !item->property("peekOpened").toBool(); }, 5000));
    }
}

TEST_F(ViewsQmlTest, ColumnDrawsTheServerAndItsRows) {
    show(games());
    ColumnView column(guilds.get(), nullptr);
    in_update([&] { column.set_selection(core_guilds::ServerId("g"), core_guilds::ChannelId("general")); });
    std::vector<core_guilds::Intent> intents;
    auto subscription = framework::subscribe<core_guilds::Intent>(
        column, [&](const core_guilds::Intent& i) { intents.push_back(i); });
    load("GuildColumn", "column", &column, {240, 600});
    expect_ids({"column", "column-host-g", "column-invite", "column-scroll", "column-only-lit",
                "column-room-main", "column-room-quiet", "column-person-ana", "column-person-bruno",
                "column-channel-general", "column-channel-news"});
    screenshot("column");

    ASSERT_TRUE(click("column-channel-news"));
    ASSERT_TRUE(click("column-room-quiet"));
    ASSERT_TRUE(click("column-invite"));
    ASSERT_TRUE(framework::run_until_idle());
    ASSERT_EQ(intents.size(), 2u) << "the invite button is disabled";
    ASSERT_TRUE(click("column-only-lit"));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_TRUE(column.only_lit());
    qml.settle();
    EXPECT_NE(find("column-channel-general"), nullptr) << "the selected channel stays";
}

// A server with thousands in its rooms, many of them live: the header's line cuts the people in rooms
// with "…" and draws the live count whole after it, inside the header, in both languages.
TEST_F(ViewsQmlTest, TheColumnHeaderCutsItsPeopleInRoomsAndKeepsTheLiveCountInSight) {
    std::vector<core_guilds::RoomMember> crowd;
    for (int i = 0; i < 123456; ++i) crowd.push_back(member("bruno", i % 2 == 0));
    show(people({server("g", "Games", {room("main", std::move(crowd))})}));
    ColumnView column(guilds.get(), nullptr);
    in_update([&] { column.set_selection(core_guilds::ServerId("g"), std::nullopt); });
    load("GuildColumn", "column", &column, {240, 600});
    for (const auto language : {core_i18n::Language::EnUs, core_i18n::Language::PtBr}) {
        speak(language);
        qml.settle();
        auto* rooms = find("column-rooms-text");
        auto* live = find("column-live-text");
        ASSERT_TRUE(rooms != nullptr && live != nullptr);
        SCOPED_TRACE(rooms->property("text").toString().toStdString());
        QQuickItem* line = rooms->parentItem();
        EXPECT_TRUE(test_support::label_fits(rooms, line));
        EXPECT_TRUE(rooms->property("truncated").toBool()) << "the case needs a line too narrow for both";
        EXPECT_TRUE(test_support::wholly_inside(live, line));
        EXPECT_FALSE(live->property("truncated").toBool());
        EXPECT_GE(test_support::scene_box(live).left(), test_support::scene_box(rooms).right() - 0.5)
            << "the people in rooms run over the live count";
        EXPECT_TRUE(test_support::wholly_inside(line, find("column-invite")->parentItem()));
    }
}

// Names written right to left in the column (the server in its header, a room, a channel),
// each in a line wider than the name: drawn from the line's left edge, as the interface reads, level with
// the line of Latin letters beside it, not at the right edge where the name's own direction would put it.
TEST_F(ViewsQmlTest, RightToLeftNamesInTheColumnStartAtItsLeftEdge) {
    const auto& names = test_support::kNamesInASentence;
    Room hebrew_room = room("r2", {member("carla")});
    hebrew_room.name = "סלון";
    Channel hebrew_channel = channel("c2");
    hebrew_channel.name = "כללי";
    auto snapshot =
        people({server("g", names.server, {room("main", {member("ana"), member("bruno")}), hebrew_room},
                       {channel("geral"), hebrew_channel})});
    show(snapshot);
    ColumnView column(guilds.get(), nullptr);
    in_update([&] { column.set_selection(core_guilds::ServerId("g"), core_guilds::ChannelId("geral")); });
    load("GuildColumn", "column", &column, {240, 600});
    screenshot("column-right-to-left");
    const struct {
        const char* name;   // a Text holding a right-to-left name
        const char* level;  // the Latin line the name lines up with
    } rows[] = {
        {"column-server-name", "column-rooms-text"},
        {"column-room-r2-name", "column-room-main-name"},
        {"column-channel-c2-name", "column-channel-geral-name"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* name = find(row.name);
        auto* level = find(row.level);
        ASSERT_TRUE(name != nullptr && level != nullptr);
        ASSERT_GT(name->width(), name->property("implicitWidth").toReal() + 20)
            << "the case needs a line wider than its name";
        const auto drawn = test_support::drawn_columns(qml, name);
        const auto beside = test_support::drawn_columns(qml, level);
        ASSERT_TRUE(drawn.drawn() && beside.drawn()) << drawn << ", " << beside;
        EXPECT_NEAR(drawn.left, beside.left, 2)
            << "the name is drawn at " << drawn << ", the line it starts level with at " << beside;
    }
}

// A server's live count on the rail lies beside its unread mark, never under it: a count too long for the
// room between is cut with "…"; one that fits, or one without a mark beside it, is drawn whole.
TEST_F(ViewsQmlTest, TheRailsLiveCountStaysBesideTheUnreadMark) {
    const struct {
        const char* id;
        int live;
        std::uint32_t mentions;
        std::uint32_t unread;
        bool cut;
    } cases[] = {
        {"five-mention", 12345, 1, 1, true},
        {"five-dot", 12345, 0, 1, true},
        {"one-mention", 7, 1, 1, false},
        {"three-alone", 123, 0, 0, false},
    };
    std::vector<core_guilds::Server> servers;
    for (const auto& c : cases) {
        std::vector<core_guilds::RoomMember> crowd(static_cast<std::size_t>(c.live), member("bruno", true));
        servers.push_back(
            server(c.id, c.id, {room("main", std::move(crowd))}, {channel("general", c.unread, c.mentions)}));
    }
    show(people(std::move(servers)));
    RailView rail(guilds.get(), nullptr);
    load("GuildRail", "rail", &rail, {56, 600});
    screenshot("rail-counts");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string button = std::string("rail-server-") + c.id;
        auto* live = find((button + "-live").c_str());
        auto* mark = find((button + "-mark").c_str());
        ASSERT_TRUE(live != nullptr && mark != nullptr);
        ASSERT_TRUE(live->isVisible());
        auto* badge = live->childItems().at(0);
        auto* count = badge->childItems().at(0);
        EXPECT_EQ(count->property("text").toString(), QString::number(c.live));
        EXPECT_TRUE(test_support::label_fits(count, badge));
        EXPECT_EQ(count->property("truncated").toBool(), c.cut);
        if (c.cut) {
            EXPECT_TRUE(test_support::drawn_text(count).endsWith(QChar(0x2026)))
                << test_support::drawn_text(count).toStdString();
        }
        EXPECT_EQ(mark->isVisible(), c.mentions + c.unread > 0);
        if (mark->isVisible()) {
            EXPECT_GE(test_support::scene_box(live).left(), test_support::scene_box(mark).right() - 0.5)
                << "the live count slides under the unread mark";
        }
    }
}

TEST_F(ViewsQmlTest, TheColumnShowsItsSleepingMascotOnlyWithoutServers) {
    show(people({}));
    ColumnView column(guilds.get(), nullptr);
    load("GuildColumn", "column", &column, {240, 600});
    ASSERT_NE(find("column-no-servers"), nullptr);
    EXPECT_TRUE(find("column-no-servers")->isVisible());
    EXPECT_TRUE(find("column-no-servers-mascot")->isVisible());

    show(games());
    in_update([&] { column.set_selection(core_guilds::ServerId("g"), core_guilds::ChannelId("general")); });
    qml.settle();
    EXPECT_EQ(find("column-no-servers"), nullptr) << "not made beside a server";
    EXPECT_EQ(find("column-no-servers-mascot"), nullptr);
}

// A server, a channel and a person named with each odd name: on the home page each "For you" row cuts its
// title and its where label inside the row, the title before the where label, and each room's card cuts
// its people line and keeps its join button inside the card.
TEST_F(ViewsQmlTest, HomeRowsAndCardsCutOddNamesAndKeepWhatFollowsThemInSight) {
    for (const auto& odd : test_support::kOddNames) {
        SCOPED_TRACE(odd.kind);
        Channel clips = channel("c", 7);
        clips.name = odd.text;
        auto snapshot = people(
            {server("g", odd.text, {room("main", {member("bruno", true)}), room("quiet", {member("bruno")})},
                    {clips})});
        snapshot.people = {core_guilds::Person("ana", "Ana Lima"), core_guilds::Person("bruno", odd.text)};
        show(std::move(snapshot));
        auto source = std::make_shared<ThreadsSource>();
        source->answers.push_back(
            Activities{mention("g", "c", "m1", "bruno"), unread("g", "c", 7, "new clip")});
        auto background = std::make_shared<HeldExecutor>();
        HomeView home(guilds.get(), source, background, nullptr);
        in_update([&] { home.set_visible(true); });
        background->run(0);
        load("HomePage", "home", &home, {900, 700});
        screenshot(("home-odd-" + std::to_string(&odd - test_support::kOddNames)).c_str());
        for (const char* id : {"mention-g-c-m1", "unread-g-c"}) {
            SCOPED_TRACE(id);
            auto* row = find((std::string("home-") + id).c_str());
            auto* title = find((std::string("home-") + id + "-title").c_str());
            auto* where = find((std::string("home-where-") + id).c_str());
            auto* server_part = find((std::string("home-where-") + id + "-server").c_str());
            auto* rest = find((std::string("home-where-") + id + "-rest").c_str());
            ASSERT_TRUE(row != nullptr && title != nullptr && where != nullptr && server_part != nullptr &&
                        rest != nullptr);
            EXPECT_TRUE(test_support::label_fits(title, row));
            EXPECT_TRUE(test_support::label_fits(server_part, row));
            EXPECT_TRUE(test_support::label_fits(rest, row));
            EXPECT_GE(where->width(), row->width() / 4 - 0.5) << "the where label is out of sight";
            EXPECT_GE(test_support::scene_box(where).left(), test_support::scene_box(title).right() - 0.5)
                << "the title runs over the where label";
        }
        for (const char* id : {"g-main", "g-quiet"}) {
            SCOPED_TRACE(id);
            auto* card = find((std::string("home-room-") + id).c_str());
            auto* line = find((std::string("home-people-") + id).c_str());
            auto* join = find((std::string("home-join-") + id).c_str());
            ASSERT_TRUE(card != nullptr && line != nullptr && join != nullptr);
            EXPECT_TRUE(test_support::label_fits(line, card));
            EXPECT_TRUE(test_support::wholly_inside(join, card));
            EXPECT_GE(test_support::scene_box(join).left(), test_support::scene_box(line).right() - 0.5);
        }
    }

    // The where label alone: a long server's name is cut with "…" and " · #channel" stays whole in sight
    // after it; a long channel on a short server is cut itself and the server stays whole; with both long the
    // server keeps its first letters and "…", the channel what room is left. Read off the picture, in a wide
    // window and a narrow one.
    const std::string long_name = test_support::kOddNames[0].text;
    const struct {
        const char* id;
        std::string server;
        std::string channel;
        bool server_cut;
        bool channel_cut;
    } cases[] = {
        {"long-server", long_name, "clips", true, false},
        {"long-channel", "Games", long_name, false, true},
        {"both-long", long_name, long_name, true, true},
    };
    for (const int width : {1440, 900}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(width) + " px");
            Channel clips = channel("c", 7);
            clips.name = c.channel;
            show(people({server("g", c.server.c_str(), {}, {clips})}));
            auto source = std::make_shared<ThreadsSource>();
            source->answers.push_back(Activities{unread("g", "c", 7, "new clip")});
            auto background = std::make_shared<HeldExecutor>();
            HomeView home(guilds.get(), source, background, nullptr);
            in_update([&] { home.set_visible(true); });
            background->run(0);
            load("HomePage", "home", &home, {width, 700});
            screenshot(("home-where-" + std::string(c.id) + "-" + std::to_string(width)).c_str());
            auto* row = find("home-unread-g-c");
            auto* server_part = find("home-where-unread-g-c-server");
            auto* rest = find("home-where-unread-g-c-rest");
            ASSERT_TRUE(row != nullptr && server_part != nullptr && rest != nullptr);
            const QString server_drawn = test_support::drawn_text(server_part);
            const QString rest_drawn = test_support::drawn_text(rest);
            const QString rest_whole = QString::fromUtf8(" \u00b7 #") + QString::fromStdString(c.channel);
            EXPECT_EQ(server_part->property("truncated").toBool(), c.server_cut)
                << server_drawn.toStdString();
            EXPECT_EQ(rest->property("truncated").toBool(), c.channel_cut) << rest_drawn.toStdString();
            if (c.channel_cut) {
                EXPECT_TRUE(rest_drawn.startsWith(QString::fromUtf8(" \u00b7 #W")) &&
                            rest_drawn.endsWith(QChar(0x2026)))
                    << "the channel is drawn as \"" << rest_drawn.toStdString() << "\"";
            } else {
                EXPECT_EQ(rest_drawn.toStdString(), rest_whole.toStdString())
                    << "what follows the server is not whole in sight";
            }
            if (c.server_cut) {
                EXPECT_TRUE(server_drawn.endsWith(QChar(0x2026)) && server_drawn.size() >= 4)
                    << "the server is drawn as \"" << server_drawn.toStdString() << "\"";
            } else {
                EXPECT_EQ(server_drawn.toStdString(), c.server);
            }
            // Both parts are inked, the server before the channel, and the channel inside the row.
            const auto server_ink = test_support::drawn_columns(qml, server_part);
            const auto rest_ink = test_support::drawn_columns(qml, rest);
            ASSERT_TRUE(server_ink.drawn() && rest_ink.drawn()) << server_ink << ", " << rest_ink;
            EXPECT_LT(server_ink.right, rest_ink.left)
                << "the server at " << server_ink << ", the rest at " << rest_ink;
            EXPECT_LE(rest_ink.right, test_support::scene_box(row).right())
                << "the channel is drawn at " << rest_ink << ", out of the row";
            EXPECT_TRUE(test_support::label_fits(rest, row));
        }
    }
}

// A person and a server written right to left, and a person of emoji, in Home's sentences (a card's people,
// a mention's title, the "For you" where label), in both languages: each sentence reads in its own order,
// left to right, the right-to-left name where the sentence puts it and the emoji name after the
// conjunction, not turned around by a name that leads it.
TEST_F(ViewsQmlTest, RightToLeftNamesInHomesSentencesLeaveThemTheirOwnOrder) {
    const auto& names = test_support::kNamesInASentence;
    // A channel named right to left too: the where label then has no letter of its own.
    Channel hebrew_channel = channel("c2", 3);
    hebrew_channel.name = "כללי";
    // And one of 70 letters, which cuts the where label after the separator.
    Channel long_channel = channel("c3", 2);
    long_channel.name = test_support::kOddNames[0].text;
    auto snapshot = people({server("g", names.server, {room("main", {member("bruno"), member("carla")})},
                                   {channel("geral", 7), hebrew_channel, long_channel})});
    snapshot.people = {core_guilds::Person("ana", "Ana Lima"), core_guilds::Person("bruno", names.person),
                       core_guilds::Person("carla", names.emoji)};
    const QString person = QString::fromUtf8(names.person_first);
    const QString server_name = QString::fromUtf8(names.server);
    struct Part {
        const char* id;
        QString first;  // drawn wholly left of `second`, and leading the line
        QString second;
        bool cut = false;  // the line ends in "…"
        // A where label: `first` in its server part, `second` and the cut in what follows it.
        bool parted = false;
    };
    const struct {
        core_i18n::Language language;
        std::vector<Part> parts;
    } languages[] = {
        {core_i18n::Language::PtBr,
         {{"home-people-g-main", person, "e"},
          {"home-mention-g-geral-m1-title", person, "mencionou"},
          {"home-where-unread-g-geral", server_name, "geral", false, true},
          {"home-where-mention-g-geral-m1", server_name, "geral", false, true},
          {"home-where-unread-g-c2", server_name, QString::fromUtf8("כללי"), false, true},
          {"home-where-unread-g-c3", server_name, "·", true, true}}},
        {core_i18n::Language::EnUs,
         {{"home-people-g-main", person, "and"},
          {"home-mention-g-geral-m1-title", person, "mentioned"},
          {"home-where-unread-g-geral", server_name, "geral", false, true}}},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language.tag());
        speak(language.language);
        show(snapshot);
        auto source = std::make_shared<ThreadsSource>();
        source->answers.push_back(Activities{mention("g", "geral", "m1", "bruno"), unread("g", "geral", 7),
                                             unread("g", "c2", 3), unread("g", "c3", 2)});
        auto background = std::make_shared<HeldExecutor>();
        HomeView home(guilds.get(), source, background, nullptr);
        in_update([&] { home.set_visible(true); });
        background->run(0);
        load("HomePage", "home", &home, {1440, 700});
        screenshot(("home-right-to-left-" + std::string(language.language.tag())).c_str());
        auto* mention_row = find("home-mention-g-geral-m1");
        ASSERT_NE(mention_row, nullptr);
        EXPECT_TRUE(mention_row->property("label").toString().startsWith(person))
            << "a screen reader is given the row's summary without isolates";
        for (const Part& part : language.parts) {
            SCOPED_TRACE(part.id);
            auto* text = find(part.id);
            auto* first_text = part.parted ? find((std::string(part.id) + "-server").c_str()) : text;
            auto* second_text = part.parted ? find((std::string(part.id) + "-rest").c_str()) : text;
            ASSERT_TRUE(text != nullptr && first_text != nullptr && second_text != nullptr);
            ASSERT_EQ(second_text->property("truncated").toBool(), part.cut);
            const auto whole = test_support::drawn_columns(qml, text);
            const auto first = test_support::drawn_columns(qml, first_text, part.first);
            const auto second = test_support::drawn_columns(qml, second_text, part.second);
            ASSERT_TRUE(first.drawn() && second.drawn()) << first << ", " << second;
            EXPECT_LT(first.right, second.left) << "\"" << part.first.toStdString() << "\" drawn at " << first
                                                << ", \"" << part.second.toStdString() << "\" at " << second;
            EXPECT_NEAR(whole.left, first.left, 1)
                << "the line is drawn at " << whole << ", its first part at " << first;
            if (QString::fromLatin1(part.id).startsWith(QLatin1String("home-people"))) {
                EXPECT_GT(whole.right, second.right + 10)
                    << "the emoji name is not drawn after \"" << part.second.toStdString()
                    << "\": the line at " << whole << ", \"" << part.second.toStdString() << "\" at "
                    << second;
            }
        }
    }
}

TEST_F(ViewsQmlTest, HomeDrawsCardsRowsAndTheAccessBlock) {
    show(games());
    auto source = std::make_shared<ThreadsSource>();
    source->answers.push_back(Activities{mention("g", "news", "m1", "bruno"), thread("g", "clips", "t1", 2),
                                         unread("g", "clips", 7, "new clip")});
    auto background = std::make_shared<HeldExecutor>();
    HomeView home(guilds.get(), source, background, nullptr);
    in_update([&] { home.set_visible(true); });
    background->run(0);
    std::vector<core_guilds::Intent> intents;
    auto subscription = framework::subscribe<core_guilds::Intent>(
        home, [&](const core_guilds::Intent& i) { intents.push_back(i); });
    load("HomePage", "home", &home, {900, 700});
    expect_ids({"home", "home-transmit", "home-rooms", "home-room-g-main", "home-preview-g-main",
                "home-eyes-g-main", "home-live-g-main", "home-people-g-main", "home-join-g-main",
                "home-room-s-desk", "home-join-s-desk", "home-mention-g-news-m1", "home-thread-g-clips-t1",
                "home-unread-g-clips", "home-where-unread-g-clips"});
    EXPECT_FALSE(find("home-access")->isVisible());
    EXPECT_FALSE(find("open-navigation")->isVisible());
    screenshot("home");

    ASSERT_TRUE(click("home-join-g-main"));
    ASSERT_TRUE(click("home-thread-g-clips-t1"));
    ASSERT_TRUE(framework::run_until_idle());
    ASSERT_EQ(intents.size(), 2u);
    EXPECT_EQ(intents[1].tag(), 3) << "a thread row opens the conversation";

    in_update([&] { home.set_access(HomeAccess::SigningIn); });
    qml.settle();
    expect_ids({"home-access", "home-access-mascot", "home-access-status", "home-reopen-sign-in",
                "home-cancel-sign-in"});
    EXPECT_TRUE(find("home-access")->isVisible());
    EXPECT_FALSE(find("home-rooms")->isVisible());
    EXPECT_FALSE(find("home-sign-in")->isVisible());
    screenshot("home-signing-in");
}

// A window too short for its rows (480 px): each row the keys reach on the way down and back up is
// scrolled into view and drawn whole inside the column's scrolling part.
TEST_F(ViewsQmlTest, EachRowTheKeysReachIsDrawnWholeInAShortColumn) {
    static const char* const names[] = {"general", "news",  "clips", "memes", "music", "art",
                                        "games",   "books", "food",  "pets",  "films", "travel"};
    std::vector<Channel> channels;
    for (const char* name : names) channels.push_back(channel(name));
    show(people({server("g", "Games", {room("main", {member("ana")}), room("quiet")}, channels)}));
    ColumnView column(guilds.get(), nullptr);
    in_update([&] { column.set_selection(core_guilds::ServerId("g"), core_guilds::ChannelId("general")); });
    load("GuildColumn", "column", &column, {240, 480});
    auto* page = find("column-scroll");
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->property("contentHeight").toDouble(), page->height()) << "the rows overflow";
    const QRectF shown = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));

    find("column-room-main")->forceActiveFocus(Qt::TabFocusReason);
    std::set<std::string> reached;
    for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(qml.window(), key);
            qml.settle();
            QQuickItem* focused = qml.window()->activeFocusItem();
            ASSERT_NE(focused, nullptr);
            const std::string name = focused->objectName().toStdString();
            if (!name.starts_with("column-channel-") && !name.starts_with("column-room-")) continue;
            reached.insert(name);
            const QRectF drawn = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
            EXPECT_TRUE(shown.contains(drawn))
                << name << " is drawn at y " << drawn.top() << " to " << drawn.bottom()
                << ", the column shows " << shown.top() << " to " << shown.bottom();
        }
    }
    for (const char* name : names)
        EXPECT_TRUE(reached.contains(std::string("column-channel-") + name)) << name;
}

// A server of 500 rooms and 500 channels in a column 480 px high: scrolled from its top to its end, the
// column never holds more rows than a screenful and a margin, and the rows at its top, middle and end read
// their own names.
TEST_F(ViewsQmlTest, TheColumnMakesOnlyTheRowsInSightOfAThousand) {
    // 480 px hold 15 channel rows of 2 rem; as many again in the margin.
    constexpr int kMostRows = 30;
    show(long_server(500, 500));
    ColumnView column(guilds.get(), nullptr);
    auto* list = load_long_column(column);
    ASSERT_NE(list, nullptr);
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    // The name the row of `id` draws, with the row in sight; empty when it is not.
    const auto drawn_name = [&](const std::string& id) {
        auto* name = find((id + "-name").c_str());
        if (name == nullptr || !name->isVisible()) return QString();
        const QRectF box = name->mapRectToScene(QRectF(0, 0, name->width(), name->height()));
        return shown.contains(box) ? name->property("text").toString() : QString();
    };
    EXPECT_EQ(drawn_name("column-room-r0"), "Sala 0");
    // What each row read on the way down drew, whenever it was in sight.
    std::map<std::string, std::set<QString>> read;
    // The rows made once the list is through with them: it fills and trims its margin a moment after it last
    // filled its sight (a fifth of a second on its animation's clock, which frames move on), and the rows it
    // let go are deleted later. The count the same for a third of a second and several turns of the event
    // loop after that, however long a busy machine takes over them; none when it never settled.
    const auto settled_rows = [&]() -> std::optional<int> {
        int made = rows_made(qml.root());
        auto still_since = std::chrono::steady_clock::now();
        int late_turns = 0;
        if (!QTest::qWaitFor(
                [&] {
                    qml.settle();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    const int now = rows_made(qml.root());
                    if (now != made) {
                        made = now;
                        still_since = std::chrono::steady_clock::now();
                        late_turns = 0;
                    } else if (std::chrono::steady_clock::now() - still_since >=
                               std::chrono::milliseconds(300)) {
                        ++late_turns;
                    }
                    return late_turns >= 5;
                },
                20000))
            return std::nullopt;
        return made;
    };
    // Every row is counted at each half screen, as the scroll leaves it; once settled, at every tenth.
    constexpr int kSettledEvery = 10;
    int steps = 0;
    for (; steps < 1000 && !list->property("atYEnd").toBool(); ++steps) {
        list->setProperty("contentY", list->property("contentY").toDouble() + list->height() / 2);
        qml.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_LE(rows_made(qml.root()), kMostRows) << "rows made after " << steps + 1 << " half screens";
        if (steps % kSettledEvery == 0) {
            const auto settled = settled_rows();
            ASSERT_TRUE(settled) << "the rows made never settled after " << steps + 1 << " half screens";
            ASSERT_LE(*settled, kMostRows) << "rows made once settled after " << steps + 1 << " half screens";
        }
        for (const char* id : {"column-room-r250", "column-channel-canal-0", "column-channel-canal-250"}) {
            if (const QString name = drawn_name(id); !name.isEmpty()) read[id].insert(name);
        }
    }
    EXPECT_GT(steps, 40) << "the column is taller than 20 screens";
    const auto settled = settled_rows();
    ASSERT_TRUE(settled) << "the rows made never settled at the end";
    EXPECT_LE(*settled, kMostRows) << "rows made once settled at the end";
    EXPECT_EQ(read, (std::map<std::string, std::set<QString>>{{"column-room-r250", {"Sala 250"}},
                                                              {"column-channel-canal-0", {"canal-0"}},
                                                              {"column-channel-canal-250", {"canal-250"}}}));
    EXPECT_EQ(drawn_name("column-channel-canal-499"), "canal-499");

    // Tab comes in from outside at a line made near the end: the keys go on to the first room, as if every
    // row were made, and Shift+Tab to the last channel, each scrolled into sight.
    for (const auto& [reason, first_stop, name] :
         {std::tuple{Qt::TabFocusReason, "column-room-r0", "Sala 0"},
          std::tuple{Qt::BacktabFocusReason, "column-channel-canal-499", "canal-499"}}) {
        qml.root()->forceActiveFocus();
        find("column-channel-canal-498")->forceActiveFocus(reason);
        qml.settle();
        EXPECT_EQ(focused_name(), first_stop);
        EXPECT_EQ(drawn_name(first_stop), name);
        QTest::keyClick(qml.window(), reason == Qt::TabFocusReason ? Qt::Key_End : Qt::Key_Home);
        qml.settle();
    }

    // Shift+Tab up from the last channel reaches each channel above it in turn, the lines made as they come
    // in from above among them.
    qml.root()->forceActiveFocus();
    find("column-room-r1")->forceActiveFocus(Qt::BacktabFocusReason);
    qml.settle();
    ASSERT_EQ(focused_name(), "column-channel-canal-499");
    for (int i = 498; i >= 440; --i) {
        QTest::keyClick(qml.window(), Qt::Key_Backtab);
        qml.settle();
        ASSERT_EQ(focused_name(), "column-channel-canal-" + std::to_string(i));
        EXPECT_EQ(drawn_name(focused_name()), QString::fromStdString("canal-" + std::to_string(i)));
    }
}

// The column beside a taker of its window's keys: the palette, ended by Escape (the keys go back once that
// key is over), or a menu, which gives them back at once.
constexpr const char* kColumnAndTaker = R"(
    import QtQuick
    import Tavix.Kit
    import Tavix.Guilds
    Item {
        id: root
        required property var column
        property bool taking: false
        property bool atOnce: false
        GuildColumn { column: root.column; height: parent.height }
        FocusScope {
            id: taker
            objectName: "taker"
            x: 300
            width: 100
            height: 40
            Keys.onEscapePressed: {
                if (root.atOnce) keys.giveBackNow()
                root.taking = false
            }
            KeyHolder { id: keys; scope: taker; active: root.taking }
        }
    }
)";

// Keys given back by the palette or a menu land on the very row that held them, deep in a column of a
// thousand channels, ringed and in sight where the list stood: not on the column's first row.
TEST_F(ViewsQmlTest, KeysGivenBackLandOnTheVeryRowDeepInAThousandChannels) {
    show(long_server(2, 1000));
    ColumnView column(guilds.get(), nullptr);
    in_update([&] { column.set_selection(core_guilds::ServerId("g"), std::nullopt); });
    ASSERT_TRUE(qml.load_source(QString::fromLatin1(kColumnAndTaker),
                                {{"column", QVariant::fromValue<QObject*>(&column)}}, {400, 480}))
        << qml.errors().toStdString();
    auto* list = find("column-scroll");
    ASSERT_NE(list, nullptr);
    // Shift+Tab comes in at the last channel; five more go up from there.
    find("column-room-r1")->forceActiveFocus(Qt::BacktabFocusReason);
    qml.settle();
    ASSERT_EQ(focused_name(), "column-channel-canal-999");
    for (int i = 0; i < 5; ++i) press(Qt::Key_Backtab);
    ASSERT_EQ(focused_name(), "column-channel-canal-994");
    for (const bool at_once : {false, true}) {
        SCOPED_TRACE(at_once ? "a menu" : "the palette");
        qml.root()->setProperty("atOnce", at_once);
        const double stood = list->property("contentY").toDouble();
        qml.root()->setProperty("taking", true);
        qml.settle();
        ASSERT_EQ(focused_name(), "taker");
        press(Qt::Key_Escape);
        EXPECT_EQ(focused_name(), "column-channel-canal-994");
        EXPECT_EQ(list->property("contentY").toDouble(), stood) << "the list moved";
        EXPECT_TRUE(one_ring_in_sight(qml, list));
    }
}

// Shift+Tab coming back into a thousand-channel column whose last row held the keys before they left (End,
// then Tab out to the header): that row is ringed again, its ring drawn whole, as from higher up.
TEST_F(ViewsQmlTest, ShiftTabBackOntoTheLastRowDrawsItsRingWhole) {
    show(long_server(2, 1000));
    ColumnView column(guilds.get(), nullptr);
    auto* list = load_long_column(column);
    ASSERT_NE(list, nullptr);
    find("column-room-r0")->forceActiveFocus(Qt::TabFocusReason);
    qml.settle();
    for (const char* from : {"column-channel-canal-999", "column-channel-canal-998"}) {
        SCOPED_TRACE(std::string("Shift+Tab lands on ") + from);
        press(Qt::Key_End);
        ASSERT_EQ(focused_name(), "column-channel-canal-999");
        ASSERT_TRUE(one_ring_in_sight(qml, list));
        qml.root()->forceActiveFocus();
        qml.settle();
        find(from)->forceActiveFocus(Qt::BacktabFocusReason);
        qml.settle();
        EXPECT_EQ(focused_name(), "column-channel-canal-999");
        EXPECT_TRUE(one_ring_in_sight(qml, list));
    }
}

// Page Down, Page Up, Home and End in a long column: after each key exactly one ring is drawn, on the row
// that holds the keys, wholly in sight, also where the row that held them before is back in sight.
TEST_F(ViewsQmlTest, PageKeysHomeAndEndInTheColumnLeaveOneRingInSight) {
    show(long_server(500, 500));
    ColumnView column(guilds.get(), nullptr);
    auto* list = load_long_column(column);
    ASSERT_NE(list, nullptr);
    find("column-room-r0")->forceActiveFocus(Qt::TabFocusReason);
    qml.settle();
    ASSERT_TRUE(one_ring_in_sight(qml, list));
    const Qt::Key keys[] = {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_PageUp,
                            Qt::Key_PageUp,   Qt::Key_End,      Qt::Key_PageUp, Qt::Key_PageDown,
                            Qt::Key_Home,     Qt::Key_End,      Qt::Key_Home,   Qt::Key_PageDown};
    int step = 0;
    for (const Qt::Key key : keys) {
        const double stood = list->property("contentY").toDouble();
        press(key);
        EXPECT_TRUE(one_ring_in_sight(qml, list)) << "key " << step << ": " << QTest::toString(key);
        if (key == Qt::Key_PageDown) {
            EXPECT_GT(list->property("contentY").toDouble(), stood) << "key " << step << " scrolled nothing";
        }
        ++step;
    }
    press(Qt::Key_End);
    EXPECT_EQ(focused_name(), "column-channel-canal-499");
    press(Qt::Key_Home);
    EXPECT_EQ(focused_name(), "column-room-r0");
}

// Scrolled away by the wheel from the row that holds the keys, the column takes them before that row is
// out of sight or gone: Space then joins no room out of sight, Down scrolls the list by a line and rings
// its own edge, Tab goes on from a row in sight where the list stands, and Page Down rings a row in sight.
TEST_F(ViewsQmlTest, ScrolledAwayFromTheFocusedRowTheColumnTakesTheKeysFirst) {
    show(long_server(500, 500));
    ColumnView column(guilds.get(), nullptr);
    std::vector<core_guilds::Intent> intents;
    auto subscription = framework::subscribe<core_guilds::Intent>(
        column, [&](const core_guilds::Intent& i) { intents.push_back(i); });
    auto* list = load_long_column(column);
    ASSERT_NE(list, nullptr);
    // Just out of sight the row is still made; twenty screens down it is gone.
    for (const bool far : {false, true}) {
        SCOPED_TRACE(far ? "far" : "just out of sight");
        press(Qt::Key_Home);
        auto* row = find("column-room-r0");
        row->forceActiveFocus(Qt::TabFocusReason);
        qml.settle();
        ASSERT_EQ(focused_name(), "column-room-r0");
        const double below = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height())).bottom();
        list->setProperty("contentY",
                          list->property("contentY").toDouble() + (far ? 20 * list->height() : below + 16));
        qml.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qml.settle();
        press(Qt::Key_Space);
        ASSERT_TRUE(framework::run_until_idle());
        EXPECT_TRUE(intents.empty()) << "Space joined a room out of sight";
        intents.clear();
        const double wheeled = list->property("contentY").toDouble();
        press(Qt::Key_Down);
        EXPECT_GT(list->property("contentY").toDouble(), wheeled) << "Down scrolled nothing";
        EXPECT_EQ(qml.window()->activeFocusItem(), list) << focused_name();
        std::vector<QQuickItem*> rings;
        rings_shown(qml.root(), rings);
        ASSERT_EQ(rings.size(), 1u) << "after Down";
        EXPECT_EQ(rings.front()->objectName(), "column-scroll-ring");
        // Drawn on the list's edge, inside it: its band against the list's own surface beside it.
        const QImage shot = qml.grab();
        const auto at = [&](qreal x) {
            return shot.pixelColor(list->mapToScene({x, list->height() / 2}).toPoint());
        };
        EXPECT_GE(ui_kit::contrast_ratio(at(1), at(6)), ui_kit::kRingContrast) << "no ring drawn on the list";
        const double stood = list->property("contentY").toDouble();
        press(Qt::Key_Tab);
        EXPECT_TRUE(one_ring_in_sight(qml, list));
        // A row at the fold is scrolled in whole: less than a screen.
        EXPECT_NEAR(list->property("contentY").toDouble(), stood, list->height() / 2)
            << "Tab went back to the row";
        list->forceActiveFocus(Qt::OtherFocusReason);
        press(Qt::Key_PageDown);
        EXPECT_TRUE(one_ring_in_sight(qml, list)) << "Page Down from the list";
    }
}

// A Home taller than its place (a short window with many live rooms): the wheel scrolls it, each control
// Tab reaches is drawn whole in sight, and End shows the last row of "For you".
TEST_F(ViewsQmlTest, HomeScrollsToItsLastRowAndFollowsTheKeys) {
    constexpr int kRooms = 64;
    constexpr int kChannels = 8;
    std::vector<Room> rooms;
    std::vector<Channel> channels;
    Activities activities;
    for (int i = 0; i < kRooms; ++i) {
        Room live("sala-" + std::to_string(i), "Sala " + std::to_string(i));
        live.people = {member("bruno")};
        rooms.push_back(std::move(live));
    }
    for (int i = 0; i < kChannels; ++i) channels.emplace_back("c" + std::to_string(i), "");
    show(people({server("g", "Games", std::move(rooms), std::move(channels))}));
    for (int i = 0; i < kChannels; ++i)
        activities.push_back(unread("g", ("c" + std::to_string(i)).c_str(), 3, "news"));
    auto source = std::make_shared<ThreadsSource>();
    source->answers.push_back(std::move(activities));
    auto background = std::make_shared<HeldExecutor>();
    HomeView home(guilds.get(), source, background, nullptr);
    in_update([&] { home.set_visible(true); });
    background->run(0);
    // The centre of a 1200x560 window beside the rail and the column.
    load("HomePage", "home", &home, {904, 560});
    ASSERT_EQ(home.for_you_body(), "rows");
    auto* page = find("home");
    ASSERT_NE(page, nullptr);
    const QRectF shown = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
    const auto drawn_whole = [&](const QQuickItem* item) {
        return item != nullptr && item->isVisible() &&
               shown.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    };

    const auto* transmit = find("home-transmit");
    const auto top_of_transmit = [&] { return transmit->mapToScene(QPointF(0, 0)).y(); };
    const double resting = top_of_transmit();
    const QPointF middle = shown.center();
    QWheelEvent wheel(middle, middle, QPoint(0, -120), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(qml.window(), &wheel);
    EXPECT_TRUE(QTest::qWaitFor([&] { return top_of_transmit() < resting; }, 5000))
        << "the wheel moved nothing";

    find("home-transmit")->forceActiveFocus(Qt::TabFocusReason);
    std::set<std::string> reached;
    for (int step = 0; step < 4 * kRooms && reached.size() < kHomeRoomCardsShown + kChannels; ++step) {
        press(Qt::Key_Tab);
        const std::string name = focused_name();
        if (!name.starts_with("home-join-") && !name.starts_with("home-unread-")) continue;
        reached.insert(name);
        EXPECT_TRUE(drawn_whole(qml.window()->activeFocusItem())) << name << " is out of sight";
    }
    EXPECT_EQ(reached.size(), kHomeRoomCardsShown + kChannels);

    find("home-transmit")->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_End);
    const std::string last = "home-unread-g-c" + std::to_string(kChannels - 1);
    EXPECT_TRUE(drawn_whole(find(last.c_str()))) << last << " after End";
    screenshot("home-scrolled-to-its-end");
}

// The signed-out block stands in the middle of the page's content, at two widths and in both languages.
TEST_F(ViewsQmlTest, TheSignInBlockIsCentredOnThePage) {
    show(people({}, false));
    HomeView home(guilds.get(), std::make_shared<ThreadsSource>(), std::make_shared<HeldExecutor>(), nullptr);
    in_update([&] { home.set_access(HomeAccess::SignIn); });
    load("HomePage", "home", &home, {1120, 700});
    auto* page = find("home");
    for (const auto language : {core_i18n::Language::PtBr, core_i18n::Language::EnUs}) {
        framework::update([&] { ui_kit::i18n::translations().set_language(language); });
        framework::run_until_idle();
        for (const int width : {1120, 640}) {
            page->setWidth(width);
            qml.polish();
            qml.settle();
            // The page's content: the header row above the block spans it.
            auto* content = find("home-transmit")->parentItem();
            const QRectF row = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
            for (const char* part : {"home-access-mascot", "home-access-status", "home-sign-in"}) {
                auto* item = find(part);
                ASSERT_TRUE(item != nullptr && item->isVisible()) << part;
                const QRectF drawn = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                EXPECT_NEAR(drawn.center().x(), row.center().x(), 2.0)
                    << part << " at " << width << " px: the content runs " << row.left() << " to "
                    << row.right();
            }
        }
    }
}

// The three views side by side, as the window places them, over the example community.
constexpr const char* kWindow = R"(
    import QtQuick
    import Tavix.Kit
    import Tavix.Guilds
    Row {
        required property var rail
        required property var column
        required property var home
        GuildRail { rail: parent.rail; height: parent.height }
        GuildColumn { column: parent.column; height: parent.height }
        HomePage { home: parent.home; height: parent.height; width: parent.width - x }
    }
)";

// Every room block of the example's first server, the person in its first room beside two who stream, in
// windows of 1280 and 800 px (the column has its own width in both) and in both languages: the summary is
// drawn whole ("você está aqui, 2 ao vivo"), and the name takes all the rest of the header, cut with an
// ellipsis only where that is too short for it, as the joined room's is.
TEST_F(ViewsQmlTest, ARoomsSummaryIsDrawnWholeAndItsNameTakesTheRest) {
    auto example = core_guilds::build_example_data();
    auto snapshot = example->snapshot();
    ASSERT_TRUE(snapshot.has_value());
    auto& server = snapshot->servers.front();
    ASSERT_FALSE(server.rooms.empty());
    auto& joined = server.rooms.front();
    joined.people.push_back({*snapshot->me, true, false});
    const std::string joined_block = "column-room-" + joined.id.text();
    std::vector<std::string> blocks;
    for (const auto& room : server.rooms) blocks.push_back("column-room-" + room.id.text());
    const auto server_id = server.id;
    const auto room_id = joined.id;
    show(std::move(*snapshot));
    auto background = std::make_shared<HeldExecutor>();
    RailView rail(guilds.get(), nullptr);
    ColumnView column(guilds.get(), nullptr);
    HomeView home(guilds.get(), example, background, nullptr);
    in_update([&] {
        guilds->set_room(core_guilds::JoinedRoom{server_id, room_id});
        column.set_selection(server_id, std::nullopt);
    });
    const QVariantMap views{{"rail", QVariant::fromValue<QObject*>(&rail)},
                            {"column", QVariant::fromValue<QObject*>(&column)},
                            {"home", QVariant::fromValue<QObject*>(&home)}};
    ASSERT_TRUE(qml.load_source(QString::fromLatin1(kWindow), views, {1280, 760}))
        << qml.errors().toStdString();
    const auto right_of = [](const QQuickItem* item) {
        return item->mapToScene(QPointF(item->width(), 0)).x();
    };
    const auto left_of = [](const QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).x(); };
    // The texts change with the language and are laid out once before the next change, as when a frame
    // comes between them: a layout that took the new hints of a layout it holds as its own doing would
    // count each round towards a polish loop and, at the third, stop arranging with a warning.
    for (const auto language : {core_i18n::Language::PtBr, core_i18n::Language::EnUs,
                                core_i18n::Language::PtBr, core_i18n::Language::EnUs}) {
        speak(language);
        qml.polish_round();
    }
    for (const int width : {1280, 800}) {
        qml.root()->setWidth(width);
        for (const auto language : {core_i18n::Language::PtBr, core_i18n::Language::EnUs}) {
            SCOPED_TRACE(std::string(core_i18n::Language(language).tag()) + " at " + std::to_string(width));
            speak(language);
            qml.polish();
            qml.settle();
            int drawn = 0;
            for (const auto& block : blocks) {
                SCOPED_TRACE(block);
                auto* name = find((block + "-name").c_str());
                auto* summary = find((block + "-summary").c_str());
                if (name == nullptr || summary == nullptr) continue;  // below the fold
                ++drawn;
                const auto wanted =
                    role_of(*column.line_rows(), QString::fromStdString(block), "summary").toString();
                EXPECT_EQ(summary->property("text").toString(), wanted);
                EXPECT_FALSE(summary->property("truncated").toBool());
                EXPECT_GE(summary->width() + 0.5, summary->implicitWidth()) << "the summary is cut";
                const auto* header = find(block.c_str());
                EXPECT_LE(right_of(summary), right_of(header) - 8) << "the summary runs past its header";
                // The name reaches the gap before the summary: it is never given less than the row's rest.
                EXPECT_NEAR(right_of(name) + 8, left_of(summary), 1.0)
                    << "the name is narrower than its room";
                if (block == joined_block) {
                    EXPECT_TRUE(wanted.startsWith(ui_kit::i18n::t("guilds.you_are_here") + ", "))
                        << wanted.toStdString();
                    EXPECT_TRUE(name->property("truncated").toBool())
                        << "the joined room's name is drawn " << name->width() << " of "
                        << name->implicitWidth() << " px beside its summary";
                } else {
                    EXPECT_EQ(name->property("truncated").toBool(),
                              name->implicitWidth() > name->width() + 0.5);
                }
            }
            EXPECT_GE(drawn, 2);
        }
    }
}

// People with names too long for the column, live with their microphones off: each name is cut inside
// its room's card, nothing of it is drawn past its box, and the mark and the live badge after it are drawn
// inside the card.
TEST_F(ViewsQmlTest, ALongNameInARoomsCardIsCutAndItsLiveBadgeStaysInTheCard) {
    Snapshot snapshot;
    Room lobby("lobby", "Lobby");
    for (const auto& name : test_support::kOddNames) {
        const std::string id = std::string("p") + std::to_string(snapshot.people.size());
        snapshot.people.emplace_back(id, name.text);
        lobby.people.push_back({core_guilds::PersonId(id), false, true});
    }
    snapshot.servers.push_back(server("g", "Games", {std::move(lobby)}, {channel("general")}));
    show(std::move(snapshot));
    ColumnView column(guilds.get(), nullptr);
    in_update([&] { column.set_selection(core_guilds::ServerId("g"), std::nullopt); });
    load("GuildColumn", "column", &column, {240, 480});
    screenshot("column-long-names");
    auto* card = find("column-room-lobby");
    ASSERT_NE(card, nullptr);
    card = card->parentItem()->parentItem();  // the header's column, then the card
    const QImage shot = qml.grab();
    for (std::size_t i = 0; i < std::size(test_support::kOddNames); ++i) {
        SCOPED_TRACE(test_support::kOddNames[i].kind);
        const std::string row_id = "column-person-p" + std::to_string(i);
        auto* row = find(row_id.c_str());
        auto* name = find((row_id + "-name").c_str());
        auto* badge = find((row_id + "-live").c_str());
        ASSERT_TRUE(row != nullptr && name != nullptr && badge != nullptr);
        EXPECT_TRUE(test_support::label_fits(name, row));
        EXPECT_TRUE(name->property("truncated").toBool()) << "drawn whole in a column";
        EXPECT_TRUE(test_support::wholly_inside(badge, card));
        EXPECT_TRUE(test_support::wholly_inside(badge, row));
        // Drawn: nothing of the name in the gap after its box, and the badge's live dot inside the card.
        const QRectF box = test_support::scene_box(name);
        const QColor ground = shot.pixelColor(QPointF(box.right() + 2, box.top()).toPoint());
        for (int x = static_cast<int>(box.right()) + 2; x < static_cast<int>(box.right()) + 6; ++x) {
            for (int y = static_cast<int>(box.top()); y < static_cast<int>(box.bottom()); ++y)
                ASSERT_EQ(shot.pixelColor(x, y), ground)
                    << "the name is drawn past its box at " << x << "," << y;
        }
        const QColor ink = badge->property("ink").value<QColor>();
        const QRect badge_box = test_support::scene_box(badge).toRect();
        int dot = 0;
        for (int x = badge_box.left(); x <= badge_box.right(); ++x) {
            for (int y = badge_box.top(); y <= badge_box.bottom(); ++y) dot += shot.pixelColor(x, y) == ink;
        }
        EXPECT_GT(dot, 4) << "no live dot drawn in the badge";
    }
}

TEST_F(ViewsQmlTest, TheExampleCommunityInBothLanguagesAndBothThemes) {
    auto example = core_guilds::build_example_data();
    auto snapshot = example->snapshot();
    ASSERT_TRUE(snapshot.has_value());
    const auto first = snapshot->servers.front().id;
    show(std::move(*snapshot));
    auto background = std::make_shared<HeldExecutor>();
    RailView rail(guilds.get(), nullptr);
    ColumnView column(guilds.get(), nullptr);
    HomeView home(guilds.get(), example, background, nullptr);
    in_update([&] {
        rail.set_selection(RailSelection::home());
        column.set_selection(first, std::nullopt);
        home.set_visible(true);
    });
    background->run(0);
    const QVariantMap views{{"rail", QVariant::fromValue<QObject*>(&rail)},
                            {"column", QVariant::fromValue<QObject*>(&column)},
                            {"home", QVariant::fromValue<QObject*>(&home)}};
    ASSERT_TRUE(qml.load_source(QString::fromLatin1(kWindow), views, {1280, 760}))
        << qml.errors().toStdString();
    using core_i18n::Language;
    using ui_kit::tokens::Appearance;
    for (const auto language : {Language::PtBr, Language::EnUs}) {
        for (const auto appearance : {Appearance::Light, Appearance::Dark}) {
            speak(language);
            in_update([&] { ui_kit::theme::set_appearance(appearance); });
            qml.settle();
            expect_ids({"rail", "rail-home", "column", "home", "home-rooms"});
            EXPECT_NE(find(("rail-server-" + first.text()).c_str()), nullptr);
            EXPECT_EQ(home.for_you_body(), "rows");
            const std::string name = std::string("window-") +
                                     std::string(core_i18n::Language(language).tag()) +
                                     (appearance == Appearance::Dark ? "-dark" : "-light");
            screenshot(name.c_str());
        }
    }
}

// A rail of more servers than a short window has room for: Tab and Shift+Tab over every server each leave
// one ring, wholly in sight in the server list, on the server that holds the keys.
TEST_F(ViewsQmlTest, EachServerTheKeysReachIsRingedWholeInAShortRail) {
    constexpr int kServers = 12;
    show(many_servers(kServers));
    RailView rail(guilds.get(), nullptr);
    load("GuildRail", "rail", &rail, {56, 360});
    auto* list = find("rail-servers");
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->property("contentHeight").toDouble(), 2 * list->height()) << "the rail does not overflow";

    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        find(key == Qt::Key_Tab ? "rail-home" : "rail-search")->forceActiveFocus(Qt::TabFocusReason);
        qml.settle();
        std::set<std::string> reached;
        for (int step = 0; step < kServers + 2; ++step) {
            press(key);
            const std::string name = focused_name();
            if (!name.starts_with("rail-server-") && name != "rail-add") continue;
            reached.insert(name);
            EXPECT_TRUE(one_ring_in_sight(qml, list)) << "step " << step;
        }
        EXPECT_EQ(reached.size(), kServers + 1u) << "not every server was reached";
    }
}

// The wheel scrolls a rail taller than its place; scrolled away from the server that holds the keys, the
// list takes them before that server is out of sight, so Space opens no server out of sight.
TEST_F(ViewsQmlTest, TheWheelScrollsTheRailAndTakesTheKeysFromAServerItHides) {
    show(many_servers(12));
    RailView rail(guilds.get(), nullptr);
    std::vector<RailEvent> events;
    auto subscription =
        framework::subscribe<RailEvent>(rail, [&](const RailEvent& e) { events.push_back(e); });
    load("GuildRail", "rail", &rail, {56, 360});
    auto* list = find("rail-servers");
    auto* first = find("rail-server-s0");
    ASSERT_TRUE(list != nullptr && first != nullptr);
    first->forceActiveFocus(Qt::TabFocusReason);
    qml.settle();
    const auto first_in_sight = [&] {
        const QRectF box = first->mapRectToItem(list, QRectF(0, 0, first->width(), first->height()));
        return box.bottom() > 0 && box.top() < list->height();
    };
    const QPointF middle = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    for (int turn = 0; turn < 20 && first_in_sight(); ++turn) {
        const double stood = list->property("contentY").toDouble();
        QWheelEvent wheel(middle, middle, QPoint(0, -120), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(qml.window(), &wheel);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("contentY").toDouble() > stood; }, 5000))
            << "the wheel moved nothing";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->property("moving").toBool(); }, 5000));
        if (!first_in_sight()) break;
        EXPECT_EQ(focused_name(), "rail-server-s0") << "the keys left a server still in sight";
    }
    ASSERT_FALSE(first_in_sight()) << "the wheel never scrolled the first server away";
    EXPECT_NE(focused_name(), "rail-server-s0") << "the keys stayed on a server out of sight";
    press(Qt::Key_Space);
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_TRUE(events.empty()) << "Space opened a server out of sight";
}

}  // namespace
}  // namespace feature_guilds::testing
