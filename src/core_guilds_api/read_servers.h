#pragma once

#include "core_guilds/source.h"
#include "core_guilds_api/api_state.h"

namespace core_guilds_api {

// Reads every server of the person afresh, one request at a time: a complete snapshot or the error,
// never a part. Replaces the directory cache on success and lays the joined room over the snapshot;
// does not store the snapshot.
core_guilds::SourceResult<core_guilds::Snapshot> read_all_servers(ApiState& state);

}  // namespace core_guilds_api
