#include "core_guilds/intent.h"
#include "feature_room/room_bar_view.h"
#include "feature_room/ui/tests/room_qml_fixture.h"

namespace feature_room::testing {
namespace {

class RoomBarQmlTest : public RoomQmlTest {
protected:
    void show_bar(QSize size = {1200, 64}) {
        load("RoomBar", {{"view", QVariant::fromValue(static_cast<QObject*>(bar.get()))}}, size);
    }
    std::unique_ptr<RoomBarView> bar = std::make_unique<RoomBarView>(
        guilds.get(), room_signals.get(), transmit.get(), nullptr, RoomBarServices{&time, &time});
};

TEST_F(RoomBarQmlTest, OutsideARoomItIsAnEmptyRowWithoutHeight) {
    show_bar();
    EXPECT_EQ(qml.root()->objectName(), "room-bar");
    EXPECT_EQ(qml.root()->implicitHeight(), 0.0);
    QQuickItem* microphone = find("room-microphone");
    EXPECT_TRUE(microphone == nullptr || !microphone->isVisible());
}

TEST_F(RoomBarQmlTest, TheBarShowsItsControlsAndTheyEmitTheirIntents) {
    enter({member("me")});
    std::vector<core_guilds::Intent> intents;
    auto subscription =
        framework::subscribe<core_guilds::Intent>(*bar, [&](const auto& i) { intents.push_back(i); });
    show_bar();
    EXPECT_EQ(qml.root()->implicitHeight(), 64.0) << "4 rem";
    for (const char* id : {"room-mascot", "room-place", "room-status", "room-microphone", "room-audio",
                           "room-camera", "room-transmit", "room-leave", "room-divider"}) {
        EXPECT_TRUE(find(id) != nullptr && find(id)->isVisible()) << id;
    }
    EXPECT_FALSE(find("transmit-live")->isVisible()) << "off air";
    EXPECT_FALSE(find("transmit-telemetry")->isVisible());
    EXPECT_EQ(find("room-status")->property("text").toString(), "Microphone on");
    click("room-microphone");
    click("room-camera");
    click("room-leave");
    ASSERT_TRUE(framework::run_until_idle());
    using core_guilds::Intent;
    EXPECT_EQ(intents, (std::vector{Intent(Intent::SetMicrophone{false}), Intent(Intent::SetCamera{true}),
                                    Intent(Intent::LeaveRoom{})}));
    screenshot("room-bar");

    in_update([&] { bar->set_narrow(true); });
    qml.settle();
    EXPECT_FALSE(find("room-divider")->isVisible()) << "narrow drops the dividers";
    EXPECT_LT(find("room-transmit")->width(), 16 * 9.25) << "and the stream button's width";
}

// The leave button's icon and the wide stream button's icon and label sit in the middle of their buttons,
// wide and narrow.
TEST_F(RoomBarQmlTest, TheLeaveAndStreamButtonsCentreWhatTheyShow) {
    enter({member("me")});
    show_bar();
    const auto scene_box = [](const QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    // The drawn content's box: the icon and the label's drawn text, whichever the button shows.
    const auto content_box = [&](QQuickItem* button) {
        QRectF box;
        for (const char* part : {"kit-button-icon", "kit-button-text"}) {
            auto* item = test_support::find_item(button, QString::fromLatin1(part));
            if (item != nullptr && item->isVisible()) box |= scene_box(item);
        }
        return box;
    };
    for (const bool narrow : {false, true}) {
        in_update([&] { bar->set_narrow(narrow); });
        qml.settle();
        for (const char* id : {"room-leave", "room-transmit"}) {
            auto* button = find(id);
            ASSERT_NE(button, nullptr) << id;
            const QRectF content = content_box(button);
            ASSERT_FALSE(content.isEmpty()) << id;
            EXPECT_NEAR(content.center().x(), scene_box(button).center().x(), 1.0)
                << id << (narrow ? " narrow" : "");
            EXPECT_NEAR(content.center().y(), scene_box(button).center().y(), 1.0)
                << id << (narrow ? " narrow" : "");
        }
    }
}

// On air the bar carries the stream's telemetry, the swap button and a divider before the room's
// buttons; a narrow window keeps only the live badge and pause.
TEST_F(RoomBarQmlTest, NarrowOnAirDropsTelemetrySwapAndDividers) {
    enter({member("me")});
    show_bar();
    {
        std::lock_guard lock(log->mutex);
        log->telemetry = StreamTelemetry{29.6, 4.26};
    }
    live();
    qml.settle();
    ASSERT_TRUE(find("transmit-live")->isVisible());
    for (const char* id :
         {"transmit-telemetry", "transmit-pause", "transmit-swap", "room-divider-live", "room-divider"}) {
        EXPECT_TRUE(find(id)->isVisible()) << id << " wide";
    }
    screenshot("room-bar-on-air");

    in_update([&] { bar->set_narrow(true); });
    qml.settle();
    EXPECT_TRUE(find("transmit-live")->isVisible());
    EXPECT_TRUE(find("transmit-pause")->isVisible());
    for (const char* id : {"transmit-telemetry", "transmit-swap", "room-divider-live", "room-divider"}) {
        EXPECT_FALSE(find(id)->isVisible()) << id << " narrow";
    }
    screenshot("room-bar-on-air-narrow");
}

// The stream button is two buttons, one shown on air and one off it: whichever held the keys hands them to
// the other when the stream ends or starts, so they never stay on a hidden button.
TEST_F(RoomBarQmlTest, TheKeysFollowTheStreamButtonWhenTheStreamStopsOrStarts) {
    enter({member("me")});
    show_bar();
    qml.window()->requestActivate();
    live();
    qml.settle();
    QQuickItem* stop = find("room-transmit");
    ASSERT_NE(stop, nullptr);
    stop->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_EQ(qml.window()->activeFocusItem(), stop);

    in_update([&] { transmit->stop(); });
    qml.settle();
    QQuickItem* start = find("room-transmit");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(start, stop);
    ASSERT_TRUE(start->isVisible());
    EXPECT_EQ(qml.window()->activeFocusItem(), start) << "the keys stayed on the hidden stop button";

    live();
    qml.settle();
    EXPECT_EQ(qml.window()->activeFocusItem(), stop) << "the keys stayed on the hidden start button";
}

}  // namespace
}  // namespace feature_room::testing
