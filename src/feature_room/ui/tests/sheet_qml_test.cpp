// The source picker drawn offscreen in a window's dialog host, driven by keys and clicks.
#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QWheelEvent>
#include <algorithm>

#include "feature_room/ui/tests/sheet_fixture.h"
#include "ui_kit/contrast.h"
#include "ui_kit/tests/at_scale.h"
#include "ui_kit/tests/menu_mark.h"
#include "ui_kit/tests/ring_apart.h"

Q_IMPORT_QML_PLUGIN(Tavix_RoomPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_DialogsPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_I18nPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_ExampleScreenPlugin)

namespace feature_room::ui::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(SheetTest, OpensWithTheKeyboardOnTheSheetAndPicksByDigitsAndArrows) {
    open();
    ASSERT_NE(item("transmit-sheet"), nullptr);
    EXPECT_EQ(qml.window()->activeFocusItem(), item("transmit-sheet")) << "the sheet, not the search field";
    EXPECT_EQ(transmit->picked(), "tela-1");
    EXPECT_TRUE(item("transmit-source-tela-1")->property("selected").toBool());
    EXPECT_EQ(item("transmit-badge-j-editor-1")->property("label").toString(), "4");

    key(Qt::Key_4);
    EXPECT_EQ(transmit->picked(), "j-editor-1");
    key(Qt::Key_Down);
    EXPECT_EQ(transmit->picked(), "j-editor-2");
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(transmit->picked(), "j-editor-2") << "a modifier leaves the keys alone";

    // Once the search field has the focus digits are text.
    click("transmit-search");
    key(Qt::Key_2);
    EXPECT_EQ(transmit->picked(), "j-editor-2");
    EXPECT_EQ(transmit->query(), "2");
    EXPECT_EQ(item("transmit-no-window")->isVisible(), true);
}

