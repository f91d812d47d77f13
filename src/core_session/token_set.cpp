/*
 * Turns the token endpoint's JSON bodies into a TokenSet or an OAuthError. Each reader hands a
 * field table to the record reader, whose callback stores each value by its index in that table,
 * and the first failure comes back as the result. A caller gets either a complete record or an
 * error.
 */
#include "core_session/token_set.h"

#include <array>

#include "base/json_record.h"

namespace core_session {
namespace {

using base::JsonField;
using base::JsonPresence;
using base::JsonReader;
using base::JsonResult;

// Both readers pass this, since either body can hold text that must stay out of an error.
constexpr base::JsonReaderOptions kBodyOptions{.found_values = base::JsonFoundValues::KindOnly};

JsonResult<std::optional<std::string>> read_optional_string(JsonReader& reader) {
    return base::read_json_optional(reader, [](JsonReader& r) { return r.read_string(); });
}

// Drops the value's type so that every branch of a callback can return the same result; on failure
// the field keeps its old content.
template <typename T>
JsonResult<void> store(JsonResult<T> value, T& field) {
    if (!value) return std::unexpected(value.error());
    field = std::move(*value);
    return {};
}

}  // namespace

JsonResult<TokenSet> read_token_set(std::string_view body) {
    // The order is tied to the switch below: moving or inserting an entry means renumbering its
    // cases.
    static constexpr std::array<JsonField, 4> kFields{{
        {"access_token", JsonPresence::Required},
        {"refresh_token", JsonPresence::Optional},
        {"expires_in", JsonPresence::Optional},
        {"scope", JsonPresence::Optional},
    }};
    TokenSet tokens;
    auto result = base::read_json_document(
        body,
        [&](JsonReader& reader) {
            return base::read_json_record(reader, "TokenSet", kFields, [&](std::size_t index, JsonReader& r) {
                switch (index) {
                    case 0:
                        return store(r.read_string(), tokens.access_token);
                    case 1:
                        return store(read_optional_string(r), tokens.refresh_token);
                    case 2:
                        return store(base::read_json_optional(r, [](JsonReader& n) { return n.read_u64(); }),
                                     tokens.expires_in);
                    // Index 3, the scope; as the default it lets every path return.
                    default:
                        return store(read_optional_string(r), tokens.scope);
                }
            });
        },
        kBodyOptions);
    // `tokens` may be half filled by now, so it is dropped and only the error leaves.
    if (!result) return std::unexpected(result.error());
    return tokens;
}

JsonResult<OAuthError> read_oauth_error(std::string_view body) {
    static constexpr std::array<JsonField, 2> kFields{{
        {"error", JsonPresence::Required},
        {"error_description", JsonPresence::Optional},
    }};
    OAuthError error;
    auto result = base::read_json_document(
        body,
        [&](JsonReader& reader) {
            return base::read_json_record(reader, "OAuthError", kFields,
                                          [&](std::size_t index, JsonReader& r) {
                                              // Index 0 is the error code; the only other entry is
                                              // the description.
                                              if (index == 0) return store(r.read_string(), error.error);
                                              return store(read_optional_string(r), error.error_description);
                                          });
        },
        kBodyOptions);
    if (!result) return std::unexpected(result.error());
    return error;
}

}  // namespace core_session
