#pragma once

#include <cstdint>

#include "core_guilds/model.h"

namespace feature_guilds {

// What the rail, the column and the summaries count in one server. A person in two rooms counts twice.
struct ServerCounts {
    std::uint64_t people = 0;    // members over all rooms
    std::uint64_t live = 0;      // of them, those streaming
    std::uint64_t mentions = 0;  // over all text channels
    std::uint64_t unread = 0;    // over all text channels
};

ServerCounts count_server(const core_guilds::Server& server);

// Members of one room, and those of them streaming.
std::uint64_t live_members(const core_guilds::Room& room);

}  // namespace feature_guilds
