/*
 * Loads small QML scenes that use the kit and checks them from outside: by properties read back
 * from the scene, by pixels of grabbed images, and by mouse and key events sent to the window. The
 * theme is state outside the scene, so a test begins in the light one and, where it covers both,
 * switches with its scene still loaded; bindings and drawing must follow without a reload.
 * Controls are found by object name and counters are kept on the scene's root. Colours are
 * compared as exact values where the palette itself is under test, and as contrast ratios where
 * only visibility matters.
 */
#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQmlProperty>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "held_key.h"
#include "test_support/item_search.h"
#include "test_support/qml_fixture.h"
#include "theme_fixture.h"
#include "ui_kit/contrast.h"
#include "ui_kit/embedded_fonts.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/theme.h"

// Refers to the statically linked plugin by symbol, so the linker keeps it and `import Tavix.Kit`
// finds its types in the scenes below. It has to stand outside the namespaces: the macro declares
// a function of the plugin's, which inside one would name another symbol and fail to link.
Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)

namespace ui_kit {
namespace {

using testing::KitTest;
using tokens::Appearance;

// GoogleTest builds a new object of this class for each test, so no scene outlives its test. What
// does carry over is the theme, which SetUp therefore puts in a known state.
class KitQmlTest : public KitTest {
protected:
    // Runs before the test's body and loads no scene; each test loads its own once the theme is in
    // place.
    void SetUp() override {
        KitTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test's body, so no scene is judged
        // without its theme.
        ASSERT_TRUE(theme::install(embedded()));
        // Tests that loop over both themes end in the dark one. Setting the light one here keeps
        // the result of a test from depending on which ran before it.
        theme::set_appearance(Appearance::Light);
    }

    // A property the root lacks gives an invalid QColor, which equals none of the colours
    // expected, so a misspelt name fails the check instead of passing it.
    QColor color_of(const char* property) { return fixture_.root()->property(property).value<QColor>(); }

    // Made before SetUp runs and, being a member of the derived class, destroyed before the parts
    // of KitTest.
    test_support::QmlFixture fixture_;
};

// The scene copies values of the two singletons into properties of its root by bindings. The test
// reads them in the light theme, after a script tried to overwrite two of them, in the dark theme,
// and with stage mode on and off again, all on the one scene.
TEST_F(KitQmlTest, SingletonsFollowTheModeAndStageMode) {
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import Tavix.Kit
        Item {
            property color surface: Tokens.colors.surface1
            property color avatar: Tokens.colors.avatar2Foreground
            property color button: Kit.colors["button.background"]
            property real twoRem: Kit.rem(2)
            property var snap: Tokens.easings.snap
            property int fast: Tokens.durations.fast
            property real plate: Tokens.radii.plate
            property real xlSpread: Tokens.shadows.xl.spread
            property string display: Tokens.fonts.display
            property bool dark: Kit.dark
            function overwrite() { Tokens.colors.surface1 = "red"; Kit.colors["button.background"] = "red" }
        }
    )")) << fixture_.errors().toStdString();
    // The expected colours are written out here and not read from the theme, so a change to the
    // palette shows up as a failure in this test.
    EXPECT_EQ(color_of("surface"), QColor(0xff, 0xff, 0xff));
    EXPECT_EQ(color_of("avatar"), QColor(0x2e, 0x5e, 0xa8));
    EXPECT_EQ(color_of("button"), QColor(0xeb, 0xe9, 0xe3));
    // 32 for 2 rem: a rem is 16 px here.
    EXPECT_EQ(fixture_.root()->property("twoRem").toReal(), 32.0);
    // Six numbers are what one segment of QML's `easing.bezierCurve` takes: two control points and
    // the end point, each as x and y. Index 1 is thus the y of the first control point.
    const auto snap = fixture_.root()->property("snap").toList();
    ASSERT_EQ(snap.size(), 6);
    EXPECT_NEAR(snap[1].toDouble(), 1.42, 1e-6);
    EXPECT_EQ(fixture_.root()->property("fast").toInt(), 150);
    EXPECT_EQ(fixture_.root()->property("plate").toReal(), 12.0);
    EXPECT_EQ(fixture_.root()->property("xlSpread").toReal(), -8.0);
    EXPECT_EQ(fixture_.root()->property("display").toString(), "Bricolage Grotesque");
    // QML reads the palettes but cannot change them.
    QMetaObject::invokeMethod(fixture_.root(), "overwrite");
    // Had the assignments taken hold, the bindings would show red by now. Whether QML drops them
    // or throws makes no difference to the test, as it judges by the colours read next.
    fixture_.settle();
    EXPECT_EQ(color_of("surface"), QColor(0xff, 0xff, 0xff));
    EXPECT_EQ(color_of("button"), QColor(0xeb, 0xe9, 0xe3));

    // The colours are read straight after the switch, with no settling between, so the bindings
    // must have been evaluated again by the time the call returns. A change put off to the next
    // frame would fail here.
    theme::set_appearance(Appearance::Dark);
    EXPECT_EQ(color_of("surface"), QColor(0x14, 0x12, 0x0f));
    EXPECT_EQ(color_of("button"), QColor(0x27, 0x24, 0x1e));
    EXPECT_TRUE(fixture_.root()->property("dark").toBool());

