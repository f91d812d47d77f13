/*
 * Turns a voice engine's error into the source's own error type, visiting the held variant and
 * picking the branch by its type at compile time.
 */
#include "core_guilds_api/voice_engine.h"

#include <type_traits>

namespace core_guilds_api {

core_guilds::SourceError to_source_error(const VoiceError& error) {
    return std::visit(
        []<typename Variant>(const Variant& variant) {
            if constexpr (std::is_same_v<Variant, VoiceError::Unsupported>) {
                return core_guilds::SourceError::unsupported("voice rooms are not in this version yet");
            } else if constexpr (std::is_same_v<Variant, VoiceError::Failed>) {
                return core_guilds::SourceError::unreachable(variant.text);
            } else {
                // Adding another alternative to VoiceError::Value without a branch here fails to
                // compile instead of being treated as a microphone error.
                static_assert(std::is_same_v<Variant, VoiceError::Microphone>,
                              "a voice error has no source error");
                return core_guilds::SourceError::microphone(variant.error);
            }
        },
        error.value);
}

}  // namespace core_guilds_api
