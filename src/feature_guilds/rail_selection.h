#pragma once

#include <cstdint>
#include <optional>

#include "core_guilds/ids.h"

namespace feature_guilds {

// What the rail highlights: Home, one server, or nothing.
struct RailSelection {
    enum class Kind : std::uint8_t { Home = 0, Server = 1, None = 2 };
    Kind kind = Kind::None;
    std::optional<core_guilds::ServerId> server;  // only with Kind::Server

    static RailSelection home() { return {Kind::Home, std::nullopt}; }
    static RailSelection of_server(core_guilds::ServerId id) { return {Kind::Server, std::move(id)}; }
    static RailSelection none() { return {Kind::None, std::nullopt}; }

    bool operator==(const RailSelection&) const = default;
};

}  // namespace feature_guilds
