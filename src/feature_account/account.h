#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core_guilds/storefront/client/storefront_client.h"
#include "core_session/oauth_client.h"
#include "core_session/session.h"
#include "feature_account/account_state.h"
#include "feature_account/api_config.h"
#include "feature_account/keychain.h"
#include "feature_account/profile_load.h"
#include "framework/channel.h"
#include "framework/clock.h"
#include "framework/entity.h"
#include "framework/executor.h"
#include "framework/timers.h"

namespace feature_account {

// What the API-backed source reaches the product's API with while signed in: the client without a
// token and the login, which hands out a fresh access token before each use.
struct ApiAccess {
    core_guilds::storefront::client::StorefrontClient client;
    std::shared_ptr<core_session::Session> session;
};

// Runs before a sign-out ends the session; calls `proceed` once, when it is done.
using BeforeSignOut = std::function<void(std::function<void()> proceed)>;

// The product's API no longer accepts this version (the profile request answered 426).
struct VersionRefused {};

// What the Account needs from the program; tests give fakes.
struct AccountServices {
    std::shared_ptr<Keychain> keychain;
    // Opens the system browser at a URL; false when it could not.
    std::function<bool(const std::string& url)> open_url;
    // Profile loads, renewals and revocations.
    std::shared_ptr<framework::Executor> background;
    // The browser sign-in's wait of up to 300 s; a thread of the Account's own when unset.
    std::shared_ptr<framework::Executor> sign_in_waits;
    // Token lifetimes; the machine's when unset.
    const framework::Clock* clock = nullptr;
    // The cap on the quit's wait; the machine's when unset.
    framework::Timers* timers = nullptr;
};

// The person's account: whether they are signed in to the product's API, the current login and its
// stored copy. Disabled for good without a usable configuration. Main thread only.
class Account final : public framework::Entity {
    Q_OBJECT
public:
    // With a usable configuration the stored login is read back at once.
    Account(std::optional<ApiConfig> config, AccountServices services, QObject* parent);
    ~Account() override;

    [[nodiscard]] bool configured() const { return api_.has_value(); }
    [[nodiscard]] const AccountState& state() const { return state_; }
    [[nodiscard]] bool has_session() const;
    // The credential store's target of this configuration's login; empty without one.
    [[nodiscard]] std::string keychain_target() const { return api_ ? api_->keychain_target : std::string(); }
    // Only with a configuration and a login while signed in.
    [[nodiscard]] std::optional<ApiAccess> api_access() const;

    // Notifies only on a change.
    void set_state(AccountState state);
    // Ends any earlier login and starts a browser sign-in.
    void sign_in();
    // Only while signing in, until the browser's answer is applied: the browser again at the same page.
    void reopen_browser();
    // Only while signing in: ends the session, SignedOut.
    void cancel_sign_in();
    // With a configuration: the before-sign-out step, then the session ends and the state is SignedOut.
    void sign_out();
    void set_before_sign_out(BeforeSignOut step) { before_sign_out_ = std::move(step); }
    // Only with a login: Restoring, then the profile.
    void reconnect();
    // Only while signed in, the quit not begun: the API no longer takes the login, so it ends.
    void on_login_refused();
    // Confirms the login by reading the person's profile.
    void load_profile();
    // Applies the stored login's read and check now if they are done and their answer has not reached
    // the main thread yet; otherwise nothing. For a start that would rather not wait for its next pass.
    void settle_restore();
    // Ends the login and everything in progress; the caller sets the state.
    void end_session();

    // The quit has begun: every API call ends, in flight and later (a renewal or a code exchange at the
    // issuer goes on, so its token is stored), a sign-in still waiting for the browser ends, and nothing
    // new starts: a sign-in, restore or profile load that finishes from now on keeps its login for the
    // next start and changes nothing else, the state included.
    // The owner's quit calls it first, then finish_pending_work and end_requests: the Account does not
    // act on the quit by itself.
    void begin_quit();
    // Lets the renewals in flight (the restore's, a profile load's, the login's own for the API source),
    // a sign-in's code exchange and the queued credential-store changes finish, for up to `limit` on the
    // services' timers, so a rotated token is not lost.
    void finish_pending_work(std::chrono::milliseconds limit);
    [[nodiscard]] bool has_pending_work() const;
    // Ends every request to the issuer and the API, in flight and later, at once (for the quit).
    void end_requests();

private:
    struct Api {
        core_guilds::storefront::client::StorefrontClient client;
        std::string keychain_target;
        std::shared_ptr<const core_session::OAuthClient> oauth;
    };

    using TaskId = std::uint64_t;
    TaskId replace_task() { return task_ = ++last_task_; }

    [[nodiscard]] core_session::Persist persist() const;
    // Makes a login's session from its refresh token, if any; callable on any thread, the Account gone too.
    using SessionMaker = std::function<std::shared_ptr<core_session::Session>(std::optional<std::string>)>;
    [[nodiscard]] SessionMaker session_maker() const;
    // The stored login read back and, when usable, confirmed, off the main thread.
    struct Restored {
        base::Result<std::optional<StoredEntry>> read;
        std::shared_ptr<core_session::Session> session;  // for a usable login only
        std::optional<ProfileResult> profile;            // with the session, unless the quit came first
    };
    struct PendingRestore;

    void restore();
    void apply_restore(Restored restored);
    void apply_profile(ProfileResult result);
    // Ends the start's restore still under way, with the login it read back.
    void drop_restore();
    // Signs a login out that no one uses: its refresh token is revoked in the background.
    void retire(const std::shared_ptr<core_session::Session>& session);
    void write_next();
    void finish_sign_out();

    std::optional<Api> api_;
    AccountServices services_;
    std::optional<std::string> reopen_url_;
    AccountState state_;
    BeforeSignOut before_sign_out_;
    bool signing_out_ = false;
    bool quitting_ = false;
    // The one current foreground task; a result whose task is no longer current is dropped.
    TaskId task_ = 0;
    TaskId last_task_ = 0;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<core_session::Session> session_;
    // The stored-login writer: refresh tokens to store, or nothing to delete the entry, in send order.
    framework::Sender<std::optional<std::string>> keychain_tx_;
    framework::Receiver<std::optional<std::string>> keychain_rx_;
    std::deque<std::optional<std::string>> writes_;
    bool writing_ = false;
    // Items sent to the writer and not yet done with; shared with the sessions' persist callbacks.
    std::shared_ptr<std::atomic<int>> unwritten_ = std::make_shared<std::atomic<int>>(0);
    // Profile loads whose result has not come back (each may be renewing the token).
    int loads_in_flight_ = 0;
    // Browser sign-ins whose result has not come back (one may be exchanging its code for the login).
    int sign_ins_in_flight_ = 0;
    // The start's restore until it is applied.
    std::shared_ptr<PendingRestore> pending_restore_;
};

}  // namespace feature_account
