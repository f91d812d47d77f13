#include "core_guilds_api/guild_directory.h"

#include <algorithm>

#include "base/white_space.h"

namespace core_guilds_api {
namespace {

void add_id(std::vector<std::string>& ids, const std::string& id) {
    if (std::ranges::find(ids, id) == ids.end()) ids.push_back(id);
}

}  // namespace

std::string member_display_name(const std::optional<std::string>& name, const std::string& username) {
    if (name) {
        const std::string_view trimmed = base::trim_white_space(*name);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return username;
}

GuildDirectory GuildDirectory::build(const Guild& guild, std::string_view viewer_name) {
    GuildDirectory directory{.current_member_id = guild.current_member_id,
                             .viewer_name = std::string(viewer_name)};
    for (const Member& member : guild.members) {
        std::string display = member_display_name(member.name, member.username);
        add_id(directory.ids_by_name[display], member.id);
        add_id(directory.ids_by_name[member.username], member.id);
        directory.names_by_id.insert_or_assign(member.id, std::move(display));
    }
    return directory;
}

}  // namespace core_guilds_api
