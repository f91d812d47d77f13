/*
 * Holds the package check against the real minisign tool: a Signer makes keys and signatures, the
 * tool confirms them, and verify_package must agree. It takes the package as it is, but the
 * signature and the key file as base64 of their whole text. The failure table starts from one
 * valid set and changes one input per row, so each message can be tied to its cause.
 */
#include "platform/updates/minisign.h"

#include <gtest/gtest.h>

#include "platform/updates/download.h"
#include "release_fixture.h"

namespace platform::updates {
namespace {

using testing::Signer;
using testing::to_base64;

// Puts a carriage return before each line feed, so the text must come with bare line feeds; a pair
// already there would get a second carriage return.
std::string with_crlf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Copies the text line by line and puts `line` where the count from 0 meets `index`: index 1 of
// "a\nb\n" with "x" gives "a\nx\n". Each line written ends in a line feed, even a last one that
// had none.
std::string replaced_line(std::string_view text, std::size_t index, std::string_view line) {
    std::string out;
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        const auto current = text.substr(start, end - start);
        out += number == index ? line : current;
        out += '\n';
        ++number;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

TEST(MinisignTest, PrehashedAndLegacySignaturesOfTheToolVerifyInEitherLineEnding) {
    const Signer signer;
    const std::string package = "#!/bin/sh\necho installing\n" + std::string(5000, 'x');
    for (const bool legacy : {false, true}) {
        const std::string signature = signer.sign(package, legacy);
        // The tool vouches for the signature first, so a failure further down lies with the code
        // under test.
        ASSERT_TRUE(signer.tool_accepts(package, signature)) << legacy;
        const auto parsed = read_minisign_signature(signature);
        ASSERT_TRUE(parsed) << parsed.error().display();
        EXPECT_EQ(parsed->prehashed, !legacy);
        EXPECT_EQ(parsed->trusted_comment, "tavix test release");

        EXPECT_TRUE(verify_package(package, to_base64(signature), signer.public_key())) << legacy;
        const auto crlf = verify_package(package, to_base64(with_crlf(signature)),
                                         to_base64(with_crlf(signer.public_key_file())));
        EXPECT_TRUE(crlf) << crlf.error().display();
    }
}

TEST(MinisignTest, AnyChangeToPackageKeyOrSignatureFails) {
    const Signer signer;
    const Signer stranger;
    const std::string package(3000, 'p');
    const std::string signature = signer.sign(package);
    std::string changed = package;
    // The length stays the same, so only the content can give the change away.
    changed[1234] = 'q';
    const std::string trusted_line = "trusted comment: tavix test release, edited";
    const std::string edited_comment = replaced_line(signature, 2, trusted_line);
    ASSERT_FALSE(signer.tool_accepts(package, edited_comment));

    const struct {
        const char* name;
        std::string package;
        std::string signature;  // base64
        std::string key;        // base64
        std::string_view text;
    } cases[] = {
        {"a changed byte", changed, to_base64(signature), signer.public_key(),
         "the signature does not match the package"},
        {"another key", package, to_base64(signature), stranger.public_key(),
         "the signature was made with another key"},
        {"another key's signature", package, to_base64(stranger.sign(package)), signer.public_key(),
         "the signature was made with another key"},
        {"an edited trusted comment", package, to_base64(edited_comment), signer.public_key(),
         "the trusted comment's signature does not match"},
        {"a signature that is no base64", package, "not*base64", signer.public_key(),
         "the signature is not base64: invalid base64 text"},
        {"a key that is no base64", package, to_base64(signature), signer.public_key() + "!",
         "the public key is not base64: invalid base64 text"},
        {"a key that is no UTF-8", package, to_base64(signature), to_base64("untrusted comment: \xff\n"),
         "the public key is not UTF-8 text"},
        {"a key without its comment", package, to_base64(signature),
         to_base64(replaced_line(signer.public_key_file(), 0, "comment: key")),
         "the public key has no untrusted comment line"},
        {"a signature cut short", package, to_base64(signature.substr(0, signature.find("trusted comment:"))),
         signer.public_key(), "the signature has not the four lines of a minisign signature"},
        {"a signature line of another length", package,
         to_base64(replaced_line(signature, 1, to_base64("EDshort"))), signer.public_key(),
         "the signature line is no minisign signature"},
    };
    for (const auto& c : cases) {
        const auto verified = verify_package(c.package, c.signature, c.key);
        ASSERT_FALSE(verified) << c.name;
        // Comparing the whole text also pins which check speaks first: with a stranger's key the
        // answer is "made with another key", not "does not match the package".
        EXPECT_EQ(verified.error().display(), c.text) << c.name;
    }
}

}  // namespace
}  // namespace platform::updates
