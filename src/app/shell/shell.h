#pragma once

#include <QtQml/qqml.h>
#include <QPointer>
#include <QQuickWindow>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "app/bench/driver.h"
#include "app/palette/palette.h"
#include "app/shell/center_view.h"
#include "app/shell/navigation.h"
#include "app/shell/room_cues.h"
#include "app/shell/room_feedback.h"
#include "app/shell/shell_start.h"
#include "app/shell/toast_list.h"
#include "core_guilds/guilds.h"
#include "core_guilds/intent.h"
#include "core_guilds/room_signals.h"
#include "core_guilds/source.h"
#include "core_guilds/swappable_source.h"
#include "core_i18n/language.h"
#include "feature_account/account.h"
#include "feature_account/account_section.h"
#include "feature_crash_reports/crash_reports.h"
#include "feature_guilds/column_view.h"
#include "feature_guilds/home_view.h"
#include "feature_guilds/rail_view.h"
#include "feature_messages/messages_view.h"
#include "feature_performance/performance_view.h"
#include "feature_room/room_bar_view.h"
#include "feature_room/stage_view.h"
#include "feature_room/transmit.h"
#include "feature_settings/settings_view.h"
#include "feature_updates/update_block.h"
#include "feature_updates/update_notice.h"
#include "feature_updates/updates.h"
#include "feature_updates/updates_section.h"
#include "framework/entity.h"
#include "framework/subscription.h"
#include "framework/timers.h"
#include "mascot_reactions/mascot_driver.h"
#include "platform/tray/window_operations.h"
#include "sound_pack/sound_player.h"
#include "ui_kit/tokens.h"

namespace app::shell {

// The root of the main window: owns every model and view, turns the views'
// events, the source's events and the window's changes into navigation,
// guild-source calls, sounds and toasts.
class Shell final : public framework::Entity {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the program makes it")
    QML_EXTENDED_NAMESPACE(app::shell)
    Q_PROPERTY(app::shell::CenterView center READ center NOTIFY changed)
    Q_PROPERTY(bool narrow READ narrow NOTIFY changed)
    Q_PROPERTY(bool navigationOpen READ navigation_open NOTIFY changed)
    Q_PROPERTY(bool updateRequired READ update_required NOTIFY changed)
    Q_PROPERTY(bool showPerformanceHud READ show_performance_hud NOTIFY changed)
    Q_PROPERTY(QString announcement READ announcement_text NOTIFY changed)
    Q_PROPERTY(app::shell::FocusTarget focusTarget READ focus_target NOTIFY focusRequested)
    Q_PROPERTY(feature_guilds::RailView* railView READ rail_view_object CONSTANT)
    Q_PROPERTY(feature_guilds::ColumnView* columnView READ column_view_object CONSTANT)
    Q_PROPERTY(feature_guilds::HomeView* homeView READ home_view_object CONSTANT)
    Q_PROPERTY(feature_messages::MessagesView* messagesView READ messages_view_object CONSTANT)
    Q_PROPERTY(feature_performance::PerformanceView* performanceView READ performance_view_object CONSTANT)
    Q_PROPERTY(feature_settings::SettingsView* settingsView READ settings_view_object CONSTANT)
    // No QML module registers the model: the messages page takes it untyped.
    Q_PROPERTY(QObject* guildsModel READ guilds_object CONSTANT)
    Q_PROPERTY(feature_room::RoomBarView* roomBarView READ room_bar_view_object CONSTANT)
    Q_PROPERTY(feature_room::StageView* stageView READ stage_view_object CONSTANT)
    Q_PROPERTY(feature_updates::UpdateNotice* updateNotice READ update_notice_object CONSTANT)
    Q_PROPERTY(feature_updates::UpdateBlock* updateBlock READ update_block_object CONSTANT)
    Q_PROPERTY(app::shell::ToastList* toasts READ toasts CONSTANT)
public:
    // The operating system's services the settings page reaches; the real ones when unset.
    struct SystemHooks {
        std::function<base::Result<bool>()> read_login_item;
        std::function<base::Result<void>(bool)> write_login_item;
        std::function<void()> relabel_tray;
    };

    // Builds every model and view, registers the 21 subscriptions and queues
    // the deferred steps. Never fails: each part degrades on its own.
    Shell(ShellStart start, bool has_tray, QQuickWindow* window, QObject* parent);
    ~Shell() override;