    // Stage mode is laid over the dark theme: the surface goes from #14120f to the darker #090806.
    // Turning it off must bring back #14120f, which shows that the theme beneath was kept.
    theme::set_stage_mode(true);
    EXPECT_EQ(color_of("surface"), QColor(0x09, 0x08, 0x06));
    theme::set_stage_mode(false);
    EXPECT_EQ(color_of("surface"), QColor(0x14, 0x12, 0x0f));
}

// Every control of the kit, drawn once; written as a PNG when TAVIX_KIT_SCREENSHOTS names a folder.
constexpr const char* kGallery = R"(
    import QtQuick
    import Tavix.Kit
    Rectangle {
        color: Kit.colors["background"]
        Column {
            x: 16; y: 16; spacing: 12
            Row {
                spacing: 8
                KitButton { text: "Default" }
                KitButton { text: "Primary"; style: KitButton.Primary }
                KitButton { text: "Quiet"; style: KitButton.Quiet }
                KitButton { text: "Danger"; style: KitButton.Danger }
                KitButton { text: "Outline"; style: KitButton.Outline }
                KitButton { text: "Selected"; selected: true }
                KitButton { text: "Disabled"; enabled: false }
                KitButton { text: "Busy"; busy: true }
            }
            Row {
                spacing: 8
                KitButton { text: "Extra small"; size: Kit.XSmall }
                KitButton { text: "Small"; size: Kit.Small }
                KitButton { text: "Medium"; size: Kit.Medium }
                KitButton { text: "Large"; size: Kit.Large; style: KitButton.Primary }
            }
            Row {
                spacing: 12
                KitTextField { width: 200; placeholderText: "Search" }
                KitTextField { width: 200; text: "<b>plain</b> text" }
                KitTextArea { width: 220; text: "Several lines\nof text" }
            }
            Row {
                spacing: 16
                KitSwitch { text: "Switch on"; checked: true }
                KitSwitch { text: "Switch off" }
                KitCheckBox { text: "Checked"; checked: true }
                KitCheckBox { text: "Unchecked" }
                KitProgressBar { value: 0.6; anchors.verticalCenter: parent.verticalCenter }
            }
            Row {
                spacing: 16
                KitToast { title: "Tavix"; message: "Saved"; kind: KitToast.Success }
                KitToast { message: "Could not reach the server"; kind: KitToast.Error }
            }
            Item {
                id: anchorItem; width: 200; height: 10
                KitToolTip { visible: true; delay: 0; text: "A tooltip"; x: 0; y: 0 }
            }
        }
        KitPopover {
            visible: true; x: 16; y: 350; width: 180; height: 70
            Text { text: "Popover"; color: Kit.colors["popover.foreground"]; font.family: Kit.fontFamily }
        }
        KitMenu {
            visible: true; x: 220; y: 350
            KitMenuItem { text: "First entry" }
            KitMenuItem { text: "Checkable"; checkable: true; checked: true }
            KitMenuItem { text: "Disabled"; enabled: false }
        }
        KitDialog {
            visible: true; title: "A dialog"; width: 260; modal: false
            anchors.centerIn: undefined; x: 440; y: 330
            Text { text: "Dialog body"; color: Kit.colors["popover.foreground"]; font.family: Kit.fontFamily }
        }
        KitSheet {
            visible: true; modal: false; width: 160; height: parent.height; enter: null; position: 1
            Text { text: "Sheet"; color: Kit.colors["popover.foreground"]; font.family: Kit.fontFamily }
        }
    }
)";

// One scene serves both themes. The test asks that all the controls load together, that an image
// comes out, and that the page behind them has the theme's background.
TEST_F(KitQmlTest, ControlsDrawFromTheKitInBothModes) {
    ASSERT_TRUE(fixture_.load_source(kGallery, {}, {960, 500})) << fixture_.errors().toStdString();
    // Empty when the variable is unset; the images are then grabbed and checked all the same, but
    // not written.
    const QString folder = qEnvironmentVariable("TAVIX_KIT_SCREENSHOTS");
    for (const auto& [appearance, name] :
         {std::pair{Appearance::Light, "kit-light.png"}, {Appearance::Dark, "kit-dark.png"}}) {
        theme::set_appearance(appearance);
        const QImage image = fixture_.grab();
        ASSERT_FALSE(image.isNull());
        // The point (4, 480) lies left of the column and the popover, which both start at x 16,
        // and near the foot of the 500 px high window, so the page shows there. Both sides go
        // through rgb() because QColor's own comparison also looks at the alpha, the colour model
        // and 16-bit channels, where a pixel and a theme colour may differ while looking the same.
        EXPECT_EQ(image.pixelColor(4, 480).rgb(), KitTheme::get().applied().color("background").rgb())
            << name;
        // With a folder named, an image that cannot be saved fails the test, so a wrong path does
        // not go unnoticed.
        if (!folder.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(folder).filePath(QString::fromLatin1(name))));
        }
    }
}

// An unselected radio item or an unticked box shows nothing but its outline: it must stand out from the
// background by 3:1 at least, in both modes.
TEST_F(KitQmlTest, UnselectedRadioAndCheckBoxOutlinesStandOutInBothModes) {
    // Item 0 of the group is selected and the box is left unticked, so the group's second item and
    // the box are the two controls whose outline is all there is to see.
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import Tavix.Kit
        Rectangle {
            color: Kit.colors["background"]
            Column {
                KitRadioGroup { objectName: "group"; items: ["One", "Two"]; selectedIndex: 0 }
                KitCheckBox { objectName: "box"; text: "Box" }
            }
        }
    )")) << fixture_.errors().toStdString();
    // Reads the colour from the control's `indicator` through its grouped `border` object, not
    // from pixels, as a thin outline's pixels may be blended with what is around it. A control or
    // an indicator that is missing gives an invalid colour, which the caller's isValid check turns
    // into a failure naming the control.
    const auto outline = [&](const char* name) {
        auto* control = test_support::find_item(fixture_.root(), QString::fromLatin1(name));
        if (control == nullptr) return QColor();
        auto* indicator = control->property("indicator").value<QQuickItem*>();
        if (indicator == nullptr) return QColor();
        return indicator->property("border").value<QObject*>()->property("color").value<QColor>();
    };
    for (const auto appearance : {Appearance::Light, Appearance::Dark}) {
        theme::set_appearance(appearance);
        // Lets the indicators take up the new theme before their colours are read; the background
        // comes straight from the applied theme.
        fixture_.settle();
        const QColor background = KitTheme::get().applied().color("background");
        // The group names its items after itself and their index, so \"group-1\" is \"Two\", the
        // unselected one.
        for (const char* name : {"group-1", "box"}) {
            const QColor drawn = outline(name);
            ASSERT_TRUE(drawn.isValid()) << name;
            EXPECT_GE(contrast_ratio(drawn, background), 3.0)
                << name << (appearance == Appearance::Light ? " light: " : " dark: ")
                << drawn.name().toStdString() << " on " << background.name().toStdString();
        }
    }
}

