/*
 * Loads the real performance page from its QML resource and checks what it draws for a view on
 * fake time. The base fixture makes the view, which the page receives as its initial "view"
 * property. The tests then change the view or click the page, and read the items back by id. Items
 * hold settled values only after the main thread has gone idle or qml.settle() has run, so each
 * change is followed by one of them.
 */
#include <QtQml/qqmlextensionplugin.h>

#include <QQuickItem>
#include <QTest>
#include <cstdlib>

#include "feature_performance/tests/performance_fixture.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

// Static QML modules need these references: without them the linker can drop the plugins and the
// page's imports fail to resolve.
Q_IMPORT_QML_PLUGIN(Tavix_PerformancePlugin)
Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_I18nPlugin)

namespace feature_performance {
namespace {

using namespace std::chrono;

// A fixed answer keeps the theme from depending on the appearance of the machine that runs the
// test.
class LightAppearance final : public ui_kit::SystemAppearance {
public:
    [[nodiscard]] bool is_dark() const override { return false; }
};

class PerformancePageTest : public testing::PerformanceTest {
protected:
    void SetUp() override {
        // The base comes first because the page is loaded with a pointer to the view it makes; the
        // theme and its tokens are also in place before the load.
        PerformanceTest::SetUp();
        ui_kit::KitTheme::init(std::make_unique<LightAppearance>());
        ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
        ASSERT_TRUE(qml.load_url(QUrl("qrc:/qt/qml/Tavix/Performance/qml/PerformancePage.qml"),
                                 {{"view", QVariant::fromValue<QObject*>(view.get())}}, {1000, 700}))
            << qml.errors().toStdString();
    }
    void TearDown() override {
        // The view is destroyed before the globals are cleared, and clearing them keeps one test's
        // theme out of the next.
        PerformanceTest::TearDown();
        framework::clear_global<ui_kit::tokens::Tokens>();
        framework::clear_global<ui_kit::KitTheme>();
    }

    QString text_of(const char* id, const char* inner = nullptr) {
        auto* item = qml.find(QString::fromLatin1(id));
        // Placeholder texts turn a missing item into a failed comparison that says which level was
        // not found, instead of a null dereference.
        if (item == nullptr) return "(missing)";
        if (inner != nullptr) {
            item = item->findChild<QQuickItem*>(QString::fromLatin1(inner));
            if (item == nullptr) return "(missing inner)";
        }
        return item->property("text").toString();
    }
    // A look at the page: TAVIX_PERFORMANCE_SCREENSHOTS names a folder.
    void screenshot(const char* name) {
        qml.settle();
        // Without the variable only the settling above takes place, and no picture is grabbed.
        if (const char* folder = std::getenv("TAVIX_PERFORMANCE_SCREENSHOTS")) {
            qml.grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
        }
    }

    test_support::QmlFixture qml;
};

TEST_F(PerformancePageTest, DrawsTheCardsTheTestAndTheHint) {
    for (const char* id : {"performance", "private-memory", "resident-memory", "cpu", "uptime",
                           "run-scroll-test", "scroll-test-result"}) {
        EXPECT_NE(qml.find(QString::fromLatin1(id)), nullptr) << id;
    }
    // Nothing has been sampled before the page is shown, so the value is a dash while the label is
    // already there.
    EXPECT_EQ(text_of("private-memory", "stat-card-value"), "—");
    EXPECT_EQ(text_of("cpu", "stat-card-label"), "CPU");
    set_visible(true);
    // Showing took the base reading at 10 s; 123 ms more CPU over the next 1000 ms gives 12.3%,
    // and the uptime moves from 3725 s to 3726 s.
    cpu = *cpu + milliseconds(123);
    advance(seconds(1));
    EXPECT_EQ(text_of("private-memory", "stat-card-value"), "1.5 MB");
    EXPECT_EQ(text_of("resident-memory", "stat-card-value"), "3.0 MB");
    EXPECT_EQ(text_of("cpu", "stat-card-value"), "12.3%");
    EXPECT_EQ(text_of("uptime", "stat-card-value"), "01:02:06");
    EXPECT_EQ(text_of("run-scroll-test"), "Run test");
    EXPECT_EQ(text_of("scroll-test-result"), "No test has run in this session.");
    screenshot("performance-en");

    // The result is set while the page is in English and read in Portuguese, so the line has to be
    // formatted anew: 59.6 becomes 60 and the decimals take a comma.
    framework::update([&] { view->set_scroll_result(testing::scroll_result()); });
    speak(core_i18n::Language::PtBr);
    EXPECT_EQ(text_of("cpu", "stat-card-value"), "12,3%");
    EXPECT_EQ(text_of("uptime", "stat-card-label"), "Aberto há");
    EXPECT_EQ(text_of("scroll-test-result"), "60 quadros/s · desenho p95 4,20 ms · intervalo p95 16,73 ms");
    screenshot("performance-pt");
}

TEST_F(PerformancePageTest, TheButtonAsksOnceAndIsBusyWhileTheTestRuns) {
    int asked = 0;
    auto subscription =
        framework::subscribe<PerformanceEvent>(*view, [&](const PerformanceEvent&) { ++asked; });
    ASSERT_TRUE(qml.click("run-scroll-test"));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(asked, 1);

    framework::update([&] { view->set_scroll_test_running(true); });
    ASSERT_TRUE(framework::run_until_idle());
    qml.settle();
    auto* button = qml.find("run-scroll-test");
    EXPECT_EQ(button->property("text").toString(), "Running…");
    EXPECT_TRUE(button->property("busy").toBool());
    EXPECT_FALSE(button->isEnabled());
    screenshot("performance-running");
    // The count stays at 1 after this click: the button is disabled, and the view ignores requests
    // while a test runs.
    ASSERT_TRUE(qml.click("run-scroll-test"));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(asked, 1);
}

TEST_F(PerformancePageTest, TheCardsWrapInANarrowCentre) {
    // The root item is given the new size as well as the window, so the layout does not depend on
    // one following the other.
    qml.window()->resize(420, 700);
    qml.root()->setSize({420, 700});
    qml.settle();
    const auto* first = qml.find("private-memory");
    const auto* last = qml.find("uptime");
    ASSERT_TRUE(first && last);
    // A last card lower than the first proves the wrap; its right edge within 420 proves that
    // nothing is pushed out of the window.
    EXPECT_GT(last->y(), first->y());
    EXPECT_LE(last->x() + last->width(), 420.0);
}

}  // namespace
}  // namespace feature_performance
