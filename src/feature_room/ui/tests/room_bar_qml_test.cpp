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
    std::unique_ptr<RoomBarView> bar =
        std::make_unique<RoomBarView>(guilds.get(), room_signals.get(), transmit.get(), nullptr, RoomBarServices{&time, &time});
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
    auto subscription = framework::subscribe<core_guilds::Intent>(*bar, [&](const auto& i) { intents.push_back(i); });
    show_bar();
    EXPECT_EQ(qml.root()->implicitHeight(), 64.0) << "4 rem";
    for (const char* id : {"room-mascot", "room-place", "room-status", "room-microphone", "room-audio", "room-camera",
                           "room-transmit", "room-leave", "room-divider"}) {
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
    for (const char* id : {"transmit-telemetry", "transmit-pause", "transmit-swap", "room-divider-live", "room-divider"}) {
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

}  // namespace
}  // namespace feature_room::testing
