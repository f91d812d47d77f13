/*
 * Writes, removes and reads back a refresh token in the system keychain, as blocking calls for
 * tests. The keychain answers through callbacks, so each call passes its request to one helper
 * that turns the Qt event loop until the callback has run. All three build the entry's name the
 * same way, so they reach the same entry.
 */
#include "stored_login.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <optional>

#include "feature_account/keychain.h"

namespace process_tests {
namespace {

using Clock = std::chrono::steady_clock;

// The keychain's service name for a login of `issuer`.
std::string target(const std::string& issuer) {
    return issuer + "/oauth#tavix";
}

// Runs the event loop until the keyring has answered `ask`; nothing when it did not within 20 s.
template <typename Result>
std::optional<Result> keyring_answer(auto ask) {
    std::optional<Result> answer;
    ask([&](Result result) { answer = std::move(result); });
    QTimer tick;
    // WaitForMoreEvents blocks until an event arrives; this 10 ms tick wakes it, so the deadline
    // is checked even when nothing else happens.
    tick.start(10);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!answer && Clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return answer;
}

}  // namespace

::testing::AssertionResult store_login(const std::string& issuer, const std::string& refresh_token) {
    const auto written = keyring_answer<base::Result<void>>([&](auto done) {
        feature_account::system_keychain()->write(target(issuer), "tavix", refresh_token, std::move(done));
    });
    // An empty optional means no answer in time; an answer may still hold the keychain's own
    // error, checked next.
    if (!written) return ::testing::AssertionFailure() << "no answer from the keyring";
    if (!*written) return ::testing::AssertionFailure() << written->error().display();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult forget_login(const std::string& issuer) {
    const auto removed = keyring_answer<base::Result<void>>(
        [&](auto done) { feature_account::system_keychain()->remove(target(issuer), std::move(done)); });
    if (!removed) return ::testing::AssertionFailure() << "no answer from the keyring";
    if (!*removed) return ::testing::AssertionFailure() << removed->error().display();
    return ::testing::AssertionSuccess();
}

std::string stored_login(const std::string& issuer) {
    using Read = base::Result<std::optional<feature_account::StoredEntry>>;
    const auto read = keyring_answer<Read>(
        [&](auto done) { feature_account::system_keychain()->read(target(issuer), std::move(done)); });
    // Three layers must hold: an answer came, the read succeeded, and an entry exists.
    return read && *read && **read ? (**read)->secret : std::string();
}

}  // namespace process_tests
