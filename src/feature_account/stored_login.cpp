// The login kept in the system credential store: read back once at start, then every change of the
// refresh token written by one writer, in the order the sessions reported them.
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <mutex>

#include "base/utf8.h"
#include "feature_account/account.h"
#include "feature_account/log_target.h"
#include "framework/main_thread.h"
#include "platform/log.h"

namespace feature_account {
namespace {

constexpr std::string_view kUser = "tavix";

// An empty token is refused by every issuer as a malformed request, which would keep the login "still
// saved" at every start: it is as unusable as bytes that are no text.
bool usable_secret(const std::string& secret) {
    return !secret.empty() && base::is_valid_utf8(secret);
}

}  // namespace

core_session::Persist Account::persist() const {
    // Runs on any thread, under the session's lock: it only queues.
    return [sender = keychain_tx_, unwritten = unwritten_](const std::optional<std::string>& token) {
        ++*unwritten;
        if (!sender.send(token)) --*unwritten;
    };
}

// A restore's outcome between the thread that finishes it and the main thread, which takes it once:
// at its next pass, or sooner when asked to settle.
struct Account::PendingRestore {
    std::mutex mutex;
    std::shared_ptr<core_session::Session> session;  // the login read back, while it is confirmed
    std::optional<Restored> done;
    bool dropped = false;
    bool stopped = false;  // by the quit: a renewal not yet begun never is
    // True while the login is being renewed: the quit waits for it, so a rotated token is stored.
    std::atomic<bool> renewing = false;

    // False once dropped or stopped: the login read back is then not confirmed.
    bool begin(std::shared_ptr<core_session::Session> read_back) {
        const std::lock_guard lock(mutex);
        if (dropped || stopped) return false;
        session = std::move(read_back);
        renewing = true;
        return true;
    }
    void finish(Restored restored) {
        {
            const std::lock_guard lock(mutex);
            session.reset();
            done = std::move(restored);
        }
        renewing = false;
    }
    bool has_session() {
        const std::lock_guard lock(mutex);
        return session != nullptr || (done && done->session != nullptr);
    }
    void stop() {
        const std::lock_guard lock(mutex);
        stopped = true;
    }
    [[nodiscard]] bool was_stopped() {
        const std::lock_guard lock(mutex);
        return stopped;
    }
    std::shared_ptr<core_session::Session> drop() {
        const std::lock_guard lock(mutex);
        dropped = true;
        return session ? std::exchange(session, nullptr) : (done ? done->session : nullptr);
    }
    std::optional<Restored> take() {
        const std::lock_guard lock(mutex);
        return std::exchange(done, std::nullopt);
    }
};

void Account::restore() {
    // The keychain's answer, the renewal and the profile go on off the main thread, so a start whose
    // window is still being made does not hold them up.
    replace_task();
    auto pending = std::make_shared<PendingRestore>();
    pending_restore_ = pending;
    auto reached_main = [self = QPointer<Account>(this)] {
        if (self) self->settle_restore();
    };
    services_.keychain->read_anywhere(
        api_->keychain_target,
        [pending, reached_main, make_session = session_maker(), client = api_->client,
         background = services_.background](base::Result<std::optional<StoredEntry>> read) {
            if (!read || !*read || !usable_secret((*read)->secret)) {
                pending->finish({std::move(read), nullptr, std::nullopt});
                framework::post_to_main(reached_main);
                return;
            }
            auto session = make_session((*read)->secret);
            if (!pending->begin(session)) return;
            background->post([pending, reached_main, client, session, read = std::move(read)]() mutable {
                // A quit that came before the renewal began leaves the login as it is stored.
                std::optional<ProfileResult> profile;
                if (!pending->was_stopped()) profile = fetch_profile(*session, client);
                pending->finish({std::move(read), std::move(session), std::move(profile)});
                framework::post_to_main(reached_main);
            });
        });
}

void Account::settle_restore() {
    if (!pending_restore_) return;
    auto restored = pending_restore_->take();
    if (!restored) return;
    pending_restore_.reset();
    task_ = 0;
    // The renewal, if it answered, has stored its token: the login is kept for the next start.
    if (quitting_) return;
    apply_restore(std::move(*restored));
}

void Account::apply_restore(Restored restored) {
    auto& read = restored.read;
    if (!read) {
        platform::log::warn(kLogTarget, "could not read the keychain: " + read.error().display());
        set_state(AccountState{AccountState::SignedOut{}});
        return;
    }
    if (!*read) {
        set_state(AccountState{AccountState::SignedOut{}});
        return;
    }
    if (!restored.session) {
        platform::log::warn(kLogTarget, "the keychain held no usable login; forgetting it");
        persist()(std::nullopt);
        set_state(AccountState{AccountState::SignedOut{}});
        return;
    }
    // Stopped by the quit before its renewal: no profile was read, and the login stays as stored.
    if (!restored.profile) return;
    session_ = std::move(restored.session);
    apply_profile(std::move(restored.profile).value());
}

void Account::write_next() {
    if (writing_ || writes_.empty()) return;
    writing_ = true;
    auto item = std::move(writes_.front());
    writes_.pop_front();
    const QPointer<Account> self(this);
    auto done = [self, unwritten = unwritten_](base::Result<void> outcome) {
        --*unwritten;
        if (!outcome)
            platform::log::warn(kLogTarget, "could not update the keychain: " + outcome.error().display());
        if (!self) return;
        self->writing_ = false;
        self->write_next();
    };
    if (item) {
        services_.keychain->write(api_->keychain_target, std::string(kUser), *item, std::move(done));
    } else {
        services_.keychain->remove(api_->keychain_target, std::move(done));
    }
}

bool Account::has_session() const {
    return session_ != nullptr || (pending_restore_ && pending_restore_->has_session());
}

void Account::drop_restore() {
    // Signed out at once, so its renewal, should it still run, stores and revokes nothing.
    if (auto pending = std::exchange(pending_restore_, nullptr)) retire(pending->drop());
}

bool Account::has_pending_work() const {
    // The API source renews inside the session's access_token, on a thread of its own.
    return loads_in_flight_ > 0 || sign_ins_in_flight_ > 0 || *unwritten_ > 0 ||
           (session_ && session_->renewing()) || (pending_restore_ && pending_restore_->renewing);
}

void Account::begin_quit() {
    quitting_ = true;
    if (pending_restore_) pending_restore_->stop();
    // A sign-in still waiting for the browser ends at its next pass; one exchanging its code goes on.
    cancel_->store(true);
    // The profile reads end at once; the issuer's client stays open for the renewals in flight.
    if (api_) api_->client.close();
}

void Account::finish_pending_work(std::chrono::milliseconds limit) {
    if (!has_pending_work()) return;
    bool capped = false;
    const auto cap = services_.timers->start(limit, [&capped] { capped = true; });
    // The tick wakes the wait below for a renewal on another thread that ends with nothing to post here.
    QTimer tick;
    tick.start(50);
    while (has_pending_work() && !capped) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace feature_account
