/*
 * Runs the Mascot item inside a real QML scene and checks what it paints and when it asks for
 * frames. The fixture puts a fake clock under the motion code, installs the theme and loads one
 * sleeping mascot; tests then change properties, advance the clock and grab the window. Grabbing
 * is what makes the scene draw, so counters and pixels are read after a grab, while timers and
 * shown values can be read without one.
 */
#include "ui_kit/mascot/mascot_item.h"

#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>

#include "framework/globals.h"
#include "framework/timers.h"
#include "test_support/fake_time.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/tests/theme_fixture.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

// The kit's QML modules are static plugins, so they must be imported for `import Tavix.Mascot` to
// resolve. The macros belong at global scope, outside the namespaces below.
Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_MascotPlugin)

namespace ui_kit::mascot {
namespace {

using namespace std::chrono_literals;

// Gives each test a loaded scene with a mascot in the Asleep state, already found as `item`, and a
// clock that moves only when told.
class MascotItemTest : public ui_kit::testing::KitTest {
protected:
    void SetUp() override {
        // Set before the scene is loaded, so the item sees the fake clock from its first frame.
        motion::set_time(motion::Time{&time_, &time_});
        KitTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so tests can use `item`
        // without checking it.
        ASSERT_TRUE(theme::install(embedded()));
        ASSERT_TRUE(qml.load_source(R"(
            import QtQuick
            import Tavix.Mascot
            Rectangle {
                color: "white"
                Mascot { objectName: "mascot"; elementId: "test-mascot"; size: 7; state: MascotState.Asleep }
            })",
                                    {}, {200, 200}))
            << qml.errors().toStdString();
        item = qobject_cast<MascotItem*>(qml.find("mascot"));
        ASSERT_NE(item, nullptr);
    }
    void TearDown() override {
        // The scene owns the item; this pointer only borrows it.
        item = nullptr;
        // The motion code was handed pointers to this fixture's clock, so they are taken back
        // before the fixture goes.
        motion::set_time();
        KitTest::TearDown();
    }

    // Declared before `qml`, so it is destroyed after the scene that runs on it.
    test_support::FakeTime time_;
    test_support::QmlFixture qml;
    MascotItem* item = nullptr;
};

TEST_F(MascotItemTest, DrawsTheBustWithItsScreensAtItsSize) {
    // With 16 pixels to the rem, 7 × 16 = 112.
    EXPECT_EQ(item->width(), 112) << "7 rem";
    EXPECT_EQ(item->mascot_state(), MascotState::Asleep);
    EXPECT_FLOAT_EQ(item->shown().channels.tampa, 0.5F) << "the first frame at its targets";
    const QImage frame = qml.grab().convertToFormat(QImage::Format_ARGB32);
    const auto& bust = *bust_geometry()[0];
    // Takes bust coordinates, 192 to a side, to the 112 pixels of the item: (96, 180) becomes (56,
    // 105).
    const auto at = [&](float x, float y) {
        return frame.pixelColor(int(x * 112 / 192), int(y * 112 / 192));
    };
    EXPECT_NE(at(96, 180), QColor(Qt::white)) << "the bust's chest";
    EXPECT_EQ(at(4, 4), QColor(Qt::white)) << "clear around it";
    // Asleep: the lids (the shade colour) cover the upper half of the left screen.
    const auto& q = bust.telas[0];
    // Starts from the middle of the screen's top edge and goes 8 bust units down, under 5 pixels
    // here, to land inside the lid and off its edge.
    const QColor lid = at((q[0].x + q[1].x) / 2, (q[0].y + q[1].y) / 2 + 8);
    // rgb() leaves alpha out of the comparison.
    EXPECT_EQ(lid.rgb(), tokens::Tokens::colors().mark_shade.rgb());
    EXPECT_EQ(item->screens().draws(), 1u);
}

TEST_F(MascotItemTest, UnderAHiddenParentItDrawsNothingUntilShown) {
    test_support::QmlFixture hidden;
    ASSERT_TRUE(hidden.load_source(R"(
        import QtQuick
        import Tavix.Mascot
        Rectangle {
            color: "white"
            Item {
                objectName: "box"
                visible: false
                Mascot { objectName: "mascot"; elementId: "hidden-mascot"; size: 7 }
            }
        })",
                                   {}, {200, 200}))
        << hidden.errors().toStdString();
    auto* mascot = qobject_cast<MascotItem*>(hidden.find("mascot"));
    ASSERT_NE(mascot, nullptr);
    QImage frame = hidden.grab().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(mascot->screens().draws(), 0u) << "no screens drawn while hidden";
    // The same chest point as (96, 180) in bust units, still showing the white background.
    EXPECT_EQ(frame.pixelColor(56, 105), QColor(Qt::white));

