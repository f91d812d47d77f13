/*
 * Pins how an issuer address and an API resource address become an ApiConfig, and what an Account
 * then does with it. The first tests are tables that call the configuration functions directly and
 * compare the returned value and, where it matters, the log captured for that row. The last test
 * builds Accounts through a shared fixture and watches its keychain read counter, its list of
 * opened addresses and the account state. Its steps depend on their order: the unusable
 * configurations must leave the counter at zero before the usable one brings it to one.
 */
#include <gtest/gtest.h>

#include "feature_account/api_config.h"
#include "feature_account/tests/account_fixture.h"
#include "platform/log_capture.h"

namespace feature_account {
namespace {

constexpr std::string_view kHalfSet =
    "sign-in unavailable: the build sets only one of TAVIX_AUTH_ISSUER and TAVIX_API_RESOURCE";
constexpr std::string_view kNoStorefront =
    "sign-in unavailable: the API resource does not end in /v1/storefront";

TEST(ApiConfigTest, TheTwoSettingsGiveAConfigurationOnlyTogetherAndWithTheApisPath) {
    const struct {
        const char* issuer;
        const char* resource;
        std::optional<ApiConfig> expected;
        std::optional<std::string_view> warning;
    } cases[] = {
        {"", "", std::nullopt, std::nullopt},
        {" \t", "\u00a0", std::nullopt, std::nullopt},
        {"https://id.example", "", std::nullopt, kHalfSet},
        {"", "https://api.example/v1/storefront", std::nullopt, kHalfSet},
        {"https://id.example", "https://api.example/v1/storefront",
         ApiConfig{"https://id.example", "https://api.example/v1/storefront", "tavix"}, std::nullopt},
        {" https://id.example/// ", "\thttps://api.example/v1/storefront/\n",
         ApiConfig{"https://id.example", "https://api.example/v1/storefront/", "tavix"}, std::nullopt},
        {"https://id.example", "https://api.example/api/V1/storefront", std::nullopt, kNoStorefront},
        {"https://id.example", "https://api.example", std::nullopt, kNoStorefront},
        {"https://id.example", "https://api.example/v1/storefront?x", std::nullopt, kNoStorefront},
    };
    for (const auto& c : cases) {
        // A new capture for each row, so the event count below belongs to that row alone.
        platform::log::Capture log;
        EXPECT_EQ(api_config_from(c.issuer, c.resource), c.expected) << c.issuer << " | " << c.resource;
        // An assertion rather than an expectation, because events()[0] is read further down and
        // must exist. Rows without a warning require an empty log, not merely the absence of these
        // two texts.
        ASSERT_EQ(log.events().size(), c.warning ? 1u : 0u) << c.issuer << " | " << c.resource;
        if (!c.warning) continue;
        EXPECT_TRUE(log.has(platform::log::Level::Warn, "feature_account::account", *c.warning))
            << c.resource;
        // The rows that reach this carry no white space around the resource, so the comparison
        // holds whether the logged field is the raw or the trimmed text.
        if (*c.warning == kNoStorefront) {
            EXPECT_EQ(log.events()[0].field("resource"), std::string(c.resource));
        }
    }
}

TEST(ApiConfigTest, TheApiBaseIsTheResourceBeforeItsStorefrontSuffix) {
    const struct {
        const char* resource;
        std::optional<std::string> base;
    } cases[] = {
        {"https://api.example/v1/storefront", "https://api.example"},
        {"https://api.example/v1/storefront//", "https://api.example"},
        {"https://api.example/edge/v1/storefront", "https://api.example/edge"},
        {"/v1/storefront", ""},
        {"https://api.example/V1/Storefront", std::nullopt},
        {"https://api.example/v1/storefront?x", std::nullopt},
        {"https://api.example/v1/storefronts", std::nullopt},
        {"v1/storefront", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(api_base_of(c.resource), c.base) << c.resource;
}

// The environment pair replaces the built pair whole or not at all; one loopback address is never
// combined with a built one. An unset variable is nullopt, whereas an empty string counts as set,
// which is why the "empty" row warns and "neither set" does not. The loopback-looking row needs
// the host compared in full, since a check of how it begins would accept it.
TEST(ApiConfigTest, TheEnvironmentStandsInOnlyWithTwoLoopbackAddresses) {
    constexpr std::string_view kIgnored =
        "ignoring TAVIX_AUTH_ISSUER and TAVIX_API_RESOURCE from the environment: both must be set and name "
        "this "
        "computer";
    const ApiConfig built{"https://id.example", "https://api.example/v1/storefront", "tavix"};
    const ApiConfig world{"http://127.0.0.1:4000", "http://localhost:4000/v1/storefront", "tavix"};
    using V = std::optional<std::string_view>;
    const struct {
        const char* what;
        V issuer;
        V resource;
        std::optional<ApiConfig> expected;
        bool warns;
    } cases[] = {
        {"neither set", std::nullopt, std::nullopt, built, false},
        {"both on loopback", " http://127.0.0.1:4000/ ", "http://localhost:4000/v1/storefront", world, false},
        {"only the issuer", "http://127.0.0.1:4000", std::nullopt, built, true},
        {"only the resource", std::nullopt, "http://127.0.0.1:4000/v1/storefront", built, true},
        {"the resource elsewhere", "http://127.0.0.1:4000", "https://api.evil.example/v1/storefront", built,
         true},
        {"the issuer elsewhere", "https://id.evil.example", "http://127.0.0.1:4000/v1/storefront", built,
         true},
        {"a loopback-looking name", "http://127.0.0.1.evil.example", "http://127.0.0.1:4000/v1/storefront",
         built, true},
        {"empty", "", "", built, true},
    };
    for (const auto& c : cases) {
        platform::log::Capture log;
        EXPECT_EQ(api_config_from(built.issuer, built.resource, {c.issuer, c.resource}), c.expected)
            << c.what;
        EXPECT_EQ(log.has(platform::log::Level::Warn, "feature_account::account", kIgnored), c.warns)
            << c.what;
    }
    // The built settings are empty here, so the replacement must not depend on a usable built
    // configuration. It also covers the bracketed IPv6 form of loopback.
    EXPECT_EQ(api_config_from("", "", {"http://[::1]:9", "http://[::1]:9/v1/storefront"}),
              (ApiConfig{"http://[::1]:9", "http://[::1]:9/v1/storefront", "tavix"}))
        << "a build without sign-in takes a loopback world too";
}

TEST(ApiConfigTest, ThisBuildNamesNoServerUnlessTold) {
    // The tests are built without the two settings: no host is compiled in as a default.
    EXPECT_EQ(api_config(), std::nullopt);
}

class AccountConfigTest : public testing::AccountTest {};

TEST_F(AccountConfigTest, OnlyAUsableConfigurationEnablesTheAccount) {
    platform::log::Capture log;
    make_account(std::nullopt);
    EXPECT_TRUE(account->state().is<AccountState::Disabled>());
    EXPECT_EQ(keychain->reads, 0) << "no configuration never touches the store";
    EXPECT_TRUE(log.events().empty());

    // What api_config would never answer: a resource the API cannot be reached under.
    make_account(ApiConfig{"https://id.example", "https://api.example/V1/storefront", "tavix"});
    EXPECT_TRUE(account->state().is<AccountState::Disabled>());
    EXPECT_EQ(keychain->reads, 0);

    // Nothing leaves Disabled.
    act([](Account& a) {
        // Each call here would have an effect in some other state; from Disabled none may change
        // the state, open the browser or log.
        a.sign_in();
        a.sign_out();
        a.reconnect();
        a.on_login_refused();
    });
    EXPECT_TRUE(account->state().is<AccountState::Disabled>());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.events().empty()) << "the configuration was checked before the Account";

    // The issuer loses its slashes in the stored login's target; the OAuth client gets the resource as given.
    auto config = api.config();
    // The added slash lets the last check tell a resource passed on unchanged from one that was
    // normalised on the way.
    config.resource += "/";
    make_account(config);
    EXPECT_EQ(account->keychain_target(), api.server.url() + "/oauth#tavix");
    // The counter stayed at zero through both earlier accounts, so one means that this account
    // read the keychain exactly once.
    EXPECT_EQ(keychain->reads, 1);
    act([](Account& a) { a.sign_in(); });
    ASSERT_EQ(opened.size(), 1u);
    // The ampersands on both sides bound the parameter, so a longer value that merely starts the
    // same way would not match. The encoded slash just before the last one is the slash added
    // above.
    EXPECT_NE(opened[0].find("&resource=http%3A%2F%2F127.0.0.1%3A" + std::to_string(api.server.port()) +
                             "%2Fv1%2Fstorefront%2F&"),
              std::string::npos)
        << opened[0];
}

}  // namespace
}  // namespace feature_account
