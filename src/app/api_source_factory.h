#pragma once

#include <optional>
#include <string_view>

#include "app/shell/shell_start.h"
#include "core_guilds_api/api_state.h"
#include "feature_account/api_config.h"

namespace app {

// Where a test world on loopback asks for a quicker pace of readings, in milliseconds.
inline constexpr const char* kApiPollVariable = "TAVIX_API_POLL_MS";

// The product's pace of readings; for an API on this computer (a test world), the pace `poll_ms` asks
// for, so that its tests need not wait 10 s a reading. A value for another computer, or one that is
// not a whole number of milliseconds from 1 to an hour, is ignored with a warning.
core_guilds_api::RefreshTiming api_refresh_timing(const feature_account::ApiConfig& config,
                                                  std::optional<std::string_view> poll_ms);

// Builds the API-backed source of a person who signed in to `config`'s API: times in this computer's
// zone, the voice engine attached when there is one, read at the pace the environment's
// TAVIX_API_POLL_MS gives through api_refresh_timing.
shell::ApiSourceFactory api_source_factory(const feature_account::ApiConfig& config);

}  // namespace app
