// The Shell over the real API-backed source, the account's real session and the storefront world on
// loopback: the stored login comes back, the conversation opens, a send the API answered with
// nonsense stays failed until retry sends it once, and a quit keeps what a renewal on its way rotated,
// waits for it no longer than its cap, and starts nothing on a login that comes back meanwhile.
#include <future>
#include <thread>

#include "app/shell/tests/shell_fixture.h"
#include "core_guilds_api/api_source.h"
#include "core_guilds_api/refresh_threads.h"
#include "loopback_world/world.h"
#include "platform/http/client.h"
#include "test_support/gate.h"

namespace app::shell::testing {
namespace {

using core_guilds::SendState;
using feature_account::AccountState;
using namespace std::chrono_literals;

// How long the quit waits for the login's renewals, by the Shell's clock.
constexpr auto kLoginWaitCap = 3s;

class ApiWorldShellTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        const feature_account::ApiConfig config{world.issuer(), world.resource(), "tavix"};
        auto s = api_start(config);
        keychain->entries[config.issuer + "/oauth#tavix"] = {
            "tavix", std::string(loopback_world::World::kRefreshToken)};
        s.api_source_factory =
            [](std::unique_ptr<core_guilds_api::BackendProvider> provider, const std::string& name,
               std::shared_ptr<core_guilds_api::VoiceEngine>) -> std::shared_ptr<core_guilds::Source> {
            return std::make_shared<core_guilds_api::ApiSource>(std::move(provider), name, 0);
        };
        make_shell(1200, std::move(s), false);
        wait_until([&] { return !shell->messages_view().rows().empty(); });
    }
    [[nodiscard]] std::optional<SendState> delivery_of(const char* id) const {
        const auto& rows = shell->messages_view().rows();
        const auto row = std::ranges::find(rows, core_guilds::MessageId(id), &core_guilds::Message::id);
        if (row == rows.end()) return std::nullopt;
        return row->send_state;
    }
    [[nodiscard]] long written(const std::string& text) const {
        const auto messages = world.data().guilds.at(0).messages;
        return std::ranges::count(messages, text, &loopback_world::Message::content);
    }

    loopback_world::World world;
};

// The program's start: the account is made first and its stored login confirmed before the window is.
class ApiWorldHeadStartTest : public ShellTest {
protected:
    loopback_world::World world;
};

TEST_F(ApiWorldHeadStartTest, ALoginConfirmedBeforeTheShellIsMadeHasTheServersReadFromItsConstruction) {
    const feature_account::ApiConfig config{world.issuer(), world.resource(), "tavix"};
    auto s = api_start(config);
    keychain->entries[config.issuer + "/oauth#tavix"] = {"tavix",
                                                         std::string(loopback_world::World::kRefreshToken)};
    int made = 0;
    s.api_source_factory =
        [&made](std::unique_ptr<core_guilds_api::BackendProvider> provider, const std::string& name,
                std::shared_ptr<core_guilds_api::VoiceEngine>) -> std::shared_ptr<core_guilds::Source> {
        ++made;
        return std::make_shared<core_guilds_api::ApiSource>(std::move(provider), name, 0);
    };
    QObject owner;
    Shell::make_account(s, &owner);
    // The renewal and the profile, as a pool's thread runs them while the window is made; their answer
    // has not reached the main thread.
    background->run_all();
    ASSERT_EQ(world.arrived("/v1/storefront/profile"), 1u);
    make_shell(1200, std::move(s), false);
    EXPECT_EQ(shell->account().state().value,
              (AccountState::Value{AccountState::SignedIn{"Ana Souza", "ana@example.com"}}));
    EXPECT_EQ(made, 1) << "the API source is attached by the Shell's construction";
    EXPECT_EQ(background->pending(), 1u) << "the first reading is under way";
    wait_until([&] { return !shell->messages_view().rows().empty(); });
    EXPECT_EQ(shell->open_server(), core_guilds::ServerId("g-book"));
    EXPECT_EQ(made, 1);
}

TEST_F(ApiWorldShellTest, TheStoredLoginOpensTheWorldsFirstServer) {
    EXPECT_EQ(shell->account().state().value,
              (AccountState::Value{AccountState::SignedIn{"Ana Souza", "ana@example.com"}}));
    EXPECT_EQ(shell->open_server(), core_guilds::ServerId("g-book"));
    EXPECT_EQ(shell->messages_view().channel(), core_guilds::ChannelId("general"));
    EXPECT_EQ(shell->messages_view().rows().back().id, core_guilds::MessageId("m8"));
    for (const auto& token : world.bearer_tokens()) EXPECT_TRUE(token.starts_with("at-world-")) << token;
}