    // Makes the start's account now, a child of `parent` until a Shell takes it: its stored login is
    // read back and confirmed while the window is still being made. Sets the start's background pool,
    // which the account shares, when it has none.
    static void make_account(ShellStart& start, QObject* parent);

    // Navigation and the centre.
    void navigate(CenterView view) { navigation_->navigate(view); }
    void open_location(const core_guilds::ServerId& server, std::optional<core_guilds::ChannelId> channel) {
        navigation_->open_location(server, std::move(channel));
    }
    void show_open_channel() { navigation_->show_open_channel(); }
    [[nodiscard]] std::optional<core_guilds::ChannelId> channel_to_show() const {
        return navigation_->channel_to_show();
    }
    void sync_selection() { navigation_->sync_selection(); }
    void sync_stage_mode();
    void moved_keys();
    void set_narrow(bool narrow) { navigation_->set_narrow(narrow); }
    void open_navigation() { navigation_->open_navigation(); }
    void close_navigation() { navigation_->close_navigation(); }
    Q_INVOKABLE void closeNavigation() { close_navigation(); }
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void zoom();

    // The guild source: intents, pushed events, reads and the account's sign-in.
    // A view's request; dropped while the window shows the required update.
    void handle_intent(const core_guilds::Intent& intent);
    // One pushed source event; the catalog key of a toast to show, if any.
    std::optional<std::string_view> on_source_event(core_guilds::SourceEvent event);
    std::optional<std::string_view> on_microphone_failed(core_guilds::MicrophoneError error);
    // Reads every server in the background and applies the result.
    void reload_servers();
    // Follows the account: attaches the API-backed source on sign-in, detaches it otherwise.
    void on_account_changed();
    // Forgets everything read while signed in.
    void reset_guild_state();

    // The room and the user's own stream.
    void stop_stream_quietly();

    // Settings.
    void apply_settings(platform::Settings settings);
    // Copies the settings, changes one field, shows the copy on the settings page and applies it.
    void change_setting(const std::function<void(platform::Settings&)>& change);
    void toggle_performance_hud();
    static ui_kit::tokens::Appearance appearance_of(platform::ThemeSetting theme);
    // The settings' language when it names one we have, else the system's first, else Portuguese.
    static core_i18n::Language resolve_language(const std::optional<std::string>& locale,
                                                const QStringList& system_languages);

    // Updates.
    std::optional<std::string_view> require_update();
    void on_updates_changed();
    // The required-update screen takes the window: the palette, the dialogs that do not stay and the
    // source sheet close.
    void close_overlays_for_update();
    void restart_for_update();

    // Toasts on this window.
    void push_toast_text(const QString& text);
    void show_key_toast(std::string_view key);
    void show_update_toast(std::string_view key, std::string_view version);
    void show_test_notification();

    // The mascot.
    // Time since the mascot driver's origin, never negative.
    [[nodiscard]] std::chrono::nanoseconds elapsed() const;
    // Fires a reaction of the mascot's table; an id it lacks is warned about once.
    void trigger_mascot(std::string_view reaction, mascot_reactions::CueArguments arguments = {});
    // Shows the current mascot in the room bar and arms the timer for the next deadline.
    void sync_mascot();

    // Launch links, test hooks and the command palette.
    // The page an app link opens: "tavix://" byte for byte, then "", "home", "messages",
    // "performance" or "settings" up to the first "/", "?" or "#".
    static std::optional<CenterView> page_of_link(std::string_view link);
    // Hands every list of the launch-links channel to `on_launch_links`, in order.
    void listen_to_launch_links();
    // Brings the window forward, then opens the links as `open_links` does.
    void on_launch_links(const platform::instance::LaunchLinks& links);
    // Opens the page of each app link; other links are logged.
    void open_links(const platform::instance::LaunchLinks& links);
    // --simulate-crash and --simulate-native-crash, one second after start.
    void start_test_hooks(const platform::LaunchOptions& options);
    // Reports a native crash of this thread through the crash monitor, then ends with exit code 7.
    void simulate_native_crash();
    // The quit has been asked: from here no source is attached, no reading asked and no API call made.
    // The quit's first step; its owner calls it at the ask, before the event loop winds down.
    void begin_quit();
    // Opens the "Go to" palette unless the update screen or another dialog is shown.
    void open_palette();
    void on_palette_pick(const app::palette::PalettePick& pick);
    // Scrolls the message list for 5 s at 3000 px/s, then shows the result on the performance page.
    void run_scroll_test();
    // The message list's row count and top row, for the benchmark.
    [[nodiscard]] bench::MessageRows message_rows() const;
    // Show and hide of the main window; the window's own operations when never set.
    void set_window_operations(std::shared_ptr<platform::tray::WindowOperations> operations);
    [[nodiscard]] platform::tray::WindowOperations& window_operations();

