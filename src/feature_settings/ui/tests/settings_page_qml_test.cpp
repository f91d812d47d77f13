/*
 * Draws the real settings page in a window, sends it mouse clicks and keys, and checks both the
 * items on screen and the events the view emits. `load` makes the view on its first call in a test
 * and draws the page from it, and items are then found by id. Tests play the Shell's part by
 * calling the view's setters, and call `settle` before reading the result on the page. Two loads
 * in one test share a view, which is how state that outlives the page is tested.
 */
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>

#include "feature_settings/settings_view.h"
#include "framework/globals.h"
#include "test_support/item_search.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/embedded_fonts.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/tests/theme_fixture.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

// These references link in the plugins of statically built QML modules; without them the linker
// may drop a module and its import would fail when the page loads.
Q_IMPORT_QML_PLUGIN(Tavix_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_I18nPlugin)

namespace feature_settings::ui::testing {
namespace {

using S = SettingsSection;

// The ten families of the embedded sound pack, as the Shell lists them.
std::vector<SoundFamily> pack_families() {
    std::vector<SoundFamily> families;
    for (const char* id : {"marca", "sala", "controles", "transmissao", "espectadores", "presenca", "atencao",
                           "mensagens", "chamada", "sistema"}) {
        // The id serves as display name too, so a family without a catalog text would show its
        // bare id.
        families.push_back({id, id});
    }
    return families;
}

// The Shell's list of this build.
std::vector<SettingsSection> shell_sections() {
    // The embedded sections have neither a view nor a component, so the page draws just their
    // labels and the test needs no account or update code.
    return {{S::Embedded{"settings.account.label", nullptr, {}}},
            {S::Appearance{}},
            {S::Language{}},
            {S::Hud{}},
            {S::System{}},
            {S::Sounds{pack_families()}},
            {S::Embedded{"settings.updates.label", nullptr, {}}},
            {S::CrashReports{}},
            {S::Tools{false}},
            {S::About{}}};
}

class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_kit::i18n::install(core_i18n::Language::EnUs);
        ui_kit::KitTheme::init(std::make_unique<ui_kit::testing::FakeSystemAppearance>(false));
        // A static, so the fonts are registered once per process, while the result is asserted for
        // each test. A fatal failure in `SetUp` keeps the test body from running.
        static const bool fonts = ui_kit::register_embedded_fonts().has_value();
        ASSERT_TRUE(fonts);
        ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
    }
    void TearDown() override {
        // The page is bound to the view and drawn with the theme, so it goes first, then the view,
        // and the globals last. In another order a live binding could reach something already
        // destroyed.
        qml.reset();
        view.reset();
        framework::clear_global<ui_kit::tokens::Tokens>();
        framework::clear_global<ui_kit::KitTheme>();
    }

