#pragma once

#include <filesystem>

#include "loopback_server/server.h"

namespace loopback_server {

// A certificate authority of the test's own and a certificate it signed for 127.0.0.1 and localhost,
// made by the openssl tool in `folder`. Clients trust `authority`; the server presents `server`.
struct TestCertificates {
    std::filesystem::path authority;
    TlsFiles server;
};

TestCertificates make_test_certificates(const std::filesystem::path& folder);

}  // namespace loopback_server
