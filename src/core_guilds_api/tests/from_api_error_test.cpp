// What each failed API call means to the guild source.
#include "core_guilds_api/from_api_error.h"

#include <gtest/gtest.h>

namespace core_guilds_api {
namespace {

using core_guilds::SourceError;
using core_guilds::storefront::client::ApiError;

// Checks how an ApiError becomes a SourceError, row by row: the kind that callers branch on, and
// the full text a person may see. The status alone decides among the status rows, since they share
// one code and message, apart from the 502 row that has neither.
TEST(FromApiErrorTest, EveryStatusRuleAndEveryOtherKind) {
    const auto status = [](std::uint16_t code) {
        return ApiError::status(code, {.code = "C", .message = "M"});
    };
    // Some neighbours part ways: 410 counts as not found like 404, while 409 counts as unreachable
    // and not as refused like 400 or 422. A 302 is refused too, so that kind isn't limited to 4xx.
    // With an empty code and message the separators stay, giving "502 : ".
    const struct {
        ApiError error;
        SourceError::Kind kind;
        std::string display;
    } cases[] = {
        {ApiError::transport("couldn't connect to server"), SourceError::Kind::Unreachable,
         "the source is unreachable: couldn't connect to server"},
        {ApiError::decode("Guild: missing field `id`"), SourceError::Kind::Unreachable,
         "the source is unreachable: unexpected answer: Guild: missing field `id`"},
        {status(401), SourceError::Kind::NotSignedIn, "the person is not signed in"},
        {status(404), SourceError::Kind::NotFound, "not found: 404 C: M"},
        {status(410), SourceError::Kind::NotFound, "not found: 410 C: M"},
        {status(409), SourceError::Kind::Unreachable, "the source is unreachable: 409 C: M"},
        {status(426), SourceError::Kind::Outdated,
         "this version of the app is no longer supported: 426 C: M"},
        {status(429), SourceError::Kind::TooSoon, "too soon: 429 C: M"},
        {status(400), SourceError::Kind::Refused, "the source refused this: 400 C: M"},
        {status(403), SourceError::Kind::Refused, "the source refused this: 403 C: M"},
        {status(405), SourceError::Kind::Refused, "the source refused this: 405 C: M"},
        {status(422), SourceError::Kind::Refused, "the source refused this: 422 C: M"},
        {status(499), SourceError::Kind::Refused, "the source refused this: 499 C: M"},
        {status(302), SourceError::Kind::Refused, "the source refused this: 302 C: M"},
        {status(500), SourceError::Kind::Unreachable, "the source is unreachable: 500 C: M"},
        {status(503), SourceError::Kind::Unreachable, "the source is unreachable: 503 C: M"},
        {status(599), SourceError::Kind::Unreachable, "the source is unreachable: 599 C: M"},
        {ApiError::status(502, {}), SourceError::Kind::Unreachable, "the source is unreachable: 502 : "},
    };
    for (const auto& c : cases) {
        const auto mapped = from_api_error(c.error);
        // The expected text labels a failure, as it differs in each row.
        EXPECT_EQ(mapped.kind(), c.kind) << c.display;
        EXPECT_EQ(mapped.display(), c.display);
    }
    // A 401 drops the API's code and message, unlike the other statuses, which is why
    // not_signed_in() can be compared by value elsewhere.
    EXPECT_EQ(from_api_error(ApiError::status(401, {.code = "any", .message = "thing"})).text(), "");
}

}  // namespace
}  // namespace core_guilds_api
