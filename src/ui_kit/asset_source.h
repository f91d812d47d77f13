#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace ui_kit {

// The program's one asset source: the wordmark, the mascot busts, the program's icons, then the
// component kit's icon set, all compiled in. Holds no state, so any thread may call it at once.
// Paths use "/" only, no leading "/", and are compared byte for byte.
class UiAssets {
public:
    // The stored bytes (borrowed from the executable), nothing for the empty path, or the
    // not-found error for a path no table holds.
    [[nodiscard]] base::Result<std::optional<std::string_view>> load(std::string_view path) const;
    // Every path starting with `prefix`, table by table in the order `load` asks them; unsorted,
    // duplicates kept.
    [[nodiscard]] std::vector<std::string_view> list(std::string_view prefix) const;
};

}  // namespace ui_kit
