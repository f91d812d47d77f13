#pragma once

#include <string>

#include "base/error.h"
#include "base/json_error.h"

namespace core_guilds::storefront {

// Why a body could not be read: the innermost record and key where reading stopped
// and the reader's fault with its place. No text of the body itself is ever quoted:
// answers carry tokens and personal data.
struct ReadError {
    std::string record;  // type name of the record being read
    std::string key;     // key of the value that failed; empty for the record as a whole
    base::JsonError fault;

    // "GetStorefrontGuildsResponseItemsItem.memberCount: invalid type: string, expected i64 at line 1 column
    // 9"
    [[nodiscard]] std::string display() const;
    [[nodiscard]] base::Error to_error() const { return base::Error(display()); }

    friend bool operator==(const ReadError&, const ReadError&) = default;
};

}  // namespace core_guilds::storefront
