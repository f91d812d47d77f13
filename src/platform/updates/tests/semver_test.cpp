/*
 * Checks how version text is parsed, written back and ordered. The first test pairs texts with
 * whether they must parse, and each accepted one must come back from text() unchanged. The
 * ordering test walks an ascending list and compares neighbours, relying on the order being
 * transitive for the rest.
 */
#include "platform/updates/semver.h"

#include <gtest/gtest.h>

namespace platform::updates {
namespace {

// Turns a parse failure into an exception carrying the text and the parser's error, so the
// comparisons can use plain values. GoogleTest reports the throw as a failure of that test.
SemVer v(std::string_view text) {
    auto parsed = parse_semver(text);
    if (!parsed) throw std::runtime_error(std::string(text) + ": " + parsed.error().display());
    return *parsed;
}

TEST(SemVerTest, ReadsStrictTextAndWritesItCanonically) {
    const struct {
        std::string_view text;
        bool ok;
    } cases[] = {
        {"0.2.0", true},
        {"1.2.3-rc.1", true},
        {"1.2.3+build.5", true},
        {"1.2.3-alpha.1+001.sha-5114f85", true},
        {"1.0.0-x-y-z.--", true},
        {"18446744073709551615.0.0", true},
        {"18446744073709551616.0.0", false},
        {"1.2", false},
        {"1.2.3.4", false},
        {"v1.2.3", false},
        {"01.2.3", false},
        {"1.02.3", false},
        {"1.2.3-01", false},
        {"1.2.3-", false},
        {"1.2.3+", false},
        {"1.2.3-a..b", false},
        {"1.2.3-a_b", false},
        {" 1.2.3", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_semver(c.text);
        // A mismatch ends the whole test here, so later rows go unchecked until it is resolved.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->text(), c.text);
        }
    }
    // Build metadata may carry leading zeros; it is kept as written.
    EXPECT_EQ(v("1.2.3+007").build, std::vector<std::string>{"007"});
}

TEST(SemVerTest, OrdersByNumbersThenPreReleaseThenBuildMetadataLast) {
    // Each strictly below the next.
    const std::string_view ascending[] = {
        "0.1.9",        "0.2.0-alpha",   "0.2.0-alpha.1", "0.2.0-alpha.beta",
        "0.2.0-beta.2", "0.2.0-beta.11", "0.2.0-rc.1",    "0.2.0",
        "0.2.0+1",      "0.2.0+2",       "0.2.0+10",      "0.2.0+10.a",
        "0.2.0+a",      "0.2.1",         "0.10.0",        "1.0.0",
    };
    // Both directions are checked because < and > are separate expressions; stopping at i + 1
    // keeps the last pair in range.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(v(ascending[i]), v(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(v(ascending[i + 1]), v(ascending[i])) << ascending[i + 1] << " > " << ascending[i];
    }
    // Equality follows numeric value, not spelling: 01 and 1 compare equal although each is kept
    // as written.
    EXPECT_EQ(v("1.2.3+01"), v("1.2.3+1"));
    EXPECT_EQ(v("1.2.3-rc.1"), v("1.2.3-rc.1"));
}

}  // namespace
}  // namespace platform::updates