// The keyboard's ring round a source card stands apart from the selected card's brand frame by 3:1, and
// from the sheet, in both themes: on the selected card itself and on its unselected neighbour.
TEST_F(SheetTest, TheFocusRingIsToldApartFromTheSelection) {
    open();
    auto* selected = item("transmit-source-tela-1");
    auto* other = item("transmit-source-tela-2");
    ASSERT_NE(selected, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(selected->property("selected").toBool());
    for (const bool dark : {false, true}) {
        ui_kit::theme::set_appearance(dark ? ui_kit::tokens::Appearance::Dark
                                           : ui_kit::tokens::Appearance::Light);
        for (QQuickItem* focused : {selected, other}) {
            focused->forceActiveFocus(Qt::TabFocusReason);
            settle();
            const QImage shot = qml.grab();
            const std::string where =
                std::string(dark ? "dark " : "light ") + (focused == selected ? "selected" : "other");
            ui_kit::testing::RingFigures figures;
            EXPECT_TRUE(ui_kit::testing::ring_stands_apart(shot, focused, selected, figures)) << where;
            RecordProperty(where + " ring/selection", std::to_string(figures.to_selection));
            RecordProperty(where + " ring/sheet", std::to_string(figures.to_surface));
        }
    }
}

TEST_F(SheetTest, TypingFiltersTheWindowsAndHidesTheDisplays) {
    open();
    click("transmit-search");
    for (const char c : std::string_view("OFICINA")) QTest::keyClick(qml.window(), c);
    settle();
    EXPECT_FALSE(item("transmit-displays")->isVisible());
    EXPECT_NE(item("transmit-source-j-editor-1"), nullptr);
    EXPECT_EQ(item("transmit-source-j-corrida-noturna"), nullptr);
    EXPECT_EQ(item("transmit-badge-j-editor-2")->property("label").toString(), "2");
    EXPECT_FALSE(item("transmit-no-window")->isVisible());

    // Enter in the search field confirms the pick.
    key(Qt::Key_Return);
    EXPECT_TRUE(std::holds_alternative<TransmitState::Countdown>(transmit->state().value));
    EXPECT_EQ(dialogs().count(), 0);
}

// The sheet keeps its height while a search is typed, letter by letter, down to no match and back, so the
// field being typed in stays where it is drawn as the displays and cards go and come.
TEST_F(SheetTest, TheSheetAndItsSearchFieldStayStillWhileASearchIsTyped) {
    open();
    click("transmit-search");
    const auto box = [&](const char* name) {
        QQuickItem* found = item(QString::fromLatin1(name));
        return found == nullptr ? QRectF()
                                : found->mapRectToScene(QRectF(0, 0, found->width(), found->height()));
    };
    const QRectF sheet = box("transmit-sheet");
    const QRectF field = box("transmit-search");
    ASSERT_FALSE(sheet.isEmpty());
    const auto still = [&](const std::string& typed) {
        qml.polish();
        settle();
        EXPECT_EQ(box("transmit-sheet"), sheet) << '"' << typed << '"';
        EXPECT_EQ(box("transmit-search"), field) << '"' << typed << '"';
    };
    std::string typed;
    for (const char c : std::string_view("oficinaz")) {
        QTest::keyClick(qml.window(), c);
        typed += c;
        still(typed);
    }
    EXPECT_TRUE(item("transmit-no-window")->isVisible()) << "no window matches at the end";
    while (!typed.empty()) {
        QTest::keyClick(qml.window(), Qt::Key_Backspace);
        typed.pop_back();
        still(typed);
    }
    EXPECT_TRUE(item("transmit-displays")->isVisible());
}

TEST_F(SheetTest, EscapeTheDimmingAndCloseEachCancelOnce) {
    for (const int way : {0, 1, 2}) {
        SCOPED_TRACE(way);
        open();
        ASSERT_EQ(dialogs().count(), 1);
        if (way == 0) key(Qt::Key_Escape);
        if (way == 1) {
            QTest::mouseClick(qml.window(), Qt::LeftButton, {}, QPoint(3, 3));
            settle();
        }
        if (way == 2) click("transmit-close");
        EXPECT_TRUE(std::holds_alternative<TransmitState::Idle>(transmit->state().value));
        EXPECT_EQ(dialogs().count(), 0);
    }
}

TEST_F(SheetTest, EnterConfirmsAndTheThirdTickGoesLive) {
    open();
    key(Qt::Key_3);
    key(Qt::Key_Return);
    EXPECT_EQ(dialogs().count(), 0);
    time.advance(3s);
    settle();
    ASSERT_TRUE(transmit->live_view());
    EXPECT_EQ(transmit->current_source(), "j-corrida-noturna");
}

TEST_F(SheetTest, TheButtonSaysStreamOrSwitchAndTheSoundLabelFollowsThePick) {
    open();
    EXPECT_EQ(text_of("transmit-confirm"), "Stream");
    EXPECT_EQ(text_of("transmit-sound"), "Computer sound");
    EXPECT_FALSE(item("transmit-sound")->property("checked").toBool());
    click("transmit-source-j-corrida-noturna");
    EXPECT_EQ(text_of("transmit-sound"), "Sound of Corrida Noturna");
    EXPECT_TRUE(item("transmit-sound")->property("checked").toBool());
    click("transmit-sound");
    EXPECT_FALSE(transmit->share_sound());
    EXPECT_EQ(text_of("transmit-quality"), "Automatic · 1440p at 60 fps");
    EXPECT_TRUE(item("transmit-hidden")->isVisible());
    EXPECT_EQ(item("transmit-continue-section")->isVisible(), false) << "nothing streamed yet";

    click("transmit-confirm");
    time.advance(3s);
    settle();
    open();
    EXPECT_EQ(text_of("transmit-confirm"), "Switch");
    EXPECT_TRUE(item("transmit-continue-section")->isVisible());
    EXPECT_TRUE(item("transmit-continue")->property("selected").toBool());
    click("transmit-source-tela-2");
    EXPECT_FALSE(item("transmit-continue")->property("selected").toBool());
    click("transmit-continue");
    EXPECT_EQ(transmit->picked(), "j-corrida-noturna");
    EXPECT_EQ(dialogs().count(), 1) << "picking the last source does not start anything";
}

TEST_F(SheetTest, TitlesAndProgramNamesAreShownAsTyped) {
    open();
    sender.send({BackendEvent::Sources{
        {{"w", WindowSource{"<b>x</b>", "<i>y</i>"}, PlaceholderPreview{"w"}, 0, false}}}});
    settle();
    auto* primary = item("transmit-primary-w");
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->property("text").toString(), "<b>x</b>");
    EXPECT_EQ(primary->property("textFormat").toInt(), Qt::PlainText);
    EXPECT_EQ(primary->property("truncated").toBool(), false);
}