TEST_F(ApiWorldShellTest, SigningInAgainAtTheWorldAsksNothing) {
    framework::update([&] { shell->account().sign_out(); });
    wait_until([&] { return shell->account().state().is<AccountState::SignedOut>(); });
    in_update([&] { shell->account().sign_in(); });
    ASSERT_FALSE(opened.empty());
    // The browser: the world sends it straight back to the program's listener.
    const auto browser = platform::http::Client::create({.user_agent = "browser", .max_redirects = 1});
    ASSERT_TRUE(browser);
    const auto page = browser->send({.url = opened.back()});
    ASSERT_TRUE(page) << page.error().text;
    EXPECT_EQ(page->status, 200);
    wait_until([&] { return shell->account().state().is<AccountState::SignedIn>(); });
    wait_until([&] { return !shell->messages_view().rows().empty(); });
}

TEST_F(ApiWorldShellTest, ASendAnsweredWithNonsenseStaysFailedAndRetrySendsItOnce) {
    const std::string route = "/v1/storefront/guilds/g-book/channels/general/messages";
    world.fault("POST", route, {.body = "<html>busy</html>", .content_type = "text/html"});
    in_update([&] {
        shell->messages_view().set_channel_draft("uma vez só");
        shell->messages_view().submitChannel();
    });
    wait_until([&] { return delivery_of("local-1") == SendState::Failed; });
    EXPECT_EQ(written("uma vez só"), 0);

    world.clear_fault("POST", route);
    in_update([&] { shell->messages_view().retryMessage("local-1"); });
    wait_until([&] { return !delivery_of("local-1"); });
    EXPECT_EQ(written("uma vez só"), 1);
    EXPECT_EQ(shell->messages_view().rows().back().text, "uma vez só");
    EXPECT_EQ(shell->messages_view().rows().back().send_state, SendState::Sent);
}

// An issuer beside the world, handing out the world's access tokens to last 2 s, so the API source's
// thread renews every second; from `hold` on, each token request waits until `release` and answers
// refresh token "rt-rotated".
class HoldingIssuer {
public:
    explicit HoldingIssuer(loopback_world::World& world) {
        server_.routes().Post(
            "/oauth/token", [this, &world](const httplib::Request&, httplib::Response& response) {
                std::shared_future<void> held;
                std::string refresh_token = "rt-rotated";
                {
                    const std::lock_guard lock(mutex_);
                    if (holding_) {
                        ++held_;
                        held = gate_.passage();
                    } else {
                        refresh_token = last_answered_ = "rt-" + std::to_string(++answered_);
                    }
                }
                if (held.valid()) held.wait();
                response.set_content(R"({"access_token":")" + world.issue_access_token() +
                                         R"(","refresh_token":")" + refresh_token +
                                         R"(","expires_in":2,"token_type":"Bearer"})",
                                     "application/json");
            });
    }
    [[nodiscard]] std::string url() const { return server_.url(); }
    void hold() {
        const std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void release() { gate_.open(); }
    [[nodiscard]] int held() const {
        const std::lock_guard lock(mutex_);
        return held_;
    }
    // The refresh token of the last answer given before the hold.
    [[nodiscard]] std::string last_answered() const {
        const std::lock_guard lock(mutex_);
        return last_answered_;
    }

private:
    loopback_server::Server server_;
    test_support::Gate gate_;  // opened before the server stops, so no request stays held
    mutable std::mutex mutex_;
    bool holding_ = false;
    int held_ = 0;
    int answered_ = 0;
    std::string last_answered_;
};

