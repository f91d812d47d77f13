#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace platform::updates {

// A minisign public key: the id that names it and its Ed25519 key.
struct MinisignKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> public_key{};
};

// A minisign signature file's content.
struct MinisignSignature {
    bool prehashed = false;  // "ED": over the BLAKE2b-512 digest of the data; "Ed": over the data itself
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};  // over the signature and the trusted comment
};

// Standard base64 with padding, nothing else allowed.
base::Result<std::string> decode_base64(std::string_view text);

// The text of a .pub file: an "untrusted comment: " line, then the key line. Lines end in LF or CRLF.
base::Result<MinisignKey> read_minisign_key(std::string_view text);
// The text of a .minisig file: untrusted comment, signature line, "trusted comment: " line, global
// signature line.
base::Result<MinisignSignature> read_minisign_signature(std::string_view text);

// Whether `signature` was made over `data` by `key`, its trusted comment included.
base::Result<void> verify_minisign(const MinisignKey& key, const MinisignSignature& signature,
                                   std::string_view data);

}  // namespace platform::updates
