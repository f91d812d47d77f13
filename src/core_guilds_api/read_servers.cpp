#include "core_guilds_api/read_servers.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "core_guilds_api/from_api_error.h"
#include "core_guilds_api/map_servers.h"
#include "platform/log.h"

namespace core_guilds_api {

using core_guilds::Snapshot;
using core_guilds::SourceResult;

namespace log = platform::log;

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

// Whether a server's repeated member ids are news: the reading before found none there, or found
// another list. A server that keeps listing a member twice is warned about once, not every reading.
bool repeats_are_news(const MappedGuild& mapped, const MappedGuild* before) {
    const GuildDirectory& now = *mapped.directory;
    if (now.repeated_members() == 0) return false;
    if (before == nullptr) return true;
    const GuildDirectory& then = *before->directory;
    return then.repeated_members() != now.repeated_members() || then.members() != now.members();
}

struct RepeatedMembers {
    std::string server;
    std::size_t repeated = 0;
};

}  // namespace

SourceResult<Snapshot> read_all_servers(ApiState& state) {
    const auto backend = state.provider->connect();
    if (!backend) return std::unexpected(backend.error());
    auto ids = list_server_ids(**backend);
    if (!ids) return std::unexpected(std::move(ids.error()));

    // The details as the last reading left them: a body that has not changed is not read again.
    std::unordered_map<std::string, std::shared_ptr<const MappedGuild>> known;
    {
        const auto held = state.lock();
        known = state.cache.guilds;
    }
    std::vector<ServerReadRecord> records;
    std::vector<RepeatedMembers> repeats;
    for (const auto& id : *ids) {
        auto body = (*backend)->guild_body(id);
        if (!body) {
            if (is_not_found(body.error())) continue;  // removed since it was listed
            return std::unexpected(from_api_error(std::move(body.error())));
        }
        auto voice = (*backend)->voice_states(id);
        if (!voice) {
            if (!is_not_found(voice.error()))
                return std::unexpected(from_api_error(std::move(voice.error())));
            voice = VoiceStates{};
        }
        std::shared_ptr<const MappedGuild> mapped;
        const auto found = known.find(id);
        const MappedGuild* before = found == known.end() ? nullptr : found->second.get();
        if (before != nullptr && before->body && *before->body == **body) {
            mapped = found->second;
        } else {
            auto guild = (*backend)->read_guild(**body);
            if (!guild) return std::unexpected(from_api_error(std::move(guild.error())));
            mapped = map_guild(*guild, state.display_name, std::move(*body));
            state.mapped_guilds.fetch_add(1, std::memory_order_relaxed);
        }
        if (repeats_are_news(*mapped, before)) repeats.push_back({id, mapped->directory->repeated_members()});
        records.push_back({std::move(mapped), std::move(*voice)});
    }
    std::optional<ReadPeople> people;
    {
        const auto held = state.lock();
        people = state.cache.people;
    }
    const auto same_details = [&](const ReadPeople& read) {
        return std::ranges::equal(read.from, records, {}, {}, &ServerReadRecord::guild);
    };
    if (!people || !same_details(*people)) {
        // The index is made here, on the reading's thread, not on the first lookup of a view.
        IndexedPeople built = build_people(state.display_name, records);
        people = ReadPeople{.from = {}, .people = std::move(built.people), .index = built.index};
        for (const ServerReadRecord& record : records) people->from.push_back(record.guild);
    }
    auto snapshot = build_snapshot(people->people, records);
    snapshot.people_index = people->index;
    auto guilds = collect_guilds(records);
    {
        const auto held = state.lock();
        std::swap(state.cache.guilds, guilds);
        std::swap(state.cache.people, people);
        if (auto overlay = state.room_overlay(held)) {
            set_room_people(snapshot, overlay->server, overlay->room, std::move(overlay->people));
        }
    }
    // Only a reading that replaced the cache says so: a failed one is compared with the same cache again.
    for (const RepeatedMembers& news : repeats) {
        log::warn(kSourceLogTarget, "a server lists a member more than once; the first record holds",
                  {{"server", news.server}, {"repeated", std::to_string(news.repeated)}});
    }
    return snapshot;
}

}  // namespace core_guilds_api
