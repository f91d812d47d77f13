#include <QtQml/qqmlextensionplugin.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>

#include "app/shell/caret_rest.h"
#include "app/shell/shell_qml_plugins.h"
#include "app/shell/tests/shell_fixture.h"
#include "perf/frame_journal.h"
#include "perf/quick/frame_feed.h"
#include "platform/log_capture.h"
#include "test_support/item_search.h"
#include "test_support/label_fit.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/contrast.h"
#include "ui_kit/tests/held_key.h"

namespace app::shell::testing {
namespace {

// The root drawn into the Shell's own window, as the main window does.
class ShellRootTest : public ShellTest {
protected:
    void load(int width, std::optional<ShellStart> custom = std::nullopt) {
        if (custom) {
            make_shell(width, std::move(*custom), false);
        } else {
            make_shell(width);
        }
        settle();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        ui_kit::install_asset_images(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavix/Shell/qml/ShellRoot.qml")));
        QObject* object = component.createWithInitialProperties(
            {{"shell", QVariant::fromValue(static_cast<QObject*>(shell.get()))}});
        ASSERT_NE(object, nullptr) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(object));
        root->setParentItem(window->contentItem());
        root->setSize(window->size());
        window->show();
        settle();
    }
    void TearDown() override {
        root.reset();
        ShellTest::TearDown();
    }
    QQuickItem* find(const char* name) const {
        return root->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    // The settings page in a window tall enough to show all of it.
    void open_settings() {
        window->resize(1200, 2800);
        root->setSize(window->size());
        in_update([&] { shell->navigate(CenterView::Settings); });
    }
    void click_element(const char* name) {
        auto* item = test_support::find_item(root.get(), QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        // The left end: a switch's or radio item's indicator, inside a button.
        const auto point = item->mapToScene(QPointF(item->height() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, point);
        settle();
    }
    [[nodiscard]] std::filesystem::path settings_file() const {
        return platform::settings_path(platform::Folders::under(temp.path()).config);
    }
    void press_at(QQuickItem* item) {
        const auto centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre);
        settle();
    }
    // A click as a person makes it: the program runs between the press and the release.
    void click_slowly(QQuickItem* item) {
        const auto centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(window.get(), Qt::LeftButton, {}, centre);
        settle();
        QTest::qWait(100);
        settle();
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, centre);
        settle();
    }
    static QRect scene_rect(const QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
    }
    // How much the ring's right side, right of `item`, stands out from `surface` on `shot`: its outer 2 px,
    // the last drawn other than the surface within 5 px (the 1 px gap inside them is the ring's own surface
    // colour, which stands out from a dark backdrop whatever the ring's colour); 1 where no ring is drawn.
    static double ring_contrast(const QImage& shot, const QQuickItem* item, const QColor& surface) {
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const int y = static_cast<int>(box.center().y());
        const int edge = static_cast<int>(box.right());
        int outer = edge + 5;
        while (outer > edge && shot.pixelColor(outer, y) == surface) --outer;
        if (outer == edge) return 1;
        return std::max(ui_kit::contrast_ratio(shot.pixelColor(outer, y), surface),
                        ui_kit::contrast_ratio(shot.pixelColor(outer - 1, y), surface));
    }
    // Opens the palette and picks the first of its rows that `wanted` takes, as its Enter does after a key:
    // this window draws no dialogs.
    template <typename Wanted>
    void pick_in_palette(Wanted wanted) {
        in_update([&] { shell->open_palette(); });
        auto* palette = shell->palette();
        ASSERT_NE(palette, nullptr);
        const auto shown = palette->shown();
        const auto row = std::ranges::find_if(
            shown, [&](const app::palette::PaletteItem& item) { return wanted(item.pick.value); });
        ASSERT_NE(row, shown.end());
        QTest::keyClick(window.get(), Qt::Key_Shift);
        palette->confirm(static_cast<int>(row - shown.begin()));
        settle();
    }
    // The countdown over the page shown now, started by the keys from the bar's stream button.
    void count_down_by_the_keys() {
        auto* stream = test_support::find_item(root.get(), "room-transmit");
        ASSERT_NE(stream, nullptr);
        stream->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window.get(), Qt::Key_Shift);
        in_update([&] { shell->transmit().open_sheet(window.get()); });
        in_update([&] {
            shell->transmit().select_source("tela-1");
            shell->transmit().confirm();
        });
    }
    [[nodiscard]] bool idle() const {
        return std::holds_alternative<feature_room::TransmitState::Idle>(shell->transmit().state().value);
    }
    [[nodiscard]] std::string holder_name() const {
        const QQuickItem* holder = window->activeFocusItem();
        return holder != nullptr ? holder->objectName().toStdString() : "nothing";
    }

    // The drawn toast whose message is `message`, or nullptr: what the list shows, not what it holds.
    QQuickItem* drawn_toast(const QString& message) {
        auto* list = find("toasts");
        if (list == nullptr) return nullptr;
        // The list is as high as its content: each new height lets it make the next delegate.
        QMetaObject::invokeMethod(list, "forceLayout");
        settle();
        auto* content = list->property("contentItem").value<QQuickItem*>();
        if (content == nullptr) return nullptr;
        for (auto* delegate : content->childItems()) {
            auto* text = test_support::find_item(delegate, "toast-message");
            if (text != nullptr && text->property("text").toString() == message) return delegate;
        }
        return nullptr;
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickItem> root;
};

TEST_F(ShellRootTest, WideWindowShowsEveryPart) {
    load(1200);
    for (const char* id :
         {"shell", "lockup", "rail-light", "column-light", "center", "room-bar", "page-messages"}) {
        EXPECT_NE(find(id), nullptr) << id;
    }
    EXPECT_EQ(find("navigation"), nullptr);
    auto* announcement = find("sound-announcement");
    ASSERT_NE(announcement, nullptr);
    EXPECT_EQ(announcement->width(), 0);
    EXPECT_EQ(announcement->height(), 0);
}

TEST_F(ShellRootTest, NarrowOverlayOpensOverTheCentreAndAPressOutsideClosesIt) {
    load(800);
    EXPECT_EQ(find("column-light"), nullptr);
    EXPECT_EQ(find("navigation"), nullptr);
    in_update([&] { shell->open_navigation(); });
    auto* overlay = find("navigation");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->hasActiveFocus());
    EXPECT_DOUBLE_EQ(overlay->mapToItem(find("body"), QPointF(0, 0)).x(), find("rail-light")->width());

    QTest::keyClick(window.get(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(shell->navigation_open());
    EXPECT_EQ(find("navigation"), nullptr);

    in_update([&] { shell->open_navigation(); });
    press_at(find("navigation"));
    EXPECT_TRUE(shell->navigation_open()) << "a press inside keeps it";
    press_at(find("rail-light"));
    EXPECT_FALSE(shell->navigation_open());
}

// At 720 px the overlay opened from the panel button holds the keys: the first Tab lands in it and every
// Tab after stays there, a key pressed while the focus was put on the conversation beneath reaches nothing
// there, and Escape, in the overlay or through the window's binding, gives the keys back to the panel
// button with its ring.
TEST_F(ShellRootTest, TheNarrowOverlayHoldsTheKeysAndEscapeGivesThemBackToItsButton) {
    source->pages["a"] = {core_guilds::Message("m1", "ana", "09:00", "bom dia")};
    load(720);
    auto& view = shell->messages_view();
    ASSERT_TRUE(view.loaded());
    auto* opener = test_support::find_item(root.get(), QStringLiteral("open-navigation"));
    ASSERT_TRUE(opener != nullptr && opener->isVisible());
    opener->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window.get(), Qt::Key_Return);
    settle();
    auto* overlay = find("navigation");
    ASSERT_NE(overlay, nullptr) << "Enter on the panel button opens the overlay";
    const auto in_overlay = [&] {
        QQuickItem* item = window->activeFocusItem();
        return item != nullptr && overlay->isAncestorOf(item) && item->isVisible();
    };
    std::set<QString> stops;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(window.get(), Qt::Key_Tab, i % 3 == 2 ? Qt::ShiftModifier : Qt::NoModifier);
        settle();
        ASSERT_TRUE(in_overlay()) << "Tab " << i << " left the overlay for "
                                  << window->activeFocusItem()->objectName().toStdString();
        stops.insert(window->activeFocusItem()->objectName());
    }
    EXPECT_TRUE(std::ranges::any_of(stops, [](const QString& name) {
        return name.startsWith("column-channel-");
    })) << "its channels are reached";

    auto* composer = find("composer");
    ASSERT_NE(composer, nullptr);
    composer->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_X);
    settle();
    EXPECT_TRUE(view.channel_draft().isEmpty()) << "the composer beneath the overlay took a letter";
    EXPECT_TRUE(in_overlay());

