#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

#include "core_guilds/intent.h"
#include "feature_room/stage_view.h"
#include "feature_room/ui/tests/room_qml_fixture.h"
#include "ui_kit/keyed_list_model.h"

// The other plugins are imported beside the sheet's tests.
Q_IMPORT_QML_PLUGIN(Tavix_MascotPlugin)

namespace feature_room::testing {
namespace {

class StageQmlTest : public RoomQmlTest {
protected:
    // The stage with the countdown over it, as the window's centre draws them.
    void show_stage(QSize size = {1000, 700}) {
        ASSERT_TRUE(qml.load_source(R"(
            import QtQuick
            import Tavix.Room
            Item {
                id: centre
                required property StageView view
                StagePage { anchors.fill: parent; view: centre.view }
                StageCountdown { anchors.fill: parent; view: centre.view }
            })",
                                    {{"view", QVariant::fromValue(static_cast<QObject*>(stage.get()))}},
                                    size))
            << qml.errors().toStdString();
        qml.polish();
        qml.settle();
    }
    std::unique_ptr<StageView> stage =
        std::make_unique<StageView>(guilds.get(), room_signals.get(), transmit.get(), nullptr);
};

TEST_F(StageQmlTest, TheStageFindsItsElementsAndMeasuresItsArea) {
    enter({member("me"), member("ana", true, false), member("bia")});
    show_stage();
    for (const char* id : {"stage", "stage-header", "stage-summary", "stage-layout", "stage-grid",
                           "stage-focus", "stage-side", "stage-copy-link", "stage-area", "stage-tile-me",
                           "stage-tile-ana", "stage-tile-bia", "stage-eyes-me", "stage-focus-ana"}) {
        EXPECT_NE(find(id), nullptr) << id;
    }
    EXPECT_EQ(find("stage-focus-me"), nullptr) << "no focus button on a tile that does not stream";
    auto* area = find("stage-area");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(stage->stage_width(), static_cast<float>(area->width()));
    EXPECT_EQ(stage->stage_height(), static_cast<float>(area->height()));
    EXPECT_GT(stage->stage_width(), 0.0F);
    auto* tile = find("stage-tile-ana");
    EXPECT_EQ(tile->x(), stage->tile_list()[1].rect.x) << "placed where the view laid it out";
    screenshot("stage-grid");
}

TEST_F(StageQmlTest, LayoutFocusAndUnmuteClicksDoWhatTheySay) {
    enter({member("me"), member("ana", true), member("bia")});
    std::vector<core_guilds::Intent> intents;
    auto subscription =
        framework::subscribe<core_guilds::Intent>(*stage, [&](const auto& i) { intents.push_back(i); });
    show_stage();
    auto* me_before = find("stage-tile-me");
    click("stage-side");
    EXPECT_EQ(stage->layout(), StageLayout::SideBySide);
    click("stage-focus");
    EXPECT_EQ(stage->layout(), StageLayout::Focus);
    click("stage-grid");
    EXPECT_EQ(stage->layout(), StageLayout::Grid);
    EXPECT_EQ(find("stage-tile-me"), me_before) << "the delegate lives through the layouts";

    // The hidden focus button still takes the click.
    click("stage-focus-ana");
    EXPECT_EQ(stage->layout(), StageLayout::Focus);
    EXPECT_EQ(stage->focused(), PersonId("ana"));
    screenshot("stage-focus");

    EXPECT_FALSE(find("muted-hint")->isVisible());
    in_update([&] {
        core_guilds::RoomSignalsState state;
        state.voice_while_muted = true;
        room_signals->set(state);
    });
    qml.settle();
    EXPECT_TRUE(find("muted-hint")->isVisible());
    click("muted-hint-unmute");
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(intents, std::vector{core_guilds::Intent(core_guilds::Intent::SetMicrophone{true})});
    screenshot("stage-muted-hint");
}

TEST_F(StageQmlTest, NarrowDropsTheTextsAndShowsTheNavigationButton) {
    enter({member("me"), member("ana", true)});
    int navigations = 0;
    auto subscription = framework::subscribe<OpenNavigation>(*stage, [&](const auto&) { ++navigations; });
    show_stage({700, 500});
    EXPECT_FALSE(find("open-navigation")->isVisible());
    in_update([&] { stage->set_narrow(true); });
    qml.polish();
    qml.settle();
    EXPECT_TRUE(find("open-navigation")->isVisible());
    // The header's row is laid out again for the narrow state, not left at its wide sizes.
    QQuickItem* navigation = find("open-navigation");
    EXPECT_GT(navigation->width(), 0);
    const QList<QQuickItem*> header = navigation->parentItem()->childItems();
    const QQuickItem* after_navigation = header.at(header.indexOf(navigation) + 1);
    EXPECT_LE(navigation->x() + navigation->width(), after_navigation->x())
        << "the speaker icon comes after it";
    QQuickItem* layouts = find("stage-layout");
    EXPECT_EQ(layouts->width(), layouts->implicitWidth());
    click("open-navigation");
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(navigations, 1);
    screenshot("stage-narrow");
}

TEST_F(StageQmlTest, TheCountdownCoversTheStageAndItsButtonsDriveTransmit) {
    enter({member("me"), member("ana")});
    show_stage();
    EXPECT_FALSE(find("countdown")->isVisible());
    counting();
    qml.settle();
    ASSERT_TRUE(find("countdown")->isVisible());
    EXPECT_EQ(find("countdown-number")->property("text").toString(), "3");
    EXPECT_EQ(find("countdown-hint")->property("text").toString(), stage->countdown_hint());
    screenshot("stage-countdown");
    take_calls();

    click("stage-side");
    EXPECT_EQ(stage->layout(), StageLayout::Grid) << "the header under the countdown takes no click";
    click("countdown-now");
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(take_calls(), std::vector<std::string>{"go_live"});
    click("countdown-cancel");
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(take_calls(), std::vector<std::string>{"stop"});
    EXPECT_FALSE(find("countdown")->isVisible());
}

// The countdown holds the keys like a dialog: Tab and Shift+Tab go round its two buttons with their ring,
// a key pressed while the focus was put behind it reaches nothing there but brings the keys back to
// "cancel", ringed, which it presses, Enter presses the focused button and Escape cancels.
TEST_F(StageQmlTest, TheCountdownHoldsTheKeysEnterGoesLiveAndEscapeCancels) {
    enter({member("me"), member("ana")});
    show_stage();
    find("stage-side")->forceActiveFocus(Qt::TabFocusReason);
    counting();
    qml.settle();
    ASSERT_TRUE(find("countdown")->isVisible());
    take_calls();
    const auto focused = [&] {
        QQuickItem* item = qml.window()->activeFocusItem();
        return item != nullptr ? item->objectName().toStdString() : std::string("(none)");
    };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(qml.window(), key, modifiers);
        qml.settle();
        ASSERT_TRUE(framework::run_until_idle());
    };

