#include "feature_guilds/server_activity.h"

#include <unordered_set>

#include "feature_guilds/server_counts.h"

namespace feature_guilds {

ServerActivity classify(const core_guilds::Server& server) {
    const auto counts = count_server(server);
    if (counts.live > 0) return ServerActivity::Live;
    return counts.people > 0 ? ServerActivity::Occupied : ServerActivity::Quiet;
}

void refresh_activity(ActivityMap& activity, const core_guilds::Snapshot& snapshot) {
    std::unordered_set<core_guilds::ServerId> listed;
    for (const auto& server : snapshot.servers) {
        listed.insert(server.id);
        const auto now = classify(server);
        const auto [it, inserted] = activity.try_emplace(server.id, ServerActivityState{now, 0});
        if (inserted || it->second.activity == now) continue;
        it->second.activity = now;
        if (now != ServerActivity::Quiet) ++it->second.changes;
    }
    std::erase_if(activity, [&](const auto& entry) { return !listed.contains(entry.first); });
}

}  // namespace feature_guilds
