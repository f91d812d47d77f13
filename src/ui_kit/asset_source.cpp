/*
 * Looks an asset up across the compiled-in tables, one after another, and lists their paths by
 * prefix. The first table that knows a path answers, so the order of the checks in load decides
 * between equal paths.
 */
#include "ui_kit/asset_source.h"

#include <string>

#include "ui_kit/bust_asset.h"
#include "ui_kit/icons.h"
#include "ui_kit/kit_assets.h"

namespace ui_kit {
namespace {

constexpr std::string_view kWordmarkPath = "brand/tavix-wordmark.svg";

}  // namespace

base::Result<std::optional<std::string_view>> UiAssets::load(std::string_view path) const {
    // The wordmark must stay the first entry of the brand table, because its bytes are taken by
    // position.
    if (path == kWordmarkPath) return embedded::brand_files().front().bytes;
    if (auto bust = mascot::bust_asset(path)) return bust;
    if (auto icon = assets::icon_svg(path)) return icon;
    if (path.empty()) return std::nullopt;
    if (auto kit = kit_assets::load(path)) return kit;
    // Reached only when the path is not empty and each lookup above came back without a value.
    return std::unexpected(base::Error("could not find asset at path \"" + std::string(path) + "\""));
}

std::vector<std::string_view> UiAssets::list(std::string_view prefix) const {
    std::vector<std::string_view> paths;
    embedded::append_paths_starting_with(paths, embedded::brand_files(), prefix);
    embedded::append_paths_starting_with(paths, mascot::busts(), prefix);
    embedded::append_paths_starting_with(paths, assets::program_icons(), prefix);
    for (auto path : kit_assets::list(prefix)) paths.push_back(path);
    return paths;
}

}  // namespace ui_kit