    // Escape in the overlay, and the window's Escape binding, which closes it through the Shell.
    for (const bool binding : {false, true}) {
        if (binding) {
            QTest::keyClick(window.get(), Qt::Key_Return);
            settle();
            ASSERT_TRUE(shell->navigation_open());
            in_update([&] { shell->close_navigation(); });
        } else {
            QTest::keyClick(window.get(), Qt::Key_Escape);
        }
        settle();
        EXPECT_FALSE(shell->navigation_open());
        EXPECT_EQ(window->activeFocusItem(), opener)
            << "the keys went to " << window->activeFocusItem()->objectName().toStdString();
        EXPECT_TRUE(opener->property("visualFocus").toBool()) << "the panel button holds the keys unringed";
    }
}

// The narrow overlay's Tab stops, top to bottom, and how many of them are drawn ringed: the ring's 2 px
// band lies 3 to 1 px outside a stop, here left of its middle, in a colour that stands out from the column.
struct OverlayStops {
    std::vector<QQuickItem*> stops;
    int ringed = 0;
};
OverlayStops overlay_stops(QQuickWindow& window, QQuickItem& overlay) {
    // A frame first: its polish lays the column's list out, which makes its lines.
    const QImage shot = window.grabWindow();
    OverlayStops found;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (!item->isVisible()) return;
        if (item->activeFocusOnTab() && item->isEnabled()) found.stops.push_back(item);
        for (QQuickItem* child : item->childItems()) collect(child);
    };
    collect(&overlay);
    std::ranges::sort(found.stops, {}, [](QQuickItem* stop) { return stop->mapToScene({0, 0}).y(); });
    const auto* column = test_support::find_item(&overlay, QStringLiteral("column"));
    const QColor surface = column->property("color").value<QColor>();
    for (QQuickItem* stop : found.stops) {
        const QPoint band = stop->mapToScene(QPointF(-2, stop->height() / 2)).toPoint();
        const QPoint beyond = stop->mapToScene(QPointF(-5, stop->height() / 2)).toPoint();
        if (!shot.rect().contains(band)) continue;
        const QColor drawn = shot.pixelColor(band);
        if (ui_kit::contrast_ratio(drawn, surface) >= ui_kit::kRingContrast &&
            drawn != shot.pixelColor(beyond))
            ++found.ringed;
    }
    return found;
}

// At 720 and 800 px the column opened over the centre by Enter on the panel button puts the keys on its
// first stop, ringed, the one ring drawn in it: Enter there joins its room at once, and Shift+Tab from there
// goes round to its last stop. Opened by a click, it rings nothing until a key, which puts the keys on its
// first stop the same way and does nothing else.
class NarrowOverlayTest : public ShellRootTest,
                          public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(NarrowOverlayTest, OpenedByTheKeysItRingsItsFirstStopAndEnterThereActs) {
    const auto [width, by_keys] = GetParam();
    load(width);
    auto* opener = test_support::find_item(root.get(), QStringLiteral("open-navigation"));
    ASSERT_TRUE(opener != nullptr && opener->isVisible());
    if (by_keys) {
        opener->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window.get(), Qt::Key_Return);
        settle();
    } else {
        click_slowly(opener);
    }
    auto* overlay = find("navigation");
    ASSERT_NE(overlay, nullptr) << "the overlay did not open";
    OverlayStops seen = overlay_stops(*window, *overlay);
    ASSERT_GE(seen.stops.size(), 3U);
    QQuickItem* first = seen.stops.front();
    const CenterView before = shell->center();
    if (!by_keys) {
        EXPECT_EQ(seen.ringed, 0) << "opened by a click, a ring shows";
        QTest::keyClick(window.get(), Qt::Key_Down);
        settle();
        seen = overlay_stops(*window, *overlay);
        EXPECT_EQ(shell->center(), before) << "the first key acted";
    }
    EXPECT_EQ(holder_name(), first->objectName().toStdString()) << "the keys are not on the first stop";
    EXPECT_EQ(seen.ringed, 1) << "not one ring in the overlay";

    QTest::keyClick(window.get(), Qt::Key_Tab, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(holder_name(), seen.stops.back()->objectName().toStdString()) << "Shift+Tab from the first";
    QTest::keyClick(window.get(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(holder_name(), first->objectName().toStdString()) << "Tab from the last";

    QTest::keyClick(window.get(), Qt::Key_Return);
    settle();
    EXPECT_EQ(shell->center(), CenterView::Room) << "Enter on its first stop did not join its room";
}

INSTANTIATE_TEST_SUITE_P(WidthsAndOpeners, NarrowOverlayTest,
                         ::testing::Combine(::testing::Values(720, 800), ::testing::Bool()),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "ByEnter" : "ByAClick");
                         });

// In the overlay of a server with more channels than it shows, Shift+Tab from its first stop goes round to
// its last channel, scrolled into sight and the one ring drawn, and Tab from there back to its first stop,
// as if every line of the list were made.
TEST_F(ShellRootTest, TabRoundTheNarrowOverlaysEndsReachesItsFirstAndLastLines) {
    auto snapshot = two_servers();
    for (int i = 0; i < 80; ++i) snapshot.servers[0].channels.emplace_back("c" + std::to_string(i), "");
    source->data = snapshot;
    load(720);
    auto* opener = test_support::find_item(root.get(), QStringLiteral("open-navigation"));
    ASSERT_NE(opener, nullptr);
    opener->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window.get(), Qt::Key_Return);
    settle();
    auto* overlay = find("navigation");
    ASSERT_NE(overlay, nullptr);
    const std::string first = holder_name();
    ASSERT_EQ(first, "column-room-r1");
    const QRectF shown = overlay->mapRectToScene(QRectF(0, 0, overlay->width(), overlay->height()));
    for (const auto& [modifier, wanted] : {std::pair{Qt::ShiftModifier, std::string("column-channel-c79")},
                                           std::pair{Qt::NoModifier, first}}) {
        SCOPED_TRACE(wanted);
        QTest::keyClick(window.get(), Qt::Key_Tab, modifier);
        settle();
        const OverlayStops seen = overlay_stops(*window, *overlay);
        EXPECT_EQ(holder_name(), wanted);
        const QQuickItem* holder = window->activeFocusItem();
        EXPECT_TRUE(shown.contains(holder->mapRectToScene(QRectF(0, 0, holder->width(), holder->height()))))
            << "out of sight";
        EXPECT_EQ(seen.ringed, 1);
    }
}

// What the pointer hovers over the narrow overlay: the overlay alone, never what it covers, or a
// tooltip or a highlight beneath it would stay. Beneath it lies a probe that takes hover wherever it
// is not covered.
TEST_F(ShellRootTest, TheNarrowOverlayTakesTheHoverFromWhatLiesBeneathIt) {
    load(800);
    in_update([&] { shell->open_navigation(); });
    auto* overlay = find("navigation");
    ASSERT_NE(overlay, nullptr);
    QQuickItem* holder = overlay->parentItem()->parentItem();
    // Low in the overlay, below the column's own rows.
    const QPoint inside = overlay->mapToScene(QPointF(overlay->width() / 2, overlay->height() - 8)).toPoint();
    QQmlComponent probe_component(&engine);
    probe_component.setData("import QtQuick\nMouseArea { anchors.fill: parent; hoverEnabled: true }", QUrl());
    std::unique_ptr<QQuickItem> probe(qobject_cast<QQuickItem*>(probe_component.create()));
    ASSERT_NE(probe, nullptr) << probe_component.errorString().toStdString();
    probe->setParentItem(holder);
    probe->setZ(overlay->parentItem()->z() - 0.5);

    in_update([&] { shell->close_navigation(); });
    QTest::mouseMove(window.get(), inside);
    settle();
    ASSERT_TRUE(probe->property("containsMouse").toBool()) << "uncovered, the probe is hovered";

    in_update([&] { shell->open_navigation(); });
    QTest::mouseMove(window.get(), inside + QPoint(1, 0));
    settle();
    EXPECT_FALSE(probe->property("containsMouse").toBool()) << "the overlay took the hover";
}