// The count of clicks is followed through three states. Before busy, a mouse click and a Space
// make 2; while busy, the same two leave it at 2; afterwards one mouse click makes it 3.
TEST_F(KitQmlTest, ABusyButtonTakesNoClicksOrKeys) {
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import Tavix.Kit
        Item {
            property int clicks: 0
            property alias busy: button.busy
            KitButton { id: button; objectName: "button"; text: "Go"; onClicked: parent.clicks++ }
        }
    )")) << fixture_.errors().toStdString();
    auto* root = fixture_.root();
    auto* button = fixture_.find("button");
    // Looked up anew at each call, because the spinner may not exist until the button is first
    // busy; a pointer taken early would stay null.
    const auto spinner = [&] { return button->findChild<QQuickItem*>("kit-button-spinner"); };
    // Gives the button the keys each time, so that a Space without effect is the button's refusal
    // and not a key that went elsewhere.
    const auto press_space = [&] {
        button->forceActiveFocus();
        QTest::keyClick(fixture_.window(), Qt::Key_Space);
        fixture_.settle();
    };
    ASSERT_TRUE(fixture_.click("button"));
    press_space();
    EXPECT_EQ(root->property("clicks").toInt(), 2);
    // No spinner made and one made but hidden are both right for a button that is not busy.
    EXPECT_TRUE(spinner() == nullptr || !spinner()->isVisible());

    root->setProperty("busy", true);
    ASSERT_TRUE(fixture_.click("button"));
    press_space();
    // Still 2: neither the mouse nor Space got through.
    EXPECT_EQ(root->property("clicks").toInt(), 2);
    ASSERT_NE(spinner(), nullptr);
    EXPECT_TRUE(spinner()->isVisible());
    // The refused presses must not leave the button looking held down either, which counting
    // clicks alone would not show.
    EXPECT_FALSE(button->property("down").toBool());

    root->setProperty("busy", false);
    ASSERT_TRUE(fixture_.click("button"));
    EXPECT_EQ(root->property("clicks").toInt(), 3);
}

TEST_F(KitQmlTest, FocusRingsAreMadeAndDrawnOnlyWhileShown) {
    // Page and box are both white, so nothing but a ring can colour the pixel looked at. With the
    // box at x 30 and y 20, 20 px high, the point (28, 30) is 2 px left of its edge, halfway down
    // and away from the corners.
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import Tavix.Kit
        Rectangle {
            width: 100; height: 60
            color: "white"
            property alias shown: rings.visible
            Rectangle {
                x: 30; y: 20; width: 40; height: 20
                color: "white"
                FocusRings { id: rings; objectName: "rings"; visible: false }
            }
        }
    )")) << fixture_.errors().toStdString();
    auto* rings = fixture_.find("rings");
    ASSERT_NE(rings, nullptr);
    // `item` is what the loader behind the rings has made; null means that hidden rings cost no
    // items, not merely that they are not drawn.
    EXPECT_EQ(rings->property("item").value<QObject*>(), nullptr) << "not made while hidden";
    // The outer ring's middle, 2 px outside the box's left edge.
    EXPECT_EQ(fixture_.grab().pixelColor(28, 30), QColor(Qt::white));

    fixture_.root()->setProperty("shown", true);
    // Read without settling: showing the rings makes them at once, so they are there for the very
    // next frame.
    EXPECT_NE(rings->property("item").value<QObject*>(), nullptr);
    EXPECT_EQ(fixture_.grab().pixelColor(28, 30).rgb(), KitTheme::get().applied().colors.at("ring").rgb());
}

// A click that opens something over its button leaves no tooltip behind, neither while that covers the
// button nor once it closes under a pointer that stayed: the tooltip comes back only when the pointer moves.
TEST_F(KitQmlTest, APressHidesTheTooltipUntilThePointerMovesAgain) {
    // The cover stands for whatever a click opens. It lies over the whole scene and takes hover,
    // so while it is visible the button no longer has the pointer.
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import Tavix.Kit
        Item {
            width: 300; height: 200
            property alias covered: cover.visible
            KitButton { id: button; objectName: "button"; x: 20; y: 100; text: "Open"; tooltip: "Rooms" }
            MouseArea { id: cover; anchors.fill: parent; visible: false; hoverEnabled: true }
        }
    )")) << fixture_.errors().toStdString();
    auto* root = fixture_.root();
    auto* button = fixture_.find("button");
    // The tooltip's loader is the button's child with a `shown` flag; its item is the tooltip made.
    const auto tooltip_made = [&] {
        fixture_.settle();
        // Goes through all descendants of the button, not just its direct children, and stops at
        // the first that has a `shown` property. Finding none also gives false; the first
        // expectation below, which wants true, shows that the loader is found, so the later false
        // results do mean that no tooltip is made.
        for (auto* child : button->findChildren<QQuickItem*>()) {
            if (child->property("shown").isValid())
                return child->property("item").value<QObject*>() != nullptr;
        }
        return false;
    };
    // The same point is used for the hover, the click and the moves that follow, so that the
    // pointer stays still by its position although move events keep coming.
    const QPoint over = button->mapToScene({button->width() / 2, button->height() / 2}).toPoint();
    QTest::mouseMove(fixture_.window(), over);
    EXPECT_TRUE(tooltip_made()) << "hovered, the button shows its tooltip";

    QTest::mouseClick(fixture_.window(), Qt::LeftButton, {}, over);
    root->setProperty("covered", true);
    // Sent at the unchanged position, so that the window works out afresh what lies under the
    // pointer now that the cover is there.
    QTest::mouseMove(fixture_.window(), over);
    EXPECT_FALSE(tooltip_made()) << "under what the click opened";
    root->setProperty("covered", false);
    // Uncovering the button puts it under the pointer again, and hover alone would bring the
    // tooltip back. The move has the same coordinates as before and must not count as the pointer
    // moving.
    QTest::mouseMove(fixture_.window(), over);
    EXPECT_FALSE(tooltip_made()) << "once that closed, the pointer where it was";

    // Three pixels to the side, still on the button: a real change of position, which ends the
    // hiding.
    QTest::mouseMove(fixture_.window(), over + QPoint(3, 0));
    EXPECT_TRUE(tooltip_made()) << "the pointer moved over the button";
}

