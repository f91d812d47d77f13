// The real program against a real OAuth issuer whose access tokens last 4 s, its login in a private
// keyring (run under tools/test-env/with-keyring): a quit while a renewal or a sign-in's code exchange is at
// the issuer keeps the login, and starts nothing on a login that comes back meanwhile.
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
#include "screens.h"
#include "skips.h"
#include "stored_login.h"
#include "test_support/temp_dir.h"
#include "x_display.h"

namespace process_tests {
namespace {

namespace fs = std::filesystem;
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
    // Ctrl+Q to the window, or SIGTERM to the process.
    static void ask_to_quit(const XDisplay& display, const Program& program, unsigned long window,
                            bool by_signal) {
        if (by_signal) {
            ASSERT_EQ(kill(static_cast<pid_t>(program.pid()), SIGTERM), 0);
            return;
        }
        ASSERT_TRUE(xdotool(display.name(), {"windowfocus", "--sync", QString::number(window)}));
        ASSERT_TRUE(xdotool(display.name(), {"key", "ctrl+q"}));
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

// The person is back from the browser and the program is exchanging the code at the issuer, which holds its
// answer (the code spent, the login made) when the quit comes: the quit waits for the answer and stores the
// login, asks the API nothing on it, and the next start is signed in.
TEST_F(IssuerQuitTest, AQuitDuringTheSignInsCodeExchangeStoresItsLoginForTheNextStart) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    // The browser the program opens: a stand-in first on PATH keeps the address for the test to follow.
    const test_support::TempDir bin;
    const fs::path address = bin / "address";
    test_support::write_text(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + address.string() +
                                                   ".part'\nmv '" + address.string() + ".part' '" +
                                                   address.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    auto env = issuer_environment();
    env.insert("PATH", QString::fromStdString(bin.path().string()) + ":" + qEnvironmentVariable("PATH"));
    for (const bool by_signal : {false, true}) {
        SCOPED_TRACE(by_signal ? "SIGTERM" : "Ctrl+Q");
        ASSERT_TRUE(forget_login(issuer.issuer()));
        fs::remove(address);
        {
            Profile profile;
            Program program(profile, {}, display.environment(env));
            const auto shown = wait_for_wide_window(display.name(), program, 600);
            ASSERT_TRUE(shown) << program.standard_error() << profile.log_text();
            // Off the button, where the round before left it: a hovered button has another fill.
            ASSERT_TRUE(xdotool(display.name(), {"mousemove", "0", "0"}));
            std::optional<QPoint> at;
            ASSERT_TRUE(eventually([&] {
                at = sign_in_button(grab_screen(display.name()), shown->frame);
                return at.has_value();
            })) << "Home shows no sign-in button\n"
                << profile.log_text() << keep_program_state(display.name(), program, "no-sign-in-button");
            issuer.hold_token_answers();
            ASSERT_TRUE(xdotool(display.name(), {"mousemove", QString::number(at->x()),
                                                 QString::number(at->y()), "click", "1"}));
            ASSERT_TRUE(eventually([&] { return fs::exists(address); })) << "no browser was started\n"
                                                                         << profile.log_text();
            // The browser comes back to the program, which answers it and then asks for the tokens.
            const auto page = oidc_test_provider::Browser().sign_in(test_support::read_text(address));
            ASSERT_EQ(page.status, 200) << page.url << "\n" << page.body;
            ASSERT_TRUE(eventually([&] { return issuer.held_token_answers() == 1; }, 20s))
                << "the code was not exchanged\n"
                << profile.log_text();
            const int api_calls = issuer.api_requests();
            ask_to_quit(display, program, shown->id, by_signal);
            // The quit's first step removes the instance socket; for a second after it the answer stays held,
            // long enough for a quit that does not wait to end the exchange.
            ASSERT_TRUE(eventually(
                [&] { return !program.running() || !std::filesystem::exists(profile.socket_path()); },
                kAnswerLimit));
            (void)eventually([&] { return issuer.dropped_token_answers() > 0 || !program.running(); }, 1s);
            EXPECT_EQ(issuer.dropped_token_answers(), 0) << "the quit ended the code exchange\n"
                                                         << profile.log_text();
            ASSERT_TRUE(program.running()) << "the quit did not wait for the code exchange\n"
                                           << profile.log_text();
            issuer.release_token_answers();
            EXPECT_EQ(program.wait_for_exit(20s), 0) << program.standard_error() << profile.log_text();
            EXPECT_EQ(issuer.api_requests(), api_calls) << "the API was asked something after the quit\n"
                                                        << profile.log_text();
            EXPECT_FALSE(signed_in(profile)) << "the login that came back in the quit was taken up\n"
                                             << profile.log_text();
        }
        EXPECT_FALSE(stored_login().empty()) << "the keyring holds no login";
        expect_the_next_start_signed_in(display);
    }
}

}  // namespace
}  // namespace process_tests
