/*
 * Turns the rectangles of the layout into tiles ready to draw, with name, badge, label, eyes and
 * media. The members are cut to a bounded list before layout; for the rectangles that come back,
 * one gaze target is chosen for the whole frame and the other tiles' eyes are turned toward it.
 * The frame's `snapshot` and `room_signals` are read without a null check, so the caller must set
 * both. No state is kept between frames.
 */
#include "feature_room/stage_tiles.h"

#include <algorithm>
#include <utility>

#include <QStringList>

#include "ui_kit/i18n/translations.h"

namespace feature_room {
namespace {

using core_guilds::PersonId;
using core_guilds::RoomMember;
using ui_kit::i18n::t;
using ui_kit::i18n::t_args;

constexpr float kCompactEyes = 34.0F;
constexpr float kEyeShare = 0.24F;
constexpr float kSmallestEyes = 36.0F;
constexpr float kLargestEyes = 96.0F;
constexpr float kGazeReach = 120.0F;

// Fixed in the strip, else 24% of the tile's width within limits: 100 px gives 36, 300 px gives 72
// and 500 px gives 96.
float eye_pixels(const TileRect& rect) {
    return rect.in_strip ? kCompactEyes : std::clamp(kEyeShare * rect.width, kSmallestEyes, kLargestEyes);
}

struct Gaze {
    float x = 0.0F;
    float y = 0.0F;
};

// Toward the target's tile centre from the eyes' centre, as far as twice the larger of the eyes and 120 px.
Gaze gaze_toward(const TileRect& from, const TileRect& to, float rem) {
    const float eyes = eye_pixels(from);
    // Strip tiles have their eyes half a rem below the top edge, large tiles in the middle.
    const float top = from.in_strip ? from.y + 0.5F * rem : from.y + from.height / 2.0F - eyes / 2.0F;
    const float eye_x = from.x + from.width / 2.0F;
    const float eye_y = top + eyes / 2.0F;
    const float reach = 2.0F * std::max(eyes, kGazeReach);
    const float dx = std::clamp((to.x + to.width / 2.0F - eye_x) / reach, -1.0F, 1.0F);
    const float dy = std::clamp((to.y + to.height / 2.0F - eye_y) / reach, -1.0F, 1.0F);
    // The horizontal offset runs from -6 to 0 with -3 as straight ahead, the vertical from -5 to
    // 9. With a reach of 240, a target 120 px right and 60 px up gives dx 0.5 and dy -0.25, so
    // -1.5 and -1.25.
    return {3.0F * dx - 3.0F, dy >= 0.0F ? 9.0F * dy : 5.0F * dy};
}

QString display_name(const core_guilds::Snapshot& snapshot, const PersonId& person, bool own) {
    if (own) return t("guilds.you");
    // A member whom the snapshot's lookup does not find is shown by id.
    const core_guilds::Person* found = snapshot.person(person);
    return QString::fromStdString(found != nullptr ? found->first_name : person.text());
}

StageTile tile(const TileFrame& frame, const TileRect& rect, const RoomMember& member, Gaze gaze,
               std::optional<OwnStream> own_stream) {
    const auto& snapshot = *frame.snapshot;
    const auto& room_signals = *frame.room_signals;
    StageTile tile;
    tile.rect = rect;
    tile.own = snapshot.me && *snapshot.me == member.person;
    tile.speaking = room_signals.speaking && *room_signals.speaking == member.person;
    tile.reconnecting = room_signals.reconnecting && tile.own;
    tile.microphone_off = !member.microphone;
    tile.name = display_name(snapshot, member.person, tile.own);

    // Local wins over paused here. The own stream's state also wins over the member's `live` flag,
    // which counts when no own stream was handed in.
    if (own_stream) {
        tile.badge = own_stream->local    ? TileBadge::Local
                     : own_stream->paused ? TileBadge::Paused
                                          : TileBadge::Live;
    } else if (member.live) {
        tile.badge = TileBadge::Live;
    }
    switch (tile.badge) {
        case TileBadge::None:
            break;
        case TileBadge::Live:
            tile.badge_text = t("guilds.live");
            break;
        case TileBadge::Paused:
            tile.badge_text = t("room.transmit.tile.paused_badge");
            break;
        case TileBadge::Local:
            tile.badge_text = t("room.transmit.tile.local").toUpper();
            break;
    }

    QStringList states;
    // Paused comes first here, unlike in the badge, so a paused local stream is read out as paused
    // under a local badge.
    if (own_stream) {
        states << t(own_stream->paused  ? "room.transmit.tile.paused_badge"
                    : own_stream->local ? "room.transmit.tile.local"
                                        : "guilds.live");
    } else if (member.live) {
        states << t("guilds.live");
    }
    if (tile.speaking) states << t("room.stage.speaking");
    if (tile.microphone_off) states << t("guilds.microphone_off");
    if (tile.reconnecting) states << t("room.stage.reconnecting");
    tile.label = states.isEmpty()
                     ? tile.name
                     : t_args("room.stage.tile", {{"name", tile.name}, {"state", states.join(", ")}});

    if (own_stream) {
        tile.media = TileMedia::OwnStream;
        tile.paused = own_stream->paused;
        tile.preview = std::move(own_stream->preview);
    } else if (member.live) {
        tile.media = TileMedia::Screen;
    }
    tile.gaze_x = std::clamp(gaze.x, -6.0F, 0.0F);
    tile.gaze_y = std::clamp(gaze.y, -5.0F, 9.0F);
    tile.eye_pixels = eye_pixels(rect);
    // Several states may hold at once and the first match wins: someone reconnecting with the
    // microphone off gets the reconnecting eyes.
    tile.eye_mode = tile.reconnecting     ? kEyesReconnecting
                    : tile.speaking       ? kEyesSpeaking
                    : tile.microphone_off ? kEyesMicrophoneOff
                                          : kEyesIdle;
    tile.focusable = member.live && !tile.own;
    if (tile.focusable) tile.focus_tooltip = t_args("room.stage.focus_on", {{"name", tile.name}});
    return tile;
}

}  // namespace

std::vector<RoomMember> tiled_members(std::span<const RoomMember> members, const std::optional<PersonId>& me,
                                      const std::optional<PersonId>& focused) {
    if (members.size() <= kStageTilesShown) return {members.begin(), members.end()};
    // Places are handed out in three passes that share `left`, and the marks let the last loop
    // restore room order. Of 100 members with the person, the focused one and three other live
    // ones at the end, those 5 are taken first, then the first 59 others fill up the 64.
    std::vector<bool> taken(members.size(), false);
    std::size_t left = kStageTilesShown;
    const auto take_if = [&](const auto& wanted) {
        for (std::size_t i = 0; i < members.size() && left > 0; ++i) {
            if (!taken[i] && wanted(members[i])) {
                taken[i] = true;
                --left;
            }
        }
    };
    // An empty `me` or `focused` equals no member, so it takes no place.
    take_if([&](const RoomMember& m) { return m.person == me || m.person == focused; });
    take_if([](const RoomMember& m) { return m.live; });
    take_if([](const RoomMember&) { return true; });
    std::vector<RoomMember> tiled;
    tiled.reserve(kStageTilesShown);
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (taken[i]) tiled.push_back(members[i]);
    }
    return tiled;
}

