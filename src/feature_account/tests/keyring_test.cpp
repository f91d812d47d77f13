// The Account against a real OAuth issuer with the product's profile route and a real Secret Service
// keyring, the test playing the browser. Each suite runs in its own private keyring (with-keyring):
// unlocked, locked by its daemon, or absent from the bus.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <QCoreApplication>
#include <QTimer>

#include "feature_account/account.h"
#include "framework/executor.h"
#include "framework/timers.h"
#include "oidc_test_provider/browser.h"
#include "oidc_test_provider/provider.h"
#include "platform/log_capture.h"
#include "test_support/fake_time.h"
#include "ui_kit/i18n/translations.h"

namespace feature_account {
namespace {

using namespace std::chrono_literals;
using platform::log::Level;

constexpr std::string_view kTarget = "feature_account::account";

class KeyringTest : public ::testing::Test {
protected:
    void SetUp() override { ui_kit::i18n::install(core_i18n::Language::EnUs); }

    // Runs the event loop until `done` holds; every wait here has an end, or the test fails.
    template <typename Done>
    static bool wait_until(Done done, std::chrono::seconds limit = 30s) {
        QTimer tick;
        tick.start(10);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return done();
    }
    std::unique_ptr<Account> make_account() {
        AccountServices services{keychain,
                                 [this](const std::string& url) {
                                     opened.push_back(url);
                                     return true;
                                 },
                                 pool, nullptr, &time};
        std::unique_ptr<Account> account;
        framework::update([&] { account = std::make_unique<Account>(config(), services, nullptr); });
        EXPECT_TRUE(wait_until(
            [&] { return !account->state().is<AccountState::Restoring>() && !account->has_pending_work(); }));
        return account;
    }
    [[nodiscard]] ApiConfig config() const { return {provider.issuer(), provider.resource(), "tavix"}; }
    // A browser sign-in as `login` through the scripted browser; waits for its outcome. A fresh browser
    // each time: one that kept the issuer's cookie would come back as whoever signed in before.
    void sign_in(Account& account, const std::string& login = "person") {
        const auto before = opened.size();
        framework::update([&] { account.sign_in(); });
        ASSERT_EQ(opened.size(), before + 1);
        oidc_test_provider::Browser browser;
        const auto page = browser.sign_in(opened.back(), login);
        EXPECT_EQ(page.status, 200) << page.body;
        if (const auto at = page.url.find("code="); at != std::string::npos) {
            codes.push_back(page.url.substr(at + 5, page.url.find('&', at) - at - 5));
        }
        ASSERT_TRUE(wait_until(
            [&] { return !account.state().is<AccountState::SigningIn>() && !account.has_pending_work(); }));
    }
    // What the keyring holds for this issuer, read through the program's own keychain.
    std::optional<std::string> stored() {
        std::optional<base::Result<std::optional<StoredEntry>>> read;
        keychain->read(config().issuer + "/oauth#tavix", [&](auto result) { read = std::move(result); });
        if (!wait_until([&] { return read.has_value(); })) return "(no answer)";
        if (!*read || !**read) return std::nullopt;
        return (**read)->secret;
    }
    static int lines_starting(const platform::log::Capture& log, Level level, std::string_view prefix) {
        int count = 0;
        for (const auto& e : log.events())
            count += e.level == level && e.target == kTarget && e.message.starts_with(prefix);
        return count;
    }
    void expect_no_secret_in(const platform::log::Capture& log, const std::vector<std::string>& secrets) {
        for (const auto& event : log.events()) {
            for (const auto& secret : secrets) {
                if (secret.empty()) continue;
                EXPECT_EQ(event.message.find(secret), std::string::npos) << event.message;
                for (const auto& field : event.fields) EXPECT_EQ(field.value.find(secret), std::string::npos);
            }
        }
    }

