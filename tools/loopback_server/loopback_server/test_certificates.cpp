/*
 * Runs the openssl tool to make a short-lived certificate authority and two certificates signed by
 * it. The configuration has to be on disk first, because each command names it, and the authority
 * must exist before the other two, whose signing reads its certificate and key. Only paths are
 * returned; the files themselves stay in the folder.
 */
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
[other_host]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:other.example
authorityKeyIdentifier = keyid
)";

}  // namespace

TestCertificates make_test_certificates(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto config = folder / "openssl.cnf";
    test_support::write_text(config, kConfig);
    const auto log = folder / "openssl.log";
    const auto path = [&](const char* name) { return (folder / name).string(); };
    TestCertificates made{folder / "authority.pem",
                          {folder / "server.pem", folder / "server.key"},
                          {folder / "other-host.pem", folder / "other-host.key"}};
    // -x509 makes a self-signed certificate in one step, and -nodes leaves the key unencrypted so
    // that openssl does not stop to ask for a passphrase. The authority's key is written beside
    // the rest but is not part of the result; only `sign` uses it.
    test_support::run_program({"openssl",
                               "req",
                               "-x509",
                               "-config",
                               config.string(),
                               "-extensions",
                               "authority",
                               "-newkey",
                               "ec",
                               "-pkeyopt",
                               "ec_paramgen_curve:prime256v1",
                               "-nodes",
                               "-keyout",
                               path("authority.key"),
                               "-out",
                               made.authority.string(),
                               "-days",
                               "2",
                               "-subj",
                               "/CN=Tavix test authority"},
                              log);
    // Makes a fresh key and a request, then has the authority sign it. For the server the request
    // is 127.0.0.1.csr; `name` goes only into that file name and the subject, while the hosts a
    // certificate is valid for come from subjectAltName in the `extensions` section.
    const auto sign = [&](const TlsFiles& files, const char* name, const char* extensions, int serial) {
        const std::string request = path(name) + ".csr";
        test_support::run_program({"openssl", "req", "-new", "-config", config.string(), "-newkey", "ec",
                                   "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                                   files.key.string(), "-out", request, "-subj", std::string("/CN=") + name},
                                  log);
        // The section is named at signing because x509 does not take extensions over from the
        // request by itself.
        test_support::run_program(
            {"openssl", "x509", "-req", "-in", request, "-CA", made.authority.string(), "-CAkey",
             path("authority.key"), "-set_serial", std::to_string(serial), "-days", "2", "-extfile",
             config.string(), "-extensions", extensions, "-out", files.certificate.string()},
            log);
    };
    // Serial numbers must differ between certificates of one authority.
    sign(made.server, "127.0.0.1", "server", 1);
    sign(made.other_host, "other.example", "other_host", 2);
    return made;
}

}  // namespace loopback_server