std::optional<PersonId> gaze_target(const TileFrame& frame) {
    if (frame.room_signals->speaking) return frame.room_signals->speaking;
    if (frame.layout == StageLayout::Focus) {
        // The first rectangle outside the strip is the large tile.
        const auto large = std::ranges::find(frame.rects, false, &TileRect::in_strip);
        if (large != frame.rects.end()) return large->id;
    }
    const auto live = std::ranges::find_if(frame.members, &RoomMember::live);
    if (live != frame.members.end()) return live->person;
    return std::nullopt;
}

std::vector<StageTile> build_tiles(const TileFrame& frame) {
    const auto target = gaze_target(frame);
    const TileRect* target_rect = nullptr;
    if (target) {
        // The target may have no rectangle; the eyes then keep the default offset, as the target's
        // own eyes do in any case.
        const auto found = std::ranges::find(frame.rects, *target, &TileRect::id);
        if (found != frame.rects.end()) target_rect = &*found;
    }
    // A copy, because the frame is const and the stream is moved out to the own tile, leaving
    // nothing to hand out a second time.
    auto own_stream = frame.own_stream;
    std::vector<StageTile> tiles;
    for (const auto& rect : frame.rects) {
        const auto member = std::ranges::find(frame.members, rect.id, &RoomMember::person);
        if (member == frame.members.end()) continue;
        Gaze gaze;
        if (target_rect != nullptr && *target != member->person)
            gaze = gaze_toward(rect, *target_rect, frame.rem);
        std::optional<OwnStream> given;
        if (frame.snapshot->me && *frame.snapshot->me == member->person)
            given = std::exchange(own_stream, std::nullopt);
        tiles.push_back(tile(frame, rect, *member, gaze, std::move(given)));
    }
    return tiles;
}

}  // namespace feature_room
