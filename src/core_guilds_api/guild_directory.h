#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core_guilds_api/wire_records.h"

namespace core_guilds_api {

// A member's (or an author's) display name: `name` trimmed of white space when that leaves text,
// else `username` as it stands.
std::string member_display_name(const std::optional<std::string>& name, const std::string& username);

// What the source keeps of one server to name its members without reading it again.
struct GuildDirectory {
    std::string current_member_id;  // the signed-in person's member id in this server
    std::string viewer_name;        // the account's display name, not the server's member name
    std::unordered_map<std::string, std::string> names_by_id;
    // Display name and username each lead to the member ids; each id once, in the server's member order.
    std::unordered_map<std::string, std::vector<std::string>> ids_by_name;

    static GuildDirectory build(const Guild& guild, std::string_view viewer_name);
    bool operator==(const GuildDirectory&) const = default;
};

}  // namespace core_guilds_api
