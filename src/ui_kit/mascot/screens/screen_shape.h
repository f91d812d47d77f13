#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui_kit/mascot/screens/geometry.h"

namespace ui_kit::mascot::screens {

// What a screen shows at the pupil: the square pupil or a symbol (the states file's `forma`).
enum class ScreenShape : std::uint8_t {
    Quadrada,
    Ponto,
    Linha,
    Arco,
    Coracao,
    Brilho,
    Interrogacao,
    Exclamacao,
    Um,
    Dois,
    Tres,
    Carregando,
    Seta,
    Floco,
    Arvore,
    Presente,
    Espelho,
};

inline constexpr std::size_t kShapeCount = 17;

// The shape's text in the states file ("quadrada", …, "1", "2", "3", …, "espelho").
std::string_view shape_name(ScreenShape shape);
// The shape a text names exactly, or nothing.
std::optional<ScreenShape> shape_from_name(std::string_view name);

// Half the width and height of the shape at size 1, as stored (not measured from the drawing); the painter
// keeps the pupil inside the screen with them.
struct HalfSize {
    float width = 0;
    float height = 0;
};
HalfSize half_size(ScreenShape shape);

// A shape in its own space, centred on the origin at size 1: drawn lit, then the detail dark over it.
struct ShapeContours {
    Contours main;
    Contours detail;
};
// `fase` turns "seta" and "floco" (degrees) and starts "carregando"'s arc.
ShapeContours shape_contours(ScreenShape shape, float fase);

}  // namespace ui_kit::mascot::screens
