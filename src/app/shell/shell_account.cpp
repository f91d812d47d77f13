// The home page's sign-in buttons, and the updater: restarting into a
// downloaded update, and the required update taking the window over.
#include "app/shell/log_targets.h"
#include "app/shell/shell.h"

#include "framework/executor.h"
#include "platform/log.h"
#include "ui_kit/dialogs/dialog_stack.h"

namespace app::shell {
// Routes the home page's account buttons to the account and carries a required update through to
// the restart. on_updates_changed holds the update screen back while a room is joined, raises it
// once, and restarts when an update is ready. restart_for_update leaves a joined room first, and
// restart_started_ is shared by both so that one ready update gives one restart.
void Shell::on_home_account_action(feature_guilds::HomeEvent event) {
    using State = feature_account::AccountState;
    const auto& state = account_->state().value;
    switch (event) {
        case feature_guilds::HomeEvent::SignIn:
            // Reconnecting needs a session still held; a failed renewal without one goes through a
            // full sign-in, as do the other states.
            if (std::holds_alternative<State::RenewFailed>(state) && account_->has_session()) {
                account_->reconnect();
            } else {
                account_->sign_in();
            }
            break;
        case feature_guilds::HomeEvent::ReopenSignIn:
            account_->reopen_browser();
            break;
        case feature_guilds::HomeEvent::CancelSignIn:
            account_->cancel_sign_in();
            break;
        default:
            break;
    }
}

void Shell::restart_for_update() {
    // One restart per ready update: a Guilds notification from leaving the room must not start another.
    if (updates_->state().is<feature_updates::UpdateState::Ready>()) {
        if (restart_started_) return;
        restart_started_ = true;
    }
    if (!in_room()) {
        updates_->restart();
        return;
    }
    room_feedback_.drop_pending_stream_end();
    stop_stream_quietly();
    // The leave queues behind earlier room calls on the lane, and the capture keeps the source it
    // asks alive across a swap. The restart follows whether the leave succeeds or fails.
    framework::spawn(
        *lane_, framework::Handle<Shell>(this), [source = current_source_] { return source->leave_room(); },
        [](Shell& shell, core_guilds::SourceResult<void> left) {
            if (left) {
                shell.guilds_->set_room(std::nullopt);
            } else {
                platform::log::warn(kUpdatesTarget, "could not leave the room before restarting",
                                    {{"error", left.error().display()}});
            }
            shell.updates_->restart();
        });
}

void Shell::close_overlays_for_update() {
    palette_ = nullptr;
    if (transmit_->picking()) transmit_->cancel();
    if (window_) ui_kit::dialogs::DialogStack::of(*window_).close_all();
}

void Shell::on_updates_changed() {
    const bool ready = updates_->state().is<feature_updates::UpdateState::Ready>();
    // Leaving Ready re-arms the guard, so a later ready update can restart again.
    if (!ready) restart_started_ = false;
    if (!updates_->required()) return;
    if (!update_required_) {
        // Nothing is recorded here, so a call made after the room is left still takes the window.
        if (in_room()) return;
        platform::log::info(kUpdatesTarget, "this version is no longer served: the window shows the update");
        update_required_ = true;
        close_overlays_for_update();
        close_navigation();
        notify();
    }
    if (ready && !restart_started_) restart_for_update();
}

}  // namespace app::shell