TEST_F(SheetTest, AThreeSecondRefreshKeepsTheCardItems) {
    open();
    QPointer<QQuickItem> card = item("transmit-source-j-editor-1");
    ASSERT_TRUE(card);
    time.advance(3s);
    settle();
    EXPECT_TRUE(card);
    EXPECT_EQ(item("transmit-source-j-editor-1"), card.data());
}

// Every entry of the quality menu shows its whole text, in the wide and the narrow sheet and in both
// languages; the button's tooltip does not cover the open menu.
TEST(SheetQualityMenu, EveryEntryFitsAtBothWidthsInBothLanguages) {
    struct Case : SheetTest {
        void TestBody() override {}
    };
    for (const int width : {1400, 720}) {
        for (const auto language : {ui_kit::i18n::Language::PtBr, ui_kit::i18n::Language::EnUs}) {
            SCOPED_TRACE(::testing::Message()
                         << width << (language == ui_kit::i18n::Language::PtBr ? " pt" : " en"));
            Case sheet;
            sheet.set_up(width, language, false);
            sheet.open();
            auto* button = sheet.item("transmit-quality");
            ASSERT_NE(button, nullptr);
            QTest::mouseMove(
                sheet.qml.window(),
                button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
            sheet.click("transmit-quality");
            int entries = 0;
            for (const auto& preset : sheet.transmit->presets()) {
                auto* entry = sheet.item("transmit-quality-" + QString::fromStdString(preset.id));
                ASSERT_NE(entry, nullptr) << preset.id;
                EXPECT_TRUE(entry->isVisible()) << preset.id;
                auto* text = entry->property("contentItem").value<QQuickItem*>();
                ASSERT_NE(text, nullptr);
                EXPECT_FALSE(text->property("truncated").toBool())
                    << preset.id << ": " << text->property("text").toString().toStdString();
                const QRectF box = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
                EXPECT_GE(box.left(), 0) << preset.id;
                EXPECT_LE(box.right(), width) << preset.id;
                ++entries;
            }
            EXPECT_EQ(entries, 8);
            auto* tip = find_item(button, QStringLiteral("kit-button-tooltip"));
            ASSERT_NE(tip, nullptr);
            EXPECT_FALSE(tip->property("active").toBool()) << "no tooltip over the open menu";
            sheet.key(Qt::Key_Escape);
            sheet.TearDown();
        }
    }
}

// The quality menu opens beside its button, in a tall and a short window, whatever the last pick made of its
// entries: wholly in the window and clear of the button, so a second click there closes it and picks nothing.
TEST(SheetQualityMenu, ItOpensBesideItsButtonAndASecondClickThereClosesIt) {
    struct Case : SheetTest {
        void TestBody() override {}
    };
    for (const int height : {900, 520}) {
        SCOPED_TRACE(height);
        Case sheet;
        sheet.set_up(1440, ui_kit::i18n::Language::EnUs, false, height);
        sheet.open();
        auto* button = sheet.item("transmit-quality");
        ASSERT_NE(button, nullptr);
        auto* menu = button->findChild<QObject*>("transmit-quality-menu");
        ASSERT_NE(menu, nullptr);
        const auto presets = sheet.transmit->presets();
        ASSERT_GE(presets.size(), 2u);
        for (const auto& preset : {presets[1], presets[0]}) {
            const QRectF around = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            sheet.click("transmit-quality");
            // The entries a pick made again are laid out on the next polish.
            sheet.qml.polish();
            sheet.settle();
            ASSERT_TRUE(menu->property("visible").toBool());
            auto* panel = menu->property("background").value<QQuickItem*>();
            const QRectF drawn = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
            EXPECT_FALSE(drawn.intersects(around)) << "over its button";
            EXPECT_TRUE(drawn.top() >= around.bottom() || drawn.bottom() <= around.top()) << "not beside it";
            EXPECT_TRUE(QRectF(0, 0, 1440, height).contains(drawn)) << "cut by the window";
            auto* entry = sheet.item("transmit-quality-" + QString::fromStdString(presets.back().id));
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(drawn.contains(entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()))))
                << "the last entry is not in the menu";
            const auto before = sheet.transmit->quality();
            sheet.click("transmit-quality");
            EXPECT_FALSE(menu->property("visible").toBool()) << "a second click left it open";
            EXPECT_EQ(sheet.transmit->quality(), before);
            // Made again by a pick, the entries are laid out anew at the next opening.
            sheet.click("transmit-quality");
            sheet.qml.polish();
            sheet.settle();
            sheet.click("transmit-quality-" + QString::fromStdString(preset.id));
            ASSERT_EQ(sheet.transmit->quality(), preset.id);
        }
        sheet.TearDown();
    }
}

