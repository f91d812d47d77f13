// The Account over a fake credential store, a recording browser opener and a loopback issuer and API.
#include <QTimer>
#include <optional>
#include <thread>

#include "feature_account/tests/account_fixture.h"
#include "platform/log_capture.h"
#include "test_support/gate.h"

namespace feature_account {
namespace {

using namespace std::chrono_literals;
using platform::log::Level;

constexpr std::string_view kTarget = "feature_account::account";

class AccountFlowTest : public testing::AccountTest {
protected:
    // An account whose store holds `secret` for this configuration.
    void start_with_stored(std::optional<std::string> secret) {
        if (secret)
            keychain->entries[api.server.url() + "/oauth#tavix"] = StoredEntry{"someone-else", *secret};
        make_account(api.config());
    }
    [[nodiscard]] int notifications_during(auto body) {
        int seen = 0;
        const auto watch = framework::observe(*account, [&] { ++seen; });
        act(body);
        return seen;
    }
};

TEST_F(AccountFlowTest, TheStoredLoginIsReadBackOnceAtStart) {
    const struct {
        const char* what;
        std::optional<std::string> secret;
        bool fail_read;
        std::size_t state;
        bool session;
        std::vector<std::string> operations;
        const char* warning;
    } cases[] = {
        {"no entry", std::nullopt, false, 1, false, {}, nullptr},
        {"an unreadable store",
         std::nullopt,
         true,
         1,
         false,
         {},
         "could not read the keychain: reading: no secret service"},
        {"bytes that are no text",
         std::string("\xff\xfe", 2),
         false,
         1,
         false,
         {"delete"},
         "the keychain held no usable login; forgetting it"},
        {"an empty secret",
         std::string(),
         false,
         1,
         false,
         {"delete"},
         "the keychain held no usable login; forgetting it"},
        {"a token under another user name", std::string("rt-stored"), false, 2, true, {}, nullptr},
    };
    for (const auto& c : cases) {
        keychain = std::make_shared<testing::FakeKeychain>();
        keychain->fail_reads = c.fail_read;
        platform::log::Capture log;
        start_with_stored(c.secret);
        EXPECT_EQ(state_index(), c.state) << c.what;
        EXPECT_EQ(account->has_session(), c.session) << c.what;
        EXPECT_EQ(keychain->operations, c.operations) << c.what << ": nothing written back";
        if (c.warning != nullptr) {
            EXPECT_TRUE(log.has(Level::Warn, kTarget, c.warning)) << c.what;
        }
        EXPECT_EQ(background->pending(), c.session ? 1u : 0u) << c.what << ": the profile load";
        EXPECT_EQ(keychain->reads, 1) << c.what;
        account.reset();
        while (background->run_one()) {
        }
        framework::run_until_idle();
    }
}

TEST_F(AccountFlowTest, TheProfileDecidesTheRestoredLogin) {
    const struct {
        const char* what;
        int status;
        std::string body;
        AccountState::Value state;
        int version_refused;
    } cases[] = {
        {"a display name", 200,
         R"({"id":"u","email":"a@x.org","username":"ana","name":"Ana","ageConfirmationRequired":true})",
         AccountState::SignedIn{"Ana", "a@x.org"}, 0},
        {"a null name", 200,
         R"({"id":"u","email":"a@x.org","username":"ana","name":null,"ageConfirmationRequired":true})",
         AccountState::SignedIn{"ana", "a@x.org"}, 0},
        {"no name", 200, R"({"id":"u","email":"a@x.org","username":"ana","ageConfirmationRequired":true})",
         AccountState::SignedIn{"ana", "a@x.org"}, 0},
        {"an empty name", 200,
         R"({"id":"u","email":"a@x.org","username":"ana","name":"","ageConfirmationRequired":true})",
         AccountState::SignedIn{"", "a@x.org"}, 0},
        {"401", 401, R"({"error":{"code":"unauthorized","message":"no"}})",
         AccountState::RenewFailed{AccountProblem::Refused}, 0},
        {"403", 403, R"({"error":{"code":"forbidden","message":"no"}})",
         AccountState::RenewFailed{AccountProblem::Refused}, 0},
        {"426", 426, R"({"error":{"code":"upgrade_required","message":"update"}})",
         AccountState::RenewFailed{AccountProblem::Unexpected}, 1},
        {"500", 500, R"({"error":{"code":"oops","message":"down"}})",
         AccountState::RenewFailed{AccountProblem::Unexpected}, 0},
        {"bad JSON", 200, "{", AccountState::RenewFailed{AccountProblem::Unexpected}, 0},
    };
    for (const auto& c : cases) {
        keychain = std::make_shared<testing::FakeKeychain>();
        api.answer_profile(c.status, c.body);
        platform::log::Capture log;
        start_with_stored("rt-stored");
        int refused = 0;
        const auto events =
            framework::subscribe<VersionRefused>(*account, [&](const VersionRefused&) { ++refused; });
        settle();
        EXPECT_EQ(account->state().value, c.state) << c.what;
        EXPECT_EQ(refused, c.version_refused) << c.what;
        EXPECT_TRUE(stored().starts_with("rt-") && stored() != "rt-stored")
            << c.what << ": the renewal's rotated token is stored, failure or not";
        EXPECT_EQ(account->has_session(), true) << c.what << ": a failed renewal keeps the login";
        const bool failed = std::holds_alternative<AccountState::RenewFailed>(c.state);
        EXPECT_EQ(log.with_message("signed in").size(), failed ? 0u : 1u) << c.what;
        if (failed) {
            bool warned = false;
            for (const auto& e : log.events())
                warned |= e.message.starts_with("could not renew the login: the API answered") ||
                          e.message.starts_with("could not renew the login: unexpected answer");
            EXPECT_TRUE(warned) << c.what;
        }
        EXPECT_EQ(account->api_access().has_value(), !failed) << c.what;
        account.reset();
    }
}

TEST_F(AccountFlowTest, AnEndedLoginSignsOutAndForgetsTheEntry) {
    api.set_refuse_refresh(true);
    platform::log::Capture log;
    start_with_stored("rt-stored");
    settle();
    EXPECT_TRUE(account->state().is<AccountState::SignedOut>());
    EXPECT_FALSE(account->has_session());
    EXPECT_EQ(keychain->operations, std::vector<std::string>{"delete"});
    EXPECT_EQ(stored(), "(none)");
    EXPECT_TRUE(
        log.has(Level::Info, kTarget, "the server ended this login: the server refused: invalid_grant"));

    // A profile load without a login ends the same way, at once.
    platform::log::Capture again;
    act([](Account& a) {
        a.set_state(AccountState{AccountState::Restoring{}});
        a.load_profile();
    });
    EXPECT_TRUE(account->state().is<AccountState::SignedOut>());
    EXPECT_TRUE(again.has(Level::Info, kTarget, "the server ended this login: not signed in"));
}

TEST_F(AccountFlowTest, SignInOpensTheBrowserAndEndsSignedIn) {
    platform::log::Capture log;
    make_account(api.config());
    ASSERT_TRUE(account->state().is<AccountState::SignedOut>());
    act([](Account& a) { a.sign_in(); });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(
        opened[0].starts_with(api.server.url() + "/oauth/authorize?response_type=code&client_id=tavix&"));
    EXPECT_TRUE(account->state().is<AccountState::SigningIn>());

    act([](Account& a) { a.reopen_browser(); });
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], opened[0]);

