/*
 * Holds the settings page's copy of the settings and turns each control's call into an edit of it
 * or a request to the Shell. Radio picks are looked up by index first, switches pass their new
 * state, and both end in `change`, which reports the whole record only when it differs. Requests
 * such as the login switch go through `send` and leave the copy alone. The Shell's own calls store
 * a value and notify without emitting, so its reports do not come back to it as events.
 */
#include "feature_settings/settings_view.h"

#include "feature_settings/radio_choices.h"
#include "feature_settings/section_entry.h"
#include "framework/update.h"

namespace feature_settings {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace

SettingsView::SettingsView(platform::Settings settings, AboutInfo about,
                           std::vector<SettingsSection> sections, QObject* parent)
    : Entity(parent),
      sections_(std::move(sections)),
      settings_(std::move(settings)),
      about_(std::move(about)) {
    // Reads the member, because the parameter has been moved from. The view is each entry's parent
    // and so deletes it; the list is built only here, which suits the CONSTANT property.
    for (const auto& section : sections_) {
        section_entries_.push_back(
            QVariant::fromValue(static_cast<QObject*>(new SectionEntry(section, this))));
    }
}

// Notifies without comparing, so an equal record also re-renders.
void SettingsView::set_settings(platform::Settings settings) {
    settings_ = std::move(settings);
    notify();
}

void SettingsView::set_tray_available(bool available) {
    tray_available_ = available;
    notify();
}

void SettingsView::set_crash_uploads(bool uploads) {
    crash_uploads_ = uploads;
    notify();
}

void SettingsView::set_launch_at_login(std::optional<bool> on) {
    launch_at_login_ = on;
    notify();
}

void SettingsView::set_scroll_y(qreal y) {
    // An equal position stops here, so a page that writes the value back on the signal does not
    // start another round.
    if (y == scroll_y_) return;
    scroll_y_ = y;
    emit scrollYChanged();
}

void SettingsView::change(const std::function<void(platform::Settings&)>& edit) {
    framework::update([&] {
        auto changed = settings_;
        edit(changed);
        // Compares whole records: picking Dark while Dark is stored ends here with no event and no
        // render.
        if (changed == settings_) return;
        settings_ = std::move(changed);
        // The copy is stored first, so the event carries the new record and a listener that reads
        // `settings()` finds the same one.
        emit_event(SettingsEvent{SettingsEvent::Changed{settings_}});
        notify();
    });
}

void SettingsView::send(SettingsEvent event) {
    framework::update([&] { emit_event(std::move(event)); });
}

void SettingsView::set_theme(platform::ThemeSetting theme) {
    change([theme](platform::Settings& s) { s.theme = theme; });
}

void SettingsView::set_locale(std::optional<std::string> locale) {
    // Moves out of the captured argument, which works because `change` runs the edit once.
    change([&locale](platform::Settings& s) { s.locale = std::move(locale); });
}

void SettingsView::set_show_performance_hud(bool on) {
    change([on](platform::Settings& s) { s.show_performance_hud = on; });
}

void SettingsView::set_close_to_tray(bool on) {
    change([on](platform::Settings& s) { s.close_to_tray = on; });
}

void SettingsView::set_crash_reports(platform::CrashReportConsent setting) {
    change([setting](platform::Settings& s) { s.crash_reports = setting; });
}

void SettingsView::set_show_in_stream(bool on) {
    change([on](platform::Settings& s) { s.show_in_stream = on; });
}

void SettingsView::set_noise_suppression(bool on) {
    change([on](platform::Settings& s) { s.noise_suppression = on; });
}

void SettingsView::set_muted(bool muted) {
    change([muted](platform::Settings& s) { s.sounds.muted = muted; });
}

void SettingsView::set_family_enabled(const std::string& family, bool enabled) {
    // The set holds the muted families, so enabling erases. Erasing an absent id or inserting a
    // present one leaves the record equal, and nothing is reported.
    change([&](platform::Settings& s) {
        if (enabled) {
            s.sounds.muted_families.erase(family);
        } else {
            s.sounds.muted_families.insert(family);
        }
    });
}

void SettingsView::pick_theme(int item) {
    if (const auto theme = theme_at(item)) set_theme(*theme);
}

void SettingsView::pick_locale(int item) {
    // Two optionals: the outer one is empty for an index outside the group, the inner one is the
    // value to store. Item 0 gives a filled outer and an empty inner, which clears the locale.
    if (auto locale = locale_at(item)) set_locale(std::move(*locale));
}

void SettingsView::pick_crash_reports(int item) {
    if (const auto setting = crash_reports_at(item)) set_crash_reports(*setting);
}

void SettingsView::flip_performance_hud(bool on) {
    set_show_performance_hud(on);
}

void SettingsView::flip_launch_at_login(bool on) {
    // The switch follows once the Shell reports what the system holds.
    send(SettingsEvent{SettingsEvent::LaunchAtLogin{on}});
}

void SettingsView::flip_close_to_tray(bool on) {
    set_close_to_tray(on);
}

void SettingsView::flip_all_sounds(bool on) {
    // The switch means "sounds on" while the record stores "muted", hence the inversion. The
    // families' own states stay untouched.
    set_muted(!on);
}

void SettingsView::flip_family(const QString& family, bool on) {
    set_family_enabled(family.toStdString(), on);
}

void SettingsView::flip_noise_suppression(bool on) {
    set_noise_suppression(on);
}

void SettingsView::flip_show_in_stream(bool on) {
    set_show_in_stream(on);
}

void SettingsView::send_test_notification() {
    send(SettingsEvent{SettingsEvent::TestNotification{}});
}

void SettingsView::open_performance() {
    send(SettingsEvent{SettingsEvent::OpenPerformance{}});
}

void SettingsView::open_media_lab() {
    send(SettingsEvent{SettingsEvent::OpenMediaLab{}});
}

QString SettingsView::family_label(const QString& family, const QString& display_name,
                                   int /*revision*/) const {
    // The namespace is needed: inside the class the plain name finds this member and hides the
    // free function.
    return feature_settings::family_label(family.toStdString(), display_name.toStdString());
}

int SettingsView::theme_item() const {
    return feature_settings::theme_item(settings_.theme);
}

int SettingsView::locale_item() const {
    return feature_settings::locale_item(settings_.locale);
}

int SettingsView::crash_reports_item() const {
    return feature_settings::crash_reports_item(settings_.crash_reports);
}

QStringList SettingsView::muted_families() const {
    QStringList families;
    for (const auto& family : settings_.sounds.muted_families) families.push_back(text(family));
    return families;
}

}  // namespace feature_settings
