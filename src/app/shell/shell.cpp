/*
 * Builds the program's main object: it picks each service from the start or falls back to the
 * program's own, then creates the guild model, the views, the account, the updates, the settings
 * and the crash reports, and wires them together. Objects are made before those that take their
 * pointers, so the order in the constructor matters. Work that needs the finished Shell is posted
 * to the main loop, and the first reading of the servers comes last. The destructor undoes the
 * event channel and the subscriptions before anything they reach is destroyed.
 */
#include "app/shell/shell.h"
#include "app/shell/log_targets.h"

#include <QCoreApplication>
#include <QWindow>

#include "app/shell/caret_rest.h"
#include "app/shell/source_choice.h"
#include "framework/main_thread.h"
#include "platform/app_info.h"
#include "platform/browser.h"
#include "platform/crash/store.h"
#include "platform/log.h"
#include "platform/login_item.h"
#include "platform/updates/config.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/theme.h"

namespace app::shell {
namespace {

// Size of the pool made when the start brings none; `make_account` and the constructor both use
// it, so the pool is alike whichever of them creates it.
constexpr int kGuildCallThreads = 4;

// Returns a reference, so a clock given by the start has to outlive whatever keeps its address.
framework::Clock& clock_of(const ShellStart& start) {
    return start.clock != nullptr ? *start.clock : framework::system_clock();
}

// A failure is logged here and comes back as plain false, so callers need not report it again.
bool open_in_browser(const std::string& url) {
    const auto opened = platform::open_in_browser(url);
    if (!opened) platform::log::warn(kShellTarget, "could not open the browser: " + opened.error().display());
    return opened.has_value();
}

// The start's hook in tests, the system's browser otherwise.
std::function<bool(const std::string&)> url_opener(const ShellStart& start) {
    return start.open_url ? start.open_url : open_in_browser;
}

// Builds the list from top to bottom. The account and updates blocks are embedded by pointer with
// the QML that draws them, so both objects must exist before this is called.
std::vector<feature_settings::SettingsSection> settings_sections(feature_account::AccountSection* account,
                                                                 feature_updates::UpdatesSection* updates,
                                                                 const sound_pack::SoundPlayer& player) {
    using S = feature_settings::SettingsSection;
    std::vector<S> sections;
    sections.push_back(
        {S::Embedded{"settings.account.label", account, "qrc:/qt/qml/Tavix/Account/qml/AccountBlock.qml"}});
    sections.push_back({S::Appearance{}});
    sections.push_back({S::Language{}});
    sections.push_back({S::Hud{}});
    sections.push_back({S::System{}});
    std::vector<feature_settings::SoundFamily> families;
    // Copies id and label out of the player's families, so the settings page has its own list.
    for (const auto& family : player.families()) families.push_back({family.id, family.label});
    sections.push_back({S::Sounds{std::move(families)}});
    sections.push_back(
        {S::Embedded{"settings.updates.label", updates, "qrc:/qt/qml/Tavix/Updates/qml/UpdatesSection.qml"}});
    sections.push_back({S::CrashReports{}});
    sections.push_back({S::Tools{false}});
    sections.push_back({S::About{}});
    return sections;
}

// The account's keychain, browser, background executor, clock and timers: the start's, or the program's
// own.
feature_account::AccountServices account_services(const ShellStart& start) {
    return {.keychain = start.keychain ? start.keychain : feature_account::system_keychain(),
            .open_url = url_opener(start),
            .background = start.background,
            .sign_in_waits = nullptr,
            .clock = &clock_of(start),
            .timers = start.timers};
}

}  // namespace

// Writes the pool it creates back into `start`, so a Shell built later from the same start shares
// it instead of making a second one. An automated run gets no API configuration, even when the
// start carries one.
void Shell::make_account(ShellStart& start, QObject* parent) {
    if (!start.background)
        start.background = std::make_shared<framework::ThreadPool>("guild-calls", kGuildCallThreads);
    start.account = new feature_account::Account(is_automated(start) ? std::nullopt : start.api_config,
                                                 account_services(start), parent);
}

// Members are initialised in the order the header declares them, not the order written here.
// `room_feedback_` reads `clock_` and `timers_`, so both must be declared ahead of it.
Shell::Shell(ShellStart start, bool has_tray, QQuickWindow* window, QObject* parent)
    : Entity(parent),
      settings_(start.settings),
      window_(window),
      toasts_(&ToastList::of(*window)),
      has_tray_(has_tray),
      system_{start.read_login_item, start.write_login_item, start.relabel_tray},
      background_(start.background
                      ? start.background
                      : std::make_shared<framework::ThreadPool>("guild-calls", kGuildCallThreads)),
      writes_(start.writes ? start.writes : feature_messages::MessagesServices::write_pool()),
      lane_(start.lane ? start.lane : std::make_shared<framework::SequentialLane>("guild-changes")),
      clock_(&clock_of(start)),
      timers_(start.timers != nullptr ? start.timers : &framework::qt_timers()),
      room_feedback_(sound_pack::load_sound_pack(start.silent || is_automated(start), start.settings.sounds,
                                                 clock_->now(), *clock_, start.make_sound_handle),
                     *timers_,
                     {.announcement_changed = [this] { notify(); },
                      .react =
                          [this](std::string_view reaction, mascot_reactions::CueArguments arguments) {
                              trigger_mascot(reaction, std::move(arguments));
                          }}),
      mascot_(mascot_reactions::load_mascot_reactions(!is_automated(start), clock_->now())) {
    setObjectName("shell");
    // Kept in a local because parts of `start` are moved out further down, while the answer is
    // still needed near the end.
    const bool automated = is_automated(start);

    auto built = build_source(start);
    source_ = std::move(built.source);
    swappable_ = std::move(built.swappable);
    current_source_ = std::move(built.current);

    guilds_ = new core_guilds::Guilds(this);
    // The navigation holds a reference to the guild state rather than a copy, so it can only be
    // made once `guilds_` exists.
    navigation_.emplace(guilds_->state(), navigation_outputs());
    room_signals_ = new core_guilds::RoomSignals(this);
    listen_to_source();

    rail_view_ = new feature_guilds::RailView(guilds_, this);
    column_view_ = new feature_guilds::ColumnView(guilds_, this);
    home_view_ = new feature_guilds::HomeView(guilds_, source_, background_, this);

    // The two ends of one channel: the backend sends its events into it, and `transmit_` takes
    // them out.
    auto [backend_events, backend_receiver] =
        framework::UnboundedChannel<feature_room::BackendEvent>::create();
    // Only one branch is evaluated, so the sender is moved once. Without a backend from the start,
    // the demo one is used, with its preview off unless asked for.
    std::unique_ptr<feature_room::TransmitBackend> backend =
        start.make_stream_backend ? start.make_stream_backend(std::move(backend_events))
                                  : std::make_unique<feature_room::DemoBackend>(
                                        std::move(backend_events), start.stream_preview.value_or(false));
    // Made before the room bar and the stage, which both take its pointer.
    transmit_ = new feature_room::Transmit(std::move(backend), std::move(backend_receiver),
                                           feature_room::TransmitServices{clock_, timers_, nullptr}, this);
    transmit_->set_show_in_stream(settings_.show_in_stream);

    room_bar_view_ =
        new feature_room::RoomBarView(guilds_, room_signals_, transmit_, this, {clock_, timers_});
    stage_view_ = new feature_room::StageView(guilds_, room_signals_, transmit_, this);
    messages_view_ = new feature_messages::MessagesView(
        guilds_, source_, window,
        feature_messages::MessagesServices{background_, timers_, &feature_messages::local_today, writes_,
                                           built.answers_at_once},
        this);
    performance_view_ = new feature_performance::PerformanceView(
        start.started, feature_performance::PerformanceServices{.clock = clock_, .timers = timers_}, this);

    // An account made beforehand is taken as it is. Otherwise the Shell's own pool is put into
    // `start` first, so that `make_account` finds one and does not create another.
    if (start.account == nullptr) {
        start.background = background_;
        make_account(start, this);
    }
    account_ = start.account;
    // As a child of the Shell the account is deleted with it, even when it was made elsewhere.
    account_->setParent(this);
    // `instance()` is null when no application object exists; then there is no quit signal to
    // follow.
    if (auto* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { quit_in_order(); });
    }
    // Only a swappable source can be exchanged when the account changes, so the factory, the voice
    // engine and the sign-out hook are taken only in this case.
    if (swappable_) {
        api_source_factory_ = std::move(start.api_source_factory);
        voice_engine_ = std::move(start.voice_engine);
        wait_for_source_threads_ = std::move(start.wait_for_source_threads);
        // A QPointer turns null when the Shell is destroyed, so the hook can tell without touching
        // a dead object.
        const QPointer<Shell> self(this);
        account_->set_before_sign_out([self](std::function<void()> proceed) {
            if (self) self->leave_before_sign_out(std::move(proceed));
        });
    }
    auto* account_section = new feature_account::AccountSection(account_, this);

