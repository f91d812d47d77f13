#include "core_guilds_api/read_servers.h"

#include <utility>

#include "core_guilds_api/from_api_error.h"
#include "core_guilds_api/map_servers.h"

namespace core_guilds_api {

using core_guilds::Snapshot;
using core_guilds::SourceResult;

namespace {

// A reading lists at most this many pages of servers, whatever cursor the last one names.
constexpr int kMaxGuildPages = 20;

SourceResult<std::vector<std::string>> list_server_ids(const StorefrontBackend& backend) {
    std::vector<std::string> ids;
    std::optional<std::string> cursor;
    for (int call = 0; call < kMaxGuildPages; ++call) {
        auto page = backend.list_guilds(cursor);
        if (!page) return std::unexpected(from_api_error(std::move(page.error())));
        for (auto& item : page->items) ids.push_back(std::move(item.id));
        if (!page->next_cursor) break;
        cursor = std::move(page->next_cursor);
    }
    return ids;
}

}  // namespace

SourceResult<Snapshot> read_all_servers(ApiState& state) {
    const auto backend = state.provider->connect();
    if (!backend) return std::unexpected(backend.error());
    auto ids = list_server_ids(**backend);
    if (!ids) return std::unexpected(std::move(ids.error()));

    std::vector<ServerReadRecord> records;
    for (const auto& id : *ids) {
        auto guild = (*backend)->guild(id);
        if (!guild) {
            if (is_not_found(guild.error())) continue;  // removed since it was listed
            return std::unexpected(from_api_error(std::move(guild.error())));
        }
        auto voice = (*backend)->voice_states(id);
        if (!voice) {
            if (!is_not_found(voice.error()))
                return std::unexpected(from_api_error(std::move(voice.error())));
            voice = VoiceStates{};
        }
        auto directory = GuildDirectory::build(*guild, state.display_name);
        records.push_back({std::move(*guild), std::move(*voice), std::move(directory)});
    }

    auto snapshot = build_snapshot(state.display_name, records);
    auto directories = collect_directories(std::move(records));
    {
        const auto held = state.lock();
        std::swap(state.cache.guilds, directories);
        if (auto overlay = state.room_overlay(held)) {
            set_room_people(snapshot, overlay->server, overlay->room, std::move(overlay->people));
        }
    }
    return snapshot;
}

}  // namespace core_guilds_api
