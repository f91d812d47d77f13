#pragma once

#include <cstdint>
#include <vector>

#include "ui_kit/mascot/params.h"
#include "ui_kit/mascot/screens/geometry.h"

namespace ui_kit::mascot {

// How a layer of the screen drawing is coloured (from the four screen colours, see ScreensColors).
enum class LayerPaint : std::uint8_t { Detail, Shade, LidEdge, Pupil, Flash, Glow, Static };

// One layer of the drawing of one screen, in the unit square of the screen (x right, y down).
struct ScreenLayer {
    screens::Contours contours;
    LayerPaint paint = LayerPaint::Detail;
    float parameter = 0;  // brightness of a Pupil, grey level of a Static cell
    float opacity = 1;    // 0..1
};

// The drawing of one screen for a frame's channels, bottom layer first: dark glass, glow, the pupil or
// symbol with its details and the power-off line or dot, the lids, their edges and the noise.
std::vector<ScreenLayer> build_screen_layers(const Params& channels);

// The noise's grey levels (40 to 240) of the 23 by 40 cells, row by row, for a seed.
std::vector<std::uint8_t> noise_greys(float semente);

}  // namespace ui_kit::mascot
