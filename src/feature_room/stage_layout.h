#pragma once

#include <optional>
#include <span>
#include <vector>

#include <QObject>

#include "core_guilds/ids.h"
#include "core_guilds/model.h"

namespace feature_room {
Q_NAMESPACE

// How the stage places its tiles; the layout switch names them to QML. An int underneath, as QML reads
// an enum.
enum class StageLayout { Grid = 0, Focus = 1, SideBySide = 2 };
Q_ENUM_NS(StageLayout)

// One placed tile, in logical pixels from the stage area's top-left corner. `width` is whole,
// `height` is `width` over 16/9 unrounded; `in_strip` marks a small tile of the strip.
struct TileRect {
    core_guilds::PersonId id;
    float x = 0.0F;
    float y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;
    bool in_strip = false;
    bool operator==(const TileRect&) const = default;
};

// A 16:9 tile per member on a `width` × `height` stage: an even grid, one large tile with a strip
// (`focused` when that person is in the room, else the first live member, else the first), or two
// large tiles with a strip. Line by line from the top, in 32-bit floats throughout: the results
// are compared to the pixel. Empty without members or area.
[[nodiscard]] std::vector<TileRect> layout_tiles(StageLayout layout,
                                                 std::span<const core_guilds::RoomMember> members,
                                                 const std::optional<core_guilds::PersonId>& focused,
                                                 float width, float height);

}  // namespace feature_room
