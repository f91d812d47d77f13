// The provider the Shell hands the API-backed source: a fresh token per backend, a gone login as
// NotSignedIn, a failing renewal as Unreachable with the session's text.
#include "app/shell/api_backend_provider.h"
#include "app/shell/tests/shell_fixture.h"
#include "feature_account/testing/fake_issuer.h"

namespace app::shell::testing {
namespace {

using core_guilds::SourceError;
using core_guilds::storefront::client::StorefrontClient;

// The fixture builds the account's login by hand, without a Shell: access() pairs an API client
// with a session at the fake issuer, provider_over() wraps the pair, and a test calls connect()
// and looks at the backend or the error it gets. What the world recorded shows how often the
// issuer was asked.
class BackendProviderTest : public ::testing::Test {
protected:
    // The access of a stored login `refresh_token` at `config`'s issuer and API.
    static feature_account::ApiAccess access(const feature_account::ApiConfig& config,
                                             std::optional<std::string> refresh_token = "rt-stored") {
        // The callback handed to the session does nothing, so nothing it is told is kept outside
        // the session.
        auto oauth = std::make_shared<core_session::OAuthClient>(config.issuer, config.resource,
                                                                 config.client_id, "tavix-test");
        // The result of api_base_of is dereferenced unchecked, so a config given here must have a
        // resource it accepts, even one at which nobody listens.
        return {
            StorefrontClient::create(*feature_account::api_base_of(config.resource), "tavix-test"),
            core_session::Session::create(std::move(oauth), std::move(refresh_token), [](const auto&) {})};
    }
    static AccountBackendProvider provider_over(feature_account::ApiAccess access) {
        // The lambda owns the access and uses the same one at every call, so a token the session
        // renewed for one connect() is there for the next.
        return AccountBackendProvider(
            [access = std::move(access)] { return fresh_storefront_client(access); });
    }

    feature_account::testing::FakeIssuerAndApi world;
};

TEST_F(BackendProviderTest, EachBackendCarriesAValidToken) {
    world.server.answer("/v1/storefront/guilds", 200, R"({"items":[],"nextCursor":null})");
    const auto provider = provider_over(access(world.config()));
    // Both rounds use one provider. The first has just the refresh token and renews it to at-1;
    // the second finds at-1 still valid, hence two equal bearers and one token request. A provider
    // made inside the loop would start from rt-stored each time and renew twice.
    for (int round = 0; round < 2; ++round) {
        const auto backend = provider.connect();
        ASSERT_TRUE(backend) << backend.error().display();
        ASSERT_TRUE((*backend)->list_guilds(std::nullopt));
    }
    std::vector<std::string> bearers;
    for (const auto& request : world.server.requests()) {
        if (request.path == "/v1/storefront/guilds") bearers.push_back(request.header("Authorization"));
    }
    EXPECT_EQ(bearers, (std::vector<std::string>{"Bearer at-1", "Bearer at-1"}))
        << "renewed once, then reused";
    EXPECT_EQ(world.requests_to("/oauth/token"), 1);
}

TEST_F(BackendProviderTest, FailuresOfTheLogin) {
    const feature_account::ApiConfig nobody{"http://127.0.0.1:9", "http://127.0.0.1:9/v1/storefront",
                                            "tavix"};
    // Set before any connect(), as the second case needs the refusal. The first has no token to
    // send, and the third goes to another address.
    world.set_refuse_refresh(true);
    const struct {
        const char* what;
        feature_account::ApiAccess access;
        std::optional<std::string> unreachable_text;  // none: NotSignedIn
    } cases[] = {
        {"no refresh token", access(world.config(), std::nullopt), std::nullopt},
        {"the issuer refuses the grant", access(world.config()), std::nullopt},
        {"the issuer is not there", access(nobody), "could not reach the server: "},
    };
    for (const auto& c : cases) {
        const auto backend = provider_over(c.access).connect();
        ASSERT_FALSE(backend) << c.what;
        if (!c.unreachable_text) {
            EXPECT_EQ(backend.error(), SourceError::not_signed_in()) << c.what;
        } else {
            // A substring is enough here: what follows the colon may differ from one machine to
            // the next.
            EXPECT_EQ(backend.error().kind(), SourceError::Kind::Unreachable) << c.what;
            EXPECT_TRUE(backend.error().display().find(*c.unreachable_text) != std::string::npos)
                << c.what << ": " << backend.error().display();
        }
    }
    // access() makes a new session here, so the refusal is met afresh and is no leftover of the
    // cases above.
    EXPECT_FALSE(access(world.config()).session->access_token()) << "an invalid_grant signs the session out";
}

class ShellProviderTest : public ShellTest {};

// The source is queued before the Shell is made, so the factory has one to give at sign-in. The
// error's kind matters: Unreachable means the provider did try to renew a login, where NotSignedIn
// would mean it had none.
TEST_F(ShellProviderTest, SignInHandsTheFactoryAProviderOverTheAccountsLoginAndItsName) {
    api_sources.push_back(std::make_shared<FakeSource>());
    make_api_shell();
    set_account(signed_in());
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_EQ(factory_names, std::vector<std::string>{"Ana Souza"});
    const auto backend = providers.front()->connect();
    ASSERT_FALSE(backend);
    EXPECT_EQ(backend.error().kind(), core_guilds::SourceError::Kind::Unreachable)
        << "nobody answers the renewal: " << backend.error().display();
}

}  // namespace
}  // namespace app::shell::testing
