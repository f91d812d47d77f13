// Which source the Shell talks to over an account's life, and the whole-servers
// read: swapping the API-backed source in at sign-in and out again, and
// applying what a read returns; and the quit's order.
#include "app/shell/api_backend_provider.h"
#include "app/shell/log_targets.h"
#include "app/shell/shell.h"
#include "core_guilds/signed_out_source.h"
#include "platform/log.h"

namespace app::shell {
namespace {

// How long the quit waits for the login's renewals and keychain writes.
constexpr std::chrono::milliseconds kLoginWait{3000};
// How long the quit waits for the API source's threads once their calls have been ended.
constexpr std::chrono::milliseconds kSourceThreadsWait{3000};

using feature_account::AccountState;
using feature_guilds::HomeAccess;

HomeAccess home_access_of(const AccountState& state) {
    if (std::holds_alternative<AccountState::Restoring>(state.value)) return HomeAccess::Connecting;
    if (std::holds_alternative<AccountState::SigningIn>(state.value)) return HomeAccess::SigningIn;
    if (std::holds_alternative<AccountState::Failed>(state.value)) return HomeAccess::SignInFailed;
    if (std::holds_alternative<AccountState::RenewFailed>(state.value)) return HomeAccess::AccountUnreachable;
    return HomeAccess::SignIn;
}

void leave_in_background(framework::Executor& lane, std::shared_ptr<core_guilds::Source> source) {
    lane.post([source = std::move(source)] {
        if (auto left = source->leave_room(); !left) {
            platform::log::warn(kGuildsTarget, "could not leave the room on signing out",
                                {{"error", left.error().display()}});
        }
    });
}

}  // namespace

void Shell::reload_servers() {
    read_servers(current_source_, false);
}

void Shell::read_servers(std::shared_ptr<core_guilds::Source> target, bool first_after_sign_in) {
    if (quitting_) return;
    framework::spawn(
        *background_, framework::Handle<Shell>(this), [target] { return target->snapshot(); },
        [epoch = source_epoch_, first_after_sign_in](
            Shell& shell, core_guilds::SourceResult<core_guilds::Snapshot> result) {
            // A read of a source swapped out since (a sign-out, another sign-in) shows nothing.
            if (!shell.window_ || epoch != shell.source_epoch_) return;
            if (first_after_sign_in && result && !result->servers.empty() &&
                shell.center() == CenterView::Home) {
                shell.navigate(CenterView::Messages);
            }
            shell.apply_servers(std::move(result));
        });
}

void Shell::apply_servers(core_guilds::SourceResult<core_guilds::Snapshot> result) {
    using Kind = core_guilds::SourceError::Kind;
    if (result) {
        home_view_->set_servers_failed(false);
        guilds_->apply(core_guilds::SourceEvent::Snapshot{std::move(*result)});
        const auto& servers = guilds_->snapshot().servers;
        if (servers.empty()) navigate(CenterView::Home);
        navigation_->open_first_server();
    } else if (result.error().kind() == Kind::NotSignedIn) {
        if (swappable_) account_->on_login_refused();
    } else if (result.error().kind() == Kind::Outdated) {
        (void)require_update();
    } else {
        platform::log::warn(kGuildsTarget, "could not read the servers",
                            {{"error", result.error().display()}});
        home_view_->set_servers_failed(true);
        navigate(CenterView::Home);
    }
    // A refused login has only queued its sign-out here; the account's
    // notification, delivered after this update, then shows "sign in".
    if (swappable_) set_home_access(HomeAccess::Ready);
}

void Shell::set_home_access(feature_guilds::HomeAccess access) {
    if (home_view_->access() == access) return;
    home_view_->set_access(access);
    if (access == HomeAccess::Ready && home_view_->visible()) home_view_->reload();
}

void Shell::on_account_changed() {
    // A login that comes back during the quit's waits is the next start's.
    if (!swappable_ || quitting_) return;
    const auto& state = account_->state();
    if (const auto* signed_in = std::get_if<AccountState::SignedIn>(&state.value)) {
        if (!attached_api_source_) attach_api_source(signed_in->name);
        return;
    }
    set_home_access(home_access_of(state));
    detach_api_source();
    navigate(CenterView::Home);
}

void Shell::attach_api_source(const std::string& display_name) {
    const auto access = account_->api_access();
    if (!access || !api_source_factory_) return;
    auto provider = std::make_unique<AccountBackendProvider>(
        [access = *access] { return fresh_storefront_client(access); });
    auto source = api_source_factory_(std::move(provider), display_name, voice_engine_);
    if (!source) return;
    swap_source(source);
    attached_api_source_ = source;
    set_home_access(HomeAccess::Waiting);
    read_servers(std::move(source), true);
}

void Shell::detach_api_source() {
    auto old = std::exchange(attached_api_source_, nullptr);
    if (!old) return;
    swap_source(std::make_shared<core_guilds::SignedOutSource>());
    if (in_room()) {
        room_feedback_.drop_pending_stream_end();
        stop_stream_quietly();
        leave_in_background(*lane_, std::move(old));
    }
    reset_guild_state();
}

void Shell::begin_quit() {
    // Nothing new starts from here: no source is attached, no reading is asked for, and a sign-in or
    // restore that finishes in the quit's waits only keeps its login. The API source goes (its
    // subscription stops its refresh thread) and the account ends every API call (the source's calls use
    // copies of its client): no new call asks for a token, and a hung one holds nothing. A renewal or a
    // code exchange already on its way goes on: it is the issuer's request, not the API's.
    quitting_ = true;
    if (attached_api_source_) {
        attached_api_source_.reset();
        swap_source(std::make_shared<core_guilds::SignedOutSource>());
    }
    account_->begin_quit();
}

void Shell::quit_in_order() {
    // 1. Done already when the quit was asked; here too for a quit that was not (an update's installer).
    begin_quit();
    // 2. The login's renewals in flight, wherever they were asked for, and the keychain writes they
    //    queue: a token the issuer has rotated is stored, or the next start finds the login ended.
    //    The cap runs on the Shell's timers.
    account_->finish_pending_work(kLoginWait);
    // 3. What the issuer or the API still holds ends, so the cap above is the quit's.
    account_->end_requests();
    // 4. The source's threads, whose calls have all been ended.
    if (wait_for_source_threads_) wait_for_source_threads_(kSourceThreadsWait);
}

void Shell::swap_source(std::shared_ptr<core_guilds::Source> source) {
    swappable_->set_source(source);
    current_source_ = std::move(source);
    ++source_epoch_;
}

void Shell::leave_before_sign_out(std::function<void()> proceed) {
    // Signing out is the person's choice: what they wrote and never sent goes with the session.
    messages_view_->discard_unsent();
    if (!in_room() || !attached_api_source_) {
        proceed();
        return;
    }
    room_feedback_.drop_pending_stream_end();
    stop_stream_quietly();
    framework::spawn(
        *lane_, framework::Handle<Shell>(this),
        [target = attached_api_source_] { return target->leave_room(); },
        [proceed = std::move(proceed)](Shell& shell, core_guilds::SourceResult<void> result) {
            if (!result) {
                platform::log::warn(kGuildsTarget, "could not leave the room on signing out",
                                    {{"error", result.error().display()}});
            }
            // Left or not, the room goes with the login: the detach that follows asks nothing more.
            shell.guilds_->set_room(std::nullopt);
            proceed();
        });
}

void Shell::reset_guild_state() {
    navigation_->forget_servers();
    pending_read_.reset();
    messages_view_->clear();
    home_view_->set_servers_failed(false);
    refresh_room_sides();
    guilds_->set_room(std::nullopt);
    guilds_->apply(core_guilds::SourceEvent::Snapshot{core_guilds::Snapshot{}});
    sync_selection();
}

}  // namespace app::shell
