#pragma once

#include <gtest/gtest.h>

#include <string>

namespace process_tests {

// The login a person's earlier sign-in at `issuer` left in the keyring, written and read through the
// program's own keychain. Each call runs the event loop until the keyring answers, for at most 20 s.
::testing::AssertionResult store_login(const std::string& issuer, const std::string& refresh_token);
// Takes that login out of the keyring, as a person who never signed in has none.
::testing::AssertionResult forget_login(const std::string& issuer);
// The refresh token the keyring holds for `issuer`; empty when it holds none or did not answer.
[[nodiscard]] std::string stored_login(const std::string& issuer);

}  // namespace process_tests
