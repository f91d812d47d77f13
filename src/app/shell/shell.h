#pragma once

#include <QPointer>
#include <QQuickWindow>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "app/palette/palette.h"
#include "app/shell/center_view.h"
#include "app/shell/shell_start.h"
#include "app/shell/toast_list.h"
#include "core_guilds/guilds.h"
#include "core_guilds/room_signals.h"
#include "core_guilds/source.h"
#include "core_guilds/swappable_source.h"
#include "feature_account/account.h"
#include "feature_crash_reports/crash_reports.h"
#include "feature_guilds/column_view.h"
#include "feature_guilds/home_view.h"
#include "core_guilds/intent.h"
#include "feature_guilds/rail_view.h"
#include "feature_messages/messages_view.h"
#include "feature_performance/performance_view.h"
#include "feature_room/room_bar_view.h"
#include "feature_room/stage_view.h"
#include "feature_room/transmit.h"
#include "feature_settings/settings_view.h"
#include "feature_updates/updates.h"
#include "framework/entity.h"
#include "framework/subscription.h"
#include "mascot_reactions/mascot_driver.h"
#include "platform/tray/window_operations.h"
#include "sound_pack/sound_player.h"

namespace app::shell {

// Which element holds the keyboard focus the Shell asked for.
enum class FocusTarget : std::uint8_t { Root = 0, Rail = 1, Column = 2, Navigation = 3 };

// The window narrower than this (logical pixels) lays the column over the centre on request.
inline constexpr double kNarrowBelow = 900.0;

// The root of the main window: owns every model and view, turns the views'
// events, the source's events and the window's changes into navigation,
// guild-source calls, sounds and toasts.
class Shell final : public framework::Entity {
    Q_OBJECT
    Q_PROPERTY(int center READ center_index NOTIFY changed)
    Q_PROPERTY(bool narrow READ narrow NOTIFY changed)
    Q_PROPERTY(bool navigationOpen READ navigation_open NOTIFY changed)
    Q_PROPERTY(bool updateRequired READ update_required NOTIFY changed)
    Q_PROPERTY(bool showPerformanceHud READ show_performance_hud NOTIFY changed)
    Q_PROPERTY(QString announcement READ announcement_text NOTIFY changed)
    Q_PROPERTY(int focusTarget READ focus_target_index NOTIFY focusRequested)
    Q_PROPERTY(QObject* railView READ rail_view_object CONSTANT)
    Q_PROPERTY(QObject* columnView READ column_view_object CONSTANT)
    Q_PROPERTY(QObject* homeView READ home_view_object CONSTANT)
    Q_PROPERTY(QObject* roomBarView READ room_bar_view_object CONSTANT)
    Q_PROPERTY(QObject* updateNotice READ update_notice_object CONSTANT)
    Q_PROPERTY(QObject* updateBlock READ update_block_object CONSTANT)
    Q_PROPERTY(QAbstractItemModel* toasts READ toasts CONSTANT)
public:
    // Builds every model and view, registers the 21 subscriptions and queues
    // the deferred steps. Never fails: each part degrades on its own.
    Shell(ShellStart start, bool has_tray, QQuickWindow* window, QObject* parent);
    ~Shell() override;

    // Navigation and the centre.
    void navigate(CenterView view);
    void open_location(const core_guilds::ServerId& server, std::optional<core_guilds::ChannelId> channel);
    void show_open_channel();
    [[nodiscard]] std::optional<core_guilds::ChannelId> channel_to_show() const;
    void sync_selection();
    void sync_stage_mode();
    void set_narrow(bool narrow);
    void open_navigation();
    void close_navigation();
    Q_INVOKABLE void closeNavigation() { close_navigation(); }
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void zoom();

    // A view's request; dropped while the window shows the required update.
    void handle_intent(const core_guilds::Intent& intent);
    // One pushed source event; the catalog key of a toast to show, if any.
    std::optional<std::string_view> on_source_event(core_guilds::SourceEvent event);
    std::optional<std::string_view> on_microphone_failed(core_guilds::MicrophoneError error);
    std::optional<std::string_view> require_update();
    // Reads every server in the background and applies the result.
    void reload_servers();
    void apply_settings(platform::Settings settings);
    void on_updates_changed();
    void restart_for_update();