    std::thread waits([this] { sign_in_waits->run_all(); });
    testing::come_back_from_browser(opened[0], api.server.url());
    waits.join();
    // The browser is back, the profile still loads: the page is no longer reopened.
    framework::run_until_idle();
    EXPECT_TRUE(account->state().is<AccountState::SigningIn>());
    act([](Account& a) { a.reopen_browser(); });
    EXPECT_EQ(opened.size(), 2u);
    settle();
    EXPECT_EQ(account->state().value,
              (AccountState::Value{AccountState::SignedIn{"Ana Souza", "ana@example.com"}}));
    EXPECT_EQ(stored(), "rt-1");
    const auto access = account->api_access();
    ASSERT_TRUE(access);
    EXPECT_FALSE(access->client.has_token());
    EXPECT_EQ(access->client.base_url(), api.server.url());
    EXPECT_EQ(access->session->access_token().value(), "at-1");

    // A lapse rotates the token, and the store follows; signing out revokes once and deletes.
    time.advance(3600s);
    EXPECT_EQ(access->session->access_token().value(), "at-2");
    settle();
    act([](Account& a) { a.sign_out(); });
    settle();
    EXPECT_TRUE(account->state().is<AccountState::SignedOut>());
    EXPECT_EQ(keychain->operations, (std::vector<std::string>{"write rt-1", "write rt-2", "delete"}));
    EXPECT_EQ(api.requests_to("/oauth/revoke"), 1);
    EXPECT_FALSE(account->api_access());

