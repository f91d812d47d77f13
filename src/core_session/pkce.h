#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace core_session {

// base64url (RFC 4648, "-" and "_") without "=" padding.
std::string base64url(std::span<const unsigned char> bytes);
// `bytes` bytes from the system's cryptographic generator in base64url: 32 give 43 characters.
std::string random_base64url(std::size_t bytes);
// The PKCE S256 challenge: base64url of SHA-256 over the verifier's characters.
std::string code_challenge(std::string_view verifier);

}  // namespace core_session