    // Toasts on this window.
    void push_toast_text(const QString& text);
    void show_key_toast(std::string_view key);
    void show_update_toast(std::string_view key, std::string_view version);
    void show_test_notification();

    // Time since the mascot driver's origin, never negative.
    [[nodiscard]] std::chrono::nanoseconds elapsed() const;

    [[nodiscard]] CenterView center() const { return center_; }
    [[nodiscard]] bool narrow() const { return narrow_; }
    [[nodiscard]] bool navigation_open() const { return navigation_open_; }
    [[nodiscard]] bool update_required() const { return update_required_; }
    [[nodiscard]] FocusTarget focus_target() const { return focus_target_; }
    [[nodiscard]] const std::optional<core_guilds::ServerId>& open_server() const { return open_server_; }
    [[nodiscard]] const platform::Settings& settings() const { return settings_; }
    [[nodiscard]] const std::shared_ptr<core_guilds::Source>& source() const { return source_; }
    [[nodiscard]] bool swappable() const { return swappable_ != nullptr; }
    [[nodiscard]] std::size_t subscription_count() const { return subscriptions_.size(); }
    [[nodiscard]] ToastList& toast_list() const { return *toasts_; }

    [[nodiscard]] core_guilds::Guilds& guilds() const { return *guilds_; }
    [[nodiscard]] core_guilds::RoomSignals& room_signals() const { return *room_signals_; }
    [[nodiscard]] feature_guilds::RailView& rail_view() const { return *rail_view_; }
    [[nodiscard]] feature_guilds::ColumnView& column_view() const { return *column_view_; }
    [[nodiscard]] feature_guilds::HomeView& home_view() const { return *home_view_; }
    [[nodiscard]] feature_room::Transmit& transmit() const { return *transmit_; }
    [[nodiscard]] feature_room::RoomBarView& room_bar_view() const { return *room_bar_view_; }
    [[nodiscard]] feature_room::StageView& stage_view() const { return *stage_view_; }
    [[nodiscard]] feature_messages::MessagesView& messages_view() const { return *messages_view_; }
    [[nodiscard]] feature_performance::PerformanceView& performance_view() const {
        return *performance_view_;
    }
    [[nodiscard]] feature_settings::SettingsView& settings_view() const { return *settings_view_; }
    [[nodiscard]] feature_account::Account& account() const { return *account_; }
    [[nodiscard]] feature_updates::Updates& updates() const { return *updates_; }
    [[nodiscard]] feature_crash_reports::CrashReports& crash_reports() const { return *crash_reports_; }

signals:
    // The element of `focusTarget` should take the keyboard focus.
    void focusRequested();

private:
    enum class GuildAction : std::uint8_t {
        Join,
        JoinToStream,
        MarkRead,
        Leave,
        SetLive,
        SetMicrophone,
        SetAudio
    };

    void listen_to_source();
    void register_subscriptions();
    void run_guild_action(GuildAction action, std::function<core_guilds::SourceResult<void>()> call,
                          bool flag = false);
    void finish_guild_action(GuildAction action, bool flag, const core_guilds::SourceResult<void>& result);
    void apply_servers(core_guilds::SourceResult<core_guilds::Snapshot> result);
    void focus(FocusTarget target);
    // Handlers whose work arrives with the room sounds, streaming, palette,
    // sign-in, login-item and scroll-test wiring; each is reached already.
    void on_guilds_changed() {}
    void on_transmit_event(const feature_room::TransmitEvent&) {}
    void start_transmit() {}
    void on_account_changed() {}
    void on_home_account_action(feature_guilds::HomeEvent) {}
    void set_launch_at_login(bool) {}
    void on_window_width(double width);
    [[nodiscard]] bool in_room() const { return guilds_->room().has_value(); }

