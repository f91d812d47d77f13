/*
 * Produces random base64url text and the PKCE challenge with libsodium, starting the library
 * before either is made.
 */
#include "core_session/pkce.h"

#include <sodium.h>

#include <vector>

#include "base/fatal.h"

namespace core_session {
namespace {

void start_sodium() {
    // sodium_init is safe to repeat; below 0 the generator cannot be trusted at all.
    static const int started = sodium_init();
    if (started < 0) base::fatal("the cryptographic library could not start");
}

}  // namespace

std::string base64url(std::span<const unsigned char> bytes) {
    constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The encoded length includes the closing NUL that libsodium writes, so 32 bytes need 44
    // characters here and the resize below cuts them to 43.
    std::string out(sodium_base64_encoded_len(bytes.size(), kVariant), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), kVariant);
    out.resize(out.find('\0'));
    return out;
}

std::string random_base64url(std::size_t bytes) {
    start_sodium();
    std::vector<unsigned char> random(bytes);
    randombytes_buf(random.data(), random.size());
    std::string text = base64url(random);
    // Unlike a plain memset, this wipe is not optimized away; the returned text still carries the
    // same secret.
    sodium_memzero(random.data(), random.size());
    return text;
}

std::string code_challenge(std::string_view verifier) {
    start_sodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size());
    return base64url(digest);
}

}  // namespace core_session
