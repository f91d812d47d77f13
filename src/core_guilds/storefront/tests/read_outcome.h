#pragma once

#include <string>
#include <string_view>

#include "core_guilds/storefront/read.h"
#include "core_guilds/storefront/write.h"

namespace core_guilds::storefront::testing {

// A body read as R, told as text: "ok " and the record as compact JSON, or the read
// error's display. Read-only records are shown through the same writing rules.
template <ResponseRecord R>
std::string outcome(std::string_view body) {
    const auto record = read_record<R>(body);
    if (!record) return record.error().display();
    return "ok " + detail::json_value(*record).dump();
}

using Outcome = std::string (*)(std::string_view);

// The bodies recorded from the API, which also seed the fuzzer.
std::string recorded_body(std::string_view file_name);

}  // namespace core_guilds::storefront::testing
