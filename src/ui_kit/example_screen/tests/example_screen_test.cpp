/*
 * Checks the lists of boxes that build_boxes lays out for a 640 by 360 picture, without drawing
 * them. The tests find boxes by their position in the list, so they also pin the order in which a
 * kind emits them, with the root first. Where a layout depends on random draws, a test replays the
 * generator or checks bounds that hold for any draw. The last test covers how a text becomes a
 * seed and a kind.
 */
#include <gtest/gtest.h>

#include <map>

#include "ui_kit/example_screen/example_screen.h"

namespace ui_kit::example_screen {
namespace {

constexpr float kW = 640;
constexpr float kH = 360;
constexpr ExampleKind kKinds[] = {ExampleKind::Editor, ExampleKind::Heatmap, ExampleKind::Article,
                                  ExampleKind::Sheet};

std::vector<Box> boxes(std::uint64_t seed, ExampleKind kind, float radius = 6) {
    return build_boxes({seed, radius, kind}, kW, kH);
}

// The three shifts update the state in place and the new state is itself the draw. A state of 0
// would stay 0 for ever, which is why the caller starts from seed | 1.
std::uint64_t xorshift(std::uint64_t& x) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return x;
}

TEST(ExampleScreenTest, SameInputsGiveTheSameBoxesAndTheLowestSeedBitIsIgnored) {
    for (const ExampleKind kind : kKinds) {
        const auto name = std::to_string(static_cast<int>(kind));
        EXPECT_EQ(boxes(0x5eed, kind), boxes(0x5eed, kind)) << name;
        // With the lowest bit forced to 1, seeds 0 and 1 both start from 1, and 0x5eec and 0x5eed
        // both from 0x5eed.
        EXPECT_EQ(boxes(0, kind), boxes(1, kind)) << name;
        EXPECT_EQ(boxes(0x5eec, kind), boxes(0x5eed, kind)) << name;
        const auto root = boxes(7, kind).front();
        EXPECT_EQ(root.rect, (Rect{0, 0, kW, kH})) << name;
        EXPECT_EQ(root.corners, (Corners{6, 6, 6, 6})) << name;
    }
    // Seeds 2 and 4 differ above the lowest bit, so they start from 3 and 5. Article is left out
    // because it doesn't depend on the seed.
    EXPECT_NE(boxes(2, ExampleKind::Editor), boxes(4, ExampleKind::Editor));
    EXPECT_NE(boxes(2, ExampleKind::Heatmap), boxes(4, ExampleKind::Heatmap));
    EXPECT_NE(boxes(2, ExampleKind::Sheet), boxes(4, ExampleKind::Sheet));
}

TEST(ExampleScreenTest, ArticleIsTheSameForEverySeed) {
    const auto article = boxes(1, ExampleKind::Article);
    for (const std::uint64_t seed : {2ULL, 99ULL, 0xffffffffffffffffULL}) {
        EXPECT_EQ(boxes(seed, ExampleKind::Article), article) << seed;
    }
    EXPECT_EQ(article.size(), 1u + 1 + 2 + 4 + 1 + 2 + 1 + 1);
    EXPECT_TRUE(article.back().outline) << "the empty frame draws only its border";
    EXPECT_EQ(article.front().role, Role::StageText);
    EXPECT_FLOAT_EQ(article.front().alpha, 0.92F);
}

// Editor: the root, the sidebar, its 22 bars, then per code line a gutter mark and its tokens.
TEST(ExampleScreenTest, EditorLinesFollowTheDraws) {
    for (const std::uint64_t seed : {1ULL, 42ULL, 0xfeedfaceULL}) {
        const auto all = boxes(seed, ExampleKind::Editor);
        ASSERT_GT(all.size(), 24u);
        const float row = kH / 22;
        const float pane_x = 0.17F * kW;
        const float pane = kW - pane_x - 0.02F * kW;
        std::map<int, std::vector<Box>> lines;
        for (std::size_t i = 24; i < all.size(); ++i) {
            const Box& b = all[i];
            // A box belongs to the row its vertical middle falls in: rows are 360 / 22 = 16.36
            // high, so a middle at y = 20 gives 1.2, row 1. Taking the middle keeps rounding at a
            // row's edge from moving a box to its neighbour.
            lines[static_cast<int>((b.rect.y + b.rect.height / 2) / row)].push_back(b);
        }
        ASSERT_EQ(lines.size(), 22u);
        for (const auto& [index, line] : lines) {
            EXPECT_GE(line.size(), 2u) << "a gutter mark and at least one token";
            EXPECT_LE(line.size(), 5u) << "never more than 4 tokens";
        }
        // Replays the first two draws, which settle the indent and the token count of the first
        // line. The order of the two calls matters.
        std::uint64_t state = seed | 1;
        const std::uint64_t a = xorshift(state);
        const std::uint64_t b = xorshift(state);
        const auto& first = lines[0];
        // One gutter mark plus 1 to 4 tokens: b % 4 = 2 gives 3 tokens, 4 boxes in all.
        EXPECT_EQ(first.size(), b % 4 + 2) << seed;
        EXPECT_FLOAT_EQ(first[0].rect.x, pane_x);
        // The indent is 3, 7, 11 or 15 percent of the pane, which is 518.4 wide. With a % 4 = 2
        // the first token starts at 108.8 + 6.2 + 57.0 = 172.0.
        EXPECT_NEAR(first[1].rect.x,
                    pane_x + 0.012F * pane + static_cast<float>((a % 4) * 4 + 3) / 100 * pane, 1e-3)
            << "the indent comes from the first draw";
    }
}

TEST(ExampleScreenTest, EditorSidebarRowsShowTheirBars) {
    const auto all = boxes(3, ExampleKind::Editor);
    const Box& sidebar = all[1];
    EXPECT_EQ(sidebar.rect, (Rect{0, 0, 0.15F * kW, kH}));
    EXPECT_EQ(sidebar.corners, (Corners{6, 0, 0, 6}));
    // The sidebar is 96 wide, so inner is 81.6 and a bar is 44.88 wide, or 32.64 in row 5.
    const float inner = sidebar.rect.width * 0.85F;
    for (int i = 0; i < 22; ++i) {
        const Box& bar = all[2 + static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(bar.rect.x, 0.15F * sidebar.rect.width);
        EXPECT_NEAR(bar.rect.width, (i == 5 ? 0.40F : 0.55F) * inner, 1e-4) << i;
        EXPECT_EQ(bar.role, i == 5 ? Role::StageMark : Role::StageTextSecondary) << i;
        EXPECT_GT(bar.rect.width, 0);
    }
}

TEST(ExampleScreenTest, HeatmapAndSheetCountsAndCorners) {
    const auto heat = boxes(11, ExampleKind::Heatmap);
    ASSERT_EQ(heat.size(), 1u + 144);
    // Corners run top left, top right, bottom right, bottom left. The 144 cells are 9 rows of 16
    // after the root, so cells 1, 16, 129 and 144 are the outer ones, and each carries just the
    // root's corner it touches.
    EXPECT_EQ(heat[1].corners, (Corners{6, 0, 0, 0}));
    EXPECT_EQ(heat[16].corners, (Corners{0, 6, 0, 0}));
    EXPECT_EQ(heat[1 + 8 * 16].corners, (Corners{0, 0, 0, 6}));
    EXPECT_EQ(heat[144].corners, (Corners{0, 0, 6, 0}));
    for (std::size_t i = 2; i < 16; ++i) EXPECT_EQ(heat[i].corners, Corners{});

    const auto sheet = boxes(11, ExampleKind::Sheet);
    // The sum is 79: the root, 12 rows of 5 cells with one more box each, and the 6 bars, which
    // must come last for the slice below.
    ASSERT_EQ(sheet.size(), 1u + 12 * (5 + 1) + 6);
    for (std::size_t i = 1; i <= 5; ++i) EXPECT_EQ(sheet[i].role, Role::StageMark) << "the header row";
    const auto bars = std::vector<Box>(sheet.end() - 6, sheet.end());
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(bars[i].role, i == 4 ? Role::StageMark : Role::Stage);
        EXPECT_FLOAT_EQ(bars[i].rect.y + bars[i].rect.height, 0.92F * kH) << "bars stand on the bottom edge";
        // The lowest bar allowed is 0.25 * 0.82 * 360 = 73.8 high; the small tolerance absorbs
        // float rounding.
        EXPECT_GE(bars[i].rect.height, 0.25F * 0.82F * kH - 1e-3F);
    }
}

// The kind is bit 1 of the seed: 0x8c ends in binary 1100, which gives 0 and Editor, while 0xf2
// ends in 0010, which gives 1 and Heatmap.
TEST(ExampleScreenTest, TextChoosesTheSeedAndTheKind) {
    const auto screen = ExampleScreen::from_text("a", 4);
    EXPECT_EQ(screen.seed, 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(screen.kind, ExampleKind::Editor) << "bit 1 of ...8c is 0";
    EXPECT_EQ(ExampleScreen::from_text("", 4).kind, ExampleKind::Editor) << "...25";
    EXPECT_EQ(ExampleScreen::from_text("b", 4).seed, 0xaf63df4c8601f1a5ULL);
    EXPECT_EQ(ExampleScreen::from_text("c", 4).kind, ExampleKind::Heatmap) << "...f2: bit 1 set";
}

}  // namespace
}  // namespace ui_kit::example_screen
