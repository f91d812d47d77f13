/*
 * Describes the JSON of a refused request as two nested records, an outer one with a single key
 * and an inner one with the code and message. Both list their keys through fields() and are marked
 * read-only, so neither satisfies WritableRecord.
 */
#pragma once

#include <string>
#include <tuple>

#include "core_guilds/storefront/field.h"
#include "core_guilds/storefront/type_name.h"

namespace core_guilds::storefront {

// The body of every refused request.
struct ErrorDetail {
    static constexpr TypeName kTypeName{"ErrorDetail"};
    std::string code;
    std::string message;

    static constexpr auto fields() {
        return std::tuple{Field{"code", &ErrorDetail::code}, Field{"message", &ErrorDetail::message}};
    }
    friend bool operator==(const ErrorDetail&, const ErrorDetail&) = default;
};

// Matches a body such as {"error":{"code":"unauthorized","message":"token expired"}}. Neither
// record has an optional member, so all three keys must be present.
struct ErrorBody {
    static constexpr TypeName kTypeName{"ErrorBody"};
    ErrorDetail error;

    static constexpr auto fields() { return std::tuple{Field{"error", &ErrorBody::error}}; }
    friend bool operator==(const ErrorBody&, const ErrorBody&) = default;
};

// Error bodies are only read.
template <>
inline constexpr bool kReadOnly<ErrorBody> = true;
template <>
inline constexpr bool kReadOnly<ErrorDetail> = true;

}  // namespace core_guilds::storefront