// Opened by the keys, the quality menu marks the current quality, drawn; Up from the first entry marks the
// last and Enter picks it, the keys back on the ringed button; opened again by the keys, with the entries a
// pick made again, it marks the new current quality.
TEST_F(SheetTest, ByTheKeysTheQualityMenuMarksTheCurrentQualityAndUpGoesRound) {
    open();
    auto* button = item("transmit-quality");
    ASSERT_NE(button, nullptr);
    const auto presets = transmit->presets();
    ASSERT_GE(presets.size(), 3u);
    ASSERT_EQ(transmit->quality(), presets.front().id);
    // The entries drawn as the current one.
    const auto marked = [&] {
        const QImage shot = qml.grab();
        std::vector<std::string> found;
        for (const auto& preset : presets) {
            QQuickItem* entry = item("transmit-quality-" + QString::fromStdString(preset.id));
            if (entry != nullptr && ui_kit::testing::mark_drawn(shot, *entry)) found.push_back(preset.id);
        }
        return found;
    };
    const auto open_by_the_keys = [&] {
        button->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        qml.polish();
        settle();
    };
    open_by_the_keys();
    EXPECT_EQ(marked(), std::vector<std::string>{presets.front().id}) << "the current quality";
    key(Qt::Key_Up);
    EXPECT_EQ(marked(), std::vector<std::string>{presets.back().id}) << "Up from the first";
    key(Qt::Key_Return);
    EXPECT_EQ(transmit->quality(), presets.back().id) << "Enter did not pick the marked entry";
    EXPECT_TRUE(button->property("visualFocus").toBool()) << "the keys are not back on the ringed button";
    open_by_the_keys();
    EXPECT_EQ(marked(), std::vector<std::string>{presets.back().id}) << "the new current quality";
    key(Qt::Key_Escape);
    EXPECT_TRUE(button->property("visualFocus").toBool())
        << "Escape: the keys are not back on the ringed button";
}

// The menu gives the keyboard back to the sheet, whether an entry was picked or Escape closed it: the
// digits pick again and Escape closes the sheet.
TEST_F(SheetTest, AfterTheQualityMenuTheKeysActOnTheSheetAgain) {
    for (const bool pick : {true, false}) {
        SCOPED_TRACE(pick ? "an entry picked" : "closed with Escape");
        open();
        key(Qt::Key_1);
        ASSERT_EQ(transmit->picked(), "tela-1");
        click("transmit-quality");
        const auto& presets = transmit->presets();
        ASSERT_GE(presets.size(), 2u);
        if (pick) {
            click("transmit-quality-" + QString::fromStdString(presets[1].id));
            EXPECT_EQ(transmit->quality(), presets[1].id);
        } else {
            key(Qt::Key_Escape);
            EXPECT_EQ(dialogs().count(), 1) << "Escape closed the menu only";
        }
        EXPECT_EQ(qml.window()->activeFocusItem(), item("transmit-sheet")) << "the menu closed";
        key(Qt::Key_2);
        EXPECT_EQ(transmit->picked(), "tela-2");
        key(Qt::Key_Escape);
        EXPECT_EQ(dialogs().count(), 0);
        EXPECT_TRUE(std::holds_alternative<TransmitState::Idle>(transmit->state().value));
    }
}

