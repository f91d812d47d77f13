#include "app/api_source_factory.h"

#include "core_guilds_api/api_source.h"

namespace app {

std::shared_ptr<core_guilds::Source> make_api_source(std::unique_ptr<core_guilds_api::BackendProvider> provider,
                                                     const std::string& display_name,
                                                     std::shared_ptr<core_guilds_api::VoiceEngine> voice) {
    auto source = std::make_shared<core_guilds_api::ApiSource>(std::move(provider), display_name, std::nullopt);
    if (voice) source->set_voice(std::move(voice));
    return source;
}

}  // namespace app