// Enter and Return click a focused button as Space does: the kit's and any other.
TEST_F(KitQmlTest, EnterAndReturnClickTheFocusedButton) {
    // Each button's object name is also the name of its counter on the root, so the loop finds the
    // button and reads its clicks by one string. The second is a plain Qt button, there to show
    // that the handling is not built into KitButton.
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import QtQuick.Controls.Basic as Basic
        import Tavix.Kit
        Column {
            property int kit: 0
            property int plain: 0
            KitButton { objectName: "kit"; text: "Kit"; onClicked: parent.kit++ }
            Basic.AbstractButton { objectName: "plain"; width: 40; height: 20; onClicked: parent.plain++ }
        }
    )")) << fixture_.errors().toStdString();
    for (const char* name : {"kit", "plain"}) {
        fixture_.find(QString::fromLatin1(name))->forceActiveFocus(Qt::TabFocusReason);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            // Key_Enter is the one on the number pad and comes from Qt with the keypad modifier.
            // It has to click all the same, although other modifiers, such as Ctrl further down,
            // keep a key from clicking.
            QTest::keyClick(fixture_.window(), key,
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        }
        fixture_.settle();
        // One click for each of the three keys; fewer means that one was ignored, more that one
        // was taken twice.
        EXPECT_EQ(fixture_.root()->property(name).toInt(), 3) << name;
    }
    // Not with a modifier: Ctrl+Return belongs to the window's shortcuts.
    QTest::keyClick(fixture_.window(), Qt::Key_Return, Qt::ControlModifier);
    // The plain button was the last one focused in the loop, so it still holds the keys; had
    // Ctrl+Return clicked it, the count would be 4.
    EXPECT_EQ(fixture_.root()->property("plain").toInt(), 3);
}

// A held key acts only where a button took its press. Pressed on one button whose keys then go to another (as
// what it was pressed for goes away), or on a button that refused it and takes keys again a moment later (as
// one that takes no key in its first moment), its repeats and its release click neither, be the repeats
// marked so or not; the next press clicks the button that holds the keys. Held and let go on one button, it
// clicks that one.
TEST_F(KitQmlTest, AHeldKeyActsOnlyWhereItsPressBegan) {
    // The second button can be told to refuse: its handler accepts the Space before the button
    // sees it, so the button takes no press. The first button is only where a press starts in the
    // rounds where the keys move on.
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import QtQuick.Controls.Basic as Basic
        import Tavix.Kit
        Column {
            id: column
            property int first: 0
            property int second: 0
            property bool refusing: false
            KitButton { objectName: "first"; text: "First"; onClicked: column.first++ }
            Basic.AbstractButton {
                objectName: "second"; width: 40; height: 20
                onClicked: column.second++
                // Enter comes as Space through the kit.
                Keys.onPressed: function(event) {
                    if (event.key === Qt.Key_Space && column.refusing) event.accepted = true
                }
            }
        }
    )")) << fixture_.errors().toStdString();
    QQuickItem* first = fixture_.find(QStringLiteral("first"));
    QQuickItem* second = fixture_.find(QStringLiteral("second"));
    QWindow& window = *fixture_.window();
    const auto clicks = [&](const char* name) { return fixture_.root()->property(name).toInt(); };
    enum class Press : std::uint8_t { KeysMovedOn, Refused };
    // Two keys, two kinds of repeats and two ways for the press to go astray make eight rounds. In
    // each, the second button holds the keys by the time the repeats come.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        for (const auto repeats : {testing::Repeats::Marked, testing::Repeats::Unmarked}) {
            for (const auto met : {Press::KeysMovedOn, Press::Refused}) {
                SCOPED_TRACE(
                    std::string(key == Qt::Key_Return ? "Return" : "Space") +
                    (repeats == testing::Repeats::Marked ? ", marked repeats" : ", unmarked repeats") +
                    (met == Press::KeysMovedOn ? ", the keys moved on" : ", the press refused"));
                // Both counters start from zero in each round, as the rounds share one scene.
                fixture_.root()->setProperty("first", 0);
                fixture_.root()->setProperty("second", 0);
                if (met == Press::KeysMovedOn) {
                    first->forceActiveFocus(Qt::TabFocusReason);
                    // Pressed on the first button and then taken away from it with the key still
                    // down. The repeats and the release reach the second button, which had no part
                    // in the press.
                    QTest::keyPress(&window, key);
                    second->forceActiveFocus(Qt::TabFocusReason);
                } else {
                    second->forceActiveFocus(Qt::TabFocusReason);
                    // Refusing covers the press alone. It ends before the repeats are sent, so
                    // those reach a willing button, and what must keep them from clicking is that
                    // their press was never taken.
                    fixture_.root()->setProperty("refusing", true);
                    QTest::keyPress(&window, key);
                    fixture_.root()->setProperty("refusing", false);
                }
                // Sent while the key is still held, before its release. An unmarked repeat is a
                // release and a press at one instant, which a button would by itself take for a
                // complete click.
                testing::repeat_held_key(window, key, repeats);
                QTest::keyRelease(&window, key);
                fixture_.settle();
                EXPECT_EQ(clicks("first"), 0) << "the button the keys left was clicked";
                EXPECT_EQ(clicks("second"), 0) << "a key whose press the button did not take clicked it";

                // Kept so that clicks wrongly counted above do not also fail the two checks below,
                // which look at the difference only.
                const int before = clicks("second");
                QTest::keyClick(&window, key);
                fixture_.settle();
                // The astray key must leave nothing behind: the next full press and release give
                // exactly one click more.
                EXPECT_EQ(clicks("second"), before + 1)
                    << "a fresh press did not click the button holding the keys";

                // Now the press, the repeats and the release all go to the one button, which took
                // the press.
                QTest::keyPress(&window, key);
                testing::repeat_held_key(window, key, repeats);
                QTest::keyRelease(&window, key);
                fixture_.settle();
                // At least one click beyond the fresh press's. From a count of 0, the fresh press
                // makes 1 and the held key must make it 2 or more; how many clicks the repeats
                // themselves give is left open.
                EXPECT_GT(clicks("second"), before + 1) << "a key held on the button did not click it";
            }
        }
    }
}