    updates_ = new feature_updates::Updates(
        std::string(platform::kAppVersion), start.folders.data,
        feature_updates::UpdatesServices{
            .checker =
                start.release_checker ? start.release_checker : feature_updates::configured_release_checker(),
            .manual_page = platform::updates::manual_page(),
            .background = background_,
            .clock = clock_,
            .timers = timers_,
            .quit = start.quit ? start.quit : std::function<void()>([] { QCoreApplication::quit(); })},
        this);
    // One opener serves the section, the notice and the block, so a hook given by the start covers
    // all three.
    const auto open_url = url_opener(start);
    auto* updates_section = new feature_updates::UpdatesSection(updates_, open_url, this);
    update_notice_ = new feature_updates::UpdateNotice(updates_, open_url, this);
    update_block_ = new feature_updates::UpdateBlock(updates_, open_url, this);

    settings_view_ = new feature_settings::SettingsView(
        settings_, {std::string(platform::kAppVersion), platform::ui_framework_text(), "release"},
        settings_sections(account_section, updates_section, room_feedback_.sound_player()), this);
    // The sections had to exist before the settings view that embeds them, so they began as
    // children of the Shell and move to the view now.
    account_section->setParent(settings_view_);
    updates_section->setParent(settings_view_);

    // An automated run does not look in the crash folder and starts with an empty list.
    auto stored = automated ? std::vector<platform::crash::StoredReport>{}
                            : platform::crash::list_crash_reports(start.folders.crashes);
    // Stops the carets blinking in a window left alone; a child of the Shell's.
    CaretRest::of_program(start.caret_timers != nullptr ? *start.caret_timers : framework::qt_timers(), this);
    crash_reports_ = new feature_crash_reports::CrashReports(std::move(stored), start.crash_upload_endpoint,
                                                             this, start.crash_uploads);

