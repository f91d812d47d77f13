// The Shell over the real API-backed source, the account's real session and the storefront world on
// loopback: the stored login comes back, the conversation opens, and a send the API answered with
// nonsense stays failed until retry sends it once.
#include "app/shell/tests/shell_fixture.h"
#include "core_guilds_api/api_source.h"
#include "loopback_world/world.h"
#include "platform/http/client.h"

namespace app::shell::testing {
namespace {

using core_guilds::SendState;
using feature_account::AccountState;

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

}  // namespace
}  // namespace app::shell::testing
