#pragma once

#include <filesystem>

#include "loopback_server/server.h"

namespace loopback_server {

// A certificate authority of the test's own and a certificate it signed for 127.0.0.1 and localhost,
// made by the openssl tool in `folder`. Clients trust `authority`; the server presents `server`.
// `other_host` is signed by the same authority for another name only (other.example): a server on
// 127.0.0.1 that presents it must be refused.
struct TestCertificates {
    std::filesystem::path authority;
    TlsFiles server;
    TlsFiles other_host;
};

TestCertificates make_test_certificates(const std::filesystem::path& folder);

}  // namespace loopback_server
