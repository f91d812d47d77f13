// The 21 registrations the Shell makes on its models, views and window, in order.
#include <QQuickWindow>

#include "app/shell/shell.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/theme.h"

namespace app::shell {
namespace {

// A Qt connection that ends when the returned subscription is dropped.
framework::Subscription connection(QMetaObject::Connection connection) {
    // The handle is copied into the closure, so the subscription needs nothing from the caller's
    // stack. Disconnecting a connection that Qt has already ended, because its sender or context
    // object was destroyed, does nothing.
    return framework::Subscription([connection] { QObject::disconnect(connection); });
}

}  // namespace

// The models and views are dereferenced here, so they must all exist before this runs. The
// handlers capture a bare this, and the handles collected in subscriptions_ are what tie them to
// the Shell's life. Running it twice would register everything again, and one intent would be
// handled twice.
void Shell::register_subscriptions() {
    using core_guilds::Intent;
    // Shared by the column, the room bar, the stage and the home page, which emit plain intents.
    // It holds only this, so the copies stay valid after this function returns.
    auto to_intent = [this](const Intent& intent) { handle_intent(intent); };

    // 1
    subscriptions_ += framework::subscribe<feature_settings::SettingsEvent>(
        *settings_view_, [this](const feature_settings::SettingsEvent& event) {
            using E = feature_settings::SettingsEvent;
            // The branch is picked at compile time for each alternative, and the closing
            // static_assert makes a new settings event a build error until it is handled here.
            std::visit(
                [this](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, E::Changed>) {
                        apply_settings(v.settings);
                    } else if constexpr (std::is_same_v<V, E::LaunchAtLogin>) {
                        set_launch_at_login(v.on);
                    } else if constexpr (std::is_same_v<V, E::TestNotification>) {
                        show_test_notification();
                    } else if constexpr (std::is_same_v<V, E::OpenPerformance>) {
                        navigate(CenterView::Performance);
                    } else {
                        // There is no media lab page.
                        static_assert(std::is_same_v<V, E::OpenMediaLab>, "a settings event is unhandled");
                    }
                },
                event.value);
        });
    // 2
    subscriptions_ += framework::subscribe<feature_guilds::RailEvent>(
        *rail_view_, [this](const feature_guilds::RailEvent& event) {
            // The rail wraps its intents in a wider event, so it cannot use to_intent. The last
            // branch takes whatever is neither an intent nor OpenSettings, so a new kind of rail
            // event needs its own test above it.
            if (const auto* intent = std::get_if<Intent>(&event.value)) {
                handle_intent(*intent);
            } else if (std::holds_alternative<feature_guilds::RailEvent::OpenSettings>(event.value)) {
                navigate(CenterView::Settings);
            } else {
                open_palette();
            }
        });
    // 3 to 6
    subscriptions_ += framework::subscribe<Intent>(*column_view_, to_intent);
    subscriptions_ += framework::subscribe<Intent>(*room_bar_view_, to_intent);
    subscriptions_ += framework::subscribe<feature_room::OpenNavigation>(
        *stage_view_, [this](const feature_room::OpenNavigation&) { open_navigation(); });
    // The stage emits two separate event types, hence two subscriptions on the same view.
    subscriptions_ += framework::subscribe<Intent>(*stage_view_, to_intent);
    // 7
    subscriptions_ += framework::observe(*guilds_, [this] { on_guilds_changed(); });
    // 8
    subscriptions_ += framework::subscribe<feature_room::TransmitEvent>(
        *transmit_, [this](const feature_room::TransmitEvent& event) { on_transmit_event(event); });
    // 9
    subscriptions_ += framework::subscribe<feature_messages::MessagesEvent>(
        *messages_view_, [this](const feature_messages::MessagesEvent& event) {
            switch (event) {
                case feature_messages::MessagesEvent::OpenNavigation:
                    open_navigation();
                    break;
                case feature_messages::MessagesEvent::Search:
                    open_palette();
                    break;
                case feature_messages::MessagesEvent::SendFailed:
                    room_feedback_.play("erro");
                    break;
            }
        });
    // 10
    subscriptions_ += framework::subscribe<feature_guilds::HomeEvent>(
        *home_view_, [this](const feature_guilds::HomeEvent& event) {
            switch (event) {
                case feature_guilds::HomeEvent::OpenNavigation:
                    open_navigation();
                    break;
                case feature_guilds::HomeEvent::Transmit:
                    start_transmit();
                    break;
                case feature_guilds::HomeEvent::RetryServers:
                    // Reads the current source again. The answer sets or clears the failed state
                    // in apply_servers(), and since this is not the first read after a sign-in, it
                    // does not move the user to the messages.
                    reload_servers();
                    break;
                case feature_guilds::HomeEvent::SignIn:
                case feature_guilds::HomeEvent::ReopenSignIn:
                case feature_guilds::HomeEvent::CancelSignIn:
                    // The event itself is passed on, since the three sign-in actions share one
                    // handler that has to tell them apart.
                    on_home_account_action(event);
                    break;
            }
        });
    // 11
    subscriptions_ += framework::observe(*account_, [this] { on_account_changed(); });
    // 12
    subscriptions_ += framework::subscribe<Intent>(*home_view_, to_intent);
    // 13
    subscriptions_ += connection(QObject::connect(window_, &QWindow::widthChanged, this, [this](int width) {
        // Qt delivers this signal itself, not through a framework subscription, so the handler
        // opens the update around the change.
        framework::update([&] { navigation_->on_window_width(width); });
    }));
    // 14
    subscriptions_ += framework::subscribe<feature_updates::UpdatesEvent>(
        *updates_, [this](const feature_updates::UpdatesEvent& event) {
            using E = feature_updates::UpdatesEvent;
            // Ready and Manual both name the version and differ only in the text key; the
            // remaining event asks for the restart.
            if (const auto* ready = std::get_if<E::Ready>(&event.value)) {
                show_update_toast("settings.updates.notification", ready->version);
            } else if (const auto* manual = std::get_if<E::Manual>(&event.value)) {
                show_update_toast("settings.updates.notification_manual", manual->version);
            } else {
                restart_for_update();
            }
        });
    // 15, 16
    subscriptions_ += framework::observe(*updates_, [this] { on_updates_changed(); });
    // The second observer on the guilds: one change there runs both on_guilds_changed() and
    // on_updates_changed().
    subscriptions_ += framework::observe(*guilds_, [this] { on_updates_changed(); });
    // 17
    subscriptions_ += framework::subscribe<feature_account::VersionRefused>(
        *account_, [this](const feature_account::VersionRefused&) {
            // No key means there is nothing to tell, so no toast is shown. The server read in
            // apply_servers() calls require_update() too, but drops the key.
            if (const auto key = require_update()) show_key_toast(*key);
        });
    // 18
    subscriptions_ += connection(QObject::connect(window_, &QWindow::activeChanged, this, [this] {
        framework::update([&] {
            // The signal fires when the window loses activation as well, so the state is tested to
            // act only on gaining it. Activation can be frequent; check_if_due() decides whether a
            // check is made.
            if (window_ && window_->isActive()) updates_->check_if_due();
        });
    }));
    // 19
    subscriptions_ += framework::subscribe<feature_crash_reports::CrashConsent>(
        *crash_reports_, [this](const feature_crash_reports::CrashConsent& consent) {
            // The consent is captured by value, so the settings edit does not depend on the event
            // staying alive.
            change_setting([consent](platform::Settings& settings) { settings.crash_reports = consent; });
        });
    // 20
    subscriptions_ += framework::subscribe<feature_performance::PerformanceEvent>(
        *performance_view_, [this](const feature_performance::PerformanceEvent&) { run_scroll_test(); });
    // 21: the kit theme follows the desktop only while the theme setting is "system"; stage mode keeps it
    // dark.
    subscriptions_ += framework::observe(ui_kit::KitTheme::get().system_appearance(), [this] {
        // The setting is read at each notification, so switching to or from "system" needs no new
        // subscription. With an explicit theme, a desktop change passes without effect here.
        if (settings_.theme == platform::ThemeSetting::System) {
            ui_kit::theme::set_appearance(ui_kit::tokens::Appearance::System);
        }
    });
}

}  // namespace app::shell