    oidc_test_provider::Provider provider;
    test_support::FakeTime time;
    std::shared_ptr<Keychain> keychain = system_keychain();
    std::shared_ptr<framework::ThreadPool> pool = std::make_shared<framework::ThreadPool>("account-test", 2);
    std::vector<std::string> opened;
    std::vector<std::string> codes;  // the authorization codes the browser carried back
};

class UnlockedKeyringTest : public KeyringTest {};

TEST_F(UnlockedKeyringTest, ALoginIsStoredRestoredRotatedAndEndedWithTheKeyring) {
    platform::log::Capture log;
    auto first = make_account();
    ASSERT_TRUE(first->state().is<AccountState::SignedOut>());
    sign_in(*first);
    EXPECT_EQ(first->state().value,
              (AccountState::Value{AccountState::SignedIn{"person Example", "person@example.com"}}));
    const auto signed_in_token = stored();
    ASSERT_TRUE(signed_in_token && !signed_in_token->empty());
    const std::string access = first->api_access()->session->access_token().value();
    first.reset();

    // A second start restores without the browser; its renewal rotates the token and the keyring follows.
    auto second = make_account();
    EXPECT_TRUE(second->state().is<AccountState::SignedIn>());
    EXPECT_EQ(opened.size(), 1u);
    const auto restored_token = stored();
    ASSERT_TRUE(restored_token);
    EXPECT_NE(*restored_token, *signed_in_token);
    // A lapse rotates again.
    time.advance(3600s);
    const std::string renewed = second->api_access()->session->access_token().value();
    ASSERT_TRUE(wait_until([&] { return !second->has_pending_work(); }));
    const auto rotated_token = stored();
    ASSERT_TRUE(rotated_token);
    EXPECT_NE(*rotated_token, *restored_token);

    // Signing out revokes the login and deletes the entry. The revocation runs detached; the issuer drops
    // the grant's access tokens with it, which the profile route shows without using up the refresh token.
    const auto api = second->api_access()->client.with_token(renewed);
    ASSERT_TRUE(api.profile().has_value());
    framework::update([&] { second->sign_out(); });
    ASSERT_TRUE(wait_until([&] { return !second->has_pending_work(); }));
    EXPECT_EQ(stored(), std::nullopt);
    ASSERT_TRUE(wait_until([&] { return !api.profile().has_value(); }));
    const core_session::OAuthClient oauth(provider.issuer(), provider.resource(), "tavix", "test");
    EXPECT_FALSE(oauth.refresh(*rotated_token).has_value());
    auto secrets = codes;
    secrets.insert(secrets.end(), {*signed_in_token, *restored_token, *rotated_token, access, renewed});
    expect_no_secret_in(log, secrets);
}

TEST_F(UnlockedKeyringTest, AStoredLoginComesBackWhileTheMainThreadRunsNothing) {
    auto first = make_account();
    sign_in(*first);
    const auto token = stored();
    ASSERT_TRUE(token && !token->empty());
    first.reset();

    // The main thread passes no event below, as while a window is being made.
    // Shared with the callback, which may still answer after a failed wait.
    auto answer = std::make_shared<std::promise<base::Result<std::optional<StoredEntry>>>>();
    auto read = answer->get_future();
    keychain->read_anywhere(config().issuer + "/oauth#tavix",
                            [answer](auto result) { answer->set_value(result); });
    ASSERT_EQ(read.wait_for(20s), std::future_status::ready) << "the keyring answers only on the main thread";
    const auto entry = read.get();
    ASSERT_TRUE(entry && *entry);
    EXPECT_EQ((*entry)->secret, *token);

    const AccountServices services{keychain, [](const std::string&) { return true; }, pool, nullptr, &time};
    std::unique_ptr<Account> second;
    framework::update([&] { second = std::make_unique<Account>(config(), services, nullptr); });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (second->state().is<AccountState::Restoring>() && std::chrono::steady_clock::now() < deadline) {
        framework::update([&] { second->settle_restore(); });
        if (second->state().is<AccountState::Restoring>()) std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(second->state().value,
              (AccountState::Value{AccountState::SignedIn{"person Example", "person@example.com"}}));
    ASSERT_TRUE(wait_until([&] { return !second->has_pending_work(); }));
    EXPECT_NE(stored(), token) << "the renewal's new token is stored";
}

TEST_F(UnlockedKeyringTest, AGrantRevokedAtTheIssuerEndsTheLoginAtTheNextStart) {
    auto first = make_account();
    sign_in(*first);
    const auto token = stored();
    ASSERT_TRUE(token);
    first.reset();
    const core_session::OAuthClient oauth(provider.issuer(), provider.resource(), "tavix", "test");
    ASSERT_TRUE(oauth.revoke(*token));

    platform::log::Capture log;
    auto second = make_account();
    EXPECT_TRUE(second->state().is<AccountState::SignedOut>());
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(lines_starting(log, Level::Info, "the server ended this login: "), 1);
}

TEST_F(UnlockedKeyringTest, TheProfileAnswerDecidesTheState) {
    const struct {
        const char* login;
        AccountState::Value state;
        int version_refused;
        bool kept;
    } cases[] = {
        {"noname", AccountState::SignedIn{"noname", "noname@example.com"}, 0, true},
        {"emptyname", AccountState::SignedIn{"", "empty@example.com"}, 0, true},
        {"refused", AccountState::RenewFailed{AccountProblem::Refused}, 0, true},
        {"forbidden", AccountState::RenewFailed{AccountProblem::Refused}, 0, true},
        {"outdated", AccountState::RenewFailed{AccountProblem::Unexpected}, 1, true},
        {"badjson", AccountState::RenewFailed{AccountProblem::Unexpected}, 0, true},
    };
    for (const auto& c : cases) {
        auto account = make_account();
        int refused = 0;
        const auto events =
            framework::subscribe<VersionRefused>(*account, [&](const VersionRefused&) { ++refused; });
        sign_in(*account, c.login);
        EXPECT_EQ(account->state().value, c.state) << c.login;
        EXPECT_EQ(refused, c.version_refused) << c.login;
        EXPECT_EQ(stored().has_value(), c.kept) << c.login << ": a refused profile keeps the login";
        framework::update([&] { account->sign_out(); });
        ASSERT_TRUE(wait_until([&] { return !account->has_pending_work(); }));
    }
}

TEST_F(UnlockedKeyringTest, QuittingRightAfterARotationKeepsTheNewToken) {
    auto first = make_account();
    sign_in(*first);
    first.reset();
    // The restore renews at once (a restored login has no access token); the quit comes straight after.
    std::unique_ptr<Account> second;
    const AccountServices services{keychain, [](const std::string&) { return true; }, pool, nullptr, &time};
    framework::update([&] { second = std::make_unique<Account>(config(), services, nullptr); });
    ASSERT_TRUE(wait_until([&] { return second->has_pending_work(); }));
    second->finish_pending_work(3s);
    second.reset();
    // Had the rotated token been lost, the issuer would refuse the old one and end the grant.
    auto third = make_account();
    EXPECT_TRUE(third->state().is<AccountState::SignedIn>());
}

class LockedKeyringTest : public KeyringTest {};

TEST_F(LockedKeyringTest, ALockedKeyringReadsAsNoLoginAndSignInStillWorks) {
    platform::log::Capture log;
    auto account = make_account();
    EXPECT_TRUE(account->state().is<AccountState::SignedOut>());
    sign_in(*account);
    EXPECT_TRUE(account->state().is<AccountState::SignedIn>());
    EXPECT_GE(lines_starting(log, Level::Warn, "could not update the keychain: "), 1);
}

class AbsentKeyringTest : public KeyringTest {};

TEST_F(AbsentKeyringTest, NoSecretServiceWarnsAndSignInStillWorks) {
    platform::log::Capture log;
    auto account = make_account();
    EXPECT_TRUE(account->state().is<AccountState::SignedOut>());
    EXPECT_EQ(lines_starting(log, Level::Warn, "could not read the keychain: "), 1);
    sign_in(*account);
    EXPECT_TRUE(account->state().is<AccountState::SignedIn>());
    EXPECT_GE(lines_starting(log, Level::Warn, "could not update the keychain: "), 1);
}

}  // namespace
}  // namespace feature_account