TEST_F(ShellTest, AQuitDuringTheSourcesRenewalWaitsForItsTokenThenEndsTheRequestsAndTheThreads) {
    const struct {
        const char* what;
        bool issuer_answers;  // during the quit's wait; else never
    } cases[] = {
        {"the issuer answers during the quit", true},
        {"the issuer never answers: the cap ends the quit", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loopback_world::World world;
        HoldingIssuer issuer(world);
        const feature_account::ApiConfig config{issuer.url(), world.resource(), "tavix"};
        auto s = api_start(config);
        const auto stored = [&] { return keychain->entries.at(config.issuer + "/oauth#tavix").secret; };
        s.api_source_factory =
            [](std::unique_ptr<core_guilds_api::BackendProvider> provider, const std::string& name,
               std::shared_ptr<core_guilds_api::VoiceEngine>) -> std::shared_ptr<core_guilds::Source> {
            return std::make_shared<core_guilds_api::ApiSource>(
                std::move(provider), name, 0, core_guilds_api::RefreshTiming{.interval = 50ms});
        };
        // What the keychain held when the quit came to the source's threads.
        std::vector<std::string> at_source_threads;
        s.wait_for_source_threads = [&](std::chrono::milliseconds) { at_source_threads.push_back(stored()); };
        // Before the program's own handler; posted, so it runs only if the quit passes events while it
        // waits. Then the API is tried, and the issuer may answer.
        // Else the cap, on the Shell's clock: turned to just under it, the quit still waits; at it, the
        // quit goes on.
        std::optional<feature_account::ApiAccess> access;
        std::optional<bool> api_asked_in_the_wait;
        std::optional<bool> waits_just_under_the_cap;
        // Asked only if the quit still passes events after its cap on the Shell's clock was reached.
        bool waited_at_the_cap = false;
        bool outlasted_the_cap = false;
        QObject watch;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &watch, [&] {
            QTimer::singleShot(0, &watch, [&] {
                const auto asked = world.arrived("/v1/storefront/profile");
                (void)access->client.profile();
                api_asked_in_the_wait = world.arrived("/v1/storefront/profile") > asked;
                if (c.issuer_answers) {
                    issuer.release();
                    return;
                }
                time.advance(kLoginWaitCap - 1ms);
                QTimer::singleShot(0, &watch, [&] {
                    waits_just_under_the_cap = at_source_threads.empty();
                    time.advance(1ms);
                    // The cap fired within that turn: a quit on its timers ends its wait before the next.
                    QTimer::singleShot(0, &watch, [&] { waited_at_the_cap = at_source_threads.empty(); });
                    // Still waiting well after: the quit is let go, late, so the test fails instead of
                    // hanging.
                    QTimer::singleShot(10s, &watch, [&] {
                        if (!at_source_threads.empty()) return;
                        outlasted_the_cap = true;
                        time.advance(1h);
                    });
                });
            });
        });
        // The account first, as the program makes it, on the machine's clock that the source's thread reads.
        s.clock = &framework::system_clock();
        QObject owner;
        Shell::make_account(s, &owner);
        s.clock = &time;
        make_shell(1200, std::move(s), false);
        wait_until([&] { return !shell->messages_view().rows().empty(); });
        access = shell->account().api_access();
        ASSERT_TRUE(access);

        // The main thread runs nothing from here to the quit: the renewal held is the source thread's.
        issuer.hold();
        const auto arrival_limit = std::chrono::steady_clock::now() + 20s;
        while (issuer.held() == 0 && std::chrono::steady_clock::now() < arrival_limit) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(issuer.held(), 1) << "the source's renewal reached the issuer";
        const auto readings = world.arrived("/v1/storefront/guilds");
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();

        EXPECT_EQ(api_asked_in_the_wait, std::optional(false)) << "the API's calls end before the wait";
        if (!c.issuer_answers) {
            EXPECT_EQ(waits_just_under_the_cap, std::optional(true))
                << "just under its cap the quit still waits for the renewal";
            EXPECT_FALSE(waited_at_the_cap)
                << "the quit still waited once the Shell's clock reached its cap: the cap runs on "
                   "another clock, or is longer";
            EXPECT_FALSE(outlasted_the_cap) << "the quit's wait for the login went on past its cap";
        }
        const std::string kept = c.issuer_answers ? "rt-rotated" : issuer.last_answered();
        EXPECT_EQ(stored(), kept);
        EXPECT_EQ(at_source_threads, std::vector<std::string>{kept}) << "after the login's wait, once";
        EXPECT_EQ(world.arrived("/v1/storefront/guilds"), readings)
            << "the API is asked nothing after the renewal";
        shell.reset();
        window.reset();
        framework::run_until_idle();
    }
}

// The account's renewals and profile reads on a thread of their own; the Shell's reads on the
// fixture's stand-in, so a read asked for shows as pending.
class QuitDuringALoginTest : public ShellTest {
protected:
    // Waits until the account's one thread has finished what it was doing: its outcome is posted here.
    void drain_account_thread() {
        std::promise<void> done;
        account_thread->post([&done] { done.set_value(); });
        done.get_future().wait();
    }

    std::shared_ptr<framework::ThreadPool> account_thread =
        std::make_shared<framework::ThreadPool>("account", 1);
};

