#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQmlProperty>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "test_support/item_search.h"
#include "test_support/qml_fixture.h"
#include "theme_fixture.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/theme.h"

Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)

namespace ui_kit {
namespace {

using testing::KitTest;
using tokens::Appearance;

class KitQmlTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(theme::install(embedded()));
        theme::set_appearance(Appearance::Light);
    }

    QColor color_of(const char* property) { return fixture_.root()->property(property).value<QColor>(); }

    test_support::QmlFixture fixture_;
};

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
    EXPECT_EQ(color_of("surface"), QColor(0xff, 0xff, 0xff));
    EXPECT_EQ(color_of("avatar"), QColor(0x2e, 0x5e, 0xa8));
    EXPECT_EQ(color_of("button"), QColor(0xeb, 0xe9, 0xe3));
    EXPECT_EQ(fixture_.root()->property("twoRem").toReal(), 32.0);
    const auto snap = fixture_.root()->property("snap").toList();
    ASSERT_EQ(snap.size(), 6);
    EXPECT_NEAR(snap[1].toDouble(), 1.42, 1e-6);
    EXPECT_EQ(fixture_.root()->property("fast").toInt(), 150);
    EXPECT_EQ(fixture_.root()->property("plate").toReal(), 12.0);
    EXPECT_EQ(fixture_.root()->property("xlSpread").toReal(), -8.0);
    EXPECT_EQ(fixture_.root()->property("display").toString(), "Bricolage Grotesque");
    // QML reads the palettes but cannot change them.
    QMetaObject::invokeMethod(fixture_.root(), "overwrite");
    fixture_.settle();
    EXPECT_EQ(color_of("surface"), QColor(0xff, 0xff, 0xff));
    EXPECT_EQ(color_of("button"), QColor(0xeb, 0xe9, 0xe3));

    theme::set_appearance(Appearance::Dark);
    EXPECT_EQ(color_of("surface"), QColor(0x14, 0x12, 0x0f));
    EXPECT_EQ(color_of("button"), QColor(0x27, 0x24, 0x1e));
    EXPECT_TRUE(fixture_.root()->property("dark").toBool());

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

TEST_F(KitQmlTest, ControlsDrawFromTheKitInBothModes) {
    ASSERT_TRUE(fixture_.load_source(kGallery, {}, {960, 500})) << fixture_.errors().toStdString();
    const QString folder = qEnvironmentVariable("TAVIX_KIT_SCREENSHOTS");
    for (const auto& [appearance, name] :
         {std::pair{Appearance::Light, "kit-light.png"}, {Appearance::Dark, "kit-dark.png"}}) {
        theme::set_appearance(appearance);
        const QImage image = fixture_.grab();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelColor(4, 480).rgb(), KitTheme::get().applied().color("background").rgb())
            << name;
        if (!folder.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(folder).filePath(QString::fromLatin1(name))));
        }
    }
}

// The contrast ratio of two opaque colours, as the accessibility guidelines define it (1 to 21).
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// An unselected radio item or an unticked box shows nothing but its outline: it must stand out from the
// background by 3:1 at least, in both modes.
TEST_F(KitQmlTest, UnselectedRadioAndCheckBoxOutlinesStandOutInBothModes) {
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
    const auto outline = [&](const char* name) {
        auto* control = test_support::find_item(fixture_.root(), QString::fromLatin1(name));
        if (control == nullptr) return QColor();
        auto* indicator = control->property("indicator").value<QQuickItem*>();
        if (indicator == nullptr) return QColor();
        return indicator->property("border").value<QObject*>()->property("color").value<QColor>();
    };
    for (const auto appearance : {Appearance::Light, Appearance::Dark}) {
        theme::set_appearance(appearance);
        fixture_.settle();
        const QColor background = KitTheme::get().applied().color("background");
        for (const char* name : {"group-1", "box"}) {
            const QColor drawn = outline(name);
            ASSERT_TRUE(drawn.isValid()) << name;
            EXPECT_GE(contrast(drawn, background), 3.0)
                << name << (appearance == Appearance::Light ? " light: " : " dark: ") << drawn.name().toStdString()
                << " on " << background.name().toStdString();
        }
    }
}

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
    const auto spinner = [&] { return button->findChild<QQuickItem*>("kit-button-spinner"); };
    const auto press_space = [&] {
        button->forceActiveFocus();
        QTest::keyClick(fixture_.window(), Qt::Key_Space);
        fixture_.settle();
    };
    ASSERT_TRUE(fixture_.click("button"));
    press_space();
    EXPECT_EQ(root->property("clicks").toInt(), 2);
    EXPECT_TRUE(spinner() == nullptr || !spinner()->isVisible());

    root->setProperty("busy", true);
    ASSERT_TRUE(fixture_.click("button"));
    press_space();
    EXPECT_EQ(root->property("clicks").toInt(), 2);
    ASSERT_NE(spinner(), nullptr);
    EXPECT_TRUE(spinner()->isVisible());
    EXPECT_FALSE(button->property("down").toBool());

    root->setProperty("busy", false);
    ASSERT_TRUE(fixture_.click("button"));
    EXPECT_EQ(root->property("clicks").toInt(), 3);
}

TEST_F(KitQmlTest, FocusRingsAreMadeAndDrawnOnlyWhileShown) {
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
    EXPECT_EQ(rings->property("item").value<QObject*>(), nullptr) << "not made while hidden";
    // The outer ring's middle, 2 px outside the box's left edge.
    EXPECT_EQ(fixture_.grab().pixelColor(28, 30), QColor(Qt::white));

    fixture_.root()->setProperty("shown", true);
    EXPECT_NE(rings->property("item").value<QObject*>(), nullptr);
    EXPECT_EQ(fixture_.grab().pixelColor(28, 30).rgb(), KitTheme::get().applied().colors.at("ring").rgb());
}

// A click that opens something over its button leaves no tooltip behind, neither while that covers the
// button nor once it closes under a pointer that stayed: the tooltip comes back only when the pointer moves.
TEST_F(KitQmlTest, APressHidesTheTooltipUntilThePointerMovesAgain) {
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
        for (auto* child : button->findChildren<QQuickItem*>()) {
            if (child->property("shown").isValid()) return child->property("item").value<QObject*>() != nullptr;
        }
        return false;
    };
    const QPoint over = button->mapToScene({button->width() / 2, button->height() / 2}).toPoint();
    QTest::mouseMove(fixture_.window(), over);
    EXPECT_TRUE(tooltip_made()) << "hovered, the button shows its tooltip";

    QTest::mouseClick(fixture_.window(), Qt::LeftButton, {}, over);
    root->setProperty("covered", true);
    QTest::mouseMove(fixture_.window(), over);
    EXPECT_FALSE(tooltip_made()) << "under what the click opened";
    root->setProperty("covered", false);
    QTest::mouseMove(fixture_.window(), over);
    EXPECT_FALSE(tooltip_made()) << "once that closed, the pointer where it was";

    QTest::mouseMove(fixture_.window(), over + QPoint(3, 0));
    EXPECT_TRUE(tooltip_made()) << "the pointer moved over the button";
}

}  // namespace
}  // namespace ui_kit
