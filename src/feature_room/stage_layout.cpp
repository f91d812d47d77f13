/*
 * Works out where each member's 16:9 tile stands on the stage. The members are first split into
 * large ones and the rest, then both tile widths are taken from the free area. The large tiles and
 * the strip become items that flow into lines, and the block of lines is centred before the
 * rectangles are written out. Nothing is kept between calls, so equal arguments give equal
 * rectangles.
 */
#include "feature_room/stage_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace feature_room {
namespace {

using core_guilds::PersonId;
using core_guilds::RoomMember;

constexpr float kAspect = 16.0F / 9.0F;
constexpr float kNarrowStage = 520.0F;
constexpr float kWideGap = 10.0F;
constexpr float kNarrowGap = 6.0F;
constexpr float kFocusStripCap = 168.0F;
constexpr float kNarrowFocusStripCap = 120.0F;
constexpr float kSideStripCap = 150.0F;
// Slack for float rounding, so that tiles sized to fill a line exactly are not pushed to the next
// one.
constexpr float kFitTolerance = 0.5F;

enum class ItemKind : std::uint8_t { Tile, StripColumn, StripRow };

// Moved as a whole when lines are formed: one large tile, or the entire strip with all its ids.
// `extent` is its width, with the gaps inside the strip included.
struct Item {
    ItemKind kind = ItemKind::Tile;
    std::vector<PersonId> ids;
    float extent = 0.0F;
    float height = 0.0F;
    bool own_line = false;
};

bool holds(const std::vector<PersonId>& ids, const PersonId& id) {
    return std::ranges::find(ids, id) != ids.end();
}

// Needs at least one member in Focus, where `members.front()` is the last resort; the caller
// returns early on an empty room.
std::vector<PersonId> large_ids(StageLayout layout, std::span<const RoomMember> members,
                                const std::optional<PersonId>& focused) {
    std::vector<PersonId> large;
    switch (layout) {
        case StageLayout::Grid:
            for (const auto& member : members) large.push_back(member.person);
            break;
        case StageLayout::Focus: {
            if (focused && std::ranges::find(members, *focused, &RoomMember::person) != members.end()) {
                large.push_back(*focused);
            } else {
                const auto live = std::ranges::find_if(members, &RoomMember::live);
                large.push_back(live != members.end() ? live->person : members.front().person);
            }
            break;
        }
        case StageLayout::SideBySide: {
            // Two passes fill two places: live members, then the others in room order. `holds`
            // keeps a live member from being taken twice. With only the third member live, the
            // result is the third, then the first.
            const auto take = [&](const RoomMember& member) {
                if (large.size() < 2 && !holds(large, member.person)) large.push_back(member.person);
            };
            for (const auto& member : members) {
                if (member.live) take(member);
            }
            for (const auto& member : members) take(member);
            break;
        }
    }
    return large;
}

// Rounds down so that the tiles still fit. Gaps wider than the stage make a width negative, which
// becomes 0.
float whole(float value) {
    return std::max(std::floor(value), 0.0F);
}

}  // namespace