    for (const auto& e : log.events()) {
        for (const char* secret : {"at-1", "at-2", "rt-1", "rt-2", "the-code"}) {
            EXPECT_EQ(e.message.find(secret), std::string::npos) << e.message;
        }
    }
}

TEST_F(AccountFlowTest, ASecondSignInWinsAndACancelEndsTheWait) {
    make_account(api.config());
    act([](Account& a) { a.sign_in(); });
    act([](Account& a) { a.sign_in(); });
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0], opened[1]);
    // The first wait sees its flag and ends at once; its result is never applied.
    ASSERT_TRUE(sign_in_waits->run_one());
    settle();
    EXPECT_TRUE(account->state().is<AccountState::SigningIn>());

    std::thread waits([this] { sign_in_waits->run_all(); });
    testing::come_back_from_browser(opened[1], api.server.url());
    waits.join();
    settle();
    EXPECT_TRUE(account->state().is<AccountState::SignedIn>());

    // A sign-in cancelled while it waits: SignedOut, the earlier login revoked and deleted.
    act([](Account& a) { a.sign_in(); });
    act([](Account& a) { a.cancel_sign_in(); });
    sign_in_waits->run_all();
    settle();
    EXPECT_TRUE(account->state().is<AccountState::SignedOut>());
    EXPECT_EQ(keychain->operations, (std::vector<std::string>{"write rt-1", "delete"}));
    EXPECT_EQ(api.requests_to("/oauth/revoke"), 1);
}

TEST_F(AccountFlowTest, ABrowserThatCannotOpenEndsTheSignInAtOnce) {
    make_account(api.config());
    browser_opens = false;
    platform::log::Capture log;
    act([](Account& a) { a.sign_in(); });
    EXPECT_EQ(account->state().value, (AccountState::Value{AccountState::Failed{AccountProblem::Local}}));
    EXPECT_EQ(sign_in_waits->pending(), 0u) << "nothing waits for a browser that never opened";
    EXPECT_TRUE(log.has(Level::Warn, kTarget, "sign-in failed: the browser could not be opened"));
    browser_opens = true;
    act([](Account& a) { a.sign_in(); });
    EXPECT_TRUE(account->state().is<AccountState::SigningIn>());
}