    int center_index() const { return static_cast<int>(center_); }
    int focus_target_index() const { return static_cast<int>(focus_target_); }
    bool show_performance_hud() const { return settings_.show_performance_hud; }
    QString announcement_text() const {
        return announcement_ ? QString::fromStdString(*announcement_) : QString();
    }
    QObject* rail_view_object() const { return rail_view_; }
    QObject* column_view_object() const { return column_view_; }
    QObject* home_view_object() const { return home_view_; }
    QObject* room_bar_view_object() const { return room_bar_view_; }
    QObject* update_notice_object() const { return update_notice_; }
    QObject* update_block_object() const { return update_block_; }
    QAbstractItemModel* toasts() const { return toasts_; }

    // Fields in the order they are declared and released.
    platform::Settings settings_;
    std::filesystem::path settings_path_;
    QPointer<QQuickWindow> window_;
    QPointer<ToastList> toasts_;
    std::shared_ptr<framework::Executor> background_;
    bool has_tray_ = false;
    QPointer<core_guilds::Guilds> guilds_;
    QPointer<core_guilds::RoomSignals> room_signals_;
    std::shared_ptr<core_guilds::Source> source_;
    std::shared_ptr<core_guilds::SwappableSource> swappable_;
    ApiSourceFactory api_source_factory_;
    QPointer<feature_account::Account> account_;
    std::optional<core_guilds::ServerId> open_server_;
    std::map<core_guilds::ServerId, core_guilds::ChannelId> remembered_channels_;
    QPointer<feature_guilds::RailView> rail_view_;
    QPointer<feature_guilds::ColumnView> column_view_;
    QPointer<feature_guilds::HomeView> home_view_;
    QPointer<feature_room::RoomBarView> room_bar_view_;
    QPointer<feature_room::StageView> stage_view_;
    QPointer<feature_room::Transmit> transmit_;
    QPointer<feature_messages::MessagesView> messages_view_;
    QPointer<feature_performance::PerformanceView> performance_view_;
    QPointer<feature_settings::SettingsView> settings_view_;
    QPointer<feature_updates::Updates> updates_;
    QPointer<feature_updates::UpdateNotice> update_notice_;
    QPointer<feature_updates::UpdateBlock> update_block_;
    QPointer<feature_crash_reports::CrashReports> crash_reports_;
    sound_pack::SoundPlayer sound_player_;
    mascot_reactions::MascotDriver mascot_;
    std::optional<std::string> announcement_;
    framework::Receiver<platform::instance::LaunchLinks> launch_links_;
    core_guilds::Subscription source_subscription_;
    framework::Receiver<core_guilds::SourceEvent> source_events_;
    framework::Subscriptions subscriptions_;
    CenterView center_ = CenterView::Messages;
    bool narrow_ = false;
    bool navigation_open_ = false;
    bool update_required_ = false;
    bool restart_started_ = false;
    std::optional<core_guilds::MicrophoneError> pending_microphone_failure_;
    std::optional<core_guilds::JoinedRoom> pending_join_;
    FocusTarget focus_target_ = FocusTarget::Root;
    // Launch links, test hooks and the command palette.
public:
    // The page an app link opens: "tavix://" byte for byte, then "", "home", "messages",
    // "performance" or "settings" up to the first "/", "?" or "#".
    static std::optional<CenterView> page_of_link(std::string_view link);
    // Hands every list of the launch-links channel to `on_launch_links`, in order.
    void listen_to_launch_links();
    // Brings the window forward, then opens the page of each app link; other links are logged.
    void on_launch_links(const platform::instance::LaunchLinks& links);
    // --simulate-crash and --simulate-native-crash, one second after start.
    void start_test_hooks(const platform::LaunchOptions& options);
    // Opens the "Go to" palette unless the update screen or another dialog is shown.
    void open_palette();
    void on_palette_pick(const app::palette::PalettePick& pick);
    void run_scroll_test();
    // Show and hide of the main window; the window's own operations when never set.
    void set_window_operations(std::shared_ptr<platform::tray::WindowOperations> operations);
    [[nodiscard]] platform::tray::WindowOperations& window_operations();
    [[nodiscard]] app::palette::Palette* palette() const { return palette_; }

private:
    QPointer<app::palette::Palette> palette_;
    std::shared_ptr<platform::tray::WindowOperations> window_operations_;
};

}  // namespace app::shell
