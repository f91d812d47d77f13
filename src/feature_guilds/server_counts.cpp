#include "feature_guilds/server_counts.h"

#include <algorithm>

namespace feature_guilds {

std::uint64_t live_members(const core_guilds::Room& room) {
    return static_cast<std::uint64_t>(std::ranges::count_if(room.people, &core_guilds::RoomMember::live));
}

ServerCounts count_server(const core_guilds::Server& server) {
    ServerCounts counts;
    for (const auto& room : server.rooms) {
        counts.people += room.people.size();
        counts.live += live_members(room);
    }
    for (const auto& channel : server.channels) {
        counts.mentions += channel.mentions;
        counts.unread += channel.unread;
    }
    return counts;
}

}  // namespace feature_guilds
