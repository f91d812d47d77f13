/*
 * Keeps one login to the product's API and turns what happens to it into the state shown to the
 * person. A browser sign-in waits on its own executor, puts its tokens into a shared session and
 * hands over to a profile load, whose answer decides between SignedIn, SignedOut and RenewFailed.
 * Worker results return through completions that compare their task number with task_, so a result
 * overtaken by a newer step or by end_session is dropped. Workers capture shared pointers and
 * copies, not the Account's members.
 */
#include "feature_account/account.h"

#include <QPointer>

#include "core_session/sign_in.h"
#include "feature_account/log_target.h"
#include "feature_account/sign_in_page.h"
#include "platform/app_info.h"
#include "platform/log.h"

namespace feature_account {
namespace {

using core_guilds::storefront::client::ApiError;
using core_guilds::storefront::client::StorefrontClient;
using core_session::SessionError;

using namespace std::chrono_literals;

constexpr auto kSignInWait = 300s;

std::string user_agent() {
    return std::string(platform::kAppId) + "/" + std::string(platform::kAppVersion);
}

}  // namespace

Account::Account(std::optional<ApiConfig> config, AccountServices services, QObject* parent)
    : Entity(parent), services_(std::move(services)) {
    if (config) {
        // api_config answers only a resource ending in /v1/storefront.
        if (auto base = api_base_of(config->resource)) {
            auto client = StorefrontClient::create(std::move(*base), user_agent());
            client.set_desktop_identity({std::string(platform::kAppVersion), "WINDOWS", "X86_64"});
            // The credential store's target joins issuer and client id, so with client id "tavix"
            // it ends in "/oauth#tavix". Changing this format would leave logins stored earlier
            // unfound.
            api_ = Api{std::move(client), config->issuer + "/oauth#" + config->client_id,
                       std::make_shared<const core_session::OAuthClient>(config->issuer, config->resource,
                                                                         config->client_id, user_agent())};
        }
    }
    auto [sender, receiver] = framework::UnboundedChannel<std::optional<std::string>>::create();
    keychain_tx_ = std::move(sender);
    if (!api_) {
        // Later sends fail unnoticed: without a configuration nothing is ever stored.
        state_.value = AccountState::Disabled{};
        return;
    }
    // Filled in before any session can be made, since session_maker dereferences the clock. The
    // keychain and the background executor have no fallback here and must come from the caller.
    if (!services_.clock) services_.clock = &framework::system_clock();
    if (!services_.timers) services_.timers = &framework::qt_timers();
    if (!services_.sign_in_waits)
        services_.sign_in_waits = std::make_shared<framework::ThreadPool>("sign-in", 1);
    keychain_rx_ = std::move(receiver);
    keychain_rx_.set_handler([this](std::optional<std::string> item) {
        writes_.push_back(std::move(item));
        write_next();
    });
    state_.value = AccountState::Restoring{};
    restore();
}

Account::~Account() {
    // A sign-in still waiting for the browser ends at its next pass; its thread is joined with the pool.
    cancel_->store(true);
}

void Account::set_state(AccountState state) {
    if (state == state_) return;
    state_ = std::move(state);
    notify();
}

std::optional<ApiAccess> Account::api_access() const {
    // The state has to be checked too: session_ is already set while SigningIn, before any token
    // exists, and stays set after RenewFailed.
    if (!api_ || !session_ || !state_.is<AccountState::SignedIn>()) return std::nullopt;
    return ApiAccess{api_->client, session_};
}

Account::SessionMaker Account::session_maker() const {
    // Captures no `this`, so the maker can run on a worker and outlive the Account. It
    // dereferences api_, so call it only with a configuration; the clock is a plain pointer and
    // must outlive the sessions.
    return [oauth = api_->oauth, persist = persist(),
            clock = services_.clock](std::optional<std::string> token) {
        return core_session::Session::create(oauth, std::move(token), persist, *clock);
    };
}

void Account::sign_in() {
    if (!api_ || quitting_) return;
    const auto oauth = api_->oauth;
    // The earlier login ends before the new attempt is known to work, so a failure below leaves
    // the person without one.
    end_session();
    auto pending = core_session::begin_sign_in(*oauth);
    if (!pending) {
        set_state(AccountState{AccountState::Failed{problem_of(pending.error())}});
        return;
    }
    // Waiting 300 s for a browser that never opened would leave the person with nothing to click.
    if (!services_.open_url || !services_.open_url(pending->url)) {
        platform::log::warn(kLogTarget, "sign-in failed: the browser could not be opened");
        set_state(AccountState{AccountState::Failed{AccountProblem::Local}});
        return;
    }
    reopen_url_ = pending->url;
    set_state(AccountState{AccountState::SigningIn{}});
    // A fresh flag, not the old one cleared: end_session has just set the old one to true, and an
    // earlier worker may still be reading it. Clearing it would let that cancelled wait go on.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    // Made without a token and filled by the worker's install. As session_ holds it from now on, a
    // cancel can retire it through end_session while the worker still runs.
    session_ = session_maker()(std::nullopt);
    const TaskId task = replace_task();
    ++sign_ins_in_flight_;
    framework::spawn(
        *services_.sign_in_waits, framework::Handle<Account>(this),
        [pending = std::move(*pending), page = sign_in_page(), oauth, cancel = cancel_,
         session = session_]() mutable -> core_session::SessionResult<void> {
            auto tokens = std::move(pending).finish(*oauth, page, *cancel, kSignInWait);
            if (!tokens) return std::unexpected(tokens.error());
            return session->install(std::move(*tokens));
        },
        [task](Account& account, core_session::SessionResult<void> result) {
            // Counted down before the task check, because an overtaken sign-in has come back too;
            // otherwise the count would stay above zero for good.
            --account.sign_ins_in_flight_;
            if (account.task_ != task) return;
            account.task_ = 0;
            // The tokens, if any, are stored already: the quit leaves the login for the next start.
            if (account.quitting_) return;
            account.reopen_url_.reset();
            if (result) {
                // The state stays SigningIn until the profile arrives, so cancelling still works,
                // while reopen_browser does nothing as its URL is gone.
                account.load_profile();
                return;
            }
            account.session_.reset();
            // Handled before the general failure, since problem_of would show a cancellation as
            // Unexpected.
            if (result.error().kind() == SessionError::Kind::Cancelled) {
                account.set_state(AccountState{AccountState::SignedOut{}});
                return;
            }
            platform::log::warn(kLogTarget, "sign-in failed: " + result.error().display());
            account.set_state(AccountState{AccountState::Failed{problem_of(result.error())}});
        });
}

void Account::reopen_browser() {
    if (!state_.is<AccountState::SigningIn>() || !reopen_url_ || !services_.open_url) return;
    services_.open_url(*reopen_url_);
}

void Account::cancel_sign_in() {
    if (!state_.is<AccountState::SigningIn>()) return;
    end_session();
    set_state(AccountState{AccountState::SignedOut{}});
}

void Account::sign_out() {
    if (!api_ || signing_out_) return;
    if (!before_sign_out_) {
        finish_sign_out();
        return;
    }
    // Set before the step runs, because the step may call proceed at once and finish_sign_out
    // clears the flag. Set afterwards, it would stay true and block later sign-outs. For the same
    // reason a step must call proceed even when its own work fails.
    signing_out_ = true;
    const QPointer<Account> self(this);
    before_sign_out_([self] {
        if (self) self->finish_sign_out();
    });
}

void Account::finish_sign_out() {
    signing_out_ = false;
    end_session();
    set_state(AccountState{AccountState::SignedOut{}});
}

void Account::reconnect() {
    if (!session_ || quitting_) return;
    set_state(AccountState{AccountState::Restoring{}});
    load_profile();
}

// When several requests are refused together, the first one moves the state to SignedOut and the
// rest return here.
void Account::on_login_refused() {
    // A refusal that reaches the quit ends nothing: the next start asks again with the stored login.
    if (quitting_ || !state_.is<AccountState::SignedIn>()) return;
    platform::log::info(kLogTarget, "the API refused the login; signing out");
    end_session();
    set_state(AccountState{AccountState::SignedOut{}});
}

void Account::load_profile() {
    // Takes a new number even when no load can start, so an older load can no longer answer. If
    // this one is 5 and another load starts as 6, the result of 5 finds task_ at 6 and is dropped.
    const TaskId task = replace_task();
    if (!session_ || !api_) {
        apply_profile(std::unexpected(SessionError::not_signed_in()));
        return;
    }
    ++loads_in_flight_;
    framework::spawn(
        *services_.background, framework::Handle<Account>(this),
        [session = session_, client = api_->client] { return fetch_profile(*session, client); },
        [task](Account& account, ProfileResult result) {
            --account.loads_in_flight_;
            if (account.task_ != task) return;
            account.apply_profile(std::move(result));
        });
}

// Three outcomes: a profile gives SignedIn, an error that ends the login gives SignedOut, and
// other errors give RenewFailed with session_ kept, so reconnect can try again with the same
// login.
void Account::apply_profile(ProfileResult result) {
    task_ = 0;
    // Whatever the answer, the session has stored what the issuer said; nothing starts on it now.
    if (quitting_) return;
    if (result) {
        platform::log::info(kLogTarget, "signed in");
        set_state(AccountState{
            AccountState::SignedIn{result->name.value_or(result->username), std::move(result->email)}});
        return;
    }
    const auto* session_error = std::get_if<SessionError>(&result.error());
    if (session_error != nullptr && session_error->ends_login()) {
        platform::log::info(kLogTarget, "the server ended this login: " + session_error->display());
        end_session();
        set_state(AccountState{AccountState::SignedOut{}});
        return;
    }
    platform::log::warn(kLogTarget, "could not renew the login: " + display(result.error()));
    const auto* api_error = std::get_if<ApiError>(&result.error());
    // Status 426 is announced as an event and still falls through to RenewFailed, where problem_of
    // makes it Unexpected.
    if (api_error != nullptr && api_error->kind() == ApiError::Kind::Status && api_error->status() == 426) {
        emit_event(VersionRefused{});
    }
    // Relies on the error holding either a SessionError or an ApiError; a further alternative
    // would make api_error null here.
    const AccountProblem problem =
        session_error != nullptr ? problem_of(*session_error) : problem_of(*api_error);
    set_state(AccountState{AccountState::RenewFailed{problem}});
}

void Account::end_requests() {
    if (!api_) return;
    api_->client.close();
    api_->oauth->close();
}

void Account::end_session() {
    cancel_->store(true);
    // Zero matches no running task, as replace_task counts from 1. last_task_ is not reset, so
    // numbers are not reused.
    task_ = 0;
    drop_restore();
    reopen_url_.reset();
    // session_ is emptied before the old session is retired. Without a session this is a no-op, so
    // callers need not check.
    retire(std::exchange(session_, nullptr));
}

void Account::retire(const std::shared_ptr<core_session::Session>& session) {
    if (!session) return;
    // The login ends locally first and yields the refresh token it held, if any. Revoking that
    // token at the issuer happens in the background, and a failure there is logged without
    // bringing the login back.
    auto held = session->sign_out();
    if (!held || !api_) return;
    services_.background->post([oauth = api_->oauth, token = std::move(*held)] {
        if (auto revoked = oauth->revoke(token); !revoked) {
            platform::log::warn(kLogTarget,
                                "could not end the login on the server: " + revoked.error().display());
        }
    });
}

}  // namespace feature_account
