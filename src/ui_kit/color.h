#pragma once

#include <QColor>
#include <string_view>

#include "base/error.h"

namespace ui_kit {

// The kit's colour reader: "#" and three, four, six or eight hex digits (red, green, blue, optional
// alpha; the short forms repeat each digit). Written by hand because QColor reads eight digits as
// #aarrggbb while the design files write #rrggbbaa.
base::Result<QColor> parse_color(std::string_view text);

}  // namespace ui_kit