// Any item's Keys handler tells a held Enter's or Space's repeats from a fresh press: the kit sends on
// marked a repeat Qt left unmarked (its press at the instant of its release). A press of the same key after
// its release at another instant is a fresh one.
TEST_F(KitQmlTest, AnItemTellsAHeldKeysRepeatsFromItsFreshPress) {
    // A bare item with a Keys handler, no button: it counts presses by `isAutoRepeat` alone, so it
    // sees just what the kit's filter passes on.
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import Tavix.Kit
        Item {
            id: item
            // The kit's singleton puts its key filter in place.
            width: Kit.rem(1)
            property int fresh: 0
            property int repeats: 0
            Keys.onPressed: function(event) { if (event.isAutoRepeat) item.repeats++; else item.fresh++ }
        }
    )")) << fixture_.errors().toStdString();
    QWindow& window = *fixture_.window();
    fixture_.root()->forceActiveFocus(Qt::TabFocusReason);
    const auto count = [&](const char* name) { return fixture_.root()->property(name).toInt(); };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        for (const auto repeats : {testing::Repeats::Marked, testing::Repeats::Unmarked}) {
            SCOPED_TRACE(std::string(key == Qt::Key_Return ? "Return" : "Space") +
                         (repeats == testing::Repeats::Marked ? ", marked repeats" : ", unmarked repeats"));
            // The two counters are reset for each combination of key and kind of repeats, so the
            // numbers below belong to one hold.
            fixture_.root()->setProperty("fresh", 0);
            fixture_.root()->setProperty("repeats", 0);
            QTest::keyPress(&window, key);
            testing::repeat_held_key(window, key, repeats);
            QTest::keyRelease(&window, key);
            fixture_.settle();
            // One press, however long the hold. If an unmarked repeat were passed on as it came,
            // it would be counted here and this would read up to 4.
            EXPECT_EQ(count("fresh"), 1) << "a held key's repeat came as a fresh press";
            // The helper's three repeats arrive marked whether they were sent so or not, so both
            // kinds must give the same count.
            EXPECT_EQ(count("repeats"), 3);

            // Let go, then pressed again a moment later.
            const int fresh = count("fresh");
            const int repeated = count("repeats");
            const bool space = key == Qt::Key_Space;
            const quint32 scan_code = space ? 65 : 36;
            // The release and the press are 80 ms apart, as timestamps count in milliseconds. For
            // an unmarked repeat the two would be equal, and that equality is what separates a
            // held key from one let go and pressed again.
            for (const auto& [type, at] : {std::pair{QEvent::KeyRelease, 5'000'000'000ULL},
                                           std::pair{QEvent::KeyPress, 5'000'000'080ULL}}) {
                // Built by hand because this case hangs on the event's time, which has to be set
                // before the event is sent.
                QKeyEvent event(type, key, Qt::NoModifier, scan_code, 0, 0,
                                space ? QStringLiteral(" ") : QStringLiteral("\r"));
                event.setTimestamp(at);
                QCoreApplication::sendEvent(&window, &event);
            }
            // Lets the key go, so that it is not still held when the next round presses.
            QTest::keyRelease(&window, key);
            fixture_.settle();
            // Counted from the values saved before the pair, so a wrong count during the hold does
            // not spread to this check.
            EXPECT_EQ(count("fresh"), fresh + 1) << "a press after the key's release came as a repeat";
            EXPECT_EQ(count("repeats"), repeated);
        }
    }
}

// The keyboard's ring round a control as dark as the ring (the primary button in the light theme, a switch
// that is on and a checked box in both) still shows: its 2 px band stands out from the page, and the band
// or the 1 px gap inside it from the control, by 3:1 at least, in both themes; unfocused, the page shows
// there.
TEST_F(KitQmlTest, TheFocusRingStandsOutFromTheControlAndThePageInBothThemes) {
    // All six controls start at x 20, so the same columns serve for each: the ring's 2 px band
    // covers columns 17 and 18, the 1 px gap is column 19, and column 4 is bare page.
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import Tavix.Kit
        Rectangle {
            color: Kit.colors["background"]
            KitButton { objectName: "primary"; x: 20; y: 20; text: "Primary"; style: KitButton.Primary }
            KitButton { objectName: "default"; x: 20; y: 80; text: "Default" }
            KitSwitch { objectName: "switch-on"; x: 20; y: 140; checked: true }
            KitSwitch { objectName: "switch-off"; x: 20; y: 200 }
            KitCheckBox { objectName: "box-checked"; x: 20; y: 260; checked: true }
            KitCheckBox { objectName: "box-unchecked"; x: 20; y: 320 }
        }
    )")) << fixture_.errors().toStdString();
    for (const auto appearance : {Appearance::Light, Appearance::Dark}) {
        theme::set_appearance(appearance);
        for (const char* name :
             {"primary", "default", "switch-on", "switch-off", "box-checked", "box-unchecked"}) {
            auto* button = fixture_.find(QString::fromLatin1(name));
            // Halfway down the control, where its left edge runs straight; near a corner the
            // rounding would shift the band off these columns.
            const int middle = static_cast<int>(button->y() + button->height() / 2);
            // Takes the keys away from the control before, so that the image that follows has no
            // ring at all to show.
            fixture_.root()->forceActiveFocus();
            const QColor unfocused = fixture_.grab().pixelColor(18, middle);
            // The reason matters: Qt Quick's controls count focus as visual, and so worth a ring,
            // when it came by a key such as Tab, not by a click.
            button->forceActiveFocus(Qt::TabFocusReason);
            const QImage shot = fixture_.grab();
            const QColor page = shot.pixelColor(4, middle);
            const QColor band = shot.pixelColor(18, middle);  // the ring: 3 to 1 px outside the button
            const QColor gap = shot.pixelColor(19, middle);
            // Inside the control's edge; on a box, left of its check mark.
            const QColor fill = shot.pixelColor(std::string_view(name).starts_with("box") ? 22 : 24, middle);
            const std::string where =
                std::string(name) + (appearance == Appearance::Light ? " light" : " dark");
            // The band against the page. This must hold whatever the control's colour is.
            EXPECT_GE(contrast_ratio(band, page), kRingContrast)
                << where << ": " << band.name().toStdString() << " on " << page.name().toStdString();
            // Against the button: the ring itself, or the gap that parts it from a button of its colour.
            const double apart = std::max(contrast_ratio(band, fill), contrast_ratio(gap, fill));
            // Either of the two is enough. Round a control of the ring's own colour the band gives
            // 1:1, so there the gap has to part them; round a pale control the band does it by
            // itself.
            EXPECT_GE(apart, kRingContrast)
                << where << ": " << band.name().toStdString() << " and " << gap.name().toStdString() << " by "
                << fill.name().toStdString();
            // Shows that the colour found in column 18 comes from the ring and not from something
            // the control draws there at all times.
            EXPECT_EQ(unfocused, page) << where << ": something is drawn there unfocused";
            // Kept in GoogleTest's report, so the ratio reached can be read even when the test
            // passes.
            RecordProperty(where + " ring/page", std::to_string(contrast_ratio(band, page)));
            RecordProperty(where + " ring/control", std::to_string(apart));
        }
    }
}