// A window narrowed by hand while the stage shows: the header is laid out again for its narrow
// parts, the navigation button before the speaker icon and not over it.
TEST_F(ShellRootTest, NarrowingTheWindowOnTheStageLaysItsHeaderOutAgain) {
    load(1300);
    in_update([&] {
        shell->handle_intent(
            core_guilds::Intent::JoinRoom{core_guilds::ServerId("s1"), core_guilds::RoomId("r1")});
    });
    settle();
    ASSERT_NE(find("stage"), nullptr);
    window->resize(760, 700);
    root->setSize(window->size());
    settle();
    auto* navigation = find("open-navigation");
    ASSERT_NE(navigation, nullptr);
    ASSERT_TRUE(navigation->isVisible());
    const auto scene_box = [](const QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    const QList<QQuickItem*> siblings = navigation->parentItem()->childItems();
    const QQuickItem* speaker = siblings.at(siblings.indexOf(navigation) + 1);
    EXPECT_GT(navigation->width(), 0);
    EXPECT_LE(scene_box(navigation).right(), scene_box(speaker).left()) << "the speaker icon comes after it";
    EXPECT_LE(scene_box(find("stage-layout")).right(), scene_box(find("stage-copy-link")).left());
}

// A countdown started while a channel shows (the bar's stream button, the sheet's confirm) is drawn over
// the channel and holds the keys: Escape cancels it, back to the channel with the keys on the stream button,
// ringed. A second one, left to run, goes live with the keys on the ringed stop button in its place.
TEST_F(ShellRootTest, ACountdownStartedOverAChannelIsDrawnThereAndGivesTheKeysToTheStreamButton) {
    source->pages["a"] = {core_guilds::Message("m1", "ana", "09:00", "bom dia")};
    load(1200);
    window->requestActivate();
    join();
    in_update([&] { shell->navigate(CenterView::Messages); });
    ASSERT_NE(find("page-messages"), nullptr);
    QQuickItem* centre = find("center");
    ASSERT_NE(centre, nullptr);
    const auto box = [](const QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
    };
    const auto stream_button = [&] { return test_support::find_item(root.get(), "room-transmit"); };
    ASSERT_NE(stream_button(), nullptr);
    // The stream button's place: the start and the stop button take it in turn.
    const QRect button = box(stream_button());
    // Its ring's top side, 1 to 3 px above it, changes that line from how it is drawn unringed.
    const QRect ring_line(button.x() + button.width() / 4, button.top() - 3, button.width() / 2, 3);
    const QImage plain = window->grabWindow();
    const QPoint page_corner = box(centre).topLeft() + QPoint(8, 8);
    const auto ringed = [&](const QImage& shot) { return shot.copy(ring_line) != plain.copy(ring_line); };
    const auto holder = [&] { return window->activeFocusItem(); };
    const auto count_down = [&] {
        in_update([&] { shell->transmit().open_sheet(window.get()); });
        in_update([&] {
            shell->transmit().select_source("tela-1");
            shell->transmit().confirm();
        });
    };

    stream_button()->forceActiveFocus(Qt::TabFocusReason);
    count_down();
    QQuickItem* countdown = find("countdown");
    ASSERT_NE(countdown, nullptr);
    ASSERT_TRUE(countdown->isVisible());
    ASSERT_EQ(box(countdown), box(centre)) << "not over the whole centre";
    QImage shot = window->grabWindow();
    // The backdrop, 98 % opaque over the page.
    const QColor backdrop = countdown->property("color").value<QColor>();
    const QColor page = plain.pixelColor(page_corner);
    const QColor drawn = shot.pixelColor(page_corner);
    const auto over_page = [&](int backdrop_channel, int page_channel) {
        return backdrop.alphaF() * backdrop_channel + (1 - backdrop.alphaF()) * page_channel;
    };
    EXPECT_LE(std::abs(drawn.red() - over_page(backdrop.red(), page.red())) +
                  std::abs(drawn.green() - over_page(backdrop.green(), page.green())) +
                  std::abs(drawn.blue() - over_page(backdrop.blue(), page.blue())),
              6)
        << "the channel shows where the countdown should be drawn";
    QQuickItem* number = find("countdown-number");
    ASSERT_NE(number, nullptr);
    ASSERT_TRUE(box(centre).contains(box(number)));
    const QRgb ink = number->property("color").value<QColor>().rgb();
    const QImage digits = shot.copy(box(number));
    int inked = 0;
    for (int y = 0; y < digits.height(); ++y) {
        for (int x = 0; x < digits.width(); ++x) inked += digits.pixel(x, y) == ink ? 1 : 0;
    }
    EXPECT_GT(inked, 500) << "the number is not drawn";
    ASSERT_NE(holder(), nullptr);
    EXPECT_TRUE(holder() == countdown || countdown->isAncestorOf(holder()))
        << "the countdown does not hold the keys";

    QTest::keyClick(window.get(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(std::holds_alternative<feature_room::TransmitState::Idle>(shell->transmit().state().value));
    EXPECT_TRUE(QTest::qWaitFor([&] { return holder() == stream_button(); }, 5000))
        << "the keys are not back on the stream button";
    shot = window->grabWindow();
    EXPECT_FALSE(countdown->isVisible());
    EXPECT_EQ(shot.pixelColor(page_corner), plain.pixelColor(page_corner))
        << "the channel is not drawn again";
    EXPECT_TRUE(ringed(shot)) << "the stream button holds the keys without its ring";
    ASSERT_NE(find("page-messages"), nullptr);

    count_down();
    ASSERT_TRUE(countdown->isVisible());
    time.advance(std::chrono::seconds(3));
    settle();
    ASSERT_TRUE(std::holds_alternative<feature_room::TransmitState::Live>(shell->transmit().state().value));
    QQuickItem* stop = stream_button();
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return holder() == stop; }, 5000))
        << "the keys went to " << (holder() != nullptr ? holder()->objectName().toStdString() : "nothing")
        << ", not to the stop button";
    shot = window->grabWindow();
    EXPECT_LE((box(stop).topLeft() - button.topLeft()).manhattanLength(), 1)
        << "the stop button is not where the start button was";
    EXPECT_FALSE(countdown->isVisible());
    EXPECT_TRUE(ringed(shot)) << "the stop button holds the keys without its ring";
    EXPECT_NE(find("page-messages"), nullptr) << "the channel did not stay";
    if (const char* out = std::getenv("TAVIX_SHELL_SCREENSHOT")) shot.save(QString::fromLocal8Bit(out));
}

// A key meant for the countdown does not stop the stream it started. Enter or Space on "go live now" that
// is pressed as the count ends and let go after it, held on past it (its repeats reach the stop button once
// that takes keys again), or pressed just after it (at once, or sooner than a person answers the change; let
// go at once, or held past the display's repeat delay), leaves the stream live with the keys on the stop
// button, ringed. A fresh key a moment later stops the stream; a click on the stop button stops it at once.
TEST_F(ShellRootTest, AKeyPressedAsTheCountEndsLeavesTheStreamLiveAndTheStopButtonRinged) {
    load(1200);
    window->requestActivate();
    join();
    QQuickItem* countdown = find("countdown");
    QQuickItem* now = find("countdown-now");
    ASSERT_TRUE(countdown != nullptr && now != nullptr);
    const QColor bar = find("room-bar")->property("color").value<QColor>();
    const auto live = [&] {
        return std::holds_alternative<feature_room::TransmitState::Live>(shell->transmit().state().value);
    };
    enum class Order : std::uint8_t {
        PressedBeforeLetGoAfter,
        HeldPastIt,
        PressedAfter,
        PressedAfterAndHeld
    };
    const struct {
        const char* name;
        Order order;
        // For a key pressed after the end: how long after.
        std::chrono::milliseconds after{0};
        // For a key held: how the display's repeats come.
        ui_kit::testing::Repeats repeats = ui_kit::testing::Repeats::Marked;
    } orders[] = {
        {"pressed before the end, let go after it", Order::PressedBeforeLetGoAfter},
        {"held past the end", Order::HeldPastIt},
        {"held past the end, its repeats unmarked",
         Order::HeldPastIt,
         {},
         ui_kit::testing::Repeats::Unmarked},
        {"pressed just after the end", Order::PressedAfter},
        {"pressed a quarter of a second after the end", Order::PressedAfter, std::chrono::milliseconds(250)},
        {"pressed just after the end and held", Order::PressedAfterAndHeld},
        {"pressed a fifth of a second after the end and held, its repeats unmarked",
         Order::PressedAfterAndHeld, std::chrono::milliseconds(200), ui_kit::testing::Repeats::Unmarked}};
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        for (const auto& o : orders) {
            SCOPED_TRACE(std::string(key == Qt::Key_Return ? "Enter, " : "Space, ") + o.name);
            count_down_by_the_keys();
            QTest::keyClick(window.get(), Qt::Key_Tab);
            settle();
            ASSERT_EQ(window->activeFocusItem(), now) << "Tab took the keys to " << holder_name();
            time.advance(std::chrono::seconds(2));
            settle();
            ASSERT_TRUE(countdown->isVisible());
            const bool pressed_after =
                o.order == Order::PressedAfter || o.order == Order::PressedAfterAndHeld;
            if (!pressed_after) QTest::keyPress(window.get(), key);
            time.advance(std::chrono::seconds(1));
            settle();
            ASSERT_TRUE(live()) << "the count did not end live";
            QQuickItem* stop = test_support::find_item(root.get(), "room-transmit");
            ASSERT_NE(stop, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->activeFocusItem() == stop; }, 5000))
                << "the keys went to " << holder_name() << ", not to the stop button";
            switch (o.order) {
                case Order::PressedBeforeLetGoAfter:
                    QTest::keyRelease(window.get(), key);
                    break;
                case Order::HeldPastIt:
                    // Past the stream's first moment too, where a fresh key would stop it.
                    time.advance(std::chrono::seconds(1));
                    settle();
                    ui_kit::testing::repeat_held_key(*window, key, o.repeats);
                    QTest::keyRelease(window.get(), key);
                    break;
                case Order::PressedAfter:
                    time.advance(o.after);
                    settle();
                    QTest::keyClick(window.get(), key);
                    break;
                case Order::PressedAfterAndHeld:
                    time.advance(o.after);
                    settle();
                    QTest::keyPress(window.get(), key);
                    // Its repeats begin well past the stream's first moment.
                    time.advance(std::chrono::seconds(1));
                    settle();
                    ui_kit::testing::repeat_held_key(*window, key, o.repeats);
                    QTest::keyRelease(window.get(), key);
                    break;
            }
            settle();
            EXPECT_TRUE(live()) << "the key meant for the countdown stopped the stream";
            if (!live()) continue;
            EXPECT_FALSE(countdown->isVisible());
            EXPECT_EQ(window->activeFocusItem(), stop) << "the keys went to " << holder_name();
            EXPECT_TRUE(stop->property("visualFocus").toBool()) << "the stop button holds the keys unringed";
            EXPECT_GE(ring_contrast(window->grabWindow(), stop, bar), ui_kit::kRingContrast)
                << "no ring drawn round the stop button";

            time.advance(std::chrono::seconds(1));
            settle();
            QTest::keyClick(window.get(), key);
            settle();
            EXPECT_TRUE(idle()) << "a fresh key on the ringed stop button did not stop the stream";
            if (!idle()) in_update([&] { shell->transmit().stop(); });
        }
    }

    go_live();
    ASSERT_TRUE(live());
    press_at(test_support::find_item(root.get(), "room-transmit"));
    EXPECT_TRUE(idle()) << "a click on the stop button as the stream went live did not stop it";
}

