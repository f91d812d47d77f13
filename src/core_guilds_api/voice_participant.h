#pragma once

#include <string>

namespace core_guilds_api {

// One participant of the joined room's media session, as the voice engine reports it.
struct VoiceParticipant {
    std::string identity;  // "member-<id>", optionally followed by "-desktop"
    bool microphone = false;
    bool live = false;
    bool operator==(const VoiceParticipant&) const = default;
};

}  // namespace core_guilds_api
