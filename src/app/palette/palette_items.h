#pragma once

#include <variant>
#include <vector>

#include <QString>

#include "core_guilds/guilds.h"
#include "core_guilds/ids.h"
#include "feature_room/transmit.h"
#include "platform/settings.h"

namespace app::palette {

// What a row of the palette asks of the Shell, in tag order.
// Two picks are equal when they ask the same of the same place: what tells a row's action apart.
struct PalettePick {
    struct Transmit {
        bool operator==(const Transmit&) const = default;
    };
    struct Stop {
        bool operator==(const Stop&) const = default;
    };
    struct Microphone {
        bool on = false;
        bool operator==(const Microphone&) const = default;
    };
    struct Leave {
        bool operator==(const Leave&) const = default;
    };
    struct Home {
        bool operator==(const Home&) const = default;
    };
    struct Room {
        core_guilds::ServerId server;
        core_guilds::RoomId room;
        bool operator==(const Room&) const = default;
    };
    struct Channel {
        core_guilds::ServerId server;
        core_guilds::ChannelId channel;
        bool operator==(const Channel&) const = default;
    };
    struct Theme {
        platform::ThemeSetting theme = platform::ThemeSetting::Dark;  // Light or Dark, never System
        bool operator==(const Theme&) const = default;
    };
    struct Settings {
        bool operator==(const Settings&) const = default;
    };
    std::variant<Transmit, Stop, Microphone, Leave, Home, Room, Channel, Theme, Settings> value;
    bool operator==(const PalettePick&) const = default;
};

// One row: the search compares `label` and nothing else.
struct PaletteItem {
    PalettePick pick;
    QString label;
    QString kind;
    QString icon;  // a name of the kit's icon set
    // A room's or channel's own name, which leads `label`: the row cuts it first and keeps the rest of the
    // label (the server) in sight. Empty for the other rows.
    QString name;
};

// Every row in display order, from the current guilds and stream, texts in the active language.
std::vector<PaletteItem> build_palette_items(const core_guilds::Guilds& guilds,
                                             const feature_room::Transmit& transmit, bool dark);

// Whether `label` stays listed for `query`: both lower-cased and folded (à..ÿ to plain
// letters), the query trimmed; an empty query keeps every row.
bool palette_matches(const QString& label, const QString& query);

}  // namespace app::palette
