#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_guilds_api/api_source.h"
#include "core_guilds_api/refresh_threads.h"
#include "core_guilds_api/testing/fake_backend.h"

// A source over a FakeBackend, and small builders of the servers it reads.
namespace core_guilds_api::testing {

// Server `id` with the person as member "me-<id>", one other member "m1", one text channel "t-<id>"
// and the voice rooms given.
inline Guild server_record(const std::string& id, const std::vector<std::string>& rooms = {}) {
    Guild guild{
        .id = id, .name = "Server " + id, .current_member_id = "me-" + id, .members = {}, .channels = {}};
    guild.members.push_back({.id = "me-" + id, .name = "Me", .username = "me"});
    guild.members.push_back({.id = "m1", .name = "Ana", .username = "ana"});
    guild.channels.push_back({.id = "t-" + id, .kind = "TEXT", .name = "general"});
    for (const auto& room : rooms)
        guild.channels.push_back({.id = room, .kind = "VOICE", .name = "room " + room});
    return guild;
}

// Voice states naming who the API sees in `room`.
inline VoiceStates voice_in(const std::string& room, const std::vector<std::string>& members) {
    VoiceChannel channel{.channel_id = room, .participant_count = static_cast<std::int64_t>(members.size())};
    channel.members.emplace();
    for (const auto& member : members) channel.members->push_back({.member_id = member});
    return {.available = true, .channels = {channel}};
}

inline GuildPage page_of(const std::vector<std::string>& ids,
                         std::optional<std::string> next = std::nullopt) {
    GuildPage page{.items = {}, .next_cursor = std::move(next)};
    for (const auto& id : ids) page.items.push_back({.id = id});
    return page;
}

inline std::vector<std::string> server_ids(const core_guilds::Snapshot& snapshot) {
    std::vector<std::string> ids;
    for (const auto& server : snapshot.servers) ids.push_back(server.id.text());
    return ids;
}

// Everything in `room` of server `server` of the snapshot, by person text.
inline std::vector<std::string> people_in(const core_guilds::Snapshot& snapshot, const std::string& server,
                                          const std::string& room) {
    std::vector<std::string> people;
    for (const auto& s : snapshot.servers) {
        if (s.id.text() != server) continue;
        for (const auto& r : s.rooms) {
            if (r.id.text() != room) continue;
            for (const auto& member : r.people) people.push_back(member.person.text());
        }
    }
    return people;
}

class SourceFixture : public ::testing::Test {
protected:
    explicit SourceFixture(RefreshTiming refresh = {})
        : backend(std::make_shared<FakeBackend>()),
          provider_owned(std::make_unique<FakeProvider>(backend)),
          provider(*provider_owned),
          source(std::make_shared<ApiSource>(std::move(provider_owned), "Viewer", std::nullopt,
                                             std::move(refresh))),
          state(source->state()) {}

    ~SourceFixture() override {
        // Threads end once their subscriptions and the source are gone.
        source.reset();
        state.reset();
        EXPECT_TRUE(wait_for_refresh_threads(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    }

    // The person's servers, one page; each with its detail and the voice states given.
    void serve(const std::vector<std::pair<Guild, VoiceStates>>& servers) {
        std::vector<std::string> ids;
        for (const auto& [guild, voice] : servers) {
            ids.push_back(guild.id);
            backend->answer("guild " + guild.id, guild);
            backend->answer("voice_states " + guild.id, voice);
        }
        backend->answer("list_guilds", page_of(ids));
    }

    [[nodiscard]] std::optional<core_guilds::Snapshot> cached_snapshot() const {
        const auto snapshot = state->snapshot();
        return snapshot ? std::optional(*snapshot) : std::nullopt;
    }

    std::shared_ptr<FakeBackend> backend;
    std::unique_ptr<FakeProvider> provider_owned;
    FakeProvider& provider;
    std::shared_ptr<ApiSource> source;
    std::shared_ptr<ApiState> state;
};

}  // namespace core_guilds_api::testing