    hidden.find("box")->setProperty("visible", true);
    frame = hidden.grab().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(mascot->screens().draws(), 1u);
    EXPECT_NE(frame.pixelColor(56, 105), QColor(Qt::white)) << "the bust's chest, in the first frame shown";
}

TEST_F(MascotItemTest, FramesRunOnlyWhileSomethingMoves) {
    (void)qml.grab();
    // Two separate counts, motion frames and paints, because an item at rest must add to neither.
    const auto frames = item->frames();
    const auto paints = item->paints();
    time_.advance(2s);
    (void)qml.grab();
    EXPECT_EQ(item->frames(), frames) << "at rest no frames";
    EXPECT_EQ(item->paints(), paints) << "and nothing drawn";
    EXPECT_EQ(time_.pending_timers(), 0u);

    item->setProperty("state", int(MascotState::Live));
    // Changing the state is enough to schedule a frame; no grab comes between.
    EXPECT_GT(time_.pending_timers(), 0u);
    time_.advance(400ms);
    // 400 ms at 60 a second is 24 frames; asking for 20 leaves some slack.
    EXPECT_GE(item->frames(), frames + 20) << "about 60 a second while moving";
    EXPECT_EQ(item->shown().light, 1.0F);
    // By 400 ms the lids, pupils and light have all arrived, so no timer may be left running.
    EXPECT_EQ(time_.pending_timers(), 0u);
    (void)qml.grab();
    const auto settled = item->frames();
    const auto painted = item->paints();
    time_.advance(5s);
    (void)qml.grab();
    EXPECT_EQ(item->frames(), settled);
    EXPECT_EQ(item->paints(), painted);
}

TEST_F(MascotItemTest, TheAntennaLightShowsOnlyWhileLive) {
    const auto& bust = *bust_geometry()[0];
    const auto tip = [&] {
        const QImage frame = qml.grab().convertToFormat(QImage::Format_ARGB32);
        // Samples 4 window pixels above the tip, where the light reaches past the bulb. The offset
        // is taken after scaling, so it is not in bust units.
        return frame.pixelColor(int(bust.antena->x * 112 / 192), int(bust.antena->y * 112 / 192 - 4));
    };
    const QColor off = tip();
    item->setProperty("state", int(MascotState::Live));
    // Longer than the light's 250 ms fade, so it is fully lit here and fully out after the second
    // wait.
    time_.advance(300ms);
    EXPECT_NE(tip(), off);
    item->setProperty("state", int(MascotState::Neutral));
    time_.advance(300ms);
    // Exact equality: a faint leftover of the light would fail.
    EXPECT_EQ(tip(), off) << "gone again at 0";
}

TEST_F(MascotItemTest, VariantPicksItsBustByExactName) {
    item->setProperty("variant", "gorro-dormir");
    EXPECT_EQ(item->bust(), 6u);
    // Wrong case must also leave the earlier choice, 6, and not merely be ignored.
    item->setProperty("variant", "Gorro");
    EXPECT_EQ(item->bust(), 0u);
    item->setProperty("variant", "");
    EXPECT_EQ(item->bust(), 0u);
    item->setProperty("variant", "rena");
    (void)qml.grab();
    // The key is filled in when the screens are drawn, hence the grab before it.
    EXPECT_EQ(item->screens().key()->variant, 9u);
}

TEST_F(MascotItemTest, ANewIdShowsItsTargetsAtOnce) {
    item->setProperty("state", int(MascotState::Neutral));
    // The state change has just begun a glide from Asleep's half-closed lids. A new id drops that
    // glide, so the lids read 0 although no time has passed.
    item->setProperty("elementId", "another");
    EXPECT_FLOAT_EQ(item->shown().channels.tampa, 0);
    EXPECT_EQ(time_.pending_timers(), 0u);
}

}  // namespace
}  // namespace ui_kit::mascot
