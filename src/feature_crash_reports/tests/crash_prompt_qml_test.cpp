/*
 * Opens crash prompts in a real QML window and checks what a person sees and can do there: the
 * wording, the details box, the answers, the focus order and the focus ring as read from pixels.
 * The fixture loads a page whose DialogHost shows the window's DialogStack, opens prompts in that
 * stack and collects their events in one list. Helpers find items by object name, send mouse
 * events to the window and grab frames. Input is followed by settling the window before results
 * are read. A closed prompt lives on until its deferred delete is delivered, so tests that check
 * for its deletion send those events themselves.
 */
#include <QtQml/qqmlextensionplugin.h>

#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "feature_crash_reports/crash_prompt.h"
#include "framework/globals.h"
#include "framework/main_thread.h"
#include "platform/crash_upload/tests/report_fixture.h"
#include "test_support/item_search.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/contrast.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/dialogs/dialog_stack.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

#include <gtest/gtest.h>

// Static QML plugins have to be imported into the executable by name; without these lines the
// imports in the test's QML source would not resolve.
Q_IMPORT_QML_PLUGIN(Tavix_CrashReportsPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_DialogsPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_I18nPlugin)

namespace feature_crash_reports {
namespace {

using platform::crash::StoredReport;

class LightAppearance final : public ui_kit::SystemAppearance {
public:
    // A fixed answer keeps the colours, and with them the pixel checks, independent of the desktop
    // the tests run on.
    [[nodiscard]] bool is_dark() const override { return false; }
};

// The dialog itself is a popup, no item: a QObject child of some item of the tree.
QObject* find_object(QQuickItem* from, const QString& name) {
    // Looks at the plain QObject children of this item, then descends through its visual children.
    // The two trees can differ, and the popup appears only in the first, so a search for items
    // alone would miss it.
    if (auto* found = from->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return found;
    for (auto* child : from->childItems()) {
        if (auto* found = find_object(child, name)) return found;
    }
    return nullptr;
}

// The numbered messages make the reports differ from one another. The path leads to no file, which
// is enough because the prompt uses just the report's content.
std::vector<StoredReport> reports(int count) {
    std::vector<StoredReport> list;
    for (int n = 1; n <= count; ++n)
        list.push_back(
            {"/nowhere", platform::crash_upload::testing::panic_report("crash " + std::to_string(n))});
    return list;
}

// The window's dialog host, with a prompt opened in it the way CrashReports opens one.
class CrashPromptQmlTest : public ::testing::Test {
protected:
    // The language, the theme and the design tokens are installed before the QML source is loaded,
    // because its bindings read Kit colours as soon as they are evaluated.
    void SetUp() override {
        ui_kit::i18n::install(core_i18n::Language::EnUs);
        ui_kit::KitTheme::init(std::make_unique<LightAppearance>());
        ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
        ASSERT_TRUE(qml.load_source(R"(
            import QtQuick
            import Tavix.Kit
            import Tavix.Dialogs
            Rectangle {
                property var stack: null
                // The ring's colours round the details box, on the prompt, and round a page's own edge.
                readonly property color boxRing: Kit.ringOn(Kit.colors["popover.background"], "transparent")
                readonly property color pageRing: Kit.ringOn(Kit.colors["background"], "transparent")
                color: Kit.colors["background"]
                DialogHost { stack: parent.stack }
            })",
                                    {}, {1000, 760}))
            << qml.errors().toStdString();
        // The page starts with a null stack; setting the property here makes the DialogHost
        // binding pick up the window's own.
        qml.root()->setProperty("stack", QVariant::fromValue(static_cast<QObject*>(&stack())));
    }
    void TearDown() override {
        // Closing the dialogs and delivering their deferred deletes comes before the globals are
        // cleared, so no remaining dialog has bindings that read a theme which is gone.
        stack().close_all();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        framework::run_until_idle();
        framework::clear_global<ui_kit::tokens::Tokens>();
        framework::clear_global<ui_kit::KitTheme>();
    }

    ui_kit::dialogs::DialogStack& stack() { return ui_kit::dialogs::DialogStack::of(*qml.window()); }
    CrashPrompt* open(int count) { return open(reports(count)); }
    CrashPrompt* open(const std::vector<StoredReport>& list) {
        auto* prompt = CrashPrompt::open(*qml.window(), list);
        // One member holds the subscription to the latest prompt. The answers are not cleared
        // here, so a test that counts them over several prompts clears them itself.
        events = framework::subscribe<CrashPromptEvent>(
            *prompt, [this](const CrashPromptEvent& e) { answers.push_back(e); });
        qml.settle();
        return prompt;
    }
    QQuickItem* item(const char* name) {
        return test_support::find_item(qml.window()->contentItem(), QString::fromLatin1(name));
    }
    // A missing dialog gives a marker text, so the comparison fails with a readable message
    // instead of following a null pointer.
    QString title() {
        auto* dialog = find_object(qml.window()->contentItem(), "crash-prompt");
        return dialog ? dialog->property("title").toString() : QString("(missing)");
    }
    QString text_of(const char* name) {
        auto* found = item(name);
        return found ? found->property("text").toString() : QString("(missing)");
    }
    // The press goes to the window at the item's centre, not to the item itself, so an item lying
    // on top would receive it as with a real mouse. A missing or hidden item gives false, which
    // callers assert on.
    bool click(const char* name) {
        auto* found = item(name);
        if (found == nullptr || !found->isVisible()) return false;
        const QPointF centre = found->mapToScene(QPointF(found->width() / 2, found->height() / 2));
        QTest::mouseClick(qml.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        qml.settle();
        (void)qml.grab();  // a frame, so the layout has followed a box shown or hidden
        return true;
    }
    void speak(core_i18n::Language language) {
        framework::update([&] { ui_kit::i18n::translations().set_language(language); });
        framework::run_until_idle();
        qml.settle();
    }
    // The rings drawn round the details box and inside it, as read off the screen: left of its middle, each
    // ring's edge is a band of columns with a stretch of a ring's colour taller than two lines of text.
    int rings_drawn() {
        QQuickItem* box = item("crash-details");
        const QImage shot = qml.grab();
        const QRgb rings[] = {qml.root()->property("boxRing").value<QColor>().rgb(),
                              qml.root()->property("pageRing").value<QColor>().rgb()};
        // Widened by 6 pixels because the ring is drawn outside the box, then clipped to the frame
        // so that no pixel is read beyond the image.
        const QRect area = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()))
                               .toAlignedRect()
                               .adjusted(-6, -6, 6, 6)
                               .intersected(shot.rect());
        int bands = 0;
        bool in_band = false;
        // Stops at the middle, so the right-hand edge of the same ring is not counted as a second
        // one.
        for (int x = area.left(); x < area.center().x(); ++x) {
            int run = 0;
            int longest = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                const QRgb pixel = shot.pixel(x, y);
                // Counts matching pixels in one unbroken vertical stretch; the first pixel of
                // another colour sets it back to zero. The match is exact, so blended pixels do
                // not count.
                run = pixel == rings[0] || pixel == rings[1] ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            const bool edge = longest > 30;
            // Neighbouring edge columns form one band, counted where it begins. Longest stretches
            // of 0, 200, 200, 0 and 200 in successive columns would give two bands, one starting
            // at the second column and one at the fifth.
            if (edge && !in_band) ++bands;
            in_band = edge;
        }
        return bands;
    }
    // A look at the dialog: TAVIX_CRASH_PROMPT_SCREENSHOTS names a folder.
    void screenshot(const char* name) {
        // Without the variable this merely settles the window, and no check depends on the picture
        // being saved.
        qml.settle();
        if (const char* folder = std::getenv("TAVIX_CRASH_PROMPT_SCREENSHOTS"))
            qml.grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
    }