// The countdown over a channel of the light theme holds the keys on its cancel button, ringed in a colour
// that stands out from the countdown's own dark backdrop (the light page's dark ring would not). Whatever
// changes the page beneath it, the keys come back to that button, ringed, and Enter cancels: at once after a
// palette's jump, at the first key after a click on the rail (which clicks, held as a person holds it), be it
// Enter itself.
TEST_F(ShellRootTest, TheCountdownOverALightPageKeepsTheKeysOnItsRingedCancelButtonWhateverShowsBeneath) {
    source->pages["a"] = {core_guilds::Message("m1", "ana", "09:00", "bom dia")};
    source->pages["b"] = {core_guilds::Message("m2", "ana", "09:01", "boa tarde")};
    load(1200);
    window->requestActivate();
    join();
    in_update([&] { shell->navigate(CenterView::Messages); });
    ASSERT_NE(find("page-messages"), nullptr);
    ASSERT_FALSE(ui_kit::KitTheme::get().is_dark()) << "the page is not drawn in the light theme";
    QQuickItem* countdown = find("countdown");
    QQuickItem* cancel = find("countdown-cancel");
    ASSERT_TRUE(countdown != nullptr && cancel != nullptr);
    // A corner of the countdown's plain backdrop, away from its number, buttons and preview.
    const QPoint backdrop = scene_rect(find("center")).topLeft() + QPoint(8, 8);
    const auto ring_shown = [&] {
        const QImage shot = window->grabWindow();
        return ring_contrast(shot, cancel, shot.pixelColor(backdrop));
    };
    const struct {
        const char* change;
        std::function<void()> act;
        // The key pressed first once the page changed; none where the keys are back at once.
        std::optional<Qt::Key> first_key;
    } cases[] = {
        {"a palette's jump to another channel",
         [&] {
             pick_in_palette([](const auto& pick) {
                 const auto* channel = std::get_if<app::palette::PalettePick::Channel>(&pick);
                 return channel != nullptr && channel->channel == core_guilds::ChannelId("b");
             });
             EXPECT_EQ(shell->messages_view().channel().value_or(core_guilds::ChannelId("")),
                       core_guilds::ChannelId("b"));
         },
         std::nullopt},
        {"a click on the rail's Home button, then Shift",
         [&] {
             click_slowly(find("rail-home"));
             EXPECT_EQ(shell->center(), CenterView::Home) << "the click on the rail did nothing";
         },
         Qt::Key_Shift},
        {"a click on the rail's Home button, then Enter",
         [&] {
             click_slowly(find("rail-home"));
             EXPECT_EQ(shell->center(), CenterView::Home) << "the click on the rail did nothing";
         },
         Qt::Key_Return},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        count_down_by_the_keys();
        ASSERT_TRUE(countdown->isVisible());
        ASSERT_EQ(window->activeFocusItem(), cancel) << "the keys are on " << holder_name();
        EXPECT_GE(ring_shown(), ui_kit::kRingContrast) << "the ring does not stand out from the countdown";

        c.act();
        ASSERT_TRUE(countdown->isVisible());
        if (c.first_key != Qt::Key_Return) {
            if (c.first_key) {
                QTest::keyClick(window.get(), *c.first_key);
                settle();
            }
            EXPECT_EQ(window->activeFocusItem(), cancel) << "the keys went to " << holder_name();
            EXPECT_TRUE(cancel->property("visualFocus").toBool())
                << "the cancel button holds the keys unringed";
            EXPECT_GE(ring_shown(), ui_kit::kRingContrast) << "no ring drawn on the cancel button";
        }
        QTest::keyClick(window.get(), Qt::Key_Return);
        settle();
        EXPECT_TRUE(idle()) << "Enter did not cancel the countdown";
        EXPECT_FALSE(countdown->isVisible());
        in_update([&] { shell->navigate(CenterView::Messages); });
    }
}

// A palette's jump to a room leaves the keys on the stage's first control, the bar's stream button, ringed,
// once the stage shows, wherever they were when it opened: the rail's Home button in a channel, the bar's
// camera button in another room. Enter there opens the stream sheet.
TEST_F(ShellRootTest, APaletteJumpToARoomLeavesTheKeysOnTheRingedStreamButton) {
    auto snapshot = two_servers();
    snapshot.servers[0].rooms.emplace_back("r2", "Other room");
    source->data = snapshot;
    source->pages["a"] = {core_guilds::Message("m1", "ana", "09:00", "bom dia")};
    load(1200);
    window->requestActivate();
    const struct {
        const char* from;
        const char* room;
    } cases[] = {{"rail-home", "r1"}, {"room-camera", "r2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        QQuickItem* from = test_support::find_item(root.get(), QString::fromLatin1(c.from));
        ASSERT_NE(from, nullptr);
        from->forceActiveFocus(Qt::TabFocusReason);
        pick_in_palette([&](const auto& pick) {
            const auto* room = std::get_if<app::palette::PalettePick::Room>(&pick);
            return room != nullptr && room->room == core_guilds::RoomId(c.room);
        });
        ASSERT_EQ(shell->center(), CenterView::Room);
        ASSERT_TRUE(shell->guilds().room() && shell->guilds().room()->room == core_guilds::RoomId(c.room));
        QQuickItem* stream = test_support::find_item(root.get(), "room-transmit");
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->activeFocusItem() == stream; }, 5000))
            << "the keys went to " << holder_name();
        const QColor bar = find("room-bar")->property("color").value<QColor>();
        EXPECT_GE(ring_contrast(window->grabWindow(), stream, bar), ui_kit::kRingContrast)
            << "no ring drawn round the stream button";
        QTest::keyClick(window.get(), Qt::Key_Return);
        settle();
        EXPECT_TRUE(shell->transmit().picking()) << "Enter did not open the stream sheet";
        in_update([&] { shell->transmit().cancel(); });
    }
}

