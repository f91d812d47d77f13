#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ui_kit/embedded_files.h"

// The mascot's ten bust pictures (192 by 192 WebP, drawn at build time from art/mascot), in their fixed
// order: the plain bust, then pipoca, fone, cachecol, capacete, gorro, gorro-dormir, palha, pisca-pisca
// and rena. The table of busts with their geometry is ui_kit/mascot/busts.h.
namespace ui_kit::mascot {

// The WebP bytes of the bust whose path equals `path` exactly, or nothing.
std::optional<std::string_view> bust_asset(std::string_view path);
// The table, in its order.
std::span<const embedded::File> busts();

}  // namespace ui_kit::mascot
