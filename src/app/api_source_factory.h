#pragma once

#include <memory>
#include <string>

#include "core_guilds/source.h"
#include "core_guilds_api/backend.h"
#include "core_guilds_api/voice_engine.h"

namespace app {

// The API-backed source of a person who signed in, writing its times in this computer's zone, with
// the voice engine attached when there is one.
std::shared_ptr<core_guilds::Source> make_api_source(std::unique_ptr<core_guilds_api::BackendProvider> provider,
                                                     const std::string& display_name,
                                                     std::shared_ptr<core_guilds_api::VoiceEngine> voice);

}  // namespace app
