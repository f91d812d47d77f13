#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/json_error.h"
#include "ui_kit/mascot/screens/geometry.h"

namespace ui_kit::mascot {

// One of the ten busts: the picture's path in the asset source, its dressing's name (none for the plain
// bust) and the name of its geometry file.
struct BustEntry {
    std::string_view asset_path;
    std::optional<std::string_view> variant;
    std::string_view geometry_file;
};

inline constexpr std::size_t kBustCount = 10;
extern const std::array<BustEntry, kBustCount> kBusts;

// The bust a variant name picks, byte for byte; no name or an unknown one is the plain bust, 0.
std::size_t bust_index(std::optional<std::string_view> variant);

// A screen's corners: top-left, top-right, bottom-right, bottom-left, in picture pixels.
using Quad = std::array<screens::Point, 4>;

// Where a bust's screens and antenna tip lie, in the space of `largura` by `altura`.
struct Bust {
    float largura = 0;
    float altura = 0;
    std::array<Quad, 2> telas{};  // left screen, then right
    std::optional<screens::Point> antena;

    friend bool operator==(const Bust&, const Bust&) = default;
};

// Reads one geometry file.
base::JsonResult<Bust> read_bust(std::string_view text);
// The ten geometries in table order; an unreadable one is warned about (naming its picture) and is none.
std::array<std::optional<Bust>, kBustCount> load_bust_geometry();
// The same, read from `texts` (one per bust) rather than from the embedded files.
std::array<std::optional<Bust>, kBustCount> load_bust_geometry(
    const std::array<std::string, kBustCount>& texts);
// The process-wide list, read on first use.
const std::array<std::optional<Bust>, kBustCount>& bust_geometry();

// The embedded geometry file of the bust at `index`.
std::string embedded_bust_geometry(std::size_t index);

}  // namespace ui_kit::mascot