// In a narrow window the column opened over the stage (by the header's panel button) closes at a press
// anywhere outside it, on the room bar too, and the click still reaches the button beneath, however long
// it is held; and the column closes as a countdown starts, whatever opened the sheet: the countdown is
// drawn whole, its preview's left edge where the column lay.
TEST_F(ShellRootTest, InANarrowWindowTheColumnClosesAtAPressOnTheRoomBarAndAsACountdownStarts) {
    load(800);
    window->requestActivate();
    join();
    ASSERT_EQ(shell->center(), CenterView::Room);
    QQuickItem* opener = test_support::find_item(root.get(), "open-navigation");
    ASSERT_NE(opener, nullptr);
    const auto open_column = [&] {
        press_at(opener);
        ASSERT_TRUE(shell->navigation_open());
    };
    open_column();
    click_slowly(test_support::find_item(root.get(), "room-microphone"));
    EXPECT_FALSE(shell->navigation_open()) << "a press on the room bar left the column open";
    EXPECT_EQ(source->calls.back(), "set_microphone(false)") << "the click did not reach the button";

    const struct {
        const char* opener;
        std::function<void()> open_sheet;
    } cases[] = {
        {"the room bar's stream button",
         [&] { click_slowly(test_support::find_item(root.get(), "room-transmit")); }},
        {"the stream alone", [&] { in_update([&] { shell->transmit().open_sheet(window.get()); }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        open_column();
        c.open_sheet();
        ASSERT_TRUE(shell->transmit().picking());
        in_update([&] {
            shell->transmit().select_source("tela-1");
            shell->transmit().confirm();
        });
        QQuickItem* countdown = find("countdown");
        ASSERT_TRUE(countdown != nullptr && countdown->isVisible());
        EXPECT_FALSE(shell->navigation_open()) << "the column stayed over the countdown";
        // The preview's 2 px border, down its left edge.
        QQuickItem* preview = find("countdown-preview");
        ASSERT_NE(preview, nullptr);
        const QRect box = scene_rect(preview);
        ASSERT_TRUE(scene_rect(find("center")).contains(box));
        const QImage shot = window->grabWindow();
        const QColor border =
            preview->property("border").value<QObject*>()->property("color").value<QColor>();
        int drawn = 0;
        for (int y = box.top() + 16; y < box.bottom() - 16; ++y)
            drawn += shot.pixelColor(box.left(), y) == border;
        EXPECT_GE(drawn, box.height() - 40) << "the preview's left edge is not drawn";
        in_update([&] { shell->transmit().cancel(); });
        ASSERT_TRUE(idle());
    }
}

TEST_F(ShellRootTest, ExampleSourceOpensOnItsFirstServerAndPageFollowsTheCentre) {
    auto s = start();
    s.example_override = nullptr;
    s.room_script = false;
    load(1200, std::move(s));
    EXPECT_TRUE(shell->open_server().has_value());
    EXPECT_NE(find("page-messages"), nullptr);
    // A look at the window: TAVIX_SHELL_SCREENSHOT names the file.
    if (const char* out = std::getenv("TAVIX_SHELL_SCREENSHOT"))
        window->grabWindow().save(QString::fromLocal8Bit(out));

    in_update([&] { shell->navigate(CenterView::Settings); });
    EXPECT_NE(find("page-settings"), nullptr);
    EXPECT_EQ(find("page-messages"), nullptr);
}

// Picking Home in the palette hands the focus back to the composer just before its page goes: a Tab
// after that reacts to nothing and keeps the draft.
TEST_F(ShellRootTest, TabAfterThePaletteLeftForHomeNeitherReactsNorEmptiesTheDraft) {
    auto snapshot = two_servers();
    snapshot.people = {{"me", "Maria Silva"}, {"ana", "Ana Souza"}};
    snapshot.me = core_guilds::PersonId("me");
    source->data = snapshot;
    source->pages["a"] = {core_guilds::Message("m1", "ana", "09:00", "bom dia")};
    load(1200);
    auto& view = shell->messages_view();
    ASSERT_TRUE(view.loaded());
    auto* composer = find("composer");
    ASSERT_NE(composer, nullptr);
    composer->forceActiveFocus();
    in_update([&] { view.set_channel_draft("+1"); });
    ASSERT_TRUE(composer->hasActiveFocus());
    ASSERT_FALSE(view.react_instead_text().isEmpty());

    in_update([&] { shell->open_palette(); });
    auto* palette = shell->palette();
    ASSERT_NE(palette, nullptr);
    const auto home = std::ranges::find_if(palette->shown(), [](const app::palette::PaletteItem& item) {
        return std::holds_alternative<app::palette::PalettePick::Home>(item.pick.value);
    });
    ASSERT_NE(home, palette->shown().end());
    palette->confirm(static_cast<int>(home - palette->shown().begin()));
    settle();
    ASSERT_EQ(shell->center(), CenterView::Home);
    ASSERT_EQ(find("page-messages"), nullptr);

    QTest::keyClick(window.get(), Qt::Key_Tab);
    settle();
    EXPECT_TRUE(source->reactions.empty());
    EXPECT_EQ(view.channel_draft().toStdString(), "+1");
}

// A palette's jump to a channel, picked by the keys wherever the palette opened (here the rail's Home
// button, which stays), leaves the keys in that channel's composer, ringed: the next letter is its draft.
TEST_F(ShellRootTest, APaletteJumpToAChannelLeavesTheKeysInItsComposerRinged) {
    source->pages["a"] = {core_guilds::Message("m1", "ana", "09:00", "bom dia")};
    load(1200);
    window->requestActivate();
    auto* home = find("rail-home");
    ASSERT_NE(home, nullptr);
    home->forceActiveFocus(Qt::TabFocusReason);
    pick_in_palette([](const auto& pick) {
        const auto* channel = std::get_if<app::palette::PalettePick::Channel>(&pick);
        return channel != nullptr && channel->channel == core_guilds::ChannelId("b");
    });
    auto& view = shell->messages_view();
    ASSERT_EQ(view.channel().value_or(core_guilds::ChannelId("")), core_guilds::ChannelId("b"));
    auto* composer = find("composer");
    ASSERT_NE(composer, nullptr);
    EXPECT_TRUE(composer->hasActiveFocus())
        << "the keys are on " << window->activeFocusItem()->objectName().toStdString();
    auto* ring = find("composer-focus");
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible()) << "the composer holds the keys without its ring";
    QTest::keyClick(window.get(), Qt::Key_X);
    settle();
    EXPECT_EQ(view.channel_draft().toStdString(), "x");
}

// The keys held on a page that goes away go to the conversation's composer when the conversation shows,
// rather than to nothing.
TEST_F(ShellRootTest, KeysHeldOnAPageThatGoesGoToTheComposer) {
    source->pages["a"] = {core_guilds::Message("m1", "ana", "09:00", "bom dia")};
    load(1200);
    window->requestActivate();
    in_update([&] { shell->navigate(CenterView::Home); });
    settle();
    auto* transmit = find("home-transmit");
    ASSERT_NE(transmit, nullptr);
    transmit->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(transmit->hasActiveFocus());
    in_update([&] { shell->navigate(CenterView::Messages); });
    settle();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            auto* holder = window->activeFocusItem();
            return holder != nullptr && holder->objectName() == QStringLiteral("composer");
        },
        5000))
        << "the keys went nowhere";
}

// A window left with the composer focused is at rest once the caret has rested: its blink draws frames
// before the wait runs out and none in the two seconds after, with the caret still drawn. A key brings
// the blink back.
TEST_F(ShellRootTest, AWindowLeftWithTheComposerFocusedDrawsNoFrameOnceTheCaretRests) {
    source->pages["a"] = {core_guilds::Message("m1", "ana", "09:00", "bom dia")};
    load(1200);
    auto* composer = find("composer");
    ASSERT_NE(composer, nullptr);
    perf::quick::FrameFeed::of(*window);
    perf::FrameCollector frames(perf::quick::window_id(*window));
    window->requestActivate();
    composer->forceActiveFocus();
    settle();
    ASSERT_TRUE(composer->hasActiveFocus());
    const auto drawn_within = [&](std::chrono::milliseconds span) {
        frames.collect();
        frames.clear();
        QTest::qWait(static_cast<int>(span.count()));
        frames.collect();
        return frames.frames().size();
    };
    const auto caret = [&] {
        const QImage shot = window->grabWindow();
        const QRectF at = composer->mapRectToScene(composer->property("cursorRectangle").toRectF());
        const QRgb background = shot.pixel(at.toRect().topLeft() + QPoint(-4, 0));
        for (int y = static_cast<int>(at.top()); y < static_cast<int>(at.bottom()); ++y) {
            for (int x = static_cast<int>(at.left()) - 1; x <= static_cast<int>(at.right()) + 1; ++x) {
                if (shot.pixel(x, y) != background) return true;
            }
        }
        return false;
    };
    // Blinking: it draws twice a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn_within(std::chrono::milliseconds(600)) > 0; }, 10000));

    caret_time.advance(CaretRest::kIdle);
    settle();
    // The frame that draws the caret steady, shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn_within(std::chrono::milliseconds(200)) == 0; }, 5000));
    EXPECT_EQ(drawn_within(std::chrono::milliseconds(2000)), 0u) << "the caret still blinks";
    EXPECT_TRUE(caret()) << "the resting caret is not drawn";

    // The letter draws a frame of its own: the blink shows as the caret going off, then on again, with
    // no further input.
    QTest::keyClick(window.get(), Qt::Key_A);
    settle();
    const auto caret_shot = [&] {
        const QRectF at = composer->mapRectToScene(composer->property("cursorRectangle").toRectF());
        return window->grabWindow().copy(at.toAlignedRect());
    };
    const QImage typed = caret_shot();
    EXPECT_TRUE(QTest::qWaitFor([&] { return caret_shot() != typed; }, 10000))
        << "a key did not bring the blink back";
    EXPECT_TRUE(QTest::qWaitFor([&] { return caret_shot() == typed; }, 10000))
        << "the caret went off for good";
}

TEST_F(ShellRootTest, ThePerformancePageSamplesWhileShownAndItsButtonStartsTheScrollTest) {
    load(1200);
    in_update([&] { shell->navigate(CenterView::Performance); });
    ASSERT_NE(find("page-performance"), nullptr);
    EXPECT_NE(find("performance"), nullptr);
    EXPECT_TRUE(shell->performance_view().sampling());
    EXPECT_TRUE(shell->performance_view().last_memory());

    press_at(find("run-scroll-test"));
    settle();
    EXPECT_EQ(shell->center(), CenterView::Messages);
    EXPECT_TRUE(shell->performance_view().scroll_test_running());
    EXPECT_FALSE(shell->performance_view().sampling());
    EXPECT_EQ(find("page-performance"), nullptr);
}

