#pragma once

#include <expected>

#include "core_guilds/storefront/client/api_error.h"
#include "core_guilds/storefront/write.h"
#include "core_guilds_api/wire_read.h"

namespace core_guilds_api {

// An API record turned into a wire record: written as its JSON value (every key, absent ones as null)
// and read back by the wire record's rules. A failure is Decode with the reader's text.
template <WireRecord Wire, core_guilds::storefront::WritableRecord Api>
std::expected<Wire, core_guilds::storefront::client::ApiError> to_wire_record(const Api& record) {
    const auto value = core_guilds::storefront::write_record(record);
    auto wire = read_wire<Wire>(value);
    if (!wire)
        return std::unexpected(core_guilds::storefront::client::ApiError::decode(std::move(wire.error())));
    return std::move(*wire);
}

}  // namespace core_guilds_api