// A ring drawn on a surface as dark as the ring (the live card's) takes a colour that stands out from it.
TEST_F(KitQmlTest, TheRingTakesAColourThatStandsOutFromItsSurface) {
    // The rings are told their surface, which here is the page's own colour. They are visible with
    // no focus involved, so the test is about the colour alone.
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import Tavix.Kit
        Rectangle {
            color: "#16140e"
            Rectangle {
                x: 20; y: 20; width: 40; height: 20
                color: "#333029"
                FocusRings { surface: "#16140e" }
            }
        }
    )")) << fixture_.errors().toStdString();
    for (const auto appearance : {Appearance::Light, Appearance::Dark}) {
        theme::set_appearance(appearance);
        const QImage shot = fixture_.grab();
        // Column 18 is the band left of the box at x 20, and row 30 is its middle. The surface is
        // a fixed colour, the same in both themes, so the ring has to suit it and not the theme's
        // background.
        EXPECT_GE(contrast_ratio(shot.pixelColor(18, 30), QColor("#16140e")), kRingContrast)
            << shot.pixelColor(18, 30).name().toStdString();
    }
}

// A focused radio group draws a ring round its selected item when the keys brought the focus, none
// after a click.
TEST_F(KitQmlTest, AFocusedRadioGroupRingsItsSelectedItem) {
    // `onPicked` writes the index back, so the selection does move with the keys and clicks below;
    // the group reports a choice and the scene stores it.
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import Tavix.Kit
        Rectangle {
            color: Kit.colors["background"]
            KitRadioGroup {
                objectName: "group"; x: 20; y: 20
                items: ["One", "Two", "Three"]
                selectedIndex: 1
                onPicked: function(index) { selectedIndex = index }
            }
        }
    )")) << fixture_.errors().toStdString();
    // A ring that was not made counts as no ring, the same as a hidden one, since rings need not
    // exist until they are shown.
    const auto ring = [&](int index) {
        auto* found = test_support::find_item(fixture_.root(), QStringLiteral("group-%1-ring").arg(index));
        return found != nullptr && found->isVisible();
    };
    auto* group = fixture_.find("group");
    const QImage before = fixture_.grab();
    group->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(ring(1));
    EXPECT_FALSE(ring(0) || ring(2));
    // The items could be marked visible and still paint nothing, so the whole image is compared as
    // well with the one taken before the focus.
    EXPECT_NE(fixture_.grab(), before) << "the ring is drawn";
    QTest::keyClick(fixture_.window(), Qt::Key_Down);
    // Down picks item 2 and the ring goes along with the selection, as the focus still counts as
    // brought by the keys.
    EXPECT_TRUE(ring(2));

    // The group gives up the keys first; otherwise the click would land on a group already focused
    // by Tab and could not show what focus brought by a click does.
    group->setFocus(false);
    fixture_.window()->contentItem()->forceActiveFocus();
    auto* first = test_support::find_item(fixture_.root(), QStringLiteral("group-0"));
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(fixture_.window(), Qt::LeftButton, Qt::NoModifier,
                      first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint());
    fixture_.settle();
    EXPECT_TRUE(group->hasActiveFocus());
    // All three are checked: the click also selected item 0, so a ring could turn up there as well
    // as on item 2, where it was last.
    EXPECT_FALSE(ring(0) || ring(1) || ring(2)) << "a click draws no ring";
}

