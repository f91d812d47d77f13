/*
 * Runs a real account on fakes for the keychain, the issuer, the browser and the clock. Its jobs
 * go to two executors that run only when the test says so, which lets a test stop between the
 * steps of a sign-in. A test calls make_account first, then changes the account through act or
 * sign_in_through_browser, which both settle before they return.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "feature_account/account.h"
#include "feature_account/testing/fake_issuer.h"
#include "feature_account/testing/fake_keychain.h"
#include "framework/executor.h"
#include "framework/main_thread.h"
#include "framework/timers.h"
#include "platform/http/client.h"
#include "platform/http/form.h"
#include "test_support/fake_time.h"
#include "test_support/manual_executor.h"
#include "ui_kit/i18n/translations.h"

namespace feature_account::testing {

class AccountTest : public ::testing::Test {
protected:
    void SetUp() override { ui_kit::i18n::install(core_i18n::Language::EnUs); }
    void TearDown() override {
        // The account goes first, then the main-thread work still queued is run, so nothing is
        // left over for the next test.
        account.reset();
        framework::run_until_idle();
    }

    void make_account(std::optional<ApiConfig> config) {
        AccountServices services;
        services.keychain = keychain;
        services.open_url = [this](const std::string& url) {
            opened.push_back(url);
            // A test sets this to false to play a system where no browser opens.
            return browser_opens;
        };
        services.background = background;
        // Kept apart from the background jobs because settle() does not run it: a sign-in can stay
        // waiting for the browser while all other work finishes.
        services.sign_in_waits = sign_in_waits;
        services.clock = &time;
        framework::update([&] { account = std::make_unique<Account>(std::move(config), services, nullptr); });
        framework::run_until_idle();
    }
    // Runs the background jobs and the main-thread results they post until both are done.
    void settle() { ASSERT_TRUE(test_support::settle({background.get()})) << "never settled"; }
    // Signs in as far as the browser: the sign-in's wait on a thread of its own while the test plays the
    // browser's return, then the token exchange and the profile load.
    void sign_in_through_browser() {
        act([](Account& a) { a.sign_in(); });
        ASSERT_FALSE(opened.empty());
        std::thread waits([this] { sign_in_waits->run_all(); });
        come_back_from_browser(opened.back(), api.server.url());
        // Joined before settling, so whatever the wait hands on is already queued when settle()
        // looks for work.
        waits.join();
        settle();
    }
    // What the body started has settled on return, so a test can check the result on its next
    // line.
    template <typename Body>
    void act(Body body) {
        framework::update([&] { body(*account); });
        settle();
    }
    [[nodiscard]] std::size_t state_index() const { return account->state().value.index(); }
    [[nodiscard]] std::string stored() const {
        const auto found = keychain->entries.find(account->keychain_target());
        // A missing entry reads as a word of its own, so a failed comparison shows that nothing
        // was stored.
        return found == keychain->entries.end() ? "(none)" : found->second.secret;
    }

    test_support::FakeTime time;
    FakeIssuerAndApi api;
    std::shared_ptr<FakeKeychain> keychain = std::make_shared<FakeKeychain>();
    std::shared_ptr<test_support::ManualExecutor> background =
        std::make_shared<test_support::ManualExecutor>();
    std::shared_ptr<test_support::ManualExecutor> sign_in_waits =
        std::make_shared<test_support::ManualExecutor>();
    std::vector<std::string> opened;
    bool browser_opens = true;
    // Declared last and so destroyed first, before the fakes it uses.
    std::unique_ptr<Account> account;
};

}  // namespace feature_account::testing
