/*
 * Makes real signatures and a local HTTPS peer for the update tests. Signer keeps keys, packages
 * and signatures as files in its own temporary folder and runs the minisign tool on them. Its
 * calls reuse fixed file names, so one Signer must not be used from two threads at once.
 */
#include "release_fixture.h"

#include <sodium.h>

#include "test_support/run_program.h"

namespace platform::updates::testing {

std::string to_base64(std::string_view bytes) {
    // The length macro counts a terminating NUL: 3 bytes give 4 characters and a length of 5,
    // which the resize below brings back to 4.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

// Has the tool make the pair once. -W leaves the secret key without a password, so neither this
// nor a later signing waits for input.
Signer::Signer() {
    test_support::run_program(
        {"minisign", "-G", "-W", "-p", (folder_ / "key.pub").string(), "-s", (folder_ / "key.sec").string()},
        folder_ / "minisign.log");
}

std::string Signer::public_key_file() const {
    return test_support::read_text(folder_ / "key.pub");
}

std::string Signer::public_key() const {
    return to_base64(public_key_file());
}

std::string Signer::sign(std::string_view bytes, bool legacy, std::string_view trusted_comment) const {
    const auto file = folder_ / "package";
    const auto signature = folder_ / "package.minisig";
    // An earlier call's signature must not be left to be read as this one's.
    std::filesystem::remove(signature);
    test_support::write_text(file, bytes);
    std::vector<std::string> arguments{"minisign", "-S",
                                       "-s",       (folder_ / "key.sec").string(),
                                       "-m",       file.string(),
                                       "-x",       signature.string(),
                                       "-t",       std::string(trusted_comment)};
    if (legacy) arguments.emplace_back("-l");
    test_support::run_program(arguments, folder_ / "minisign.log");
    return test_support::read_text(signature);
}

bool Signer::tool_accepts(std::string_view bytes, std::string_view signature) const {
    const auto file = folder_ / "checked";
    test_support::write_text(file, bytes);
    test_support::write_text(folder_ / "checked.minisig", signature);
    try {
        test_support::run_program({"minisign", "-V", "-q", "-p", (folder_ / "key.pub").string(), "-m",
                                   file.string(), "-x", (folder_ / "checked.minisig").string()},
                                  folder_ / "verify.log");
        return true;
    } catch (const std::runtime_error&) {
        // The tool's refusal arrives as an exception and becomes a plain answer, since tests also
        // expect refusals.
        return false;
    }
}

// Relies on the order of the members: the folder comes first, then the certificates written into
// it, then the server that uses them.
HttpsPeer::HttpsPeer()
    : certificates_(loopback_server::make_test_certificates(folder_ / "tls")),
      server_(std::make_unique<loopback_server::Server>(certificates_.server)) {}

CheckOptions HttpsPeer::options(std::chrono::milliseconds timeout) const {
    return CheckOptions{.timeout = timeout, .ca_file = certificates_.authority};
}

}  // namespace platform::updates::testing