    std::vector<std::string> walked;
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Tab);
        walked.push_back(focused());
        EXPECT_TRUE(qml.window()->activeFocusItem()->property("visualFocus").toBool()) << walked.back();
    }
    press(Qt::Key_Tab, Qt::ShiftModifier);
    walked.push_back(focused());
    EXPECT_EQ(walked, (std::vector<std::string>{"countdown-now", "countdown-cancel", "countdown-now",
                                                "countdown-cancel"}));

    find("stage-side")->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_EQ(stage->layout(), StageLayout::Grid) << "the header behind the countdown took a key";
    EXPECT_EQ(take_calls(), std::vector<std::string>{"stop"}) << "the key did not press cancel";
    EXPECT_FALSE(find("countdown")->isVisible());

    counting();
    qml.settle();
    ASSERT_EQ(focused(), "countdown-cancel");
    EXPECT_TRUE(qml.window()->activeFocusItem()->property("visualFocus").toBool());
    take_calls();
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "countdown-now");
    press(Qt::Key_Return);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"go_live"});
    press(Qt::Key_Escape);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"stop"});
    EXPECT_FALSE(find("countdown")->isVisible());
}

// The countdown gives the keys to "cancel": ringed, its ring drawn, when a key started it, so that Enter
// pressed again by habit cancels rather than going live early; unringed when a click did. Escape still
// cancels.
TEST_F(StageQmlTest, TheCountdownStartedByAKeyRingsCancelAndEnterAgainCancels) {
    enter({member("me"), member("ana")});
    show_stage();
    for (const bool by_keys : {true, false}) {
        SCOPED_TRACE(by_keys ? "started by a key" : "started by a click");
        // The press that starts the count: a key on the stage's header, or a click on it.
        if (by_keys) {
            find("stage-side")->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(qml.window(), Qt::Key_Shift);
        } else {
            click("stage-summary");
        }
        counting();
        qml.polish();
        qml.settle();
        ASSERT_TRUE(find("countdown")->isVisible());
        take_calls();
        QQuickItem* cancel = find("countdown-cancel");
        ASSERT_EQ(qml.window()->activeFocusItem(), cancel);
        EXPECT_EQ(cancel->property("visualFocus").toBool(), by_keys);
        if (by_keys) {
            // The ring's right side, 1 to 3 px right of the button, on the countdown's backdrop.
            const QImage shot = qml.grab();
            const QRectF box = cancel->mapRectToScene(QRectF(0, 0, cancel->width(), cancel->height()));
            const int middle = qRound(box.center().y());
            const QRgb backdrop = shot.pixel(qRound(box.right()) + 12, middle);
            bool ringed = false;
            for (int dx = 1; dx <= 3; ++dx)
                ringed = ringed || shot.pixel(qFloor(box.right()) + dx, middle) != backdrop;
            EXPECT_TRUE(ringed) << "no ring drawn right of the cancel button";
        }
        QTest::keyClick(qml.window(), by_keys ? Qt::Key_Return : Qt::Key_Escape);
        qml.settle();
        ASSERT_TRUE(framework::run_until_idle());
        EXPECT_EQ(take_calls(), std::vector<std::string>{"stop"});
        EXPECT_FALSE(find("countdown")->isVisible());
    }
}