    // State, for the window and for tests.
    [[nodiscard]] CenterView center() const { return navigation_->center(); }
    [[nodiscard]] bool narrow() const { return navigation_->narrow(); }
    [[nodiscard]] bool navigation_open() const { return navigation_->navigation_open(); }
    [[nodiscard]] bool update_required() const { return update_required_; }
    [[nodiscard]] FocusTarget focus_target() const { return navigation_->focus_target(); }
    [[nodiscard]] const std::optional<core_guilds::ServerId>& open_server() const {
        return navigation_->open_server();
    }
    [[nodiscard]] const platform::Settings& settings() const { return settings_; }
    [[nodiscard]] const std::shared_ptr<core_guilds::Source>& source() const { return source_; }
    [[nodiscard]] bool swappable() const { return swappable_ != nullptr; }
    [[nodiscard]] const std::shared_ptr<core_guilds::Source>& attached_api_source() const {
        return attached_api_source_;
    }
    [[nodiscard]] ToastList& toast_list() const { return *toasts_; }
    [[nodiscard]] const std::optional<core_guilds::MicrophoneError>& pending_microphone_failure() const {
        return pending_microphone_failure_;
    }
    [[nodiscard]] const std::optional<core_guilds::ChannelKey>& pending_read() const { return pending_read_; }
    [[nodiscard]] const std::optional<RoomMemory>& room_memory() const {
        return room_feedback_.room_memory();
    }
    [[nodiscard]] bool live_announced() const { return room_feedback_.live_announced(); }
    [[nodiscard]] const sound_pack::SoundPlayer& sound_player() const {
        return room_feedback_.sound_player();
    }
    [[nodiscard]] const mascot_reactions::MascotDriver& mascot() const { return mascot_; }
    [[nodiscard]] app::palette::Palette* palette() const { return palette_; }

    // The models and views the Shell owns.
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
    // One request to the source with its own copy of what the outcome needs.
    struct GuildCall {
        GuildAction action = GuildAction::Leave;
        core_guilds::ServerId server;
        core_guilds::RoomId room;
        core_guilds::ChannelId channel;
        bool flag = false;
    };

    // Wiring.
    void register_subscriptions();
    void on_guilds_changed();
    // What navigation's choices do to the views.
    [[nodiscard]] NavigationOutputs navigation_outputs();

    // The guild source and the account.
    void listen_to_source();
    // Asks the source behind the handle now; state changes keep their order on the lane.
    void run_guild_action(GuildCall call);
    void finish_guild_action(const GuildCall& call, std::uint64_t epoch,
                             const std::shared_ptr<core_guilds::Source>& target,
                             const core_guilds::SourceResult<void>& result);
    void refuse_guild_action(const core_guilds::SourceError& error);
    void apply_guild_action(const GuildCall& call);
    void join_room_locally(const core_guilds::ServerId& server, const core_guilds::RoomId& room);
    void apply_servers(core_guilds::SourceResult<core_guilds::Snapshot> result);
    // Reads every server of `target`; a result from before the next swap only.
    void read_servers(std::shared_ptr<core_guilds::Source> target, bool first_after_sign_in);
    void mark_open_channel_if_unread();
    void set_home_access(feature_guilds::HomeAccess access);
    void on_home_account_action(feature_guilds::HomeEvent event);
    void attach_api_source(const std::string& display_name);
    void detach_api_source();
    // The quit's one sequence for the sources and the account, each wait capped.
    void quit_in_order();
    void swap_source(std::shared_ptr<core_guilds::Source> source);
    // The account's sign-out asks this first: a joined room is left while the login still works.
    void leave_before_sign_out(std::function<void()> proceed);
    // The room, its sounds and the user's own stream.
    [[nodiscard]] bool in_room() const { return guilds_->room().has_value(); }
    void hear_room_changes();
    void refresh_room_sides();
    [[nodiscard]] SideOf side_of_tile() const;
    // Speaking, reconnecting and speaking-while-muted events: the signals, their sounds and cues.
    void apply_room_signal(const core_guilds::SourceEvent& event);
    // The source ended the room connection; the toast's key when the user was in a room.
    std::optional<std::string_view> end_room_from_source();
    void on_voice_while_muted();
    void clear_room_signals();
    void on_transmit_event(const feature_room::TransmitEvent& event);
    void start_transmit();
    void announce_live_to_source();

