#pragma once

#include <QColor>

namespace ui_kit {

// The contrast ratio of two opaque colours, 1 (the same) to 21 (black on white), from their relative
// luminance as the accessibility guidelines define it.
double contrast_ratio(const QColor& a, const QColor& b);

// The least ratio at which a focus ring counts as seen against what it is drawn on.
inline constexpr double kRingContrast = 3.0;

// The colour of a focus ring drawn on `surface`: `ring` when it stands out that much from it, else the
// one of `light` and `dark` that stands out more.
QColor ring_on(const QColor& surface, const QColor& ring, const QColor& light, const QColor& dark);

// The colour of a focus ring drawn on `surface` round what may be marked as selected in `selection`: the
// ring_on colour when it also stands out from the selection, else the mix of `light` and `dark` that stands
// out most from both, so a focused element is told apart from the selected one at a glance.
QColor ring_apart(const QColor& surface, const QColor& selection, const QColor& ring, const QColor& light,
                  const QColor& dark);

}  // namespace ui_kit
