/*
 * Reads minisign keys and signatures and verifies data against them with libsodium. Both readers
 * split the text into lines, decode the base64 ones and cut the bytes at fixed offsets, after
 * checking the sizes that copy_bytes relies on. verify_minisign then compares the key ids and
 * checks two Ed25519 signatures: one over the data or its digest, one over that signature and the
 * trusted comment. Success means that both matched.
 */
#include "platform/updates/minisign.h"

#include <sodium.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace platform::updates {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool start_sodium() {
    static std::once_flag once;
    static bool started = false;
    // sodium_init returns 1 when the library was already started, so 0 and 1 both count as
    // success. The outcome is kept: after a failure, later calls fail too without another attempt.
    std::call_once(once, [] { started = sodium_init() >= 0; });
    return started;
}

// Lines without their LF or CRLF; a last line without a line break counts too.
std::vector<std::string_view> lines_of(std::string_view text) {
    // These views point into `text`, which must outlive them. "a\r\nb\n" gives "a" and "b", with
    // no empty line at the end.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        // Without this exit npos + 1 would wrap to 0, nothing would be removed and the loop would
        // not end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

base::Error failed(std::string text) {
    return base::Error(std::move(text));
}

// `from` must hold at least N bytes; the callers check that beforehand.
template <std::size_t N>
void copy_bytes(std::array<std::uint8_t, N>& to, std::string_view from) {
    std::memcpy(to.data(), from.data(), N);
}

}  // namespace

base::Result<std::string> decode_base64(std::string_view text) {
    if (!start_sodium()) return std::unexpected(failed("the cryptography library could not start"));
    // Room for three bytes per four characters, plus three for an incomplete last group: 56
    // characters get 45 bytes, of which a key line fills 42.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    const int result =
        sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL);
    // When given an end pointer, libsodium can return 0 although it stopped at a character it does
    // not accept, so the end has to be compared as well.
    if (result != 0 || end != text.data() + text.size())
        return std::unexpected(failed("invalid base64 text"));
    bytes.resize(length);
    return bytes;
}

base::Result<MinisignKey> read_minisign_key(std::string_view text) {
    const auto lines = lines_of(text);
    if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix))
        return std::unexpected(failed("the public key has no untrusted comment line"));
    const auto bytes = decode_base64(lines[1]);
    // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key.
    if (!bytes || bytes->size() != 42 || !bytes->starts_with("Ed"))
        return std::unexpected(failed("the public key line is no minisign key"));
    MinisignKey key;
    copy_bytes(key.key_id, std::string_view(*bytes).substr(2, 8));
    copy_bytes(key.public_key, std::string_view(*bytes).substr(10, 32));
    return key;
}

base::Result<MinisignSignature> read_minisign_signature(std::string_view text) {
    const auto lines = lines_of(text);
    if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
        return std::unexpected(failed("the signature has not the four lines of a minisign signature"));
    const auto bytes = decode_base64(lines[1]);
    // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature.
    if (!bytes || bytes->size() != 74 || !(bytes->starts_with("Ed") || bytes->starts_with("ED")))
        return std::unexpected(failed("the signature line is no minisign signature"));
    const auto global = decode_base64(lines[3]);
    if (!global || global->size() != 64)
        return std::unexpected(failed("the trusted comment's signature line is no signature"));
    MinisignSignature signature;
    signature.prehashed = bytes->starts_with("ED");
    copy_bytes(signature.key_id, std::string_view(*bytes).substr(2, 8));
    copy_bytes(signature.signature, std::string_view(*bytes).substr(10, 64));
    signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    copy_bytes(signature.global_signature, *global);
    return signature;
}

base::Result<void> verify_minisign(const MinisignKey& key, const MinisignSignature& signature,
                                   std::string_view data) {
    if (!start_sodium()) return std::unexpected(failed("the cryptography library could not start"));
    if (signature.key_id != key.key_id)
        return std::unexpected(failed("the signature was made with another key"));
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    const auto* message = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t message_length = data.size();
    if (signature.prehashed) {
        crypto_generichash(digest.data(), digest.size(), message, message_length, nullptr, 0);
        message = digest.data();
        message_length = digest.size();
    }
    if (crypto_sign_verify_detached(signature.signature.data(), message, message_length,
                                    key.public_key.data()) != 0)
        return std::unexpected(failed("the signature does not match the package"));
    // The comment goes in without its prefix and line break, so a comment of 10 bytes makes a
    // message of 64 + 10 = 74 bytes.
    std::string global_message(reinterpret_cast<const char*>(signature.signature.data()),
                               signature.signature.size());
    global_message += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(global_message.data()),
                                    global_message.size(), key.public_key.data()) != 0)
        return std::unexpected(failed("the trusted comment's signature does not match"));
    return {};
}

}  // namespace platform::updates
