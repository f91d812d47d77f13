#pragma once

#include <QString>

#include "core_guilds/model.h"

// How the navigation views name a person of the snapshot.
namespace feature_guilds {

// Whether `id` is the signed-in person.
bool is_me(const core_guilds::Snapshot& snapshot, const core_guilds::PersonId& id);

// "you" for the signed-in person, else the person's first name, else "Someone".
QString person_label(const core_guilds::PersonId& id, const core_guilds::Snapshot& snapshot);

// The text of a std::string for QML.
inline QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace feature_guilds