    register_subscriptions();

    ui_kit::theme::set_appearance(appearance_of(settings_.theme));

    // Stays empty when the login item cannot be read, so the settings view is told "unknown"
    // rather than "off".
    std::optional<bool> launch_at_login;
    auto login_item = start.read_login_item ? start.read_login_item() : platform::login_item::is_enabled();
    if (login_item) {
        launch_at_login = *login_item;
    } else {
        platform::log::warn(kShellTarget, "could not read the login item: " + login_item.error().display());
    }
    settings_view_->set_tray_available(has_tray_);
    settings_view_->set_launch_at_login(launch_at_login);
    settings_view_->set_crash_uploads(crash_reports_->upload_endpoint().has_value());

    const QPointer<Shell> self(this);
    // Posted so that the focus moves after the constructor has returned; the pointer is tested in
    // case the Shell is gone by then.
    framework::post_to_main([self] {
        if (self) self->navigation_->focus(FocusTarget::Root);
    });

    launch_links_ = std::move(start.launch_links);

    // The window is tested as well as the Shell, because it is dereferenced here and may have
    // closed before the call runs.
    framework::post_to_main([self] {
        if (self && self->window_) self->crash_reports_->start(self->settings_.crash_reports, *self->window_);
    });
    if (start.options.test_notification) {
        framework::post_to_main([self] {
            if (self) self->show_test_notification();
        });
    }

    // An automated run never gets this start, though the updates object and its views exist all
    // the same.
    if (!automated) updates_->start();
    settings_path_ = platform::settings_path(start.folders.config);

    // The comparison is strict: a width of 899 is narrow, 900 is not. The stage mode is synced
    // after it.
    set_narrow(window->width() < kNarrowBelow);
    sync_stage_mode();
    // Three ways to the first servers. A swappable source follows the account, so the restored
    // login is settled before `on_account_changed` acts on it. A source that answers at once is
    // read on this thread, and any other goes through `reload_servers`.
    if (swappable_) {
        // A stored login confirmed while the window was made is taken now: the servers are read at once.
        account_->settle_restore();
        on_account_changed();
    } else if (built.answers_at_once) {
        // Read here rather than on the pool, so the window's first frame already shows the servers.
        framework::update([&] { apply_servers(current_source_->snapshot()); });
    } else {
        reload_servers();
    }
}

// The QObject children are deleted by the base class, after this body and after the Shell's own
// members are gone. A subscription or event arriving that late would reach a half-destroyed Shell,
// hence the release up front.
Shell::~Shell() {
    // Release the channel and the subscriptions before the entities they reach.
    source_events_.close();
    subscriptions_.clear();
}

void Shell::minimize() {
    if (window_) window_->showMinimized();
}

// Maximises only: a second call does not bring the window back to its earlier size.
void Shell::zoom() {
    if (window_) window_->showMaximized();
}

}  // namespace app::shell