    // The mascot's side of product events.
    void reset_mascot();
    void refresh_mascot_state();
    void wake_mascot();
    void arm_mascot_timer();
    void tick_mascot();
    [[nodiscard]] std::string_view mascot_product_state() const;

    // System services.
    void set_launch_at_login(bool enabled);

    // Property readers for QML.
    bool show_performance_hud() const { return settings_.show_performance_hud; }
    QString announcement_text() const {
        const auto& text = room_feedback_.announcement();
        return text ? QString::fromStdString(*text) : QString();
    }
    feature_guilds::RailView* rail_view_object() const { return rail_view_; }
    feature_guilds::ColumnView* column_view_object() const { return column_view_; }
    feature_guilds::HomeView* home_view_object() const { return home_view_; }
    feature_performance::PerformanceView* performance_view_object() const { return performance_view_; }
    feature_messages::MessagesView* messages_view_object() const { return messages_view_; }
    feature_settings::SettingsView* settings_view_object() const { return settings_view_; }
    QObject* guilds_object() const { return guilds_; }
    feature_room::RoomBarView* room_bar_view_object() const { return room_bar_view_; }
    feature_room::StageView* stage_view_object() const { return stage_view_; }
    feature_updates::UpdateNotice* update_notice_object() const { return update_notice_; }
    feature_updates::UpdateBlock* update_block_object() const { return update_block_; }
    ToastList* toasts() const { return toasts_; }

    // Fields are released in reverse order; the destructor closes the channels and subscriptions first.

    // The window, the settings and the system around them.
    platform::Settings settings_;
    std::filesystem::path settings_path_;
    QPointer<QQuickWindow> window_;
    QPointer<ToastList> toasts_;
    bool has_tray_ = false;
    SystemHooks system_;
    std::shared_ptr<platform::tray::WindowOperations> window_operations_;

    // Where blocking source calls run, and the clock.
    std::shared_ptr<framework::Executor> background_;
    std::shared_ptr<framework::Executor> writes_;
    std::shared_ptr<framework::Executor> lane_;
    framework::Clock* clock_;
    framework::Timers* timers_;

    // The guild source.
    std::shared_ptr<core_guilds::Source> source_;
    std::shared_ptr<core_guilds::SwappableSource> swappable_;
    // The source behind the handle now; a guild action asks it directly, so its outcome knows whom it asked.
    std::shared_ptr<core_guilds::Source> current_source_;
    std::shared_ptr<core_guilds::Source> attached_api_source_;
    // Bumped on every swap: reads and outcomes of an earlier source are dropped.
    std::uint64_t source_epoch_ = 0;
    // From the quit's first step on: nothing new is attached or read.
    bool quitting_ = false;
    ApiSourceFactory api_source_factory_;
    std::shared_ptr<core_guilds_api::VoiceEngine> voice_engine_;
    std::function<void(std::chrono::milliseconds)> wait_for_source_threads_;
    // The channel last marked read after a snapshot; forgotten on failure and once it shows nothing unread.
    std::optional<core_guilds::ChannelKey> pending_read_;

    // Models and views, children of the Shell.
    QPointer<core_guilds::Guilds> guilds_;
    QPointer<core_guilds::RoomSignals> room_signals_;
    QPointer<feature_account::Account> account_;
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
    QPointer<app::palette::Palette> palette_;

    // Navigation over the guild model; made with it.
    std::optional<Navigation> navigation_;

    // Updates.
    bool update_required_ = false;
    bool restart_started_ = false;

    // The room, its sounds and the user's own stream.
    RoomFeedback room_feedback_;
    std::optional<core_guilds::MicrophoneError> pending_microphone_failure_;
    framework::Timer voice_while_muted_timer_;

    // The mascot.
    mascot_reactions::MascotDriver mascot_;

    // Channels and subscriptions, released first.
    framework::Receiver<platform::instance::LaunchLinks> launch_links_;
    core_guilds::Subscription source_subscription_;
    framework::Receiver<core_guilds::SourceEvent> source_events_;
    framework::Subscriptions subscriptions_;
};

}  // namespace app::shell
