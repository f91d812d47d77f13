#include "feature_guilds/summary_texts.h"

#include "feature_guilds/server_counts.h"
#include "ui_kit/i18n/translations.h"

namespace feature_guilds {

using ui_kit::i18n::t;
using ui_kit::i18n::t_args;
using ui_kit::i18n::t_count;

QString name_list(const std::vector<QString>& names) {
    if (names.empty()) return {};
    if (names.size() == 1) return names.front();
    if (names.size() == 2) return t_args("guilds.list.two", {{"a", names[0]}, {"b", names[1]}});
    QString running = names.front();
    for (std::size_t i = 1; i + 1 < names.size(); ++i) {
        running = t_args("guilds.list.start", {{"a", running}, {"b", names[i]}});
    }
    return t_args("guilds.list.end", {{"a", running}, {"b", names.back()}});
}

std::vector<SummaryLine> server_summary(const core_guilds::Server& server) {
    const auto counts = count_server(server);
    std::vector<SummaryLine> lines;
    lines.push_back(
        {counts.people > 0 ? t_count("guilds.people_in_rooms", counts.people) : t("guilds.nobody_in_rooms"),
         false});
    if (counts.live > 0) lines.push_back({t_count("guilds.live_count", counts.live), true});
    if (counts.mentions > 0) {
        lines.push_back({t_count("guilds.mentions", counts.mentions), false});
    } else if (counts.unread > 0) {
        lines.push_back({t_count("guilds.news", counts.unread), false});
    }
    return lines;
}

QString joined_summary(const std::vector<SummaryLine>& lines) {
    QStringList texts;
    for (const auto& line : lines) texts.push_back(line.text);
    return texts.join(QStringLiteral(", "));
}

}  // namespace feature_guilds
