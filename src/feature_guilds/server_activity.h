#pragma once

#include <cstdint>
#include <unordered_map>

#include "core_guilds/model.h"

namespace feature_guilds {

// How busy a server's voice rooms are.
enum class ServerActivity : std::uint8_t { Live = 0, Occupied = 1, Quiet = 2 };

// The rail's memory of one server: its activity, and how often it moved into Live or Occupied since
// the rail first saw it. Every new `changes` value replays the eyes' opening on the server's item.
struct ServerActivityState {
    ServerActivity activity = ServerActivity::Quiet;
    std::uint64_t changes = 0;
    bool operator==(const ServerActivityState&) const = default;
};

using ActivityMap = std::unordered_map<core_guilds::ServerId, ServerActivityState>;

ServerActivity classify(const core_guilds::Server& server);

// Brings the map up to the snapshot: a new server starts at 0, a change into Live or Occupied counts
// one, a change into Quiet counts nothing, and servers no longer listed are dropped.
void refresh_activity(ActivityMap& activity, const core_guilds::Snapshot& snapshot);

}  // namespace feature_guilds
