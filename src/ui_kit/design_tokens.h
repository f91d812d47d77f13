#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/json_error.h"

namespace ui_kit {

// Role name to colour text, sorted byte by byte; the texts are read later, by the palettes and the theme.
using ColorMap = std::map<std::string, std::string>;

struct ModeColors {
    ColorMap light;
    ColorMap dark;
};

struct RadiiTokens {
    float xs = 0;
    float sm = 0;
    float md = 0;
    float plate = 0;
    float lg = 0;
    float xl = 0;
};

struct FontTokens {
    std::string sans;
    std::string display;
    std::string mono;
};

struct MotionTokens {
    std::map<std::string, std::uint64_t> durations;       // milliseconds
    std::map<std::string, std::array<float, 4>> easings;  // x1, y1, x2, y2
};

struct ElevationTokens {
    float y = 0;
    float blur = 0;
    float spread = 0;
};

struct ShadowTokens {
    ElevationTokens sm;
    ElevationTokens md;
    ElevationTokens lg;
    ElevationTokens xl;
};

// The groups that sit at the top level of the file next to the own fields.
struct TokenScales {
    RadiiTokens radii;
    FontTokens fonts;
    MotionTokens motion;
    ShadowTokens shadows;
};

// The design-tokens file as read. Only its shape is checked here: role, duration and easing names and
// colour texts are judged by the palettes and the theme built from it.
struct DesignTokens {
    std::string name;
    float radius = 0;
    float font_size = 0;
    ModeColors colors;
    TokenScales scales;

    static base::JsonResult<DesignTokens> parse(std::string_view text);
};

// The text of contracts/tokens/tokens.json as embedded in the program.
std::string_view embedded_design_tokens_text();

// Parses the embedded file; a failure is a fault of the build and ends the process.
DesignTokens read_embedded_design_tokens();

}  // namespace ui_kit
