/*
 * Checks layout_tiles with exact coordinates for three layouts on wide and narrow stages, then its
 * choice of large tiles, its width threshold and its strip sizes. The expected numbers follow a
 * few rules: tiles are 16:9 with widths rounded down to whole pixels, gaps are 10 px on a wide
 * stage and 6 px on a narrow one, and leftover space is split evenly on both sides. The tables run
 * through expect_layouts, which names a failing case.
 */
#include "feature_room/stage_layout.h"

#include <gtest/gtest.h>

namespace feature_room {

// How a failed expectation shows a tile.
void PrintTo(const TileRect& r, std::ostream* out) {
    *out << r.id.text() << " (" << r.x << ", " << r.y << ") " << r.width << "x" << r.height
         << (r.in_strip ? " strip" : "");
}

namespace {

using core_guilds::PersonId;
using core_guilds::RoomMember;

RoomMember member(const char* id, bool live = false) {
    return RoomMember{PersonId(id), true, live};
}

TileRect large(const char* id, float x, float y, float width, float height) {
    return {PersonId(id), x, y, width, height, false};
}
TileRect small(const char* id, float x, float y, float width, float height) {
    return {PersonId(id), x, y, width, height, true};
}

// One call of layout_tiles and the tiles expected from it, in order: the large ones first, then
// the strip.
struct Case {
    const char* what;
    StageLayout layout;
    std::vector<RoomMember> members;
    std::optional<PersonId> focused;
    float width;
    float height;
    std::vector<TileRect> tiles;
};

void expect_layouts(std::initializer_list<Case> cases) {
    for (const auto& c : cases) {
        // The floats are compared exactly. That works because a whole width times 9/16 is a
        // multiple of 1/16 and halving the leftover space gives at most 1/32, which a float holds
        // without rounding.
        EXPECT_EQ(layout_tiles(c.layout, c.members, c.focused, c.width, c.height), c.tiles) << c.what;
    }
}

// Only b is live, so Focus makes b large and SideBySide puts b before a.
const std::vector<RoomMember> kAbc = {member("a"), member("b", true), member("c")};

// Wide grid: two columns of (1000 - 10) / 2 = 495, each 495 * 9 / 16 = 278.4375 high; two rows and
// a gap take 566.875 of 600, so the first starts at 16.5625. Narrow grid: three rows share 600 -
// 12, 196 each, which allows 348.4 and so 348 px of width. Wide focus: a 168 px strip and a gap
// leave 822. Narrow side by side: the 84.375 px strip and two gaps leave 251.8 for each large
// tile, hence 447 wide.
TEST(StageLayoutTest, WorkedRowsComeOutToThePixel) {
    expect_layouts({
        {"grid, wide",
         StageLayout::Grid,
         kAbc,
         {},
         1000,
         600,
         {large("a", 0, 16.5625, 495, 278.4375), large("b", 505, 16.5625, 495, 278.4375),
          large("c", 252.5, 305, 495, 278.4375)}},
        {"grid, narrow",
         StageLayout::Grid,
         kAbc,
         {},
         480,
         600,
         {large("a", 66, 0.375, 348, 195.75), large("b", 66, 202.125, 348, 195.75),
          large("c", 66, 403.875, 348, 195.75)}},
        {"focus, wide: the live member large, a strip column to its right",
         StageLayout::Focus,
         kAbc,
         {},
         1000,
         600,
         {large("b", 0, 68.8125, 822, 462.375), small("a", 832, 200.5, 168, 94.5),
          small("c", 832, 305, 168, 94.5)}},
        {"focus, narrow: a strip row under it",
         StageLayout::Focus,
         kAbc,
         {},
         480,
         600,
         {large("b", 0, 128.25, 480, 270), small("a", 117, 404.25, 120, 67.5),
          small("c", 243, 404.25, 120, 67.5)}},
        {"side by side, wide",
         StageLayout::SideBySide,
         kAbc,
         {},
         1000,
         600,
         {large("b", 0, 113.59375, 495, 278.4375), large("a", 505, 113.59375, 495, 278.4375),
          small("c", 425, 402.03125, 150, 84.375)}},
        {"side by side, narrow: above each other",
         StageLayout::SideBySide,
         kAbc,
         {},
         480,
         600,
         {large("b", 16.5, 0.375, 447, 251.4375), large("a", 16.5, 257.8125, 447, 251.4375),
          small("c", 165, 515.25, 150, 84.375)}},
    });
}

// For the strip beside a narrow focus, 200 px less a 67.5 px strip and a 6 px gap leave 126.5, so
// the large tile is 224 wide; 224 + 6 + 120 = 350 is then centred from x = 75. For four grid
// tiles, two rows allow 145 px each and so 257 of width; three of these fit in a line (791 px),
// which leaves d alone in the second.
TEST(StageLayoutTest, EdgeCases) {
    const std::vector<RoomMember> a = {member("a")};
    const std::vector<RoomMember> ab = {member("a"), member("b")};
    const std::vector<RoomMember> four = {member("a"), member("b"), member("c"), member("d")};
    expect_layouts({
        {"no members", StageLayout::Grid, {}, {}, 1000, 600, {}},
        {"no width", StageLayout::Grid, kAbc, {}, 0, 600, {}},
        {"no height", StageLayout::Focus, kAbc, {}, 1000, 0, {}},
        {"negative width", StageLayout::SideBySide, kAbc, {}, -5, 600, {}},
        {"one member in a grid: limited by the height",
         StageLayout::Grid,
         a,
         {},
         1000,
         600,
         {large("a", 0, 18.75, 1000, 562.5)}},
        {"one member side by side: half the width in the middle",
         StageLayout::SideBySide,
         a,
         {},
         1000,
         600,
         {large("a", 252.5, 160.78125, 495, 278.4375)}},
        {"one member in focus: no strip",
         StageLayout::Focus,
         a,
         {},
         1000,
         300,
         {large("a", 233.5, 0.09375, 533, 299.8125)}},
        {"narrow focus held back by the height: the strip beside it",
         StageLayout::Focus,
         ab,
         {},
         500,
         200,
         {large("a", 75, 37, 224, 126), small("b", 305, 66.25, 120, 67.5)}},
        {"narrow focus limited by the width: the strip under it",
         StageLayout::Focus,
         ab,
         {},
         500,
         600,
         {large("a", 0, 122.625, 500, 281.25), small("b", 190, 409.875, 120, 67.5)}},
        {"a grid line takes more tiles than its column count",
         StageLayout::Grid,
         four,
         {},
         1000,
         300,
         {large("a", 104.5, 0.4375, 257, 144.5625), large("b", 371.5, 0.4375, 257, 144.5625),
          large("c", 638.5, 0.4375, 257, 144.5625), large("d", 371.5, 155, 257, 144.5625)}},
    });
}

TEST(StageLayoutTest, LargeTilesFollowFocusAndLiveMembers) {
    const auto large_ids = [](StageLayout layout, const std::vector<RoomMember>& members,
                              std::optional<PersonId> focused) {
        // The ids are joined in tile order, so "bc" checks the order as well as the choice.
        std::string ids;
        for (const auto& tile : layout_tiles(layout, members, focused, 1000, 600)) {
            if (!tile.in_strip) ids += tile.id.text();
        }
        return ids;
    };
    const std::vector<RoomMember> none_live = {member("a"), member("b"), member("c")};
    const std::vector<RoomMember> two_live = {member("a"), member("b", true), member("c", true)};
    EXPECT_EQ(large_ids(StageLayout::Focus, kAbc, PersonId("c")), "c") << "the focused member";
    EXPECT_EQ(large_ids(StageLayout::Focus, kAbc, PersonId("gone")), "b")
        << "a focused id that left: the live one";
    EXPECT_EQ(large_ids(StageLayout::Focus, none_live, PersonId("gone")), "a") << "nobody live: the first";
    EXPECT_EQ(large_ids(StageLayout::SideBySide, two_live, std::nullopt), "bc") << "the first two live ones";
    EXPECT_EQ(large_ids(StageLayout::SideBySide, none_live, std::nullopt), "ab")
        << "nobody live: the first two";
}

TEST(StageLayoutTest, AStageOf520IsWideAndJustBelowIsNarrow) {
    const std::vector<RoomMember> ab = {member("a"), member("b")};
    const auto gap = [&](float width) {
        // Both tiles share a row at this height. At 520 each is (520 - 10) / 2 = 255 wide, so the
        // second starts at 265, 10 px after the first ends.
        const auto tiles = layout_tiles(StageLayout::Grid, ab, std::nullopt, width, 200);
        EXPECT_EQ(tiles.size(), 2U);
        // The size check does not stop the lambda, so a wrong count returns -1 instead of reading
        // past the end.
        return tiles.size() == 2 ? tiles[1].x - (tiles[0].x + tiles[0].width) : -1.0F;
    };
    EXPECT_FLOAT_EQ(gap(520.0F), 10.0F);
    EXPECT_FLOAT_EQ(gap(519.9F), 6.0F);
}

TEST(StageLayoutTest, StripTilesNeverExceedTheirCap) {
    const std::vector<RoomMember> two = {member("a"), member("b")};
    struct Cap {
        StageLayout layout;
        float width;
        float cap;
    };
    // At 3000 px high the strip is not squeezed, so its tiles reach the cap exactly; 519 is the
    // widest whole width that still counts as narrow.
    for (const auto& c : {Cap{StageLayout::Focus, 4000, 168}, Cap{StageLayout::Focus, 519, 120},
                          Cap{StageLayout::SideBySide, 4000, 150}}) {
        const std::vector<RoomMember> three = {member("a"), member("b"), member("c")};
        for (const auto& tile : layout_tiles(c.layout, three, std::nullopt, c.width, 3000)) {
            if (tile.in_strip) {
                EXPECT_EQ(tile.width, c.cap) << static_cast<int>(c.layout) << " " << c.width;
            }
        }
    }
}

}  // namespace
}  // namespace feature_room
