#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>
#include <QUrl>

#include "core_guilds/model.h"
#include "core_guilds/room_signals.h"
#include "feature_room/stage_layout.h"
#include "framework/clock.h"

namespace feature_room {

// A picture of the person's own stream: an image address, or a made-up screen from a key and a style.
struct StreamPreview {
    QUrl image;
    QString placeholder;
    std::uint8_t style = 0;
    bool operator==(const StreamPreview&) const = default;
};

// The person's own live stream as the stage hands it to the person's tile.
struct OwnStream {
    framework::Instant since;
    bool local = false;
    bool paused = false;
    std::optional<StreamPreview> preview;
    bool operator==(const OwnStream&) const = default;
};

// What fills a tile.
enum class TileMedia : std::uint8_t { Eyes, Screen, OwnStream };
// The stream badge at the tile's foot.
enum class TileBadge : std::uint8_t { None, Live, Paused, Local };

// Eye modes the tiles use.
inline constexpr int kEyesIdle = 0;
inline constexpr int kEyesReconnecting = 3;
inline constexpr int kEyesSpeaking = 5;
inline constexpr int kEyesMicrophoneOff = 6;

// One tile as the stage draws it this frame.
struct StageTile {
    TileRect rect;
    QString name;
    // The accessible label: the name, then the states ("Ana: live, speaking, microphone off").
    QString label;
    float gaze_x = 0.0F;
    float gaze_y = 0.0F;
    float eye_pixels = 0.0F;
    int eye_mode = kEyesIdle;
    bool own = false;
    bool speaking = false;
    bool microphone_off = false;
    bool reconnecting = false;
    TileMedia media = TileMedia::Eyes;
    TileBadge badge = TileBadge::None;
    QString badge_text;
    // Another member who streams: the hidden focus button and its tooltip.
    bool focusable = false;
    QString focus_tooltip;
    // The own stream's state under the eyelid.
    bool paused = false;
    std::optional<StreamPreview> preview;
};

// Everything one frame of tiles reads.
struct TileFrame {
    std::span<const core_guilds::RoomMember> members;
    const core_guilds::Snapshot* snapshot = nullptr;
    const core_guilds::RoomSignalsState* room_signals = nullptr;
    StageLayout layout = StageLayout::Grid;
    std::span<const TileRect> rects;
    float rem = 16.0F;
    std::optional<OwnStream> own_stream;
};

// The most tiles the stage shows: a room read from a server may list thousands, and each tile is drawn.
inline constexpr std::size_t kStageTilesShown = 64;

// The members who get a tile, in room order: all of them up to `kStageTilesShown`; in a larger room the
// person, the focused member and who streams come first, then the others in room order up to the bound.
[[nodiscard]] std::vector<core_guilds::RoomMember> tiled_members(
    std::span<const core_guilds::RoomMember> members, const std::optional<core_guilds::PersonId>& me,
    const std::optional<core_guilds::PersonId>& focused);

// Whom the eyes look at: the speaker; in Focus the large tile; else the first live member; else nobody.
[[nodiscard]] std::optional<core_guilds::PersonId> gaze_target(const TileFrame& frame);
// A tile per rectangle whose person is in the room, in the rectangles' order; the own stream goes to the
// person's own tile only.
[[nodiscard]] std::vector<StageTile> build_tiles(const TileFrame& frame);

}  // namespace feature_room