// Enter or Space on the focused "Continue with" card, or on a focused source card, streams that source (the
// card ringed, the sheet gone, the countdown on), picked first when it was not, and the sound switch as set
// for the card already picked; a click on a card only picks it.
TEST_F(SheetTest, EnterOrSpaceOnAFocusedCardStreamsItAndAClickOnlyPicksIt) {
    // Streamed once, the night run window comes back as "Continue with".
    open();
    key(Qt::Key_3);
    key(Qt::Key_Return);
    time.advance(3s);
    settle();
    ASSERT_TRUE(transmit->live_view());
    act([](Transmit& t) { t.stop(); });
    const std::string last = transmit->last_source().value_or("");
    ASSERT_EQ(last, "j-corrida-noturna");

    struct Case {
        const char* card;
        Qt::Key key;
        std::string streams;
    };
    for (const Case& c :
         {Case{"transmit-continue", Qt::Key_Return, last}, Case{"transmit-continue", Qt::Key_Space, last},
          Case{"transmit-source-j-editor-2", Qt::Key_Return, "j-editor-2"},
          Case{"transmit-source-tela-2", Qt::Key_Space, "tela-2"}}) {
        const std::string where = std::string(c.card) + (c.key == Qt::Key_Space ? ", Space" : ", Enter");
        open();
        ASSERT_EQ(transmit->picked(), last) << where;
        // The person's choice of sound for the source already picked.
        act([](Transmit& t) { t.set_share_sound(false); });
        QQuickItem* card = item(c.card);
        ASSERT_NE(card, nullptr) << where;
        card->forceActiveFocus(Qt::TabFocusReason);
        settle();
        const QImage shot = qml.grab();
        const auto at = [&](qreal x) {
            return shot.pixelColor(card->mapToScene(QPointF(x, card->height() / 2)).toPoint());
        };
        EXPECT_GE(ui_kit::contrast_ratio(at(-2), at(-6)), ui_kit::kRingContrast) << where << ": no ring";
        key(c.key);
        EXPECT_TRUE(std::holds_alternative<TransmitState::Countdown>(transmit->state().value)) << where;
        EXPECT_EQ(transmit->picked(), c.streams) << where;
        if (c.streams == last) {
            EXPECT_FALSE(transmit->share_sound()) << where << ": the sound switch was reset";
        }
        EXPECT_EQ(dialogs().count(), 0) << where;
        EXPECT_EQ(item("transmit-sheet"), nullptr) << where << ": the sheet is still drawn";
        act([](Transmit& t) { t.cancel(); });
    }

    open();
    click("transmit-source-tela-2");
    EXPECT_EQ(transmit->picked(), "tela-2");
    click("transmit-continue");
    EXPECT_EQ(transmit->picked(), last);
    EXPECT_TRUE(std::holds_alternative<TransmitState::Picking>(transmit->state().value))
        << "a click streamed";
}

// In a 1440 by 520 window the sheet's body is shorter than its cards: each Tab that reaches a card scrolls it
// into the body's sight, ringed, down to the windows below the fold; the wheel scrolls the body too.
class ShortSheetTest : public SheetTest {
protected:
    void SetUp() override { set_up(1440, ui_kit::i18n::Language::EnUs, false, 520); }
};

