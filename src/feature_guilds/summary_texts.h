#pragma once

#include <QString>
#include <vector>

#include "core_guilds/model.h"

// The short phrases the rail and the home page build from the guild model, in the active language.
namespace feature_guilds {

// One line of a server's summary; `live` marks the line that counts people streaming.
struct SummaryLine {
    QString text;
    bool live = false;
    bool operator==(const SummaryLine&) const = default;
};

// "A", "A and B", "A, B, and C": the catalog decides the separators.
QString name_list(const std::vector<QString>& names);

// People in rooms (always), people live (when any), then mentions or else news (when any).
std::vector<SummaryLine> server_summary(const core_guilds::Server& server);

// The lines' texts joined by ", ".
QString joined_summary(const std::vector<SummaryLine>& lines);

}  // namespace feature_guilds
