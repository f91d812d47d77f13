/*
 * Implements the handle's construction, voice attachment, full reading and subscribing by passing
 * each on to the shared `ApiState` or to a function working on it.
 */
#include "core_guilds_api/api_source.h"

#include <utility>

#include "core_guilds_api/read_servers.h"
#include "core_guilds_api/refresh.h"
#include "platform/log.h"

namespace core_guilds_api {

ApiSource::ApiSource(std::unique_ptr<BackendProvider> provider, std::string display_name,
                     std::optional<std::int32_t> utc_offset, RefreshTiming refresh)
    : state_(std::make_shared<ApiState>(std::move(provider), std::move(display_name), utc_offset,
                                        std::move(refresh))) {}

void ApiSource::set_voice(std::shared_ptr<VoiceEngine> voice) {
    if (!state_->set_voice(std::move(voice))) {
        platform::log::warn(kSourceLogTarget, "this source already has a voice; the new one is ignored");
    }
}

core_guilds::SourceResult<core_guilds::Snapshot> ApiSource::snapshot() {
    auto reading = read_all_servers(*state_);
    // A failed reading leaves the cached snapshot as it was. The answer whether it changed is not
    // needed, as the caller gets the reading itself.
    if (reading) state_->store_snapshot(*reading);
    return reading;
}

core_guilds::Subscription ApiSource::subscribe(core_guilds::Listener listener) {
    // Passes the shared state, not this handle.
    return subscribe_with_refresh(state_, std::move(listener));
}

}  // namespace core_guilds_api
