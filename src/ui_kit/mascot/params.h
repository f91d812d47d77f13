#pragma once

#include "ui_kit/mascot/screens/screen_shape.h"

namespace ui_kit::mascot {

// The screen channels of one state, each at its neutral value by default.
struct Params {
    float tampa = 0;        // upper lid closure: 0 open, 0.5 half closed
    float tampa_baixo = 0;  // lower lid closure
    float tampa_curva = 0;  // curve of the lower lid's edge
    float tampa_giro = 0;   // tilt of the lids
    float pupila_x = 0;     // pupil offset from its rest point
    float pupila_y = 0;     // positive downward
    float pupila_tam = 1;   // scale of the pupil or symbol
    screens::ScreenShape forma = screens::ScreenShape::Quadrada;
    float fase = 0;  // phase of a symbol
    float brilho = 1;
    float chuvisco = 0;  // static noise
    float crt = 0;       // progress of the power-off effect
    float semente = 1;   // seed of the noise pattern

    friend bool operator==(const Params&, const Params&) = default;
};

}  // namespace ui_kit::mascot
