#pragma once

#include <QString>
#include <string_view>

// The element ids that carry a model id, one template per view: "rail-" part "-" id,
// "column-" kind "-" id, "home-" part "-" key.
namespace feature_guilds {

inline QString view_element_id(std::string_view view, std::string_view part, std::string_view id) {
    return QStringLiteral("%1-%2-%3")
        .arg(QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size())),
             QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())),
             QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
}

inline QString rail_element_id(std::string_view part, std::string_view id) {
    return view_element_id("rail", part, id);
}
inline QString column_element_id(std::string_view kind, std::string_view id) {
    return view_element_id("column", kind, id);
}
inline QString home_element_id(std::string_view part, std::string_view key) {
    return view_element_id("home", part, key);
}

}  // namespace feature_guilds
