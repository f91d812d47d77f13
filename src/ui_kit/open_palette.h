#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace tavix {

// The action that opens the command palette. It carries no data; the main window binds it to
// ctrl-k and opens the palette when it is dispatched.
struct OpenPalette {
    static constexpr std::string_view kName = "tavix::OpenPalette";
    static constexpr std::string_view kDocumentation =
        "The command palette: go to a server, a channel or a room, or do something.";
    // Qt's spelling of the key binding, for shortcuts and tooltips.
    static constexpr std::string_view kKeySequence = "Ctrl+K";

    // The value carries nothing, so any JSON builds the same action.
    static OpenPalette from_json(const nlohmann::json& /*value*/) { return {}; }
    friend bool operator==(const OpenPalette&, const OpenPalette&) = default;
};

}  // namespace tavix
