#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/entity.h"
#include "platform/settings.h"

namespace feature_settings {

// A sound family as the pack lists it: the id the settings store, the name shown when the catalog has none.
struct SoundFamily {
    std::string id;
    std::string display_name;
};

// One field of the settings page, in the order the page shows them.
struct SettingsSection {
    // A view built elsewhere (the account, the updates) under a label, drawn by its own component.
    struct Embedded {
        std::string label_key;
        QPointer<framework::Entity> view;
        QString component;  // URL of the QML component that takes `view`; none leaves only the label
    };
    struct Appearance {};
    struct Language {};
    struct Hud {};
    struct System {};
    struct Sounds {
        std::vector<SoundFamily> families;  // in the pack's order
    };
    struct Voice {};
    struct Streaming {};
    struct CrashReports {};
    struct Tools {
        bool show_media_lab = false;
    };
    struct About {};
    std::variant<Embedded, Appearance, Language, Hud, System, Sounds, Voice, Streaming, CrashReports, Tools,
                 About>
        value;
};

// The three texts of the About field.
struct AboutInfo {
    std::string version;
    std::string renderer;  // the UI framework's name and version
    std::string profile;   // the build profile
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

// The settings page, drawn in the centre. It holds its own copy of the settings: each control changes
// the copy and reports the whole record as `Changed`; saving and applying belong to the Shell.
class SettingsView final : public framework::Entity {
    Q_OBJECT
    // A SectionEntry for each section, in order.
    Q_PROPERTY(QVariantList sections READ section_entries CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString renderer READ renderer CONSTANT)
    Q_PROPERTY(QString profile READ profile CONSTANT)
    Q_PROPERTY(int themeIndex READ theme_item NOTIFY changed)
    Q_PROPERTY(int localeIndex READ locale_item NOTIFY changed)
    Q_PROPERTY(int crashReportsIndex READ crash_reports_item NOTIFY changed)
    Q_PROPERTY(bool showPerformanceHud READ show_performance_hud NOTIFY changed)
    Q_PROPERTY(bool closeToTray READ close_to_tray NOTIFY changed)
    Q_PROPERTY(bool showInStream READ show_in_stream NOTIFY changed)
    Q_PROPERTY(bool noiseSuppression READ noise_suppression NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(QStringList mutedFamilies READ muted_families NOTIFY changed)
    Q_PROPERTY(bool trayAvailable READ tray_available NOTIFY changed)
    Q_PROPERTY(bool crashUploads READ crash_uploads NOTIFY changed)
    Q_PROPERTY(bool launchAtLoginKnown READ launch_at_login_known NOTIFY changed)
    Q_PROPERTY(bool launchAtLoginOn READ launch_at_login_on NOTIFY changed)
    // The page's scroll position, kept here so a page drawn anew opens where the person left it.
    Q_PROPERTY(qreal scrollY READ scroll_y WRITE set_scroll_y NOTIFY scrollYChanged)
public:
    SettingsView(platform::Settings settings, AboutInfo about, std::vector<SettingsSection> sections,
                 QObject* parent);

    // Each re-renders and emits nothing: the Shell's copy of the settings, whether the tray icon exists,
    // whether crash reports can be sent, the login item as last read (none = unknown).
    void set_settings(platform::Settings settings);
    void set_tray_available(bool available);
    void set_crash_uploads(bool uploads);
    void set_launch_at_login(std::optional<bool> on);

    // What the page's controls call. A radio item by its index; a switch with its new state.
    Q_INVOKABLE void pick_theme(int item);
    Q_INVOKABLE void pick_locale(int item);
    Q_INVOKABLE void pick_crash_reports(int item);
    Q_INVOKABLE void flip_performance_hud(bool on);
    Q_INVOKABLE void flip_launch_at_login(bool on);
    Q_INVOKABLE void flip_close_to_tray(bool on);
    Q_INVOKABLE void flip_all_sounds(bool on);
    Q_INVOKABLE void flip_family(const QString& family, bool on);
    Q_INVOKABLE void flip_noise_suppression(bool on);
    Q_INVOKABLE void flip_show_in_stream(bool on);
    Q_INVOKABLE void send_test_notification();
    Q_INVOKABLE void open_performance();
    Q_INVOKABLE void open_media_lab();
    // The family's label in the active language; `revision` only makes QML ask again after a switch.
    Q_INVOKABLE QString family_label(const QString& family, const QString& display_name, int revision) const;

    [[nodiscard]] const std::vector<SettingsSection>& sections() const { return sections_; }
    [[nodiscard]] const AboutInfo& about() const { return about_; }
    [[nodiscard]] const platform::Settings& settings() const { return settings_; }
    [[nodiscard]] const std::optional<bool>& launch_at_login() const { return launch_at_login_; }
    [[nodiscard]] bool tray_available() const { return tray_available_; }
    [[nodiscard]] bool crash_uploads() const { return crash_uploads_; }
    [[nodiscard]] qreal scroll_y() const { return scroll_y_; }
    void set_scroll_y(qreal y);

signals:
    void scrollYChanged();

private:
    // The one change rule: change a copy, and only when the whole record differs keep it, report it
    // and re-render.
    void change(const std::function<void(platform::Settings&)>& edit);
    void send(SettingsEvent event);

    void set_theme(platform::ThemeSetting theme);
    void set_locale(std::optional<std::string> locale);
    void set_show_performance_hud(bool on);
    void set_close_to_tray(bool on);
    void set_crash_reports(platform::CrashReportConsent setting);
    void set_show_in_stream(bool on);
    void set_noise_suppression(bool on);
    void set_muted(bool muted);
    void set_family_enabled(const std::string& family, bool enabled);

    [[nodiscard]] QVariantList section_entries() const { return section_entries_; }
    [[nodiscard]] QString version() const { return QString::fromStdString(about_.version); }
    [[nodiscard]] QString renderer() const { return QString::fromStdString(about_.renderer); }
    [[nodiscard]] QString profile() const { return QString::fromStdString(about_.profile); }
    [[nodiscard]] int theme_item() const;
    [[nodiscard]] int locale_item() const;
    [[nodiscard]] int crash_reports_item() const;
    [[nodiscard]] bool show_performance_hud() const { return settings_.show_performance_hud; }
    [[nodiscard]] bool close_to_tray() const { return settings_.close_to_tray; }
    [[nodiscard]] bool show_in_stream() const { return settings_.show_in_stream; }
    [[nodiscard]] bool noise_suppression() const { return settings_.noise_suppression; }
    [[nodiscard]] bool muted() const { return settings_.sounds.muted; }
    [[nodiscard]] QStringList muted_families() const;
    [[nodiscard]] bool launch_at_login_known() const { return launch_at_login_.has_value(); }
    [[nodiscard]] bool launch_at_login_on() const { return launch_at_login_.value_or(false); }

    std::vector<SettingsSection> sections_;
    QVariantList section_entries_;
    platform::Settings settings_;
    AboutInfo about_;
    bool tray_available_ = false;
    bool crash_uploads_ = false;
    std::optional<bool> launch_at_login_;
    qreal scroll_y_ = 0;
};

}  // namespace feature_settings