// The column of the number and the buttons is as wide as the two buttons side by side: in either
// language, on the stage of a 1152 px window, the go-live button and "Cancel" lie side by side within
// the stage, and the ring of the focused "Cancel" is drawn whole, right of the button and left of the
// stage's edge.
TEST_F(StageQmlTest, TheCountdownsButtonsAndTheCancelRingLieWholeOnTheStageInBothLanguages) {
    enter({member("me"), member("ana")});
    show_stage({856, 700});
    for (const auto language : {core_i18n::Language::PtBr, core_i18n::Language::EnUs}) {
        SCOPED_TRACE(language == core_i18n::Language::PtBr ? "pt-BR" : "en-US");
        in_update([&] { ui_kit::i18n::translations().set_language(language); });
        counting();
        QQuickItem* now = find("countdown-now");
        QQuickItem* cancel = find("countdown-cancel");
        ASSERT_NE(now, nullptr);
        ASSERT_NE(cancel, nullptr);
        // Reached by Tab from the go-live button: the count, started by no key, gave it the keys unringed.
        now->forceActiveFocus(Qt::TabFocusReason);
        cancel->forceActiveFocus(Qt::TabFocusReason);
        qml.polish();
        qml.settle();
        const QImage shot = qml.grab();
        const auto box = [](QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        const QRectF go = box(now);
        const QRectF stop = box(cancel);
        const QRectF stage = box(find("countdown"));
        EXPECT_LE(go.right(), stop.left()) << "side by side";
        EXPECT_GE(go.left(), stage.left());
        EXPECT_LE(stop.right() + 3, stage.right()) << "the ring's room, right of the button";
        // The ring's right side, drawn 1 to 3 px right of the button, on the countdown's backdrop.
        const int middle = qRound(stop.center().y());
        const QPoint backdrop(qRound(stop.right()) + 12, middle);
        ASSERT_TRUE(shot.rect().contains(backdrop));
        bool ringed = false;
        for (int dx = 1; dx <= 3; ++dx) {
            const QPoint at(qFloor(stop.right()) + dx, middle);
            ringed = ringed || (shot.rect().contains(at) && shot.pixel(at) != shot.pixel(backdrop));
        }
        EXPECT_TRUE(ringed) << "no ring right of the cancel button";
        screenshot(language == core_i18n::Language::PtBr ? "countdown-pt" : "countdown-en");
        in_update([&] { transmit->stop(); });
        qml.settle();
    }
}

// The hint for speaking while muted leaves every name plate readable on the stage of a 1280 by 800 window,
// in both languages: each plate is drawn as it is without the hint, in a grid of five with the person's tile
// last (under the hint's place) or first (another's tile there), and in a grid of six, whose middle tile
// stands under it. Alone in the room, the one plate left of its place, the hint keeps that place.
TEST_F(StageQmlTest, TheMutedHintLeavesEveryNamePlateReadable) {
    const auto muted = [&](bool on) {
        in_update([&] {
            core_guilds::RoomSignalsState state;
            state.voice_while_muted = on;
            room_signals->set(state);
        });
        qml.polish();
        qml.settle();
    };
    struct Case {
        const char* name;
        std::vector<RoomMember> people;
        bool at_its_place;
    };
    const RoomMember me = member("me", false, false);
    const std::vector<Case> cases{
        {"five, own last", {member("ana"), member("bia"), member("p4"), member("p5"), me}, false},
        {"five, own first", {me, member("ana"), member("bia"), member("p4"), member("p5")}, false},
        {"six", {me, member("ana"), member("bia"), member("p4"), member("p5"), member("p6")}, false},
        {"alone", {me}, true},
    };
    show_stage({984, 696});
    for (const Case& c : cases) {
        enter(c.people);
        for (const auto language : {core_i18n::Language::PtBr, core_i18n::Language::EnUs}) {
            const std::string where =
                std::string(c.name) + (language == core_i18n::Language::PtBr ? ", pt-BR" : ", en-US");
            in_update([&] { ui_kit::i18n::translations().set_language(language); });
            muted(false);
            const QImage without = qml.grab();
            std::vector<std::pair<std::string, QRect>> plates;
            for (const RoomMember& person : c.people) {
                const std::string id = "stage-plate-" + person.person.text();
                QQuickItem* plate = find(QString::fromStdString(id));
                ASSERT_NE(plate, nullptr) << where << ": " << id;
                plates.emplace_back(
                    id, plate->mapRectToScene(QRectF(0, 0, plate->width(), plate->height())).toAlignedRect());
            }
            muted(true);
            QQuickItem* hint = find("muted-hint");
            ASSERT_TRUE(hint->isVisible()) << where;
            const QImage shot = qml.grab();
            for (const auto& [id, drawn] : plates) {
                EXPECT_EQ(shot.copy(drawn), without.copy(drawn)) << where << ": " << id << " is covered";
            }
            const QRectF stage = find("stage")->mapRectToScene(QRectF(0, 0, 984, 696));
            const QRectF box = hint->mapRectToScene(QRectF(0, 0, hint->width(), hint->height()));
            EXPECT_TRUE(stage.contains(box)) << where;
            if (c.at_its_place) {
                EXPECT_EQ(stage.bottom() - box.bottom(), 24)
                    << where << ": at its place, 1.5 rem above the foot";
            }
            std::string file = std::string("muted-hint-") + c.name;
            std::ranges::replace_if(file, [](char ch) { return ch == ' ' || ch == ','; }, '-');
            screenshot(file.c_str());
        }
        muted(false);
    }
}

TEST_F(StageQmlTest, WithoutARoomOnlyTheBackgroundShows) {
    show_stage();
    EXPECT_FALSE(find("stage-header")->isVisible());
}

class EyelidQmlTest : public RoomQmlTest {
protected:
    void show_eyelid(bool closed) {
        load("Eyelid", {{"elementId", "stage-eyelid-me"}, {"radius", 10.0}, {"closed", closed}}, {320, 180});
        eyelid = qml.root();
    }
    [[nodiscard]] double progress() const { return eyelid->property("progress").toDouble(); }
    [[nodiscard]] bool label_shown() { return find("stage-eyelid-me-label")->isVisible(); }
    QQuickItem* eyelid = nullptr;
};

TEST_F(EyelidQmlTest, BornPausedItIsShutAtOnce) {
    show_eyelid(true);
    EXPECT_EQ(progress(), 1.0) << "no motion";
    EXPECT_TRUE(label_shown());
    EXPECT_EQ(find("stage-eyelid-me-top")->height(), 90.0);
    EXPECT_EQ(find("stage-eyelid-me-bottom")->height(), 90.0);
    screenshot("eyelid-shut");
}

TEST_F(EyelidQmlTest, ClosingAnimatesAndTheLabelShowsOnlyAboveNineTenths) {
    show_eyelid(false);
    EXPECT_EQ(progress(), 0.0);
    EXPECT_EQ(find("stage-eyelid-me-top")->height(), 0.0);
    EXPECT_FALSE(label_shown());
    eyelid->setProperty("closed", true);
    EXPECT_LT(progress(), 1.0) << "the lids move";
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress() == 1.0; }, 5000));
    EXPECT_TRUE(label_shown());

    // The label follows the progress, not the target: set by hand with the motion off.
    eyelid->setProperty("ready", false);
    eyelid->setProperty("progress", 0.9);
    EXPECT_FALSE(label_shown()) << "exactly 0.9";
    eyelid->setProperty("progress", 0.91);
    EXPECT_TRUE(label_shown());
}

}  // namespace
}  // namespace feature_room::testing
