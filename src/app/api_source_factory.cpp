/*
 * Decides how often the API is read and builds the sources that read it. The pace is settled once,
 * when the factory is made, and copied into the returned function, so later changes to the
 * environment do not reach it. Each call of that function makes a new source from the provider it
 * is given.
 */
#include "app/api_source_factory.h"

#include <cstdlib>

#include "core_guilds_api/api_source.h"
#include "platform/http/client.h"
#include "platform/log.h"
#include "platform/number_reader.h"

namespace app {
namespace {

constexpr std::string_view kPaceLogTarget = "tavix";

}  // namespace

// Both the issuer and the resource must be on loopback; one remote host is enough to keep the
// default timing.
core_guilds_api::RefreshTiming api_refresh_timing(const feature_account::ApiConfig& config,
                                                  std::optional<std::string_view> poll_ms) {
    core_guilds_api::RefreshTiming timing;
    if (!poll_ms) return timing;
    // A real API is read at the product's pace whatever the environment says.
    if (!platform::http::names_loopback_host(config.issuer) ||
        !platform::http::names_loopback_host(config.resource)) {
        platform::log::warn(kPaceLogTarget, std::string("ignoring ") + kApiPollVariable +
                                                ": the API is not on this computer");
        return timing;
    }
    const auto value = platform::read_whole_number(*poll_ms);
    // The limits are inclusive: 1 and 3600000 are taken, 0 and 3600001 are refused.
    if (!value || *value == 0 || *value > 3'600'000) {
        platform::log::warn(
            kPaceLogTarget,
            std::string("ignoring ") + kApiPollVariable + ": not a whole number of milliseconds",
            {{"value", std::string(*poll_ms)}});
        return timing;
    }
    // A value of "250" sets both intervals to 250 ms; other fields of the timing keep their
    // defaults.
    timing.interval = std::chrono::milliseconds(*value);
    timing.message_poll = std::chrono::milliseconds(*value);
    platform::log::info(kPaceLogTarget, "reading the API on this computer at a test pace",
                        {{"milliseconds", std::to_string(*value)}});
    return timing;
}

shell::ApiSourceFactory api_source_factory(const feature_account::ApiConfig& config) {
    // A null pointer, meaning the variable is unset, must become nullopt before a string_view is
    // made from it.
    const char* poll_ms = std::getenv(kApiPollVariable);
    return [timing = api_refresh_timing(config,
                                        poll_ms ? std::optional<std::string_view>(poll_ms) : std::nullopt)](
               std::unique_ptr<core_guilds_api::BackendProvider> provider, const std::string& display_name,
               std::shared_ptr<core_guilds_api::VoiceEngine> voice) -> std::shared_ptr<core_guilds::Source> {
        auto source = std::make_shared<core_guilds_api::ApiSource>(std::move(provider), display_name,
                                                                   std::nullopt, timing);
        if (voice) source->set_voice(std::move(voice));
        return source;
    };
}

}  // namespace app