// The entry under the keys or the pointer is drawn in a colour other than the menu's, and its mark stands
// out from that by 3:1 at least, in both themes (the colour alone parts from the menu's by about 1.1:1).
TEST_F(KitQmlTest, TheMenusCurrentEntryIsMarkedInBothThemes) {
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import Tavix.Kit
        Rectangle {
            color: Kit.colors["background"]
            KitMenu {
                objectName: "menu"; visible: true; x: 20; y: 20
                KitMenuItem { objectName: "first"; text: "First" }
                KitMenuItem { objectName: "second"; text: "Second" }
            }
        }
    )")) << fixture_.errors().toStdString();
    // A menu's items are put under the window's overlay and not under the scene's root, so the
    // search starts at the window's content item.
    QQuickItem* menu_item =
        test_support::find_item(fixture_.window()->contentItem(), QStringLiteral("second"));
    ASSERT_NE(menu_item, nullptr);
    // Set directly, in place of an arrow key or a hovering pointer; the first entry stays unmarked
    // to compare with.
    menu_item->setProperty("highlighted", true);
    auto* mark = test_support::find_item(menu_item, QStringLiteral("menu-current"));
    ASSERT_NE(mark, nullptr);
    for (const auto appearance : {Appearance::Light, Appearance::Dark}) {
        theme::set_appearance(appearance);
        const QImage shot = fixture_.grab();
        const std::string where = appearance == Appearance::Light ? "light" : "dark";
        // Near the entry's right end and top, clear of the text and the mark, so the pixel is the
        // entry's background.
        const QPoint inside = menu_item->mapToScene(QPointF(menu_item->width() - 6, 4)).toPoint();
        // The same spot one entry's height up, thus inside \"First\", which is not current.
        const QPoint above = inside - QPoint(0, static_cast<int>(menu_item->height()));
        EXPECT_NE(shot.pixelColor(inside), shot.pixelColor(above)) << where;
        // Also compared with the menu's own colour from the theme, so the current entry has to
        // differ from the menu and not just from its neighbour.
        EXPECT_NE(shot.pixelColor(inside).rgb(), KitTheme::get().applied().color("popover.background").rgb());

        const QColor drawn =
            shot.pixelColor(mark->mapToScene(QPointF(mark->width() / 2, mark->height() / 2)).toPoint());
        // 2 px right of the mark's edge, at the same height: the entry's highlighted background,
        // which is what the mark is seen against.
        const QColor beside =
            shot.pixelColor(mark->mapToScene(QPointF(mark->width() + 2, mark->height() / 2)).toPoint());
        EXPECT_GE(contrast_ratio(drawn, beside), kRingContrast)
            << where << ": " << drawn.name().toStdString() << " on " << beside.name().toStdString();
        RecordProperty(where + " mark/entry", std::to_string(contrast_ratio(drawn, beside)));
    }
}

// A menu opened from a button by the keys gives the keys back to it with its ring when it closes; one
// opened by a click gives them back without.
TEST_F(KitQmlTest, AMenuClosedGivesItsButtonTheKeysBackRingedIfTheKeysOpenedIt) {
    // The two ways of opening run one after the other on one button. `visualFocus` tells them
    // apart: it is true when the button has the focus because of the keys.
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import Tavix.Kit
        Rectangle {
            color: Kit.colors["background"]
            KitButton { objectName: "opener"; x: 20; y: 20; text: "More"; onClicked: menu.open() }
            KitMenu {
                id: menu
                objectName: "menu"; x: 20; y: 60
                KitMenuItem { text: "First" }
            }
        }
    )")) << fixture_.errors().toStdString();
    auto* opener = fixture_.find("opener");
    // A menu is a popup, a QObject that is not an item, so it is found through the object tree and
    // not by searching items.
    auto* menu = fixture_.root()->findChild<QObject*>(QStringLiteral("menu"));
    ASSERT_NE(menu, nullptr);
    // Asks that the menu is up, closes it and asks that it is gone, so a menu that did not open
    // cannot pass for one that gave the keys back.
    const auto close_by_escape = [&] {
        // `opened` turns true only when the opening transition is over, `visible` already at its
        // start; either will do, as Escape may come in between.
        EXPECT_TRUE(menu->property("opened").toBool() || menu->property("visible").toBool());
        QTest::keyClick(fixture_.window(), Qt::Key_Escape);
        fixture_.settle();
        EXPECT_FALSE(menu->property("visible").toBool());
    };
    // Tab's reason rings the button, and Space then opens the menu, so it is the keys that open
    // it.
    opener->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(fixture_.window(), Qt::Key_Space);
    fixture_.settle();
    close_by_escape();
    EXPECT_TRUE(opener->hasActiveFocus());
    EXPECT_TRUE(opener->property("visualFocus").toBool()) << "opened by the keys: ringed again";

    // Moves the keys off the button, whose focus still counts as the keys'. The click then has to
    // bring the focus itself, with the mouse as its reason.
    fixture_.root()->forceActiveFocus();
    ASSERT_TRUE(fixture_.click("opener"));
    fixture_.settle();
    close_by_escape();
    EXPECT_TRUE(opener->hasActiveFocus());
    EXPECT_FALSE(opener->property("visualFocus").toBool()) << "opened by a click: no ring";
}