// F12's overlay lies over the centre's top right corner with its four figures, and is gone when hidden.
TEST_F(ShellRootTest, ThePerformanceOverlayShowsItsFiguresOverTheCentreOnlyWhileSet) {
    load(1200);
    EXPECT_EQ(find("fps-overlay"), nullptr);
    in_update([&] { shell->toggle_performance_hud(); });
    settle();
    auto* overlay = find("fps-overlay");
    ASSERT_NE(overlay, nullptr);
    const auto scene_box = [](const QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    EXPECT_TRUE(scene_box(find("center")).contains(scene_box(overlay)));
    EXPECT_GT(scene_box(overlay).left(), scene_box(find("center")).center().x()) << "at the right";
    for (const char* figure :
         {"fps-overlay-fps", "fps-overlay-draw", "fps-overlay-cpu", "fps-overlay-memory"}) {
        auto* text = test_support::find_item(overlay, QString::fromLatin1(figure));
        ASSERT_NE(text, nullptr) << figure;
        EXPECT_TRUE(text->isVisible()) << figure;
        EXPECT_FALSE(text->property("text").toString().isEmpty()) << figure;
    }
    EXPECT_TRUE(
        test_support::find_item(overlay, "fps-overlay-memory")->property("text").toString().endsWith(" MB"));
    in_update([&] { shell->toggle_performance_hud(); });
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find("fps-overlay"), nullptr);
}

TEST_F(ShellRootTest, EachSettingsControlRewritesTheFileAtOnce) {
    load(1200);
    open_settings();
    ASSERT_NE(test_support::find_item(root.get(), "settings"), nullptr);
    const struct {
        const char* element;
        void (*change)(platform::Settings&);
    } cases[] = {
        {"theme-2", [](platform::Settings& s) { s.theme = platform::ThemeSetting::Dark; }},
        {"performance-hud", [](platform::Settings& s) { s.show_performance_hud = true; }},
        {"sounds-all", [](platform::Settings& s) { s.sounds.muted = true; }},
        {"crash-reports-2",
         [](platform::Settings& s) { s.crash_reports = platform::CrashReportConsent::Never; }},
        {"locale-2", [](platform::Settings& s) { s.locale = "en-US"; }},
        {"theme-0", [](platform::Settings& s) { s.theme = platform::ThemeSetting::System; }},
    };
    auto expected = shell->settings();
    for (const auto& c : cases) {
        click_element(c.element);
        c.change(expected);
        const auto text = test_support::read_text(settings_file());
        EXPECT_EQ(text, platform::settings_json(expected)) << c.element << ": only that key changed";
        EXPECT_EQ(shell->settings(), expected) << c.element;
    }
    EXPECT_TRUE(test_support::find_item(root.get(), "performance-hud")->property("checked").toBool());
}