    test_support::QmlFixture qml;
    framework::Subscription events;
    std::vector<CrashPromptEvent> answers;
};

TEST_F(CrashPromptQmlTest, OneOrThreeReportsTitleBodyAndButtonsInBothLanguages) {
    open(1);
    EXPECT_EQ(title(), "Tavix quit unexpectedly");
    EXPECT_TRUE(text_of("crash-body").startsWith("You can send the technical report of the crash"));
    EXPECT_EQ(text_of("crash-discard"), "Don't send");
    EXPECT_EQ(text_of("crash-send"), "Send");
    EXPECT_EQ(text_of("crash-remember"), "Remember my choice");
    auto* discard = item("crash-discard");
    auto* send = item("crash-send");
    // Positions are compared in scene coordinates, since the x of an item is relative to its own
    // parent.
    EXPECT_LT(discard->mapToScene({0, 0}).x(), send->mapToScene({0, 0}).x()) << "discard comes first";
    stack().close_all();
    // The first prompt has to be destroyed before the next one opens; both use the same object
    // names, and a search could otherwise find the old items.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    open(3);
    EXPECT_TRUE(text_of("crash-body").startsWith("You can send the 3 technical reports of these crashes"));
    screenshot("crash-prompt-en");
    // The language changes while the prompt is open, so its texts must follow without the dialog
    // being made again.
    speak(core_i18n::Language::PtBr);
    EXPECT_EQ(title(), "O Tavix fechou de forma inesperada");
    EXPECT_TRUE(text_of("crash-body").startsWith("Você pode enviar os 3 relatórios técnicos"));
    EXPECT_EQ(text_of("crash-send"), "Enviar");
    EXPECT_EQ(text_of("crash-discard"), "Não enviar");
    ASSERT_TRUE(click("crash-details-toggle"));
    screenshot("crash-prompt-pt-details");
}

TEST_F(CrashPromptQmlTest, TheDetailsShowEveryReportAndTheToggleFollows) {
    const auto two = reports(2);
    auto* prompt = open(two);
    EXPECT_EQ(prompt->details(), two[0].report.to_json() + "\n\n" + two[1].report.to_json());
    EXPECT_EQ(crash_details_text(reports(0)), "");
    // A span over the first report alone, which must come out without a separator before or after
    // it.
    EXPECT_EQ(crash_details_text({two.begin(), 1}), two[0].report.to_json());

    EXPECT_FALSE(item("crash-details")->isVisible());
    EXPECT_EQ(text_of("crash-details-toggle"), "See what will be sent");
    ASSERT_TRUE(click("crash-details-toggle"));
    EXPECT_TRUE(item("crash-details")->isVisible());
    EXPECT_EQ(text_of("crash-details-toggle"), "Hide the report");
    EXPECT_EQ(text_of("crash-details-text"), QString::fromStdString(prompt->details()));
    // The expected sizes are worked out from the theme's font size, so a change of that size does
    // not break the checks below.
    const double rem = ui_kit::KitTheme::get().applied().font_size;
    EXPECT_DOUBLE_EQ(item("crash-details")->height(), 14 * rem)
        << "two reports fill the 14 rem; the rest scrolls";
    EXPECT_DOUBLE_EQ(item("crash-details-text")->property("font").value<QFont>().pixelSize(), 0.75 * rem);
    screenshot("crash-prompt-en-details");
    ASSERT_TRUE(click("crash-details-toggle"));
    EXPECT_FALSE(item("crash-details")->isVisible());
    EXPECT_EQ(text_of("crash-details-toggle"), "See what will be sent");
    // Showing and hiding the details must neither answer the prompt nor tick the remember box.
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(prompt->remember());
}

TEST_F(CrashPromptQmlTest, TheButtonsAnswerWithTheRememberBoxAsItIsThen) {
    struct Case {
        const char* button;
        int ticks;
        CrashPromptEvent::Choice choice;
        bool remember;
    };
    // The ticks are the clicks on the remember box before the answer. Two clicks leave it unticked
    // again, so the first row proves that the event carries the final state and not the fact that
    // the box was touched.
    const Case cases[] = {
        {"crash-send", 2, CrashPromptEvent::Choice::Send, false},
        {"crash-send", 1, CrashPromptEvent::Choice::Send, true},
        {"crash-discard", 0, CrashPromptEvent::Choice::Discard, false},
        {"crash-discard", 1, CrashPromptEvent::Choice::Discard, true},
    };
    for (const auto& c : cases) {
        answers.clear();
        // The guarded pointer becomes null when the prompt is destroyed, which is what the last
        // check of the loop relies on.
        QPointer<CrashPrompt> prompt = open(1);
        for (int i = 0; i < c.ticks; ++i) ASSERT_TRUE(click("crash-remember")) << c.button;
        // The box starts unticked, so an odd number of clicks leaves it ticked: 1 gives true, 0
        // and 2 give false.
        EXPECT_EQ(prompt->remember(), c.ticks % 2 == 1) << c.button;
        ASSERT_TRUE(click(c.button));
        framework::run_until_idle();
        ASSERT_EQ(answers.size(), 1u) << c.button;
        EXPECT_EQ(answers[0].choice, c.choice) << c.button;
        EXPECT_EQ(answers[0].remember, c.remember) << c.button;
        EXPECT_EQ(stack().count(), 0) << c.button;
        // The stack already counts zero prompts here, but the object itself goes away only when
        // its deferred delete is delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(prompt) << "the stack deleted it";
    }
}

TEST_F(CrashPromptQmlTest, EscapeAndTheDimmingCloseItWithoutAnAnswer) {
    for (const bool escape : {true, false}) {
        answers.clear();
        QPointer<CrashPrompt> prompt = open(1);
        ASSERT_EQ(stack().count(), 1);
        if (escape) {
            QTest::keyClick(qml.window(), Qt::Key_Escape);
        } else {
            // A point near the corner of the 1000 by 760 window lies outside the dialog, on the
            // dimmed area around it.
            QTest::mouseClick(qml.window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        }
        qml.settle();
        framework::run_until_idle();
        EXPECT_EQ(stack().count(), 0) << (escape ? "escape" : "dimming");
        EXPECT_TRUE(answers.empty()) << (escape ? "escape" : "dimming");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(prompt);
    }
}

// The details of two reports, longer than their box: Tab after the toggle rings the box, and the keys scroll
// what it shows, End to the last line, Home back to the first, Page Down and Down further on, each leaving
// that one ring drawn: the box's, not a second one round the scrolling page inside it.
TEST_F(CrashPromptQmlTest, TheDetailsAreReachedByTabAndScrolledByTheKeys) {
    open(2);
    ASSERT_TRUE(click("crash-details-toggle"));
    auto* box = item("crash-details");
    auto* scroller = item("crash-details-scroller");
    ASSERT_NE(scroller, nullptr);
    // Focus starts on the toggle so that a single Tab has a known next stop, the details box.
    item("crash-details-toggle")->forceActiveFocus(Qt::TabFocusReason);
    const QRect area = box->mapRectToScene(QRectF(0, 0, box->width(), box->height())).toAlignedRect();
    // Taken while the toggle has the focus, this frame shows the box without its ring and is the
    // reference for the contrast check.
    const QImage unfocused = qml.grab();
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(qml.window(), key);
        qml.settle();
    };
    // Compares just the area of the box, so a change elsewhere in the window does not pass for
    // scrolling.
    const auto shows_other = [&](const QImage& before) { return qml.grab().copy(area) != before.copy(area); };
    const auto top = [&] { return scroller->property("contentY").toReal(); };
    press(Qt::Key_Tab);
    ASSERT_TRUE(scroller->hasActiveFocus());
    // The ring, 3 to 1 px outside the box's left edge, level with its middle.
    const QPoint band = box->mapToScene(QPointF(-2, box->height() / 2)).toPoint();
    // The same pixel is compared with and without the focus, so the ring has to stand out from
    // what was there before it.
    EXPECT_GE(ui_kit::contrast_ratio(qml.grab().pixelColor(band), unfocused.pixelColor(band)),
              ui_kit::kRingContrast)
        << "the box holds the keys without a ring";
    EXPECT_EQ(rings_drawn(), 1) << "after Tab";

    // The largest scroll position is the content height less the visible height: 500 of content in
    // a box of 200 would end at 300. Zero or less would mean there is nothing to scroll and the
    // key checks would prove nothing.
    const qreal last = scroller->property("contentHeight").toReal() - scroller->height();
    ASSERT_GT(last, 0) << "the details fit their box";
    QImage before = qml.grab();
    press(Qt::Key_End);
    EXPECT_DOUBLE_EQ(top(), last);
    EXPECT_TRUE(shows_other(before)) << "End drew nothing new";
    EXPECT_EQ(rings_drawn(), 1) << "after End";
    before = qml.grab();
    press(Qt::Key_Home);
    EXPECT_DOUBLE_EQ(top(), 0);
    EXPECT_TRUE(shows_other(before)) << "Home drew nothing new";
    EXPECT_EQ(rings_drawn(), 1) << "after Home";
    // Starts from the top after Home. The page must stop short of the end, because Down has to
    // move the content further still.
    press(Qt::Key_PageDown);
    const qreal paged = top();
    EXPECT_GT(paged, 0);
    EXPECT_EQ(rings_drawn(), 1) << "after Page Down";
    press(Qt::Key_Down);
    EXPECT_GT(top(), paged);
    EXPECT_EQ(rings_drawn(), 1) << "after Down";
    EXPECT_EQ(stack().count(), 1) << "the keys that scroll leave the prompt open";
    EXPECT_TRUE(answers.empty());
}

// The prompt answered by the keys alone: Tab and Shift+Tab go round its four controls, each ringed in
// turn, Space and Enter press the one that holds the keys, and Escape closes it from any of them.
TEST_F(CrashPromptQmlTest, TheKeysWalkItsControlsPressThemAndCloseIt) {
    // Guarded because Enter on Send closes the prompt; the assertions below can then tell an open
    // prompt from a deleted one.
    QPointer<CrashPrompt> prompt = open(1);
    const auto focused = [&] {
        QQuickItem* item = qml.window()->activeFocusItem();
        return item != nullptr ? item->objectName().toStdString() : std::string("(none)");
    };
    // visualFocus is the property by which Qt Quick Controls report focus gained through the
    // keyboard, as opposed to a mouse click.
    const auto ringed = [&] {
        QQuickItem* item = qml.window()->activeFocusItem();
        return item != nullptr && item->isVisible() && item->property("visualFocus").toBool();
    };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(qml.window(), key, modifiers);
        qml.settle();
        framework::run_until_idle();
    };
    const std::vector<std::string> ring = {"crash-details-toggle", "crash-remember", "crash-discard",
                                           "crash-send"};
    std::vector<std::string> walked;
    // One Tab more than there are controls, so the fifth must land on the toggle again and prove
    // that the focus wraps round.
    for (std::size_t i = 0; i < ring.size() + 1; ++i) {
        press(Qt::Key_Tab);
        walked.push_back(focused());
        EXPECT_TRUE(ringed()) << walked.back() << " has the keys and no ring";
    }
    EXPECT_EQ(walked, (std::vector<std::string>{ring[0], ring[1], ring[2], ring[3], ring[0]}));
    walked.clear();
    // The walk begins on the toggle, so the first step back wraps to Send and the fourth returns
    // to the toggle, where the next part expects to start.
    for (std::size_t i = 0; i < ring.size(); ++i) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        walked.push_back(focused());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{ring[3], ring[2], ring[1], ring[0]}));

    ASSERT_EQ(focused(), ring[0]);
    press(Qt::Key_Return);
    ASSERT_TRUE(prompt) << "still open";
    EXPECT_TRUE(prompt->expanded()) << "Enter on the toggle shows the details";
    // With the details shown, their scroller becomes an extra stop between the toggle and the
    // remember box; it was absent from the walks above.
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "crash-details-scroller") << "the details shown are a Tab stop";
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "crash-remember");
    press(Qt::Key_Space);
    ASSERT_TRUE(prompt) << "still open";
    EXPECT_TRUE(prompt->remember()) << "Space ticks the box";
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "crash-send");
    // Key_Enter is the keypad key and Key_Return, used on the toggle, the main one, so both are
    // covered.
    press(Qt::Key_Enter);
    ASSERT_EQ(answers.size(), 1u) << "Enter on Send answers";
    EXPECT_EQ(answers[0].choice, CrashPromptEvent::Choice::Send);
    EXPECT_TRUE(answers[0].remember);
    EXPECT_EQ(stack().count(), 0);

    answers.clear();
    // A new prompt starts with its details hidden, so two Tabs are enough to reach the remember
    // box.
    open(1);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), "crash-remember");
    press(Qt::Key_Escape);
    EXPECT_EQ(stack().count(), 0) << "Escape from a control closes it";
    EXPECT_TRUE(answers.empty());
}

}  // namespace
}  // namespace feature_crash_reports
