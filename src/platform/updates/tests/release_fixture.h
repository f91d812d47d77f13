#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "loopback_server/server.h"
#include "loopback_server/test_certificates.h"
#include "platform/updates/check.h"
#include "test_support/temp_dir.h"

namespace platform::updates::testing {

std::string to_base64(std::string_view bytes);

// A minisign key pair made by the minisign tool in a folder of its own, and signatures made with it.
class Signer {
public:
    Signer();

    // The .pub file as the configuration holds it: standard base64.
    [[nodiscard]] std::string public_key() const;
    [[nodiscard]] std::string public_key_file() const;
    // The .minisig file of `bytes`, prehashed unless `legacy`.
    [[nodiscard]] std::string sign(std::string_view bytes, bool legacy = false,
                                   std::string_view trusted_comment = "tavix test release") const;
    // Whether the minisign tool accepts `signature` for `bytes` with this key.
    [[nodiscard]] bool tool_accepts(std::string_view bytes, std::string_view signature) const;

private:
    test_support::TempDir folder_;
};

// The limit of an exchange that must succeed: a TLS handshake on a loaded machine under the thread
// sanitizer can take seconds.
inline constexpr std::chrono::milliseconds kAmpleTime{30000};

// An HTTPS server on 127.0.0.1 with a certificate of the test's own authority.
class HttpsPeer {
public:
    HttpsPeer();

    loopback_server::Server& server() { return *server_; }
    [[nodiscard]] const std::filesystem::path& authority() const { return certificates_.authority; }
    // Options that trust the test authority; the default limit is one a working exchange never meets,
    // however busy the machine.
    [[nodiscard]] CheckOptions options(std::chrono::milliseconds timeout = kAmpleTime) const;

private:
    test_support::TempDir folder_;
    loopback_server::TestCertificates certificates_;
    std::unique_ptr<loopback_server::Server> server_;
};

}  // namespace platform::updates::testing
