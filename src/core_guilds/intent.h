#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core_guilds/ids.h"

namespace core_guilds {

// A request a view hands to the Shell; the views never act on it themselves.
struct Intent {
    struct OpenHome {
        bool operator==(const OpenHome&) const = default;
    };
    struct OpenServer {
        ServerId server;
        bool operator==(const OpenServer&) const = default;
    };
    struct OpenChannel {
        ServerId server;
        ChannelId channel;
        bool operator==(const OpenChannel&) const = default;
    };
    struct OpenThread {
        ServerId server;
        ChannelId channel;
        MessageId message;
        bool operator==(const OpenThread&) const = default;
    };
    struct JoinRoom {
        ServerId server;
        RoomId room;
        bool operator==(const JoinRoom&) const = default;
    };
    struct LeaveRoom {
        bool operator==(const LeaveRoom&) const = default;
    };
    struct SetMicrophone {
        bool on = false;
        bool operator==(const SetMicrophone&) const = default;
    };
    struct SetAudio {
        bool on = false;
        bool operator==(const SetAudio&) const = default;
    };
    struct SetCamera {
        bool on = false;
        bool operator==(const SetCamera&) const = default;
    };
    struct SetLive {
        bool live = false;
        bool operator==(const SetLive&) const = default;
    };

    // In tag order: the index of the variant is the intent's tag.
    using Value = std::variant<OpenHome, OpenServer, OpenChannel, OpenThread, JoinRoom, LeaveRoom,
                               SetMicrophone, SetAudio, SetCamera, SetLive>;
    Value value;

    template <typename Variant>
        requires std::is_constructible_v<Value, Variant&&>
    Intent(Variant&& variant)  // NOLINT: implicit on purpose
        : value(std::forward<Variant>(variant)) {}

    [[nodiscard]] std::uint8_t tag() const { return static_cast<std::uint8_t>(value.index()); }
    bool operator==(const Intent&) const = default;
};

// The one-line debug form: `OpenChannel { server: ServerId("s1"), channel: ChannelId("c1") }`.
std::string debug_form(const Intent& intent);

}  // namespace core_guilds