// The scroll bar of a list of 10,000 rows: its thumb is 24 px long at least and, while the list is flicked,
// drawn 3:1 or more against the track beneath it, on each surface a list lies on, in both themes; under the
// pointer it takes another colour, as far from the track.
TEST_F(KitQmlTest, TheScrollBarsThumbIsLongEnoughAndStandsOutInBothThemes) {
    // The list is 10,000 rows of 20 px, 200,000 px in a view of 400. A thumb in proportion would
    // be 400 × 400 / 200,000 = 0.8 px long, so the length checked below comes from the bar's
    // minimum.
    ASSERT_TRUE(fixture_.load_source(R"(
        import QtQuick
        import QtQuick.Controls.Basic as Basic
        import Tavix.Kit
        Rectangle {
            property string surface: "background"
            width: 300; height: 400
            color: Tokens.colors[surface]
            ListView {
                objectName: "list"
                anchors.fill: parent
                model: 10000
                delegate: Item { width: 300; height: 20 }
                Basic.ScrollBar.vertical: KitScrollBar { objectName: "bar" }
            }
        }
    )",
                                     {}, {300, 400}))
        << fixture_.errors().toStdString();
    auto* list = fixture_.find("list");
    auto* bar = fixture_.find("bar");
    ASSERT_TRUE(list != nullptr && bar != nullptr);
    auto* thumb = bar->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(thumb, nullptr);
    EXPECT_GE(thumb->height(), 24.0);
    EXPECT_GE(thumb->width(), 6.0);
    // `dy` moves the point down from the item's centre. With the thumb's own height, the point
    // falls half a thumb below its lower end: for one of 24 px, 12 px past the end and on the
    // track.
    const auto centre = [&](QQuickItem* item, qreal dy) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2 + dy)).toPoint();
    };
    for (const auto appearance : {Appearance::Light, Appearance::Dark}) {
        theme::set_appearance(appearance);
        for (const char* surface : {"background", "surface1", "surface2", "surface3"}) {
            const std::string where =
                std::string(appearance == Appearance::Light ? "light " : "dark ") + surface;
            fixture_.root()->setProperty("surface", surface);
            // Keeps the pointer over the rows and off the bar at the right edge, where the last
            // round left it; a hovered thumb would be in its other colour.
            QTest::mouseMove(fixture_.window(), QPoint(100, 200));
            // Flicked down from the top, so the thumb moves off its track's start with the list.
            QMetaObject::invokeMethod(list, "positionViewAtBeginning");
            // A negative vertical velocity moves the content up, so `contentY` grows.
            ASSERT_TRUE(QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -4000)));
            // Waits until the list has moved ten rows, so that the flick has surely begun when the
            // image is taken.
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("contentY").toReal() > 200; }, 10000))
                << where;
            QImage shot = fixture_.grab();
            // The bar is judged as it looks while scrolling. Had the flick ended before the grab,
            // the colours would be those of a bar at rest, and the check would be about something
            // else.
            ASSERT_TRUE(list->property("moving").toBool()) << where << ": still moving when drawn";
            const QColor drawn = shot.pixelColor(centre(thumb, 0));
            const QColor track = shot.pixelColor(centre(thumb, thumb->height()));
            EXPECT_GE(contrast_ratio(drawn, track), kRingContrast)
                << where << ": " << drawn.name().toStdString() << " on " << track.name().toStdString();
            RecordProperty(where + " thumb/track", std::to_string(contrast_ratio(drawn, track)));
            // Stops the list before the thumb's place is worked out again, so that the thumb stays
            // under the point the pointer is sent to.
            QMetaObject::invokeMethod(list, "cancelFlick");

            QTest::mouseMove(fixture_.window(), centre(thumb, 0));
            shot = fixture_.grab();
            const QColor hovered = shot.pixelColor(centre(thumb, 0));
            EXPECT_NE(hovered.rgb(), drawn.rgb()) << where;
            // Measured against the track's colour from the image before, since nothing but the
            // thumb's own colour is meant to change.
            EXPECT_GE(contrast_ratio(hovered, track), kRingContrast) << where;
            RecordProperty(where + " hovered thumb/track", std::to_string(contrast_ratio(hovered, track)));
        }
    }
}

// An emoji with a flat glyph in the interface font (the heart) is drawn from the colour font: some of its
// pixels are coloured, not grey.
TEST_F(KitQmlTest, EmojiAreDrawnInColour) {
    // Static, so the fonts are registered once in the process and a repeated run of the test uses
    // the first result.
    static const bool fonts = register_embedded_fonts().has_value();
    ASSERT_TRUE(fonts);
    ASSERT_TRUE(fixture_.load_source(QString::fromUtf8(R"(
        import QtQuick
        import Tavix.Kit
        Rectangle {
            color: Kit.colors["background"]
            KitMenu {
                visible: true; x: 20; y: 20
                KitMenuItem { objectName: "heart"; text: "❤️" }
            }
        }
    )")))
        << fixture_.errors().toStdString();
    QQuickItem* heart = test_support::find_item(fixture_.window()->contentItem(), QStringLiteral("heart"));
    ASSERT_NE(heart, nullptr);
    const QImage shot = fixture_.grab();
    // The whole entry in the window's coordinates. Where in it the heart is drawn does not matter,
    // as the rest of the entry is near grey.
    const QRect box = heart->mapRectToScene(QRectF(0, 0, heart->width(), heart->height())).toRect();
    int coloured = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence `<=`.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The spread between the strongest and the weakest channel tells colour from grey:
            // pure grey gives 0, the kit's warm #ebe9e3 gives 235 - 227 = 8, and a red such as
            // (220, 40, 60) gives 180. At 60 the palette's tinted greys stay out.
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60)
                ++coloured;
        }
    }
    // More than ten pixels, so that a few tinted ones at the edge of a glyph do not pass for a
    // coloured heart.
    EXPECT_GT(coloured, 10);
}

}  // namespace
}  // namespace ui_kit