TEST_F(ShortSheetTest, EachFocusedCardIsScrolledIntoSightRingedAndTheWheelScrollsTheBody) {
    open();
    QQuickItem* body = item("transmit-body");
    ASSERT_NE(body, nullptr);
    const auto scene_box = [](const QQuickItem* it) {
        return it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
    };
    ASSERT_LT(body->height(), body->property("contentHeight").toReal()) << "the body fits: nothing to follow";
    const QRectF sight = scene_box(body);
    int cards = 0;
    qreal deepest = 0;
    for (int step = 0; step < 40; ++step) {
        key(Qt::Key_Tab);
        QQuickItem* focused = qml.window()->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        const QString name = focused->objectName();
        if (!name.startsWith("transmit-source-") && name != "transmit-continue") continue;
        ++cards;
        deepest = std::max(deepest, body->property("contentY").toReal());
        const std::string where = name.toStdString();
        // The ring lies 1 to 3 px round the card: all of it inside the body's sight.
        EXPECT_TRUE(sight.contains(scene_box(focused).adjusted(-3, -3, 3, 3))) << where << " is out of sight";
        const QImage shot = qml.grab();
        const auto at = [&](qreal x) {
            return shot.pixelColor(focused->mapToScene(QPointF(x, focused->height() / 2)).toPoint());
        };
        EXPECT_GE(ui_kit::contrast_ratio(at(-2), at(-6)), ui_kit::kRingContrast) << where << ": no ring";
    }
    EXPECT_GE(cards, 8) << "Tab reached too few cards";
    EXPECT_GT(deepest, 0) << "no card lay below the fold";

    act([](Transmit& t) { t.cancel(); });
    open();
    body = item("transmit-body");
    ASSERT_EQ(body->property("contentY").toReal(), 0);
    const QPointF over = scene_box(body).center();
    QWheelEvent wheel(over, qml.window()->mapToGlobal(over), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(qml.window(), &wheel);
    EXPECT_TRUE(QTest::qWaitFor([&] { return body->property("contentY").toReal() > 0; }, 5000))
        << "the wheel did not scroll the body";
}

class NarrowSheetTest : public SheetTest {
protected:
    void SetUp() override { set_up(720, ui_kit::i18n::Language::EnUs, false); }
};

TEST_F(NarrowSheetTest, TheSheetFitsTheWindowAndKeepsItsButtonOnScreen) {
    open();
    auto* sheet = item("transmit-sheet");
    EXPECT_LE(sheet->width(), 720 - 2 * 16);
    const auto* confirm = item("transmit-confirm");
    const QRectF box = confirm->mapRectToScene(QRectF(0, 0, confirm->width(), confirm->height()));
    EXPECT_GE(box.left(), 0);
    EXPECT_LE(box.right(), 720);
    EXPECT_LE(box.bottom(), 900);
    EXPECT_FALSE(item("transmit-hidden")->isVisible()) << "dropped in the narrow layout";
    const auto* card = item("transmit-source-tela-1");
    EXPECT_NEAR(card->width(), sheet->width() - 2 * 16 - 2, 2) << "one display per line";
}

// A wide sheet made by hand in each language in turn, open with its first display picked, for `body`.
void in_each_language(const std::function<void(SheetTest&)>& body) {
    struct Sheet : SheetTest {
        void TestBody() override {}
    };
    for (const auto language : {ui_kit::i18n::Language::PtBr, ui_kit::i18n::Language::EnUs}) {
        SCOPED_TRACE(std::string(core_i18n::Language(language).tag()));
        Sheet sheet;
        sheet.set_up(1400, language, false);
        sheet.open();
        sheet.key(Qt::Key_1);
        ASSERT_EQ(sheet.transmit->picked(), "tela-1");
        body(sheet);
        sheet.TearDown();
    }
}

// Each quality, chosen in turn from the menu, is drawn whole on the button beside the sound switch: the
// button is as wide as its label in whole pixels, so the row's whole-pixel width cuts nothing. In both
// languages, at the scale the process starts with (QT_SCALE_FACTOR; the scale-two case runs these at 2).
TEST(SheetQuality, EachLabelChosenIsDrawnWholeOnTheButton) {
    const qreal scale = ui_kit::testing::process_scale();
    in_each_language([&](SheetTest& sheet) {
        EXPECT_EQ(sheet.qml.window()->devicePixelRatio(), scale);
        const auto presets = sheet.transmit->presets();
        ASSERT_GE(presets.size(), 2u);
        // The first is chosen at the end too: each pick changes the label.
        for (std::size_t i = 1; i <= presets.size(); ++i) {
            const auto& preset = presets[i % presets.size()];
            SCOPED_TRACE(preset.id);
            sheet.click("transmit-quality");
            // The menu's entries, made again by the last pick, are laid out on the next polish.
            sheet.qml.polish();
            sheet.settle();
            sheet.click("transmit-quality-" + QString::fromStdString(preset.id));
            ASSERT_EQ(sheet.transmit->quality(), preset.id);
            // The sheet's row takes the button's new width on the next polish too.
            sheet.qml.polish();
            sheet.settle();
            auto* button = sheet.item("transmit-quality");
            auto* label = find_item(button, "kit-button-text");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->property("text").toString(), ui_kit::i18n::t("room.quality." + preset.id));
            EXPECT_FALSE(label->property("truncated").toBool())
                << label->property("text").toString().toStdString() << ": " << label->width() << " of "
                << label->implicitWidth() << " px on a button " << button->width() << " px wide";
        }
    });
}