TEST_F(QuitDuringALoginTest, ALoginThatComesBackDuringTheQuitIsStoredAndStartsNothing) {
    const struct {
        const char* what;
        bool stored;  // a login is stored, else the person signs in through the browser
        const char* method;
        const char* held;
        bool answered_first;  // as the quit begins: its outcome is on its way to the main thread
    } cases[] = {
        {"the restore's renewal held at the issuer", true, "POST", "/oauth/token", false},
        {"the restore's profile read held", true, "GET", "/v1/storefront/profile", false},
        {"a sign-in's profile read held", false, "GET", "/v1/storefront/profile", false},
        {"the restore's outcome on its way", true, "POST", "/oauth/token", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(core_guilds_api::wait_for_refresh_threads(std::chrono::steady_clock::now() + 20s));
        loopback_world::World world;
        world.hold(c.method, c.held);
        const feature_account::ApiConfig config{world.issuer(), world.resource(), "tavix"};
        auto s = api_start(config);
        const std::string target = config.issuer + "/oauth#tavix";
        if (c.stored) {
            keychain->entries[target] = {"tavix", std::string(loopback_world::World::kRefreshToken)};
        } else {
            keychain->entries.erase(target);
        }
        int made = 0;
        s.api_source_factory =
            [&made](std::unique_ptr<core_guilds_api::BackendProvider> provider, const std::string& name,
                    std::shared_ptr<core_guilds_api::VoiceEngine>) -> std::shared_ptr<core_guilds::Source> {
            ++made;
            return std::make_shared<core_guilds_api::ApiSource>(
                std::move(provider), name, 0, core_guilds_api::RefreshTiming{.interval = 50ms});
        };
        // What the quit leaves for its wait on the source's threads.
        std::optional<int> made_at_the_threads_wait;
        std::optional<bool> no_thread_at_the_threads_wait;
        s.wait_for_source_threads = [&](std::chrono::milliseconds) {
            made_at_the_threads_wait = made;
            no_thread_at_the_threads_wait =
                core_guilds_api::wait_for_refresh_threads(std::chrono::steady_clock::now());
        };
        // Before the Shell's own handler: the answer comes once the quit has begun, and its wait meets the
        // outcome it was for.
        std::size_t api_calls_at_the_quit = 0;
        std::size_t reads_at_the_quit = 0;
        std::size_t timers_at_the_quit = 0;
        std::optional<std::size_t> state_at_the_quit;  // which of the account's states
        const auto answer = [&] {
            world.release(c.method, c.held);
            drain_account_thread();
        };
        QObject watch;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &watch, [&] {
            if (c.answered_first) answer();
            api_calls_at_the_quit = world.storefront_requests();
            reads_at_the_quit = background->pending();
            timers_at_the_quit = time.pending_timers();
            state_at_the_quit = shell->account().state().value.index();
            if (!c.answered_first) QTimer::singleShot(0, &watch, answer);
        });
        s.background = account_thread;
        QObject owner;
        Shell::make_account(s, &owner);
        s.background = background;
        make_shell(1200, std::move(s), false);
        if (!c.stored) {
            wait_until([&] { return shell->account().state().is<AccountState::SignedOut>(); });
            in_update([&] { shell->account().sign_in(); });
            ASSERT_FALSE(opened.empty());
            // The browser: the world sends it straight back to the program's listener.
            const auto browser =
                platform::http::Client::create({.user_agent = "browser", .max_redirects = 1});
            ASSERT_TRUE(browser);
            const auto page = browser->send({.url = opened.back()});
            ASSERT_TRUE(page) << page.error().text;
        }
        wait_until([&] { return world.held(c.method, c.held) == 1; });
        ASSERT_EQ(made, 0);

        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        // Should the quit have ended first, the outcome still comes, later.
        answer();
        ASSERT_TRUE(framework::run_until_idle());

        EXPECT_EQ(keychain->entries.at(target).secret, "rt-world-1") << "the login is stored";
        EXPECT_EQ(world.storefront_requests(), api_calls_at_the_quit) << "the API was asked something";
        EXPECT_EQ(background->pending(), reads_at_the_quit) << "a reading was asked for";
        EXPECT_EQ(time.pending_timers(), timers_at_the_quit) << "a timer was started";
        EXPECT_EQ(shell->account().state().value.index(), state_at_the_quit)
            << "the account acted on what came back";
        EXPECT_EQ(made, 0) << "an API source was made";
        EXPECT_EQ(made_at_the_threads_wait, std::optional(0));
        EXPECT_EQ(no_thread_at_the_threads_wait, std::optional(true))
            << "a refresh thread was left for the quit's wait on the source's threads";
        shell.reset();
        window.reset();
        framework::run_until_idle();
    }
}

}  // namespace
}  // namespace app::shell::testing