    // The defaults give the Shell's list and a window tall enough to show the page without
    // scrolling; the tests about scrolling pass a height of 500.
    void load(platform::Settings settings = {}, std::vector<SettingsSection> sections = shell_sections(),
              QSize size = {900, 2600}) {
        // Only the first call in a test makes a view. A later call draws the same view again and
        // ignores the settings and sections it is given; the size still counts.
        if (!view) {
            view = std::make_unique<SettingsView>(
                std::move(settings), AboutInfo{"0.2.0", "Qt 6.4.2", "release"}, std::move(sections), nullptr);
            events_subscription = framework::subscribe<SettingsEvent>(
                *view, [this](const SettingsEvent& event) { events.push_back(event); });
        }
        // The assignment destroys the earlier page before the new one is loaded, so two pages do
        // not share the view.
        qml = std::make_unique<test_support::QmlFixture>();
        ASSERT_TRUE(qml->load_url(QUrl(QStringLiteral("qrc:/qt/qml/Tavix/Settings/qml/SettingsPage.qml")),
                                  {{"view", QVariant::fromValue(static_cast<QObject*>(view.get()))}}, size))
            << qml->errors().toStdString();
        qml->settle();
    }
    QQuickItem* find(const QString& id) const { return test_support::find_item(qml->root(), id); }
    QQuickItem* find(const char* id) const { return find(QString::fromLatin1(id)); }
    // False means that no item has this id. A click on a disabled item still returns true, so
    // tests look at the events to see whether it had an effect.
    bool click(const QString& id) {
        auto* item = find(id);
        if (item == nullptr) return false;
        // Uses half the height for x as well, which hits the left end of a wide row and not its
        // middle: an item 300 wide and 20 high is clicked at (10, 10).
        const auto centre = item->mapToScene(QPointF(item->height() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(qml->window(), Qt::LeftButton, {}, centre);
        qml->settle();
        return true;
    }
    bool click(const char* id) { return click(QString::fromLatin1(id)); }
    // Uses the item without a null check, as the two helpers below do, so the id must be on the
    // page.
    [[nodiscard]] bool checked(const char* id) const { return find(id)->property("checked").toBool(); }
    [[nodiscard]] bool enabled(const QString& id) const { return find(id)->isEnabled(); }
    [[nodiscard]] QString text_of(const char* id) const { return find(id)->property("text").toString(); }
    [[nodiscard]] std::vector<platform::Settings> changed() const {
        std::vector<platform::Settings> all;
        for (const auto& event : events) {
            if (const auto* c = std::get_if<SettingsEvent::Changed>(&event.value)) all.push_back(c->settings);
        }
        return all;
    }
    // A look at the page: TAVIX_SETTINGS_SCREENSHOTS names a folder.
    void screenshot(const char* name) {
        // Without the variable nothing is grabbed or saved, so the tests give the same result
        // either way.
        if (const char* folder = std::getenv("TAVIX_SETTINGS_SCREENSHOTS"))
            qml->grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
    }

    std::unique_ptr<SettingsView> view;
    std::unique_ptr<test_support::QmlFixture> qml;
    std::vector<SettingsEvent> events;
    framework::Subscription events_subscription;
};

TEST_F(SettingsPageTest, DrawsEverySectionAndElementOfThisBuild) {
    load();
    for (const char* id : {"settings",
                           "settings-header",
                           "settings-form",
                           "section-settings.account.label",
                           "theme",
                           "theme-0",
                           "theme-2",
                           "locale",
                           "performance-hud",
                           "launch-at-login",
                           "close-to-tray",
                           "send-test-notification",
                           "sounds-all",
                           "sound-families",
                           "sounds-note",
                           "section-settings.updates.label",
                           "crash-reports",
                           "crash-reports-caption",
                           "open-performance",
                           "about-version",
                           "about-renderer",
                           "about-build"}) {
        EXPECT_NE(find(id), nullptr) << id;
    }
    // These two are absent for different reasons: the tools section is there with its flag off,
    // whereas the list has no voice section at all.
    EXPECT_EQ(find("open-media-lab"), nullptr) << "the Shell of this build passes false";
    EXPECT_EQ(find("noise-suppression"), nullptr);
    EXPECT_EQ(find("section-settings.account.label-label")->property("text").toString(), "Account");
    for (const auto& family : pack_families()) {
        EXPECT_NE(find("sound-family-" + QString::fromStdString(family.id)), nullptr) << family.id;
    }
    EXPECT_EQ(text_of("sound-family-atencao"), "Look here") << "every family of the pack has a catalog text";
    // The label item exists but is hidden, so this checks visibility and not absence.
    EXPECT_EQ(find("section-hud-label")->isVisible(), false) << "the performance panel has no label";
    EXPECT_EQ(text_of("locale-1"), "Português (Brasil)");
    EXPECT_EQ(text_of("about-renderer"), "QT: Qt 6.4.2");
    // The view starts with crash uploads off and nothing here turns them on, so the caption is the
    // local one.
    EXPECT_EQ(text_of("crash-reports-caption"), ui_kit::i18n::t("settings.crash_reports.local_only"));

    // With 16 pixels to the rem, 40 rem is 640, less than the 900 of the window, so the limit
    // decides the width; 1.5 rem is 24.
    auto* column = find("settings-header")->parentItem();
    EXPECT_DOUBLE_EQ(column->width(), 640.0) << "40 rem at most";
    EXPECT_DOUBLE_EQ(find("settings-header")->x(), 24.0) << "1.5 rem padding";
    screenshot("settings-en-light");
}

TEST_F(SettingsPageTest, EachControlEmitsWhatItStandsFor) {
    load();
    // The order matters: the family is clicked before all sounds are muted, because muting
    // disables the family switches.
    const struct {
        const char* element;
        std::function<void(platform::Settings&)> expected;
    } cases[] = {
        {"theme-2", [](auto& s) { s.theme = platform::ThemeSetting::Dark; }},
        {"locale-1", [](auto& s) { s.locale = "pt-BR"; }},
        {"performance-hud", [](auto& s) { s.show_performance_hud = true; }},
        {"sound-family-marca", [](auto& s) { s.sounds.muted_families = {"marca"}; }},
        {"sounds-all", [](auto& s) { s.sounds.muted = true; }},
        {"crash-reports-1", [](auto& s) { s.crash_reports = platform::CrashReportConsent::Always; }},
    };
    // Carried on from case to case, as the page is not loaded again. The third event must
    // therefore hold the dark theme and the locale as well as the HUD.
    auto expected = view->settings();
    for (const auto& c : cases) {
        events.clear();
        ASSERT_TRUE(click(c.element)) << c.element;
        c.expected(expected);
        ASSERT_EQ(changed().size(), 1u) << c.element;
        EXPECT_EQ(changed()[0], expected) << c.element;
    }
    // Picking what is already selected sends nothing.
    events.clear();
    // The first case chose Dark and no later one touched it, so this item is still selected.
    ASSERT_TRUE(click("theme-2"));
    EXPECT_TRUE(events.empty());

    ASSERT_TRUE(click("send-test-notification"));
    ASSERT_TRUE(click("open-performance"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<SettingsEvent::TestNotification>(events[0].value));
    EXPECT_TRUE(std::holds_alternative<SettingsEvent::OpenPerformance>(events[1].value));
}

TEST_F(SettingsPageTest, ArrowKeysPickTheNeighbouringItem) {
    load();
    find("theme")->forceActiveFocus();
    // From System at item 0, Down goes to item 1. The first Up returns to 0 and the second wraps
    // to item 2, Dark.
    QTest::keyClick(qml->window(), Qt::Key_Down);
    EXPECT_EQ(view->settings().theme, platform::ThemeSetting::Light);
    QTest::keyClick(qml->window(), Qt::Key_Up);
    QTest::keyClick(qml->window(), Qt::Key_Up);
    EXPECT_EQ(view->settings().theme, platform::ThemeSetting::Dark) << "wraps at the top";
    qml->settle();
    EXPECT_TRUE(find("theme-2")->property("checked").toBool());
    EXPECT_FALSE(find("theme-0")->property("checked").toBool());
}

TEST_F(SettingsPageTest, DisabledSwitchesShowTheirStateAndCannotBeFlipped) {
    // The tray and the login state are left as a new view has them, absent and unknown, which
    // disables those two switches whatever the settings say.
    platform::Settings settings;
    settings.close_to_tray = true;
    settings.sounds.muted = true;
    settings.sounds.muted_families = {"sala", "not-in-the-pack"};
    load(settings);

    EXPECT_FALSE(enabled("launch-at-login")) << "unknown";
    EXPECT_FALSE(checked("launch-at-login"));
    EXPECT_FALSE(enabled("close-to-tray")) << "no tray";
    EXPECT_TRUE(checked("close-to-tray"));
    // The main switch is off because `muted` is true; it stays enabled, as it is the only way to
    // get the others back.
    EXPECT_FALSE(checked("sounds-all"));
    for (const auto& family : pack_families()) {
        const auto id = "sound-family-" + QString::fromStdString(family.id);
        EXPECT_FALSE(enabled(id)) << family.id;
        // A disabled family switch still shows its own stored state: only "sala" is off, although
        // all sounds are muted.
        EXPECT_EQ(find(id)->property("checked").toBool(), family.id != "sala") << family.id;
    }
    // Both clicks find their item and so return true; the empty event list is what proves that
    // they did nothing.
    ASSERT_TRUE(click("close-to-tray"));
    ASSERT_TRUE(click("sound-family-marca"));
    EXPECT_TRUE(events.empty());

    ASSERT_TRUE(click("sounds-all"));
    EXPECT_TRUE(enabled("sound-family-marca"));
    EXPECT_FALSE(checked("sound-family-sala")) << "its earlier state";
    // The whole set is compared, so the id that no switch on the page stands for must have
    // survived too.
    EXPECT_EQ(view->settings().sounds.muted_families, settings.sounds.muted_families);
}

TEST_F(SettingsPageTest, TheLoginSwitchFollowsOnlyTheShellsReport) {
    load();
    // A reported `false` is a known state, unlike no report, and that is what enables the switch.
    view->set_launch_at_login(false);
    qml->settle();
    ASSERT_TRUE(enabled("launch-at-login"));
    ASSERT_TRUE(click("launch-at-login"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::get<SettingsEvent::LaunchAtLogin>(events[0].value).on);
    // The click asked for "on", but the view's value did not change, so the switch must not stay
    // flipped by itself.
    EXPECT_FALSE(checked("launch-at-login")) << "shows the old state until the Shell reports";
    view->set_launch_at_login(true);
    qml->settle();
    EXPECT_TRUE(checked("launch-at-login"));
}

TEST_F(SettingsPageTest, VoiceAndStreamingDrawWhereTheListPutsThem) {
    // The About section between the two gives a fixed point: voice must be drawn above its first
    // line and streaming below its last.
    load({}, {{S::Voice{}}, {S::About{}}, {S::Streaming{}}, {S::Tools{true}}});
    auto* voice = find("noise-suppression");
    auto* stream = find("show-in-stream");
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(stream, nullptr);
    // Maps to the page's root, because the items sit in different parents and their own `y` values
    // cannot be compared.
    const auto y = [&](QQuickItem* item) { return item->mapToItem(qml->root(), QPointF()).y(); };
    EXPECT_LT(y(voice), y(find("about-version")));
    EXPECT_GT(y(stream), y(find("about-build")));
    EXPECT_NE(find("open-media-lab"), nullptr);
    EXPECT_TRUE(checked("noise-suppression"));
    ASSERT_TRUE(click("show-in-stream"));
    ASSERT_TRUE(click("open-media-lab"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::get<SettingsEvent::Changed>(events[0].value).settings.show_in_stream);
    EXPECT_TRUE(std::holds_alternative<SettingsEvent::OpenMediaLab>(events[1].value));
}

TEST_F(SettingsPageTest, AnEmptyListShowsTheHeaderAboveAnEmptyForm) {
    load({}, {});
    EXPECT_NE(find("settings-header"), nullptr);
    EXPECT_TRUE(find("settings-form")->childItems().size() <= 1) << "only the repeater";
    EXPECT_DOUBLE_EQ(find("settings-form")->height(), 0.0);
}

TEST_F(SettingsPageTest, ALanguageSwitchRelabelsThePageButNotTheAboutTexts) {
    load();
    // Switched after loading and without a new load, so the texts must update through their
    // bindings.
    ui_kit::i18n::translations().set_language(core_i18n::Language::PtBr);
    qml->settle();
    EXPECT_EQ(find("page-header-title")->property("text").toString(), "Configurações");
    EXPECT_EQ(text_of("theme-1"), "Clara");
    // A language's name is written in that language, so it stays English on a Portuguese page. In
    // the About texts only the label around the value changes, as in "Versão 0.2.0".
    EXPECT_EQ(text_of("locale-2"), "English (US)");
    EXPECT_EQ(text_of("sound-family-atencao"), "Espia");
    EXPECT_EQ(text_of("about-version"), "Versão 0.2.0");
    EXPECT_EQ(text_of("about-renderer"), "QT: Qt 6.4.2");
    EXPECT_EQ(text_of("about-build"), "Compilação: release");
    screenshot("settings-pt-light");
    ui_kit::theme::set_appearance(ui_kit::tokens::Appearance::Dark);
    qml->settle();
    screenshot("settings-pt-dark");
}

TEST_F(SettingsPageTest, TheScrollPositionOutlivesThePageDrawing) {
    // In a window 500 high the page is longer than the view, so 400 is a position it can really
    // hold.
    load({}, shell_sections(), {900, 500});
    auto* page = qml->root();
    // Moves the page itself, not the view: the value has to travel from the page into the view
    // before the page is destroyed.
    page->setProperty("contentY", 400.0);
    EXPECT_DOUBLE_EQ(view->scroll_y(), 400.0);
    load({}, {}, {900, 500});  // the same view drawn anew, as after coming back to the page
    EXPECT_DOUBLE_EQ(qml->root()->property("contentY").toDouble(), 400.0);
}

// Tab walks every control of a page taller than the window; each one is on screen once it has the keys,
// down to the last, which Space then changes.
TEST_F(SettingsPageTest, TheFocusedControlIsAlwaysOnScreen) {
    load({}, shell_sections(), {900, 500});
    auto* page = qml->root();
    find("theme")->forceActiveFocus(Qt::TabFocusReason);
    std::vector<QQuickItem*> seen;
    // The walk ends when focus returns to the first control. The limit of 60 stops the loop if
    // that does not happen.
    for (int i = 0; i < 60; ++i) {
        QQuickItem* focused = qml->window()->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        if (!seen.empty() && focused == seen.front()) break;
        seen.push_back(focused);
        // The box is in the page's own coordinates, where 0 to its height is the visible part, so
        // both edges inside mean that the whole control can be seen.
        const QRectF box = focused->mapRectToItem(page, QRectF(0, 0, focused->width(), focused->height()));
        EXPECT_GE(box.top(), 0.0) << focused->objectName().toStdString();
        EXPECT_LE(box.bottom(), page->height()) << focused->objectName().toStdString();
        QTest::keyClick(qml->window(), Qt::Key_Tab);
        qml->settle();
    }
    // Guards against a walk that ended early, which would pass the checks above with hardly any
    // control visited.
    ASSERT_GT(seen.size(), 10u);
    EXPECT_GT(page->property("contentY").toDouble(), 0.0) << "the page scrolled on the way";
    // Back to the last control, which sits at the page's end.
    QTest::keyClick(qml->window(), Qt::Key_Tab, Qt::ShiftModifier);
    // The walk stopped on the first control again, so one Shift+Tab wraps back to the last one
    // seen.
    qml->settle();
    QQuickItem* last = qml->window()->activeFocusItem();
    ASSERT_EQ(last, seen.back());
    const QRectF box = last->mapRectToItem(page, QRectF(0, 0, last->width(), last->height()));
    EXPECT_GE(box.top(), 0.0);
    EXPECT_LE(box.bottom(), page->height());
    // Counts events and does not look at their kind, so the test holds whichever control is last,
    // provided that Space makes it emit.
    const std::size_t before = events.size();
    QTest::keyClick(qml->window(), Qt::Key_Space);
    qml->settle();
    EXPECT_GT(events.size(), before) << "the last control took the key: " << last->objectName().toStdString();
}

// While the page or a control on it holds the keys, Page Up/Down, Home and End scroll it; Down scrolls a
// line only while the page itself holds them.
TEST_F(SettingsPageTest, ThePageAnswersTheScrollingKeys) {
    load({}, shell_sections(), {900, 500});
    auto* page = qml->root();
    const auto y = [&] { return page->property("contentY").toDouble(); };
    const double last = page->property("lastY").toDouble();
    // Makes sure there is room to scroll; on a short page the steps of more than 200 below could
    // not be reached.
    ASSERT_GT(last, 500.0);
    page->forceActiveFocus(Qt::MouseFocusReason);
    // Returns the position after the key has taken effect, so each check compares with where the
    // page was before.
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(qml->window(), key);
        qml->settle();
        return y();
    };
    EXPECT_GT(press(Qt::Key_Down), 0.0);
    const double down = y();
    // A page step has to be clearly larger than the line step of Down; 200 is a loose lower bound
    // in a window 500 high.
    EXPECT_GT(press(Qt::Key_PageDown), down + 200.0);
    EXPECT_DOUBLE_EQ(press(Qt::Key_End), last);
    EXPECT_LT(press(Qt::Key_PageUp), last - 200.0);
    EXPECT_DOUBLE_EQ(press(Qt::Key_Home), 0.0);

    // The theme's radio group holds the keys: Page Down still scrolls the page.
    find("theme")->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_GT(press(Qt::Key_PageDown), 200.0);
}

// Page Up scrolls away from the control that holds the keys: they go to a control in sight, so the next
// Down does not change the setting out of sight; Tab then goes on from a control in sight.
TEST_F(SettingsPageTest, AKeyNeverChangesAControlOutOfSight) {
    load({}, shell_sections(), {900, 500});
    auto* page = qml->root();
    // One visible strip is enough here, unlike in the Tab test, which wants the whole control on
    // screen.
    const auto on_screen = [&](QQuickItem* item) {
        const QRectF box = item->mapRectToItem(page, QRectF(0, 0, item->width(), item->height()));
        return box.bottom() > 0.0 && box.top() < page->height();
    };
    // This control is far down the page, so giving it focus scrolls there, and Page Up then has
    // room to leave it behind.
    find("crash-reports")->forceActiveFocus(Qt::TabFocusReason);
    qml->settle();
    ASSERT_TRUE(on_screen(find("crash-reports")));
    const auto before = view->settings();
    events.clear();
    QTest::keyClick(qml->window(), Qt::Key_PageUp);
    qml->settle();
    // Without this the rest would prove nothing: the control must really be out of sight before
    // Down is pressed.
    ASSERT_FALSE(on_screen(find("crash-reports"))) << "the page scrolled away from it";
    // On a focused radio group Down picks the next item, so the setting would change here if the
    // group still held the keys.
    QTest::keyClick(qml->window(), Qt::Key_Down);
    qml->settle();
    EXPECT_EQ(view->settings().crash_reports, before.crash_reports) << "no setting changed out of sight";
    QQuickItem* focused = qml->window()->activeFocusItem();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(on_screen(focused)) << focused->objectName().toStdString();

    // Taken after Down, so the last check measures only what Tab scrolled. Had focus stayed with
    // the far control, Tab would have jumped back to it.
    const double y = page->property("contentY").toDouble();
    QTest::keyClick(qml->window(), Qt::Key_Tab);
    qml->settle();
    focused = qml->window()->activeFocusItem();
    EXPECT_NE(focused, page);
    EXPECT_TRUE(on_screen(focused)) << focused->objectName().toStdString();
    EXPECT_NEAR(page->property("contentY").toDouble(), y, 200.0) << "Tab went on where the page shows";
}

TEST_F(SettingsPageTest, NarrowAndDark) {
    platform::Settings settings;
    settings.theme = platform::ThemeSetting::Dark;
    // Set by hand because the theme in the settings only selects the radio item; the view stores
    // it and leaves applying it to the Shell.
    ui_kit::theme::set_appearance(ui_kit::tokens::Appearance::Dark);
    load(settings, shell_sections(), {420, 2900});
    // The window is narrower than the 640 limit, so the column takes its full width.
    EXPECT_DOUBLE_EQ(find("settings-header")->parentItem()->width(), 420.0);
    EXPECT_TRUE(checked("theme-2"));
    screenshot("settings-en-dark-narrow");
}

}  // namespace
}  // namespace feature_settings::ui::testing
