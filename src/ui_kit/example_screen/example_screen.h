#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// A mock picture of a shared screen, built from plain boxes, for streams that have no real pixels.
namespace ui_kit::example_screen {

enum class ExampleKind : std::uint8_t { Editor = 0, Heatmap = 1, Article = 2, Sheet = 3 };

// The palette roles the picture paints with.
enum class Role : std::uint8_t {
    Stage,
    StageSurface,
    StageText,
    StageTextSecondary,
    StageMark,
    QGood,
    Avatar1Foreground,
    Avatar2Foreground,
    Avatar3Foreground,
};

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Corners {
    float top_left = 0;
    float top_right = 0;
    float bottom_right = 0;
    float bottom_left = 0;

    friend bool operator==(const Corners&, const Corners&) = default;
};

// One painted box: a role with its alpha multiplied by `alpha`; `outline` boxes draw only a 1-pixel border.
struct Box {
    Rect rect;
    Role role = Role::Stage;
    float alpha = 1;
    Corners corners;
    bool outline = false;

    friend bool operator==(const Box&, const Box&) = default;
};

// The picture's inputs: the same three always give the same boxes.
struct ExampleScreen {
    std::uint64_t seed = 0;
    float radius = 0;
    ExampleKind kind = ExampleKind::Editor;

    // Seeded by the text's 64-bit FNV-1a hash; bit 1 of the hash picks the editor or the heat map.
    static ExampleScreen from_text(std::string_view text, float radius);
};

// The boxes of the picture at `width` by `height` pixels, in draw order: the root first, which fills the
// picture with corner radius `radius`.
std::vector<Box> build_boxes(const ExampleScreen& screen, float width, float height);

}  // namespace ui_kit::example_screen