TEST_F(AccountFlowTest, OperationsActOnlyInTheirStates) {
    make_account(api.config());
    ASSERT_TRUE(account->state().is<AccountState::SignedOut>());
    act([](Account& a) {
        a.reopen_browser();
        a.reconnect();
        a.on_login_refused();
        a.cancel_sign_in();
    });
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(account->state().is<AccountState::SignedOut>());
    EXPECT_EQ(background->pending(), 0u);

    // Only a change notifies.
    EXPECT_EQ(notifications_during([](Account& a) {
                  a.set_state(AccountState{AccountState::Failed{AccountProblem::Offline}});
              }),
              1);
    EXPECT_EQ(notifications_during([](Account& a) {
                  a.set_state(AccountState{AccountState::Failed{AccountProblem::Offline}});
              }),
              0);
    EXPECT_EQ(notifications_during([](Account& a) {
                  a.set_state(AccountState{AccountState::Failed{AccountProblem::Refused}});
              }),
              1);
    EXPECT_EQ(notifications_during(
                  [](Account& a) { a.set_state(AccountState{AccountState::SignedIn{"A", "a@x"}}); }),
              1);
    EXPECT_EQ(notifications_during(
                  [](Account& a) { a.set_state(AccountState{AccountState::SignedIn{"A", "a@x"}}); }),
              0);
    EXPECT_EQ(notifications_during(
                  [](Account& a) { a.set_state(AccountState{AccountState::SignedIn{"A", "b@x"}}); }),
              1);

    // Refused while renewing fails does nothing; while signed in it signs out.
    act([](Account& a) { a.set_state(AccountState{AccountState::RenewFailed{AccountProblem::Offline}}); });
    act([](Account& a) { a.on_login_refused(); });
    EXPECT_TRUE(account->state().is<AccountState::RenewFailed>());
    platform::log::Capture log;
    act([](Account& a) {
        a.set_state(AccountState{AccountState::SignedIn{"A", "a@x"}});
        a.on_login_refused();
    });
    EXPECT_TRUE(account->state().is<AccountState::SignedOut>());
    EXPECT_TRUE(log.has(Level::Info, kTarget, "the API refused the login; signing out"));
}

TEST_F(AccountFlowTest, ASignInCancelsTheRestore) {
    start_with_stored("rt-stored");
    ASSERT_EQ(background->pending(), 1u) << "the restored login's profile load";
    act([](Account& a) { a.sign_in(); });
    // The restored login's answer came meanwhile and was dropped; the login itself was ended.
    EXPECT_TRUE(account->state().is<AccountState::SigningIn>());
    EXPECT_EQ(api.requests_to("/oauth/revoke"), 1);
    EXPECT_EQ(keychain->operations, std::vector<std::string>{"delete"});
}

