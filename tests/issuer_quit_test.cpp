// The real program against a real OAuth issuer whose access tokens last 4 s, its login in a private
// keyring (run under tools/test-env/with-keyring): a quit while a renewal is at the issuer keeps the login,
// and starts nothing on a login that comes back meanwhile.
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "core_session/oauth_client.h"
#include "core_session/sign_in.h"
#include "oidc_test_provider/browser.h"
#include "oidc_test_provider/provider.h"
#include "program.h"
#include "skips.h"
#include "stored_login.h"
#include "x_display.h"

namespace process_tests {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kQuickPace{300};

class IssuerQuitTest : public ::testing::Test {
protected:
    // A login of the issuer's as an earlier sign-in left it: its refresh token, or empty.
    [[nodiscard]] std::string sign_in() const {
        const core_session::OAuthClient oauth(issuer.issuer(), issuer.resource(), "tavix",
                                              "issuer-quit-test");
        auto pending = core_session::begin_sign_in(oauth);
        if (!pending) return {};
        std::thread browser([url = pending->url] { (void)oidc_test_provider::Browser().sign_in(url); });
        const std::atomic<bool> cancel = false;
        auto tokens = std::move(*pending).finish(oauth, "<p>ok</p>", cancel, 60s);
        browser.join();
        return tokens && tokens->refresh_token ? *tokens->refresh_token : std::string();
    }
    void store_login(const std::string& refresh_token) const {
        ASSERT_TRUE(process_tests::store_login(issuer.issuer(), refresh_token));
    }
    [[nodiscard]] std::string stored_login() const { return process_tests::stored_login(issuer.issuer()); }
    [[nodiscard]] QProcessEnvironment issuer_environment() const {
        QProcessEnvironment env;
        env.insert("TAVIX_AUTH_ISSUER", QString::fromStdString(issuer.issuer()));
        env.insert("TAVIX_API_RESOURCE", QString::fromStdString(issuer.resource()));
        env.insert("TAVIX_API_POLL_MS", QString::number(kQuickPace.count()));
        return env;
    }
    static bool signed_in(const Profile& profile) {
        return profile.log_text().find("signed in") != std::string::npos;
    }
    // A start of the program keeps the login: its renewal at the issuer takes the token the keyring holds.
    void expect_the_next_start_signed_in(const XDisplay& display) const {
        Profile again;
        Program program(again, {}, display.environment(issuer_environment()));
        ASSERT_FALSE(wait_for_windows(display.name(), program, again).empty()) << again.log_text();
        const auto ended = [&] {
            return again.log_text().find("the server ended this login") != std::string::npos;
        };
        ASSERT_TRUE(eventually([&] { return signed_in(again) || ended(); }, 30s)) << again.log_text();
        EXPECT_FALSE(ended()) << again.log_text();
        EXPECT_TRUE(signed_in(again)) << again.log_text();
        ASSERT_TRUE(quit_from_window(display.name(), program, QuitBy::CtrlQ));
        EXPECT_EQ(program.wait_for_exit(20s), 0) << program.standard_error() << again.log_text();
    }

    oidc_test_provider::Provider issuer{{.access_token_life = 4s}};
};

TEST_F(IssuerQuitTest, CtrlQWhileTheSourcesRenewalIsAtTheIssuerKeepsTheRotatedLogin) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    const auto first = sign_in();
    ASSERT_FALSE(first.empty()) << "no login from the issuer";
    store_login(first);
    std::string renewed;
    {
        Profile profile;
        Program program(profile, {}, display.environment(issuer_environment()));
        const auto windows = wait_for_windows(display.name(), program, profile);
        ASSERT_FALSE(windows.empty()) << program.standard_error() << profile.log_text();
        ASSERT_TRUE(eventually([&] { return signed_in(profile); }, 30s)) << profile.log_text();

        // The restore's renewal is done; the next one is the API source's, 2 s into a 4 s token. Its
        // answer is made, the refresh token rotated at the issuer, and held back.
        issuer.hold_token_answers();
        ASSERT_TRUE(eventually([&] { return issuer.held_token_answers() == 1; }, 20s)) << profile.log_text();
        // The token being renewed, stored when the answer before gave it.
        renewed = stored_login();
        ASSERT_TRUE(xdotool(display.name(), {"windowfocus", "--sync", QString::number(windows.front())}));
        ASSERT_TRUE(xdotool(display.name(), {"key", "ctrl+q"}));
        // The quit's first step removes the instance socket: the answer goes out only once it is under way.
        ASSERT_TRUE(
            eventually([&] { return !program.running() || !std::filesystem::exists(profile.socket_path()); },
                       kAnswerLimit));
        issuer.release_token_answers();
        EXPECT_EQ(program.wait_for_exit(20s), 0) << program.standard_error() << profile.log_text();
    }
    ASSERT_FALSE(renewed.empty());
    EXPECT_NE(stored_login(), renewed) << "the keyring holds the rotated token";
    expect_the_next_start_signed_in(display);
}

// The restore's renewal is held: the quit waits for its answer and stores the rotated token, but the login
// that comes back in the wait starts nothing, the API asked nothing, and the program ends soon after.
TEST_F(IssuerQuitTest, AQuitDuringTheRestoresRenewalStoresItsTokenAndAsksTheApiNothing) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    for (const bool by_signal : {false, true}) {
        const char* how = by_signal ? "SIGTERM" : "Ctrl+Q";
        SCOPED_TRACE(how);
        const auto first = sign_in();
        ASSERT_FALSE(first.empty()) << "no login from the issuer";
        store_login(first);
        issuer.hold_token_answers();
        {
            Profile profile;
            Program program(profile, {}, display.environment(issuer_environment()));
            const auto windows = wait_for_windows(display.name(), program, profile);
            ASSERT_FALSE(windows.empty()) << program.standard_error() << profile.log_text();
            ASSERT_TRUE(eventually([&] { return issuer.held_token_answers() == 1; }, 20s))
                << profile.log_text();
            const int api_calls = issuer.api_requests();
            if (by_signal) {
                ASSERT_EQ(kill(static_cast<pid_t>(program.pid()), SIGTERM), 0);
            } else {
                ASSERT_TRUE(
                    xdotool(display.name(), {"windowfocus", "--sync", QString::number(windows.front())}));
                ASSERT_TRUE(xdotool(display.name(), {"key", "ctrl+q"}));
            }
            const auto told = Clock::now();
            // The quit's first step removes the instance socket: the answer goes out only once it is under
            // way.
            ASSERT_TRUE(eventually(
                [&] { return !program.running() || !std::filesystem::exists(profile.socket_path()); },
                kAnswerLimit));
            ASSERT_TRUE(program.running()) << "the quit did not wait for the renewal";
            issuer.release_token_answers();
            const auto answered = Clock::now();
            EXPECT_EQ(program.wait_for_exit(20s), 0) << program.standard_error() << profile.log_text();
            const auto ended = Clock::now();
            EXPECT_EQ(issuer.api_requests(), api_calls) << "the API was asked something after the quit\n"
                                                        << profile.log_text();
            const auto ms = [](Clock::duration d) {
                return static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
            };
            std::printf(
                "%s: the program ended %lld ms after the quit was asked for, %lld ms after the issuer's "
                "answer\n",
                how, ms(ended - told), ms(ended - answered));
        }
        EXPECT_NE(stored_login(), first) << "the keyring holds the rotated token";
        expect_the_next_start_signed_in(display);
    }
}

}  // namespace
}  // namespace process_tests
