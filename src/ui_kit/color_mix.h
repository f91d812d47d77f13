#pragma once

#include <QColor>

namespace ui_kit {

// The kit's colour mix: `weight` of `first` and 1 − `weight` of `second`, combined in Oklab with
// premultiplied alpha (as CSS color-mix in oklab does); the weight is clamped to 0…1.
QColor mix_oklab(const QColor& first, const QColor& second, double weight);

}  // namespace ui_kit
