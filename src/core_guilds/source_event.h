#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "core_guilds/model.h"
#include "core_guilds/source_error.h"

namespace core_guilds {

// What a guild source pushes to its listener.
struct SourceEvent {
    // The model changed; this is the whole new model.
    struct Snapshot {
        core_guilds::Snapshot snapshot;
        bool operator==(const Snapshot&) const = default;
    };
    // Who is speaking now in the user's room; absent = nobody.
    struct Speaking {
        std::optional<PersonId> person;
        bool operator==(const Speaking&) const = default;
    };
    // True while the room connection is being re-established.
    struct Reconnecting {
        bool on = false;
        bool operator==(const Reconnecting&) const = default;
    };
    // The user seems to speak while the microphone is closed.
    struct VoiceWhileMuted {
        bool operator==(const VoiceWhileMuted&) const = default;
    };
    // The microphone could not be used; it stays closed.
    struct MicrophoneFailed {
        MicrophoneError error = MicrophoneError::NotAllowed;
        bool operator==(const MicrophoneFailed&) const = default;
    };
    // The room connection ended; the user is no longer in the room.
    struct RoomEnded {
        std::string reason;
        bool operator==(const RoomEnded&) const = default;
    };
    // The service no longer accepts the sign-in.
    struct SessionEnded {
        bool operator==(const SessionEnded&) const = default;
    };
    // The service no longer serves this version of the app.
    struct VersionUnsupported {
        bool operator==(const VersionUnsupported&) const = default;
    };

    // In tag order: the index of the variant is the event's tag.
    using Value = std::variant<Snapshot, Speaking, Reconnecting, VoiceWhileMuted, MicrophoneFailed, RoomEnded,
                               SessionEnded, VersionUnsupported>;

    Value value;

    template <typename Variant>
        requires std::is_constructible_v<Value, Variant&&>
    SourceEvent(Variant&& variant) : value(std::forward<Variant>(variant)) {}  // NOLINT: implicit on purpose

    [[nodiscard]] std::size_t tag() const { return value.index(); }
    template <typename Variant>
    [[nodiscard]] const Variant* get_if() const {
        return std::get_if<Variant>(&value);
    }

    bool operator==(const SourceEvent&) const = default;
};

}  // namespace core_guilds
