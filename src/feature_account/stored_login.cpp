// The login kept in the system credential store: read back once at start, then every change of the
// refresh token written by one writer, in the order the sessions reported them.
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "base/utf8.h"
#include "feature_account/account.h"
#include "feature_account/log_target.h"
#include "platform/log.h"

namespace feature_account {
namespace {

constexpr std::string_view kUser = "tavix";

}  // namespace

core_session::Persist Account::persist() const {
    // Runs on any thread, under the session's lock: it only queues.
    return [sender = keychain_tx_, unwritten = unwritten_](const std::optional<std::string>& token) {
        ++*unwritten;
        if (!sender.send(token)) --*unwritten;
    };
}

void Account::restore() {
    const TaskId task = replace_task();
    const QPointer<Account> self(this);
    services_.keychain->read(api_->keychain_target,
                             [self, task](base::Result<std::optional<StoredEntry>> read) {
                                 if (!self || self->task_ != task) return;
                                 self->task_ = 0;
                                 self->apply_restore(std::move(read));
                             });
}

void Account::apply_restore(base::Result<std::optional<StoredEntry>> read) {
    if (!read) {
        platform::log::warn(kLogTarget, "could not read the keychain: " + read.error().display());
        set_state(AccountState{AccountState::SignedOut{}});
        return;
    }
    if (!*read) {
        set_state(AccountState{AccountState::SignedOut{}});
        return;
    }
    // An empty token is refused by every issuer as a malformed request, which would keep the login
    // "still saved" at every start: it is as unusable as bytes that are no text.
    const std::string& secret = (*read)->secret;
    if (secret.empty() || !base::is_valid_utf8(secret)) {
        platform::log::warn(kLogTarget, "the keychain held no usable login; forgetting it");
        persist()(std::nullopt);
        set_state(AccountState{AccountState::SignedOut{}});
        return;
    }
    session_ = new_session(secret);
    set_state(AccountState{AccountState::Restoring{}});
    load_profile();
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

bool Account::has_pending_work() const {
    return loads_in_flight_ > 0 || *unwritten_ > 0;
}

void Account::finish_pending_work(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The tick wakes the wait below when nothing else arrives, so the limit holds.
    QTimer tick;
    tick.start(50);
    while (has_pending_work() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace feature_account