std::vector<TileRect> layout_tiles(StageLayout layout, std::span<const RoomMember> members,
                                   const std::optional<PersonId>& focused, float width, float height) {
    const float W = width;
    const float H = height;
    // Written as negated comparisons so that a NaN size is refused along with zero and negative
    // ones.
    if (members.empty() || !(W > 0.0F) || !(H > 0.0F)) return {};

    const auto large = large_ids(layout, members, focused);
    std::vector<PersonId> rest;
    if (layout != StageLayout::Grid) {
        for (const auto& member : members) {
            if (!holds(large, member.person)) rest.push_back(member.person);
        }
    }
    const float n = static_cast<float>(rest.size());
    const bool narrow = W < kNarrowStage;
    const float g = narrow ? kNarrowGap : kWideGap;

    float large_width = 0.0F;
    float strip_width = 0.0F;
    switch (layout) {
        case StageLayout::Grid: {
            const auto m = large.size();
            // Tries each column count and keeps the widest tile. Five members on 1000 × 600 with a
            // gap of 10: three columns give min(326.7, 524.4), two columns with three rows give
            // min(495, 343.7), so 343.7 wins and is later floored to 343.
            for (std::size_t c = 1; c <= m; ++c) {
                const auto r = (m + c - 1) / c;
                const float columns = static_cast<float>(c);
                const float rows = static_cast<float>(r);
                const float candidate = std::min((W - (columns - 1.0F) * g) / columns,
                                                 ((H - (rows - 1.0F) * g) / rows) * kAspect);
                large_width = std::max(large_width, candidate);
            }
            break;
        }
        case StageLayout::Focus:
            if (!narrow) {
                // The strip is sized first because the large tile gets what is left. On 1000 × 600
                // with three others, the height would allow 343.7 px, the cap makes it 168, and
                // the large tile gets min(822, 1066.7).
                if (n > 0.0F)
                    strip_width = std::min(((H - (n - 1.0F) * kWideGap) / n) * kAspect, kFocusStripCap);
                large_width = std::min(n > 0.0F ? W - (kWideGap + strip_width) : W, H * kAspect);
            } else {
                if (n > 0.0F) strip_width = std::min((W - (n - 1.0F) * kNarrowGap) / n, kNarrowFocusStripCap);
                large_width = std::min(
                    W, n > 0.0F ? (H - (strip_width / kAspect + kNarrowGap)) * kAspect : H * kAspect);
            }
            break;
        case StageLayout::SideBySide: {
            if (n > 0.0F) strip_width = std::min((W - (n - 1.0F) * g) / n, kSideStripCap);
            // The strip's row and one gap come off the height. The large tiles then halve the
            // width on a wide stage, or are stacked and halve the height on a narrow one.
            const float free_height = n > 0.0F ? H - (strip_width / kAspect + g) : H;
            large_width = !narrow ? std::min((W - kWideGap) * 0.5F, free_height * kAspect)
                                  : std::min(W, ((free_height - kNarrowGap) * 0.5F) * kAspect);
            break;
        }
    }
    const float B = whole(large_width);
    const float S = whole(strip_width);

    std::vector<Item> items;
    for (const auto& id : large) items.push_back({ItemKind::Tile, {id}, B, B / kAspect, false});
    if (!rest.empty() && layout != StageLayout::Grid) {
        if (layout == StageLayout::Focus && !narrow) {
            items.push_back({ItemKind::StripColumn, rest, S, n * (S / kAspect) + (n - 1.0F) * g, false});
        } else {
            items.push_back({ItemKind::StripRow, rest, n * S + (n - 1.0F) * g, S / kAspect,
                             layout == StageLayout::SideBySide});
        }
    }

    // Lines of items, each with its running extent.
    const bool may_break = layout != StageLayout::Focus || narrow;
    // The lines point into `items`, which must not grow from here on.
    std::vector<std::vector<const Item*>> lines;
    float extent = 0.0F;
    for (const auto& item : items) {
        // A wide Focus keeps the large tile and the strip column on one line whatever their
        // widths. A narrow one moves the strip row below unless both fit side by side.
        const bool starts =
            lines.empty() || (may_break && g + extent + item.extent > W + kFitTolerance) || item.own_line;
        if (starts) {
            lines.emplace_back();
            // An infinite extent closes the line: no item after this one could fit beside it.
            extent = item.own_line ? std::numeric_limits<float>::infinity() : item.extent;
        } else {
            extent = extent + g + item.extent;
        }
        lines.back().push_back(&item);
    }

    std::vector<float> line_heights;
    float block = 0.0F;
    for (const auto& line : lines) {
        float tallest = 0.0F;
        for (const auto* item : line) tallest = std::max(tallest, item->height);
        line_heights.push_back(tallest);
        block += tallest;
    }
    float y = (H - (block + (static_cast<float>(lines.size()) - 1.0F) * g)) * 0.5F;

    std::vector<TileRect> tiles;
    tiles.reserve(members.size());
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto& line = lines[l];
        const float line_height = line_heights[l];
        float span = 0.0F;
        for (const auto* item : line) span += item->extent;
        // Each line is centred by itself, so a short last line of the grid stands in the middle.
        float x = (W - (span + (static_cast<float>(line.size()) - 1.0F) * g)) * 0.5F;
        for (const auto* item : line) {
            const float top = y + (line_height - item->height) * 0.5F;
            switch (item->kind) {
                case ItemKind::Tile:
                    tiles.push_back({item->ids.front(), x, top, B, B / kAspect, false});
                    break;
                case ItemKind::StripColumn:
                    for (std::size_t j = 0; j < item->ids.size(); ++j) {
                        tiles.push_back({item->ids[j], x, top + static_cast<float>(j) * (S / kAspect + g), S,
                                         S / kAspect, true});
                    }
                    break;
                case ItemKind::StripRow:
                    for (std::size_t j = 0; j < item->ids.size(); ++j) {
                        tiles.push_back(
                            {item->ids[j], x + static_cast<float>(j) * (S + g), top, S, S / kAspect, true});
                    }
                    break;
            }
            x += item->extent + g;
        }
        y += line_height + g;
    }
    return tiles;
}

}  // namespace feature_room
