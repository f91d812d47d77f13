#pragma once

// The storefront client against a real HTTP server on loopback, with short limits.
#include <chrono>
#include <string>
#include <string_view>

#include "core_guilds/storefront/client/storefront_client.h"
#include "loopback_server/server.h"

namespace core_guilds::storefront::client::testing {

inline constexpr std::string_view kProfileBody =
    R"({"id":"u1","email":"ana@example.com","username":"ana","name":"Ana","phone":null,"avatarUrl":null,)"
    R"("ageConfirmationRequired":false})";

// Short enough for the stalled answers (3 s) to time out, long enough for a first connection under the
// thread sanitizer on a loaded machine.
inline ClientLimits short_limits() {
    return {.head_timeout = std::chrono::milliseconds(1500), .body_timeout = std::chrono::milliseconds(1500)};
}

inline StorefrontClient client_of(const loopback_server::Server& server,
                                  ClientLimits limits = short_limits()) {
    return StorefrontClient::create(server.url(), "com.penvor.tavix/0.2.0", std::move(limits));
}

inline std::string error_body(std::string_view code, std::string_view message) {
    return R"({"error":{"code":")" + std::string(code) + R"(","message":")" + std::string(message) + R"("}})";
}

}  // namespace core_guilds::storefront::client::testing
