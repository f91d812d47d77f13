#include "loopback_server/test_certificates.h"

#include "test_support/run_program.h"
#include "test_support/temp_dir.h"

namespace loopback_server {
namespace {

// Our own configuration, so the system's openssl.cnf adds no extensions of its own.
constexpr std::string_view kConfig = R"([req]
distinguished_name = name
prompt = no
[name]
CN = Tavix test
[authority]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
authorityKeyIdentifier = keyid
)";

}  // namespace

TestCertificates make_test_certificates(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto config = folder / "openssl.cnf";
    test_support::write_text(config, kConfig);
    const auto log = folder / "openssl.log";
    const auto path = [&](const char* name) { return (folder / name).string(); };
    TestCertificates made{folder / "authority.pem", {folder / "server.pem", folder / "server.key"}};
    test_support::run_program({"openssl", "req", "-x509", "-config", config.string(), "-extensions", "authority",
                               "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                               path("authority.key"), "-out", made.authority.string(), "-days", "2", "-subj",
                               "/CN=Tavix test authority"},
                              log);
    test_support::run_program({"openssl", "req", "-new", "-config", config.string(), "-newkey", "ec", "-pkeyopt",
                               "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", made.server.key.string(), "-out",
                               path("server.csr"), "-subj", "/CN=127.0.0.1"},
                              log);
    test_support::run_program({"openssl", "x509", "-req", "-in", path("server.csr"), "-CA", made.authority.string(),
                               "-CAkey", path("authority.key"), "-set_serial", "1", "-days", "2", "-extfile",
                               config.string(), "-extensions", "server", "-out", made.server.certificate.string()},
                              log);
    return made;
}

}  // namespace loopback_server
