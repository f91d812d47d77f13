/*
 * Tests the settings view without any QML: calls go in as the page's controls or the Shell would
 * make them, and the events and re-renders that come out are recorded. `make` builds a fresh view
 * and subscribes to both, and `forget` empties the record while the view keeps its state. State
 * that the view exposes only to QML is read through Qt properties by name. Some tests also call
 * the free functions that map radio items and family labels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "feature_settings/radio_choices.h"
#include "feature_settings/settings_view.h"
#include "framework/entity.h"
#include "ui_kit/i18n/translations.h"

namespace feature_settings {
namespace {

using platform::CrashReportConsent;
using platform::Settings;
using platform::ThemeSetting;

// A view with every section, and what it reported.
class SettingsViewTest : public ::testing::Test {
protected:
    // Runs before each test, so a test that switches to Portuguese does not affect the next one.
    void SetUp() override { ui_kit::i18n::install(core_i18n::Language::EnUs); }

    // May be called many times in one test. The old view is destroyed by the assignment, the
    // record starts empty, and both subscriptions are replaced with ones on the new view.
    void make(Settings settings = {}, std::vector<SettingsSection> sections = {}) {
        forget();
        view = std::make_unique<SettingsView>(std::move(settings), AboutInfo{"0.2.0", "Qt 6.4.2", "release"},
                                              std::move(sections), nullptr);
        events_subscription = framework::subscribe<SettingsEvent>(
            *view, [this](const SettingsEvent& event) { events.push_back(event); });
        changes_subscription = framework::observe(*view, [this] { ++renders; });
    }
    void forget() {
        events.clear();
        renders = 0;
    }
    // Picks the `Changed` records out of the events in the order they arrived. Comparing its size
    // with that of `events` shows whether anything else was sent.
    [[nodiscard]] std::vector<Settings> changed() const {
        std::vector<Settings> all;
        for (const auto& event : events) {
            if (const auto* c = std::get_if<SettingsEvent::Changed>(&event.value)) all.push_back(c->settings);
        }
        return all;
    }

    std::unique_ptr<SettingsView> view;
    std::vector<SettingsEvent> events;
    int renders = 0;
    // Declared after the view and the record, so destruction in reverse order ends the
    // subscriptions before the things they refer to are gone.
    framework::Subscription events_subscription;
    framework::Subscription changes_subscription;
};

// Each case first asks for the stored value, which must do nothing, and then for another, which
// must give one event and one render.
TEST_F(SettingsViewTest, EverySetterReportsTheWholeRecordOnlyWhenItDiffers) {
    // Every control, from settings where its value differs from every default field.
    Settings start;
    start.theme = ThemeSetting::Dark;
    start.locale = "pt-BR";
    start.show_performance_hud = true;
    start.close_to_tray = true;
    start.crash_reports = CrashReportConsent::Never;
    start.show_in_stream = true;
    start.noise_suppression = false;
    start.sounds.muted = true;
    start.sounds.muted_families = {"chamada", "marca"};

    // The `same` calls match the start record: Dark is item 2, "pt-BR" item 1 and Never item 2.
    // For the sounds, `false` is the stored state because the switch shows the opposite of
    // `muted`. "marca" is muted already, while "sala" is not and joins the set.
    const struct {
        const char* control;
        std::function<void(SettingsView&)> same;       // asks for the value already stored
        std::function<void(SettingsView&)> different;  // asks for another one
        std::function<void(Settings&)> expected;
    } cases[] = {
        {"theme", [](auto& v) { v.pick_theme(2); }, [](auto& v) { v.pick_theme(1); },
         [](Settings& s) { s.theme = ThemeSetting::Light; }},
        {"locale", [](auto& v) { v.pick_locale(1); }, [](auto& v) { v.pick_locale(2); },
         [](Settings& s) { s.locale = "en-US"; }},
        {"hud", [](auto& v) { v.flip_performance_hud(true); }, [](auto& v) { v.flip_performance_hud(false); },
         [](Settings& s) { s.show_performance_hud = false; }},
        {"close to tray", [](auto& v) { v.flip_close_to_tray(true); },
         [](auto& v) { v.flip_close_to_tray(false); }, [](Settings& s) { s.close_to_tray = false; }},
        {"crash reports", [](auto& v) { v.pick_crash_reports(2); }, [](auto& v) { v.pick_crash_reports(1); },
         [](Settings& s) { s.crash_reports = CrashReportConsent::Always; }},
        {"show in stream", [](auto& v) { v.flip_show_in_stream(true); },
         [](auto& v) { v.flip_show_in_stream(false); }, [](Settings& s) { s.show_in_stream = false; }},
        {"noise suppression", [](auto& v) { v.flip_noise_suppression(false); },
         [](auto& v) { v.flip_noise_suppression(true); }, [](Settings& s) { s.noise_suppression = true; }},
        {"all sounds", [](auto& v) { v.flip_all_sounds(false); }, [](auto& v) { v.flip_all_sounds(true); },
         [](Settings& s) { s.sounds.muted = false; }},
        {"family", [](auto& v) { v.flip_family("marca", false); },
         [](auto& v) { v.flip_family("sala", false); },
         [](Settings& s) { s.sounds.muted_families = {"chamada", "marca", "sala"}; }},
    };
    for (const auto& c : cases) {
        // A new view for each case keeps one control's change out of the next case's expected
        // record.
        make(start);
        c.same(*view);
        EXPECT_TRUE(events.empty()) << c.control;
        EXPECT_EQ(renders, 0) << c.control;
        EXPECT_EQ(view->settings(), start) << c.control;

        c.different(*view);
        // The expected record is the start with one field edited, so an event that lost or reset
        // another field fails the comparison.
        auto expected = start;
        c.expected(expected);
        // Stops the test unless there is exactly one event, so that reading `changed()[0]` below
        // is valid.
        ASSERT_EQ(events.size(), 1u) << c.control;
        ASSERT_EQ(changed().size(), 1u) << c.control;
        EXPECT_EQ(changed()[0], expected) << c.control << ": the whole record, untouched fields included";
        EXPECT_EQ(view->settings(), expected) << c.control;
        EXPECT_EQ(renders, 1) << c.control;
    }
}

TEST_F(SettingsViewTest, ARadioItemOutsideItsGroupChangesNothing) {
    make();
    // The three groups each have items 0 to 2, so -1 lies just below the range, 3 just past it and
    // 100 far outside.
    for (const int item : {-1, 3, 100}) {
        view->pick_theme(item);
        view->pick_locale(item);
        view->pick_crash_reports(item);
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(view->settings(), Settings{});
}

TEST_F(SettingsViewTest, ThemeAndCrashReportItemsMapBothWays) {
    const struct {
        int item;
        ThemeSetting theme;
        CrashReportConsent crash_reports;
    } cases[] = {
        {0, ThemeSetting::System, CrashReportConsent::Ask},
        {1, ThemeSetting::Light, CrashReportConsent::Always},
        {2, ThemeSetting::Dark, CrashReportConsent::Never},
    };
    // Checks the mapping twice: through the free functions in both directions, then through the
    // properties that the page binds to.
    for (const auto& c : cases) {
        EXPECT_EQ(theme_item(c.theme), c.item);
        EXPECT_EQ(theme_at(c.item), c.theme);
        EXPECT_EQ(crash_reports_item(c.crash_reports), c.item);
        EXPECT_EQ(crash_reports_at(c.item), c.crash_reports);

        Settings start;
        start.theme = c.theme;
        start.crash_reports = c.crash_reports;
        make(start);
        EXPECT_EQ(view->property("themeIndex").toInt(), c.item);
        EXPECT_EQ(view->property("crashReportsIndex").toInt(), c.item);
    }
}

TEST_F(SettingsViewTest, LanguageItemFollowsTheLocalesLanguageAndAPickStoresItsTag) {
    // The shown item depends on the language alone, a pick stores the item's full tag. So "en-GB"
    // shows item 2, and picking that same item stores "en-US" and emits, while "en-US" picked
    // again emits nothing. "fr-FR" has no item of its own and shows item 0, whose pick clears the
    // locale.
    const struct {
        std::optional<std::string> locale;
        int shown;
        std::optional<std::string> picked;  // what a pick of the shown item stores
        bool emits;
    } cases[] = {
        {std::nullopt, 0, std::nullopt, false},
        {"pt-BR", 1, "pt-BR", false},
        {"en-US", 2, "en-US", false},
        {"en-GB", 2, "en-US", true},
        {"pt", 1, "pt-BR", true},
        {"fr-FR", 0, std::nullopt, true},
        {"", 0, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const auto what = c.locale.value_or("(none)");
        Settings start;
        start.locale = c.locale;
        make(start);
        EXPECT_EQ(view->property("localeIndex").toInt(), c.shown) << what;
        EXPECT_EQ(view->settings().locale, c.locale) << what << ": kept as stored until a pick";

        // Picks the item that is already shown: whether an event follows depends on the stored
        // record, not on the index.
        view->pick_locale(c.shown);
        EXPECT_EQ(view->settings().locale, c.picked) << what;
        EXPECT_EQ(changed().size(), c.emits ? 1u : 0u) << what;
    }
}

TEST_F(SettingsViewTest, TheLoginSwitchOnlyAsksAndShowsWhatTheShellReports) {
    make();
    EXPECT_FALSE(view->property("launchAtLoginKnown").toBool());
    // The call leaves the view's value alone, so there is an event but no render; a render would
    // mean the switch had moved ahead of the system.
    view->flip_launch_at_login(true);
    ASSERT_EQ(events.size(), 1u);
    const auto* asked = std::get_if<SettingsEvent::LaunchAtLogin>(&events[0].value);
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->on);
    EXPECT_EQ(view->launch_at_login(), std::nullopt) << "unchanged until the Shell reports";
    EXPECT_EQ(renders, 0);

    view->set_launch_at_login(true);
    EXPECT_TRUE(view->property("launchAtLoginKnown").toBool());
    EXPECT_TRUE(view->property("launchAtLoginOn").toBool());
    EXPECT_EQ(events.size(), 1u) << "a report emits nothing";
}

TEST_F(SettingsViewTest, FamiliesKeepTheirStatesAndUnknownIdsSurvive) {
    Settings start;
    // One id here is in no list given to the view. The view must carry it along, because it edits
    // the stored set and does not rebuild it from the families it knows.
    start.sounds.muted_families = {"gone-from-the-pack", "mensagens"};
    make(start);

    // Off adds "marca" to the set and on removes it again, so two events leave the record as it
    // began.
    view->flip_family("marca", false);
    view->flip_family("marca", true);
    ASSERT_EQ(changed().size(), 2u);
    EXPECT_EQ(changed()[0].sounds.muted_families,
              (std::set<std::string>{"gone-from-the-pack", "marca", "mensagens"}));
    EXPECT_EQ(view->settings().sounds.muted_families, start.sounds.muted_families) << "as before";

    // Clears the record only; the view goes on with the same settings, so the count of 2 at the
    // end covers just the two flips of the main switch.
    forget();
    view->flip_all_sounds(false);
    EXPECT_TRUE(view->settings().sounds.muted);
    EXPECT_EQ(view->settings().sounds.muted_families, start.sounds.muted_families)
        << "muting keeps each state";
    view->flip_all_sounds(true);
    EXPECT_EQ(view->settings(), start);
    EXPECT_EQ(changed().size(), 2u);
}

TEST_F(SettingsViewTest, TheShellsCallsReRenderAndNeverEmit) {
    Settings other;
    other.theme = ThemeSetting::Dark;
    // Some calls set what a new view holds already, such as default settings or an unknown login
    // state. They must render too, since these setters do not compare.
    const std::function<void(SettingsView&)> calls[] = {
        [](auto& v) { v.set_settings(Settings{}); },          [other](auto& v) { v.set_settings(other); },
        [](auto& v) { v.set_tray_available(true); },          [](auto& v) { v.set_crash_uploads(true); },
        [](auto& v) { v.set_launch_at_login(std::nullopt); },
    };
    for (const auto& call : calls) {
        make();
        call(*view);
        EXPECT_EQ(renders, 1);
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(SettingsViewTest, ButtonsSendTheirEventsInOrderAfterTheHandlerReturns) {
    make();
    // The outer update plays the part of a running handler. Each call opens its own update inside
    // it, and their events wait until the outer one ends.
    framework::update([&] {
        view->send_test_notification();
        view->open_performance();
        view->open_media_lab();
        // Dark differs from the default theme, so this pick does emit; its `Changed` must come
        // last, as the fourth event.
        view->pick_theme(2);
        EXPECT_TRUE(events.empty()) << "delivered once the handler has returned";
    });
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<SettingsEvent::TestNotification>(events[0].value));
    EXPECT_TRUE(std::holds_alternative<SettingsEvent::OpenPerformance>(events[1].value));
    EXPECT_TRUE(std::holds_alternative<SettingsEvent::OpenMediaLab>(events[2].value));
    EXPECT_TRUE(std::holds_alternative<SettingsEvent::Changed>(events[3].value));
}

TEST_F(SettingsViewTest, AFamilyWithoutCatalogTextShowsItsDisplayName) {
    // The catalog has a text for "marca", so the given name "Marca!" is ignored. "novidade" has
    // none in either language and falls back to the name passed in.
    EXPECT_EQ(family_label("marca", "Marca!"), "Brand");
    EXPECT_EQ(family_label("novidade", "Novidade"), "Novidade");
    ui_kit::i18n::translations().set_language(core_i18n::Language::PtBr);
    EXPECT_EQ(family_label("atencao", "Atenção"), "Espia");
    EXPECT_EQ(family_label("novidade", "Novidade"), "Novidade");
}

TEST_F(SettingsViewTest, SectionsReachTheDrawingInListOrder) {
    using S = SettingsSection;
    // An order unlike the Shell's usual one, so a view that sorted the sections or used a fixed
    // order would fail.
    make({}, {{S::Voice{}},
              {S::Sounds{{{"marca", "Marca"}, {"sala", "Sala"}}}},
              {S::Tools{true}},
              {S::Embedded{"settings.updates.label", nullptr, {}}},
              {S::Streaming{}}});
    const auto list = view->property("sections").toList();
    ASSERT_EQ(list.size(), 5);
    // Reads an entry as QML does, by property name on a plain object. The index is not checked
    // here, so the size is asserted first.
    const auto entry = [&list](int index, const char* name) {
        return list[index].value<QObject*>()->property(name);
    };
    std::vector<QString> kinds;
    for (int index = 0; index < list.size(); ++index) kinds.push_back(entry(index, "kind").toString());
    EXPECT_EQ(kinds, (std::vector<QString>{"voice", "sounds", "tools", "embedded", "streaming"}));
    const auto families = entry(1, "families").toList();
    ASSERT_EQ(families.size(), 2);
    // The second family must still be the second, with its id under the key "id".
    EXPECT_EQ(families[1].toMap().value("id").toString(), "sala");
    EXPECT_TRUE(entry(2, "showMediaLab").toBool());
    EXPECT_EQ(entry(3, "labelKey").toString(), "settings.updates.label");
}

}  // namespace
}  // namespace feature_settings
