#pragma once

#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <QPointer>

#include "framework/entity.h"
#include "platform/settings.h"

namespace feature_settings {

// One block of the settings page, in the order the page shows them.
struct SettingsSection {
    // A view built elsewhere (the account, the updates) under a label.
    struct Embedded {
        std::string label_key;
        QPointer<framework::Entity> view;
    };
    struct Appearance {};
    struct Language {};
    struct Hud {};
    struct System {};
    struct Sounds {
        std::vector<std::string> families;
    };
    struct CrashReports {};
    struct Tools {
        bool on = false;
    };
    struct About {};
    struct Voice {};
    struct Streaming {};
    std::variant<Embedded, Appearance, Language, Hud, System, Sounds, CrashReports, Tools, About, Voice,
                 Streaming>
        value;
};

// What the About block states.
struct AboutFacts {
    std::string version;
    std::string framework;  // the UI framework's package name and version
    std::string profile;    // the build profile
};

// What the settings page asks of the Shell.
struct SettingsEvent {
    struct Changed {
        platform::Settings settings;
    };
    struct LaunchAtLogin {
        bool on = false;
    };
    struct TestNotification {};
    struct OpenPerformance {};
    struct OpenMediaLab {};
    std::variant<Changed, LaunchAtLogin, TestNotification, OpenPerformance, OpenMediaLab> value;
};

// The settings page, drawn in the centre.
class SettingsView final : public framework::Entity {
    Q_OBJECT
public:
    SettingsView(std::vector<SettingsSection> sections, AboutFacts about,
                 std::set<std::string> muted_families, platform::Settings settings, QObject* parent);

    // Each notifies: the Shell's copy of the settings, the login item (unknown = none).
    void set_settings(platform::Settings settings);
    void set_launch_at_login(std::optional<bool> on);
    // Set once at construction, each with its own notification.
    void set_has_tray(bool has_tray);
    void set_has_upload_endpoint(bool has_endpoint);

    [[nodiscard]] const std::vector<SettingsSection>& sections() const { return sections_; }
    [[nodiscard]] const AboutFacts& about() const { return about_; }
    [[nodiscard]] const platform::Settings& settings() const { return settings_; }
    [[nodiscard]] const std::optional<bool>& launch_at_login() const { return launch_at_login_; }
    [[nodiscard]] bool has_tray() const { return has_tray_; }
    [[nodiscard]] bool has_upload_endpoint() const { return has_upload_endpoint_; }

private:
    std::vector<SettingsSection> sections_;
    AboutFacts about_;
    std::set<std::string> muted_families_;
    platform::Settings settings_;
    std::optional<bool> launch_at_login_;
    bool has_tray_ = false;
    bool has_upload_endpoint_ = false;
};

}  // namespace feature_settings