// The hidden-windows note takes only what its row leaves: a quality label that grows gets its whole width
// in the very layout that follows, not over several frames as the note gives its width back a part at a
// time. Each quality is set and the row laid out once, with no frame in between.
TEST(SheetQuality, AGrowingLabelIsWholeInTheFirstLayoutAndTheNoteTakesTheRest) {
    in_each_language([](SheetTest& sheet) {
        auto* note = sheet.item("transmit-hidden");
        auto* button = sheet.item("transmit-quality");
        ASSERT_TRUE(note != nullptr && button != nullptr);
        ASSERT_TRUE(note->isVisible());
        auto* row = note->parentItem();
        auto* label = find_item(button, "kit-button-text");
        ASSERT_NE(label, nullptr);
        const auto presets = sheet.transmit->presets();
        // Each from every other: a label grows from the shortest to the longest at least once.
        for (const auto& from : presets) {
            for (const auto& to : presets) {
                if (from.id == to.id) continue;
                SCOPED_TRACE(from.id + " to " + to.id);
                sheet.act([&](Transmit& t) { t.select_quality(from.id); });
                sheet.qml.polish();
                sheet.settle();
                framework::update([&] { sheet.transmit->select_quality(to.id); });
                ASSERT_EQ(label->property("text").toString(), ui_kit::i18n::t("room.quality." + to.id));
                sheet.qml.polish();
                EXPECT_FALSE(label->property("truncated").toBool())
                    << label->width() << " of " << label->implicitWidth() << " px on a button "
                    << button->width() << " px wide";
                qreal others = 0;
                int shown = 0;
                for (QQuickItem* item : row->childItems()) {
                    if (!item->isVisible()) continue;
                    ++shown;
                    if (item != note) others += item->width();
                }
                const qreal rest = row->width() - others - (shown - 1) * row->property("spacing").toReal();
                EXPECT_NEAR(note->width(), rest, 0.5) << "the note takes what the row leaves";
            }
        }
    });
}

TEST(SheetQuality, TheQualityCasesHoldAtScaleTwo) {
    ui_kit::testing::expect_passes_at_scale(2, "SheetQuality.*", 2);
}

// Saves the sheet as drawn, wide and narrow, in both languages and themes, into the folder named by
// TAVIX_SHEET_SCREENSHOTS (when set), to be looked at.
TEST(SheetScreenshots, BothWidthsLanguagesAndThemes) {
    const QString folder = qEnvironmentVariable("TAVIX_SHEET_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "TAVIX_SHEET_SCREENSHOTS is not set";
    struct Shot : SheetTest {
        void TestBody() override {}
    };
    for (const int width : {1400, 720}) {
        for (const auto language : {ui_kit::i18n::Language::PtBr, ui_kit::i18n::Language::EnUs}) {
            for (const bool dark : {false, true}) {
                Shot shot;
                shot.set_up(width, language, dark);
                // Streamed before, so the sheet opens on it with nothing left to animate.
                shot.act([](Transmit& t) { t.open_sheet(nullptr); });
                shot.act([](Transmit& t) {
                    t.select_source("j-corrida-noturna");
                    t.confirm();
                    t.go_live_now();
                });
                shot.act([](Transmit& t) { t.stop(); });
                shot.open();
                const QString name = QStringLiteral("sheet-%1-%2-%3.png")
                                         .arg(width)
                                         .arg(language == ui_kit::i18n::Language::PtBr ? "pt" : "en")
                                         .arg(dark ? "dark" : "light");
                EXPECT_TRUE(shot.qml.grab().save(QDir(folder).filePath(name)));
                shot.TearDown();
            }
        }
    }
}

}  // namespace
}  // namespace feature_room::ui::testing