TEST_F(AccountFlowTest, ASignInOrSignOutBeforeTheKeychainAnswersKeepsTheRestoreFromConfirmingIt) {
    const struct {
        const char* what;
        void (Account::*act)();
        std::size_t state;
    } cases[] = {
        {"a sign-in", &Account::sign_in, AccountState::Value(AccountState::SigningIn{}).index()},
        {"a sign-out", &Account::sign_out, AccountState::Value(AccountState::SignedOut{}).index()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keychain = std::make_shared<testing::FakeKeychain>();
        keychain->hold_reads = true;
        start_with_stored("rt-stored");
        ASSERT_EQ(keychain->held_reads.size(), 1u);
        act([&](Account& a) { (a.*c.act)(); });
        // The keychain's answer comes after: the login it holds is neither renewed nor applied.
        keychain->answer_held_reads();
        settle();
        EXPECT_EQ(state_index(), c.state);
        EXPECT_EQ(api.requests_to("/oauth/token"), 0);
        EXPECT_EQ(api.requests_to("/v1/storefront/profile"), 0);
        EXPECT_TRUE(keychain->operations.empty());
        // No session held the login yet, so none ended it: a finished sign-in writes over the entry.
        EXPECT_EQ(stored(), "rt-stored");
        account.reset();
    }
}

TEST_F(AccountFlowTest, ASignOutDuringTheRestoreEndsTheLoginItReadBack) {
    start_with_stored("rt-stored");
    ASSERT_EQ(background->pending(), 1u) << "the restored login's renewal and profile";
    act([](Account& a) { a.sign_out(); });
    // The restore's job ran meanwhile on a signed-out session: it renewed nothing and applied nothing.
    EXPECT_TRUE(account->state().is<AccountState::SignedOut>());
    EXPECT_FALSE(account->has_session());
    EXPECT_EQ(api.requests_to("/oauth/token"), 0);
    EXPECT_EQ(api.requests_to("/oauth/revoke"), 1);
    EXPECT_EQ(keychain->operations, std::vector<std::string>{"delete"});
    EXPECT_EQ(stored(), "(none)");
}

// The quit comes before the restore reached the issuer: its renewal never starts, so the quit has
// nothing to wait for and the stored login stays as it was for the next start. So does what the store
// answers once the quit has begun, whatever it holds.
TEST_F(AccountFlowTest, AQuitBeforeTheRestoresRenewalLeavesTheStoredLoginAsItWas) {
    const struct {
        const char* what;
        bool keychain_answers_later;  // else the renewal's job waits its turn on the background
        std::optional<std::string> secret;
        bool fail_reads;
    } cases[] = {
        {"the keychain answers once the quit has begun", true, "rt-stored", false},
        {"the renewal's turn comes once the quit has begun", false, "rt-stored", false},
        {"an unusable entry read back once the quit has begun", true, "", false},
        {"no entry read back once the quit has begun", true, std::nullopt, false},
        {"the store unreadable once the quit has begun", true, "rt-stored", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keychain = std::make_shared<testing::FakeKeychain>();
        keychain->hold_reads = c.keychain_answers_later;
        keychain->fail_reads = c.fail_reads;
        const int asked = api.requests_to("/oauth/token");
        start_with_stored(c.secret);
        framework::update([&] { account->begin_quit(); });
        keychain->answer_held_reads();
        if (c.keychain_answers_later) {
            // Nothing is queued for it: the quit's wait is not held by a background busy with other work.
            EXPECT_EQ(background->pending(), 0u) << "a renewal was queued";
            EXPECT_FALSE(account->has_pending_work()) << "the quit waits for the background to come to it";
        }
        settle();
        EXPECT_EQ(api.requests_to("/oauth/token"), asked) << "a renewal started";
        EXPECT_FALSE(account->has_pending_work());
        EXPECT_TRUE(account->state().is<AccountState::Restoring>())
            << "the restore was applied in the quit: now " << state_index();
        EXPECT_EQ(stored(), c.secret.value_or("(none)"));
        EXPECT_TRUE(keychain->operations.empty()) << "the store was changed";
        account.reset();
        framework::run_until_idle();
    }
}

using test_support::Gate;

// What comes back for the login once the quit has begun keeps it for the next start and does nothing
// else: the state stays, no profile is read, nothing is revoked or forgotten.
TEST_F(AccountFlowTest, WhatComesBackOnceTheQuitHasBegunKeepsTheLoginAndStartsNothing) {
    const struct {
        const char* what;
        bool signed_in;  // before the quit; else a sign-in exchanges its code
        bool issuer_refuses;
        const char* kept;
    } cases[] = {
        {"the code on its way as the quit begins comes back with a login", false, false, "rt-1"},
        {"the code on its way as the quit begins is refused", false, true, "(none)"},
        {"the API refuses the login", true, false, "rt-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keychain = std::make_shared<testing::FakeKeychain>();
        api.set_refuse_refresh(false);
        make_account(api.config());
        Gate issuer_answers;
        if (c.signed_in) {
            sign_in_through_browser();
            ASSERT_TRUE(account->state().is<AccountState::SignedIn>());
        } else {
            api.hold_token_answers(issuer_answers.passage());
            act([](Account& a) { a.sign_in(); });
        }
        const auto state = state_index();
        const auto operations = keychain->operations;
        const int revoked = api.requests_to("/oauth/revoke");
        const int profiles = api.requests_to("/v1/storefront/profile");
        api.set_refuse_refresh(c.issuer_refuses);
        // A sign-in's code is on its way to the issuer as the quit begins; its answer comes after.
        std::optional<std::thread> waits;
        if (!c.signed_in) {
            const auto before = api.server.arrived();
            waits.emplace([this] { sign_in_waits->run_all(); });
            testing::come_back_from_browser(opened.back(), api.server.url());
            const auto arrival_limit = std::chrono::steady_clock::now() + 20s;
            while (api.server.arrived() == before && std::chrono::steady_clock::now() < arrival_limit) {
                std::this_thread::sleep_for(10ms);
            }
            ASSERT_EQ(api.server.arrived(), before + 1) << "the code was not exchanged";
        }
        framework::update([&] { account->begin_quit(); });
        if (c.signed_in) {
            framework::update([&] { account->on_login_refused(); });
        } else {
            issuer_answers.open();
            waits->join();
        }
        // The outcome, on the main thread; whatever it started is still on the background.
        ASSERT_TRUE(framework::run_until_idle());
        EXPECT_EQ(state_index(), state) << "the account acted on what came back";
        EXPECT_EQ(background->pending(), 0u) << "something was started: a profile read, a revocation";
        settle();
        EXPECT_EQ(api.requests_to("/oauth/revoke"), revoked) << "the login was revoked";
        EXPECT_EQ(api.requests_to("/v1/storefront/profile"), profiles);
        EXPECT_EQ(stored(), c.kept) << "the login is kept for the next start";
        if (c.signed_in) {
            EXPECT_EQ(keychain->operations, operations) << "the store was changed";
        }
        account.reset();
        framework::run_until_idle();
    }
}

TEST_F(AccountFlowTest, QuittingWaitsForARotationToBeStored) {
    // The profile load renews on a real thread, held back until the application quits: the rotated
    // token can only be stored if the quit itself waits for it.
    auto pool = std::make_shared<framework::ThreadPool>("profile", 1);
    Gate gate;
    pool->post([passage = gate.passage()] { passage.wait(); });
    // The gate opens first; then the owner's quit: the wait, and the end of what is left.
    QObject watch;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &watch, [&gate] { gate.open(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &watch, [this] {
        account->finish_pending_work(3s);
        account->end_requests();
    });
    const AccountServices services{keychain, [](const std::string&) { return true; }, pool, sign_in_waits,
                                   &time};
    keychain->entries[api.server.url() + "/oauth#tavix"] = StoredEntry{"tavix", "rt-stored"};
    framework::update([&] { account = std::make_unique<Account>(api.config(), services, nullptr); });
    ASSERT_TRUE(framework::run_until_idle());
    ASSERT_TRUE(account->has_pending_work()) << "the restored login is being renewed";
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_EQ(api.requests_to("/oauth/token"), 1);
    EXPECT_EQ(keychain->operations, std::vector<std::string>{"write rt-1"});
    EXPECT_FALSE(account->has_pending_work());
    account.reset();
}

// The browser is back and the issuer holds its answer to the code when the quit begins: the quit's wait
// takes the login the issuer gives (the code is spent) and stores it, and nothing starts on it.
TEST_F(AccountFlowTest, AQuitDuringTheCodeExchangeWaitsForItAndStoresTheLogin) {
    make_account(api.config());
    Gate issuer_answers;
    api.hold_token_answers(issuer_answers.passage());
    act([](Account& a) { a.sign_in(); });
    ASSERT_EQ(opened.size(), 1u);
    const auto before = api.server.arrived();
    std::thread waits([this] { sign_in_waits->run_all(); });
    testing::come_back_from_browser(opened[0], api.server.url());
    const auto arrival_limit = std::chrono::steady_clock::now() + 20s;
    while (api.server.arrived() == before && std::chrono::steady_clock::now() < arrival_limit) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(api.server.arrived(), before + 1) << "the code was not exchanged";
    // The owner's quit; the issuer answers once its wait has begun.
    framework::update([&] {
        account->begin_quit();
        QTimer::singleShot(0, qApp, [&issuer_answers] { issuer_answers.open(); });
        account->finish_pending_work(20s);
        account->end_requests();
    });
    waits.join();
    settle();
    EXPECT_EQ(keychain->operations, std::vector<std::string>{"write rt-1"}) << "the login was not stored";
    EXPECT_EQ(api.requests_to("/v1/storefront/profile"), 0) << "the profile was read in the quit";
    EXPECT_TRUE(account->state().is<AccountState::SigningIn>()) << "now " << state_index();
}

// A sign-in still waiting for the browser when the quit begins ends at once: the quit does not wait for it.
TEST_F(AccountFlowTest, AQuitWhileTheBrowserIsAwayEndsTheSignInWithoutWaitingForIt) {
    make_account(api.config());
    act([](Account& a) { a.sign_in(); });
    std::thread waits([this] { sign_in_waits->run_all(); });
    framework::update([&] {
        account->begin_quit();
        account->finish_pending_work(20s);
    });
    EXPECT_FALSE(account->has_pending_work()) << "the quit waited for the browser";
    EXPECT_EQ(api.requests_to("/oauth/token"), 0);
    EXPECT_TRUE(keychain->operations.empty());
    // Gone, the account ends a wait still going on.
    account.reset();
    waits.join();
}

TEST_F(AccountFlowTest, AStoredLoginIsConfirmedWhileTheMainThreadRunsNothingAndTakenAtOnce) {
    // The main thread passes no event here, as while a window is being made: the read, the renewal and
    // the profile go on all the same, and settling applies them within the call.
    auto pool = std::make_shared<framework::ThreadPool>("profile", 1);
    const AccountServices services{keychain, [](const std::string&) { return true; }, pool, sign_in_waits,
                                   &time};
    keychain->entries[api.server.url() + "/oauth#tavix"] = StoredEntry{"tavix", "rt-stored"};
    framework::update([&] { account = std::make_unique<Account>(api.config(), services, nullptr); });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (account->state().is<AccountState::Restoring>() && std::chrono::steady_clock::now() < deadline) {
        framework::update([&] { account->settle_restore(); });
        if (account->state().is<AccountState::Restoring>()) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(account->state().is<AccountState::SignedIn>()) << "still " << state_index();
    EXPECT_TRUE(account->has_session());
    // The answer that reaches the main thread afterwards finds nothing left to do.
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_TRUE(account->state().is<AccountState::SignedIn>());
    EXPECT_EQ(api.requests_to("/v1/storefront/profile"), 1);
    EXPECT_EQ(keychain->operations, std::vector<std::string>{"write rt-1"});
    account.reset();
}

TEST_F(AccountFlowTest, AfterTheQuitWaitTheRequestsStillHeldEnd) {
    const struct {
        const char* what;
        const char* method;
        const char* held;
        std::size_t held_request;  // which request of the run is the held one
        std::vector<std::string> operations;
    } cases[] = {
        {"the restore's renewal", "POST", "/oauth/token", 1, {}},
        {"the profile after a renewal", "GET", "/v1/storefront/profile", 2, {"write rt-peer"}},
    };
    for (const auto& c : cases) {
        // The issuer or the API holds its answer far longer than any quit may take.
        loopback_server::Server peer;
        peer.on("POST", "/oauth/token",
                {.body = R"({"access_token":"at-peer","refresh_token":"rt-peer","expires_in":3600})"});
        peer.on(c.method, c.held, {.head_delay = 60s});
        const ApiConfig config{peer.url(), peer.url("/v1/storefront"), "tavix"};
        keychain = std::make_shared<testing::FakeKeychain>();
        keychain->entries[peer.url() + "/oauth#tavix"] = StoredEntry{"tavix", "rt-stored"};
        auto pool = std::make_shared<framework::ThreadPool>("profile", 1);
        const AccountServices services{keychain, [](const std::string&) { return true; }, pool, sign_in_waits,
                                       &time};
        framework::update([&] { account = std::make_unique<Account>(config, services, nullptr); });
        ASSERT_TRUE(framework::run_until_idle());
        // Only once the held request has arrived has everything before it (the renewal) been answered,
        // however slow this machine is.
        const auto arrival_limit = std::chrono::steady_clock::now() + 20s;
        while (peer.arrived() < c.held_request && std::chrono::steady_clock::now() < arrival_limit) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(peer.arrived(), c.held_request) << c.what;
        account->finish_pending_work(300ms);
        ASSERT_TRUE(account->has_pending_work()) << c.what << " is held";
        account->end_requests();
        account->finish_pending_work(20s);
        EXPECT_FALSE(account->has_pending_work()) << c.what;
        EXPECT_EQ(keychain->operations, c.operations) << c.what;
        account.reset();
        pool.reset();
        framework::run_until_idle();
    }
}

}  // namespace
}  // namespace feature_account
