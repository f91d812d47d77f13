#include "feature_settings/settings_view.h"

namespace feature_settings {

SettingsView::SettingsView(std::vector<SettingsSection> sections, AboutFacts about,
                           std::set<std::string> muted_families, platform::Settings settings, QObject* parent)
    : Entity(parent),
      sections_(std::move(sections)),
      about_(std::move(about)),
      muted_families_(std::move(muted_families)),
      settings_(std::move(settings)) {}

void SettingsView::set_settings(platform::Settings settings) {
    settings_ = std::move(settings);
    notify();
}

void SettingsView::set_launch_at_login(std::optional<bool> on) {
    launch_at_login_ = on;
    notify();
}

void SettingsView::set_has_tray(bool has_tray) {
    has_tray_ = has_tray;
    notify();
}

void SettingsView::set_has_upload_endpoint(bool has_endpoint) {
    has_upload_endpoint_ = has_endpoint;
    notify();
}

}  // namespace feature_settings