// The toast says in the person's language that the choice holds but was not kept; the log keeps the
// system's own words. The language pick is a choice too: its toast is already in the new language.
TEST_F(ShellRootTest, AFailedSaveWarnsToastsAndThePageKeepsTheValue) {
    load(1200);
    open_settings();
    std::filesystem::create_directories(settings_file());
    test_support::write_text(settings_file() / "inside", "kept");
    platform::log::Capture log;
    const struct {
        const char* element;
        const char* sentence;
    } cases[] = {
        {"theme-2", "The choice is applied, but it could not be saved on this computer."},
        {"locale-1", "A escolha já vale, mas não deu para salvá-la neste computador."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        click_element(c.element);
        EXPECT_TRUE(test_support::find_item(root.get(), c.element)->property("checked").toBool());
        auto* toast = drawn_toast(QString::fromUtf8(c.sentence));
        ASSERT_NE(toast, nullptr) << "no toast draws the sentence";
        auto* message = test_support::find_item(toast, "toast-message");
        EXPECT_TRUE(message->isVisible());
        EXPECT_FALSE(message->property("truncated").toBool());
    }
    EXPECT_EQ(ui_kit::i18n::language(), core_i18n::Language::PtBr);
    const auto warnings = log.with_message("could not save the settings");
    ASSERT_EQ(warnings.size(), 2u);
    for (const auto& warning : warnings) {
        EXPECT_EQ(warning.level, platform::log::Level::Warn);
        EXPECT_EQ(warning.target, "tavix::shell");
        EXPECT_NE(warning.field("error").value_or("").find(settings_file().string()), std::string::npos)
            << warning.field("error").value_or("");
    }
    EXPECT_EQ(toast_texts().size(), 2u);
    EXPECT_EQ(test_support::read_text(settings_file() / "inside"), "kept");
}

// What a toast draws, not only what the list holds: its title line (only when it has one) and its message.
TEST_F(ShellRootTest, AToastDrawsItsTitleAndItsMessage) {
    load(1200);
    const struct {
        std::optional<QString> title;
        QString message;
    } cases[] = {
        {QStringLiteral("Tavix"), QStringLiteral("Notifications work on this computer.")},
        {std::nullopt, QStringLiteral("Could not save the settings.")},
    };
    for (const auto& c : cases) {
        auto toast = make_toast(c.message);
        toast.title = c.title;
        in_update([&] { shell->toast_list().push(std::move(toast)); });
        settle();
    }
    ASSERT_NE(find("toasts"), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        auto* toast = drawn_toast(c.message);
        ASSERT_NE(toast, nullptr) << "no toast draws the message";
        auto* message = test_support::find_item(toast, "toast-message");
        EXPECT_TRUE(message->isVisible());
        EXPECT_GT(message->width(), 0);
        auto* title = test_support::find_item(toast, "toast-title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->property("text").toString(), c.title.value_or(QString()));
        EXPECT_EQ(title->isVisible(), c.title.has_value());
    }
}

// In a room the toasts stand above the room bar: over it they would hide its buttons for their seconds.
// Outside one they keep the window's corner.
TEST_F(ShellRootTest, AToastInARoomLeavesTheRoomBarsButtonsFree) {
    load(1200);
    const auto scene_rect = [](QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    const auto show = [&](const QString& message) {
        in_update([&] { shell->toast_list().push(make_toast(message)); });
        auto* toast = drawn_toast(message);
        EXPECT_NE(toast, nullptr) << message.toStdString();
        return toast;
    };
    auto* outside = show(QStringLiteral("Outside a room."));
    ASSERT_NE(outside, nullptr);
    EXPECT_NEAR(scene_rect(outside).bottom(), window->height() - 16, 1) << "in the window's corner";

    join();
    settle();
    auto* bar = find("room-bar");
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->height(), 0) << "in the room";
    auto* toast = show(QStringLiteral("In a room."));
    ASSERT_NE(toast, nullptr);
    const QRectF drawn = scene_rect(toast);
    EXPECT_LE(drawn.bottom(), scene_rect(bar).top());
    for (const char* name : {"room-microphone", "room-audio", "room-camera", "room-transmit", "room-leave"}) {
        auto* button = test_support::find_item(bar, QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_FALSE(drawn.intersects(scene_rect(button))) << name;
    }
    EXPECT_FALSE(scene_rect(outside).intersects(scene_rect(bar))) << "the earlier toast moved up too";
}

TEST_F(ShellRootTest, ALanguagePickRelabelsThePageAtOnceButNotTheAboutTexts) {
    load(1200);
    open_settings();
    const auto text_of = [&](const char* name) {
        return test_support::find_item(root.get(), QString::fromLatin1(name))->property("text").toString();
    };
    const auto renderer = text_of("about-renderer");
    click_element("locale-1");
    EXPECT_EQ(ui_kit::i18n::language(), core_i18n::Language::PtBr);
    EXPECT_EQ(test_support::find_item(root.get(), "page-header-title")->property("text").toString(),
              "Configurações");
    EXPECT_EQ(text_of("theme-2"), "Escura");
    EXPECT_EQ(text_of("about-version"), "Versão 0.2.0");
    EXPECT_EQ(text_of("about-build"), "Compilação: release");
    EXPECT_EQ(text_of("about-renderer"), renderer) << "the same in both languages";
    EXPECT_EQ(test_support::read_text(settings_file()).find("\"locale\": \"pt-BR\"") != std::string::npos,
              true);
}

TEST_F(ShellRootTest, TheSettingsPageReopensWhereItWasScrolled) {
    load(1200);
    in_update([&] { shell->navigate(CenterView::Settings); });
    auto* page = test_support::find_item(root.get(), "settings");
    ASSERT_NE(page, nullptr);
    page->setProperty("contentY", 300.0);
    in_update([&] { shell->navigate(CenterView::Home); });
    EXPECT_EQ(test_support::find_item(root.get(), "settings"), nullptr);
    in_update([&] { shell->navigate(CenterView::Settings); });
    page = test_support::find_item(root.get(), "settings");
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(page->property("contentY").toDouble(), 300.0);
}

TEST_F(ShellRootTest, TheUpdatesSectionChecksAndTheRequiredScreenTakesTheWindow) {
    load(1200);
    open_settings();
    ASSERT_NE(test_support::find_item(root.get(), "check-updates"), nullptr);
    click_element("check-updates");
    settle();
    EXPECT_EQ(release_checker->checks(), 1);
    auto* status = test_support::find_item(root.get(), "update-status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->property("text").toString(), "You're on the latest version.");
    EXPECT_EQ(test_support::find_item(root.get(), "update-block"), nullptr);
    EXPECT_TRUE(find("update-notice")->isVisible());

    release_checker->set_fallback(std::unexpected(base::Error("checking for updates: unreachable")));
    in_update([&] { static_cast<void>(shell->require_update()); });
    settle();
    ASSERT_TRUE(shell->update_required());
    auto* block = test_support::find_item(root.get(), "update-block");
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->isVisible());
    EXPECT_FALSE(find("body")->isVisible());
    EXPECT_FALSE(find("update-notice")->isVisible());
    EXPECT_NE(test_support::find_item(root.get(), "update-block-mascot"), nullptr);
    const int before = release_checker->checks();
    press_at(test_support::find_item(root.get(), "update-block-retry"));
    settle();
    EXPECT_EQ(release_checker->checks(), before + 1);
}

// The first item at or below `scope` named `name` whose text is `text` (any text when empty).
QQuickItem* find_text(QQuickItem* scope, const QString& name, const QString& text) {
    if (scope == nullptr) return nullptr;
    if (scope->objectName() == name && (text.isEmpty() || scope->property("text").toString() == text))
        return scope;
    for (auto* child : scope->childItems()) {
        if (auto* found = find_text(child, name, text)) return found;
    }
    return nullptr;
}

// The first item shown at or below `scope` named `name`: a panel closed a moment ago may linger hidden.
QQuickItem* find_shown(QQuickItem* scope, const QString& name) {
    if (scope == nullptr || !scope->isVisible()) return nullptr;
    if (scope->objectName() == name) return scope;
    for (auto* child : scope->childItems()) {
        if (auto* found = find_shown(child, name)) return found;
    }
    return nullptr;
}

// Each place that names a person, a server, a room or a channel, with each of the odd names: the name's
// label is cut inside its row or card (or fits there), and what stands after it lies wholly in sight in
// the same row. The conversation's places, its thread link and its thread panel at four widths.
TEST_F(ShellRootTest, EveryPlaceCutsAnOddNameAndKeepsWhatFollowsItInSight) {
    for (const auto& odd : test_support::kOddNames) {
        SCOPED_TRACE(odd.kind);
        const QString name = QString::fromUtf8(odd.text);
        core_guilds::Snapshot snapshot;
        snapshot.people = {core_guilds::Person("me", "Ana Lima"), core_guilds::Person("p", odd.text)};
        snapshot.me = core_guilds::PersonId("me");
        core_guilds::Server server("s1", odd.text, "O");
        core_guilds::Channel channel("a", "");
        channel.name = odd.text;
        channel.unread = 3;
        server.channels = {channel};
        server.members = {core_guilds::PersonId("me"), core_guilds::PersonId("p")};
        core_guilds::Room room("r1", odd.text);
        room.people = {{core_guilds::PersonId("p"), false, true}};
        // Enough others that the stage's tiles are narrower than the name.
        for (int i = 0; i < 8; ++i) {
            const std::string id = "f" + std::to_string(i);
            snapshot.people.emplace_back(id, "Bia");
            room.people.push_back({core_guilds::PersonId(id), true, false});
            server.members.emplace_back(id);
        }
        server.rooms = {room};
        snapshot.servers = {server};
        source->data = snapshot;
        core_guilds::Message root_message("m1", "p", "09:00", "bom dia");
        root_message.replies = {core_guilds::Message("t1", "p", "09:01", "oi")};
        core_guilds::Message quoting("m2", "me", "09:02", "tudo bem?");
        quoting.reply_to = core_guilds::MessageId("m1");
        source->pages["a"] = {root_message, quoting};
        load(1200);
        window->resize(1200, 800);
        root->setSize(window->size());
        join();
        intent(core_guilds::Intent::OpenChannel{core_guilds::ServerId("s1"), core_guilds::ChannelId("a")});
        ASSERT_TRUE(shell->messages_view().loaded());

        struct Place {
            const char* what;
            const char* scope;           // where to look for the label
            const char* label;           // the label's name
            bool named;                  // the label's text is the odd name itself
            const char* trailing;        // what stands after it, or nullptr
            int up;                      // the row: the label's ancestor this many steps up
            const char* text = nullptr;  // the label's text, where it is not the odd name
            bool cut_after = false;      // what follows may be cut too
        };
        const auto check = [&](const Place& place) {
            SCOPED_TRACE(place.what);
            auto* scope = test_support::find_item(root.get(), QString::fromLatin1(place.scope));
            ASSERT_NE(scope, nullptr);
            auto* label = find_text(scope, QString::fromLatin1(place.label),
                                    place.named ? name : QString::fromUtf8(place.text));
            ASSERT_NE(label, nullptr);
            QQuickItem* row = label;
            for (int i = 0; i < place.up; ++i) row = row->parentItem();
            if (place.up == 0) row = scope;
            EXPECT_TRUE(test_support::label_fits(label, row));
            EXPECT_TRUE(test_support::wholly_inside(row, root.get()));
            if (place.trailing == nullptr) return;
            auto* trailing = find_text(row, QString::fromLatin1(place.trailing), QString());
            ASSERT_NE(trailing, nullptr);
            EXPECT_TRUE(test_support::wholly_inside(trailing, row));
            if (!place.cut_after) {
                EXPECT_FALSE(trailing->property("truncated").toBool()) << place.trailing << " is cut";
            }
            const QRectF box = test_support::scene_box(label);
            const QRectF after = test_support::scene_box(trailing);
            EXPECT_TRUE(after.left() >= box.right() - 0.5 || after.top() >= box.bottom() - 0.5)
                << "the label runs over what follows it";
        };
        // A label whose sentence holds the name: it lies inside `row` and draws `start` and `end` whole, the
        // name cut between them where it has no room.
        const auto check_sentence = [&](const char* what, QQuickItem* label, QQuickItem* row,
                                        const QString& start, const QString& end) {
            SCOPED_TRACE(what);
            ASSERT_NE(label, nullptr);
            ASSERT_NE(row, nullptr);
            EXPECT_TRUE(test_support::label_fits(label, row));
            EXPECT_TRUE(test_support::wholly_inside(row, root.get()));
            const QString drawn = test_support::drawn_text(label);
            EXPECT_TRUE(drawn.startsWith(start)) << drawn.toStdString();
            EXPECT_TRUE(drawn.endsWith(end)) << drawn.toStdString();
            if (label->property("truncated").toBool()) {
                EXPECT_TRUE(drawn.contains(QChar(0x2026))) << drawn.toStdString();
            }
        };
        // The thread link under the first message: the count, then the last replier cut where it must and
        // what follows the name in the sentence (the time) whole after it.
        const auto check_thread_link = [&] {
            auto* last = find_text(find("message-list"), QStringLiteral("thread-last"), QString());
            ASSERT_NE(last, nullptr);
            QQuickItem* link = last->parentItem()->parentItem();
            auto* tail = find_text(link, QStringLiteral("thread-last-tail"), QString());
            ASSERT_NE(tail, nullptr);
            const QString sentence = last->property("text").toString() + tail->property("text").toString();
            const auto at = sentence.indexOf(name);
            ASSERT_GE(at, 0) << sentence.toStdString();
            check_sentence("thread link", last, link, sentence.left(at), QString());
            // A name written right to left ends with its closing isolate, which stays with it.
            auto end = at + name.size();
            if (sentence.mid(end).startsWith(QChar(0x2069))) ++end;
            EXPECT_EQ(tail->property("text").toString(), sentence.mid(end));
            EXPECT_TRUE(tail->property("text").toString().endsWith(QStringLiteral("09:01")));
            EXPECT_TRUE(test_support::label_fits(tail, link));
            EXPECT_FALSE(tail->property("truncated").toBool());
            EXPECT_GE(test_support::scene_box(tail).left(), test_support::scene_box(last).right() - 0.5);
            EXPECT_TRUE(test_support::wholly_inside(link, link->parentItem()->parentItem()))
                << "the link runs past its message";
            auto* count = find_text(link, QStringLiteral("thread-replies"), QString());
            ASSERT_NE(count, nullptr);
            EXPECT_TRUE(test_support::label_fits(count, link));
            EXPECT_FALSE(count->property("truncated").toBool());
            EXPECT_LE(test_support::scene_box(count).right(), test_support::scene_box(last).left() + 0.5);
        };
        // The thread panel's switch: "Also send to #<channel>", its start whole and the name cut in the
        // panel.
        const auto check_thread_switch = [&] {
            auto* panel = find_shown(root.get(), QStringLiteral("thread"));
            auto* toggle = find_shown(panel, QStringLiteral("also-in-channel"));
            ASSERT_NE(toggle, nullptr);
            EXPECT_TRUE(test_support::wholly_inside(toggle, panel));
            auto* label = toggle->property("contentItem").value<QQuickItem*>();
            const QString sentence = toggle->property("text").toString();
            check_sentence("thread switch", label, toggle, sentence.left(sentence.indexOf(name)), QString());
        };

        // The conversation's places at each width, its thread panel opened and closed again; the column and
        // the room bar at the first.
        const std::vector<Place> column_places = {
            {"column person", "column-person-p", "column-person-p-name", true, "column-person-p-live", 2},
            {"column room", "column-room-r1", "column-room-r1-name", true, "column-room-r1-summary", 1},
            {"column channel", "column-channel-a", "column-channel-a-name", true, "column-channel-a-unread",
             1},
            {"column header", "column", "column-server-name", true, "column-invite", 4},
            {"room bar", "room-bar", "room-place", false, "room-leave", 0},
        };
        for (const auto& place : column_places) check(place);
        for (const int width : {1200, 1440, 900, 800}) {
            SCOPED_TRACE(width);
            window->resize(width, width == 800 ? 600 : 800);
            root->setSize(window->size());
            settle();
            std::vector<Place> page_places = {
                {"centre header's members", "conversation", "center-header-title", true, "open-members", 2},
                {"centre header's search", "conversation", "center-header-title", true, "open-search", 2},
                {"message row", "message-list", "author", true, "time", 1},
                {"quote line", "message-list", "quote-name", true, "quote-text", 1},
            };
            // Narrow, the header shows no faces.
            if (width >= 900)
                page_places.push_back({"centre header's faces", "conversation", "center-header-title", true,
                                       "member-faces", 2});
            for (const auto& place : page_places) check(place);
            check_thread_link();
            in_update([&] { shell->messages_view().open_thread_panel(core_guilds::MessageId("m1")); });
            check({"thread row", "thread", "author", true, "time", 1});
            check_thread_switch();
            // Beside the thread the conversation's header still holds its buttons whole.
            check(page_places[0]);
            check(page_places[1]);
            in_update([&] { shell->messages_view().close_side_panel(); });
        }
        window->resize(1200, 800);
        root->setSize(window->size());
        settle();
        in_update([&] { shell->messages_view().toggle_members(); });
        check({"members row", "members", "member-label", true, "live", 1});
        check({"members row in a room", "members", "member-label", false, "member-room", 1, "Bia", true});
        in_update([&] { shell->navigate(CenterView::Home); });
        check({"home card room", "home-room-s1-r1", "home-room-s1-r1-name", true, "home-live-s1-r1", 2});
        check({"home card server", "home-room-s1-r1", "home-room-s1-r1-server", true, nullptr, 1});
        in_update([&] { shell->navigate(CenterView::Room); });
        check({"stage plate", "center", "stage-name-p", true, nullptr, 2});
        check({"stage row", "center", "stage-plate-p", false, "stage-live-p", 1});
        for (const int width : {1200, 900}) {
            SCOPED_TRACE(width);
            window->resize(width, 800);
            root->setSize(window->size());
            settle();
            check({"stage header's counts", "center", "stage-room-name", true, "stage-live-count", 2});
            check({"stage header's layouts", "center", "stage-room-name", true, "stage-layout", 2});
            check({"stage header's link", "center", "stage-room-name", true, "stage-copy-link", 2});
        }
        root.reset();
        shell.reset();
        window.reset();
    }

    // The centre header as a person goes from channel to channel, short to long and back, with and without
    // a topic: the title is whole wherever its text fits before the faces and the buttons, and where it is
    // cut it reaches what follows it.
    const std::string long_name = test_support::kOddNames[0].text;
    const std::string long_with_topic = "Z" + long_name;
    core_guilds::Snapshot snapshot;
    snapshot.people = {core_guilds::Person("me", "Ana Lima")};
    snapshot.me = core_guilds::PersonId("me");
    core_guilds::Server server("s1", "Clube do Livro", "CL");
    server.members = {core_guilds::PersonId("me")};
    for (int i = 0; i < 6; ++i) {
        const std::string id = "f" + std::to_string(i);
        snapshot.people.emplace_back(id, "Bia " + std::to_string(i));
        server.members.emplace_back(id);
    }
    server.channels = {core_guilds::Channel("geral", "Tudo sobre livros"),
                       core_guilds::Channel("enxurrada", ""), core_guilds::Channel(long_name, ""),
                       core_guilds::Channel("aguaceiro", "Chuva forte de verão e o que ler nela"),
                       core_guilds::Channel(long_with_topic, "Um tópico sobre nomes compridos")};
    snapshot.servers = {server};
    source->data = snapshot;
    load(1200);
    join();
    const std::vector<std::string> order = {"geral",         "enxurrada", long_name, "enxurrada", "geral",
                                            long_with_topic, "aguaceiro", long_name, "aguaceiro", "geral"};
    for (const int width : {900, 1200, 1440}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        root->setSize(window->size());
        settle();
        for (const auto& channel : order) {
            SCOPED_TRACE(channel);
            intent(core_guilds::Intent::OpenChannel{core_guilds::ServerId("s1"),
                                                    core_guilds::ChannelId(channel)});
            settle();
            // The picture as drawn: the grab lays out what changed since the last frame.
            const QImage shot = window->grabWindow();
            auto* conversation = find("conversation");
            auto* title = find_shown(conversation, QStringLiteral("center-header-title"));
            auto* subtitle = find_shown(conversation, QStringLiteral("center-header-subtitle"));
            auto* faces = find_shown(conversation, QStringLiteral("member-faces"));
            auto* trailing = find_shown(conversation, QStringLiteral("center-header-trailing"));
            ASSERT_NE(title, nullptr);
            ASSERT_NE(trailing, nullptr);
            ASSERT_EQ(title->property("text").toString(), QString::fromStdString(channel));
            EXPECT_TRUE(test_support::wholly_inside(trailing, conversation));
            // The room the title may take: up to the faces, or the buttons where the faces hide, or the
            // topic.
            const double gap = title->parentItem()->property("spacing").toDouble();
            const QRectF box = test_support::scene_box(title);
            const double end = test_support::scene_box(faces != nullptr ? faces : trailing).left() - gap;
            // Nothing hidden holds room before the title: the navigation button only where it shows.
            auto* icon = find_shown(conversation, QStringLiteral("center-header-icon"));
            auto* navigation = find_shown(conversation, QStringLiteral("open-navigation"));
            ASSERT_NE(icon, nullptr);
            const double start = navigation != nullptr ? test_support::scene_box(navigation).right() + gap
                                                       : test_support::scene_box(title->parentItem()).left();
            EXPECT_LE(test_support::scene_box(icon).left(), start + 0.5) << "room held before the title";
            EXPECT_LE(box.left(), test_support::scene_box(icon).right() + gap + 0.5);
            const QFontMetricsF metrics(title->property("font").value<QFont>());
            const double full = metrics.horizontalAdvance(title->property("text").toString());
            if (subtitle != nullptr) {
                EXPECT_LE(box.right(), test_support::scene_box(subtitle).left() - gap + 0.5)
                    << "the title runs over the topic";
            } else {
                EXPECT_LE(box.right(), end + 0.5) << "the title runs over what follows it";
            }
            // Where the drawn title ends: the rightmost column of its box that is not the header's own
            // colour.
            const QRect ink_box = box.toAlignedRect().intersected(shot.rect());
            const QColor surface = shot.pixelColor(ink_box.left(), ink_box.top());
            int ink = ink_box.left();
            for (int x = ink_box.right(); x > ink_box.left() && ink == ink_box.left(); --x) {
                for (int y = ink_box.top(); y <= ink_box.bottom(); ++y) {
                    if (shot.pixelColor(x, y) != surface) {
                        ink = x;
                        break;
                    }
                }
            }
            const QString drawn = test_support::drawn_text(title);
            if (full <= end - box.left()) {
                EXPECT_FALSE(title->property("truncated").toBool())
                    << "\"" << drawn.toStdString() << "\" in " << box.width() << " px, though its " << full
                    << " px fit in " << end - box.left() << " px";
            } else {
                EXPECT_TRUE(title->property("truncated").toBool());
                EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
                // Cut where it must: at most a letter's width short of what follows it (a topic left no
                // room).
                const double follows =
                    subtitle != nullptr ? test_support::scene_box(subtitle).left() - gap : end;
                const double free = follows - ink;
                EXPECT_LE(free, metrics.horizontalAdvance(QLatin1Char('W')) + 1)
                    << "\"" << drawn.toStdString() << "\" drawn " << ink - box.left() << " px wide with "
                    << free << " px free after it";
            }
        }
    }
}

}  // namespace
}  // namespace app::shell::testing
