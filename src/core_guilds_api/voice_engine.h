#pragma once

#include <expected>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "core_guilds/source_error.h"
#include "core_guilds_api/voice_participant.h"

// The outside voice engine the source drives for a joined room. This program ships none; the source's
// room operations answer Unsupported until one is attached.
namespace core_guilds_api {

// One join: the grant of the voice service and the switches to start with.
struct VoiceJoin {
    std::string url;
    std::string token;  // secret: never logged or shown
    std::string identity;
    bool microphone = true;
    bool audio = true;
};

class VoiceError {
public:
    struct Unsupported {
        bool operator==(const Unsupported&) const = default;
    };
    struct Failed {
        std::string text;
        bool operator==(const Failed&) const = default;
    };
    struct Microphone {
        core_guilds::MicrophoneError error = core_guilds::MicrophoneError::NotAllowed;
        bool operator==(const Microphone&) const = default;
    };
    using Value = std::variant<Unsupported, Failed, Microphone>;

    Value value;
    bool operator==(const VoiceError&) const = default;
};

// Unsupported, Unreachable with the engine's text, or Microphone.
core_guilds::SourceError to_source_error(const VoiceError& error);

// What the engine reports about the joined room.
struct VoiceEvent {
    // Everyone connected now: the whole list.
    struct Participants {
        std::vector<VoiceParticipant> participants;
        bool operator==(const Participants&) const = default;
    };
    // The identities speaking now.
    struct Speakers {
        std::vector<std::string> identities;
        bool operator==(const Speakers&) const = default;
    };
    struct Reconnecting {
        bool operator==(const Reconnecting&) const = default;
    };
    struct Reconnected {
        bool operator==(const Reconnected&) const = default;
    };
    struct MicrophoneFailed {
        core_guilds::MicrophoneError error = core_guilds::MicrophoneError::DeviceFailed;
        bool operator==(const MicrophoneFailed&) const = default;
    };
    struct Ended {
        std::string reason;
        bool operator==(const Ended&) const = default;
    };
    using Value = std::variant<Participants, Speakers, Reconnecting, Reconnected, MicrophoneFailed, Ended>;

    Value value;
    bool operator==(const VoiceEvent&) const = default;
};

// Called by the engine from any of its threads, any number of times, also after the room was left.
using RoomListener = std::function<void(VoiceEvent)>;

template <typename T>
using VoiceResult = std::expected<T, VoiceError>;

// Shared by the source and callable from any thread.
class VoiceEngine {
public:
    virtual ~VoiceEngine() = default;

    // Connects to the room's media session; events of that session go to `listener`.
    virtual VoiceResult<void> join(const VoiceJoin& request, RoomListener listener) = 0;
    virtual void leave() = 0;
    virtual VoiceResult<void> set_microphone(bool on) = 0;
    virtual VoiceResult<void> set_audio(bool on) = 0;
};

}  // namespace core_guilds_api
