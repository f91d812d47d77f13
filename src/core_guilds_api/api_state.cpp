/*
 * Keeps what the handles of one source share: the cached snapshot, the mapped servers, the
 * listener, the voice engine and the cached threads. Work that may be slow, such as comparing
 * snapshots, asking the backend or calling the listener, runs outside the mutex; the lock is taken
 * briefly to copy a shared pointer out or put a result in. Methods that take a `StateLock` expect
 * the caller to hold the mutex already and must not lock it again.
 */
#include "core_guilds_api/api_state.h"

#include <algorithm>
#include <utility>

#include "core_guilds_api/from_api_error.h"
#include "core_guilds_api/map_servers.h"

namespace core_guilds_api {

using core_guilds::Snapshot;
using core_guilds::SourceError;
using core_guilds::SourceEvent;
using core_guilds::SourceResult;

ApiState::ApiState(std::unique_ptr<BackendProvider> provider_, std::string display_name_,
                   std::optional<std::int32_t> utc_offset_, RefreshTiming refresh_)
    : display_name(std::move(display_name_)),
      utc_offset(utc_offset_),
      refresh(std::move(refresh_)),
      provider(std::move(provider_)) {}

ApiState::~ApiState() = default;

bool ApiState::set_voice(std::shared_ptr<VoiceEngine> voice) {
    const auto held = lock();
    if (voice_) return false;
    voice_ = std::move(voice);
    return true;
}

std::shared_ptr<VoiceEngine> ApiState::voice() const {
    const auto held = lock();
    return voice_;
}

bool ApiState::store_snapshot(const Snapshot& snapshot) {
    auto stored = std::make_shared<const Snapshot>(snapshot);
    // Holding this pointer also keeps the old snapshot's address from being reused, so the pointer
    // comparison below cannot mistake a newer snapshot for it.
    auto against = this->snapshot();
    while (true) {
        // Compared without the lock: people rebuilt by a reading are new lists, walked to the end, and a
        // send must not wait for that. Stored only over the snapshot compared against, else compared
        // again, so the answer is always about the one replaced.
        const bool changed = !against || *against != *stored;
        {
            const auto held = lock();
            if (cache.snapshot == against) {
                cache.snapshot = std::move(stored);
                return changed;  // `against`, maybe the last holder of the one replaced, goes after the lock
            }
        }
        // Another thread stored first. If A was compared and B is there now, the next round
        // compares with B; `stored` is still intact, as it is moved only on success.
        against = this->snapshot();
    }
}

std::shared_ptr<const Snapshot> ApiState::snapshot() const {
    const auto held = lock();
    return cache.snapshot;
}

void ApiState::publish(std::vector<SourceEvent> events) {
    if (events.empty()) return;
    std::shared_ptr<const core_guilds::Listener> listener;
    {
        const auto held = lock();
        // The copied pointer keeps the callback alive if a subscribe replaces it meanwhile; the
        // rest of this batch still goes to the old one.
        if (cache.listener) listener = cache.listener->callback;
    }
    if (!listener) return;
    for (auto& event : events) (*listener)(std::move(event));
}

void ApiState::publish_event(SourceEvent event) {
    std::vector<SourceEvent> events;
    events.push_back(std::move(event));
    publish(std::move(events));
}

SourceResult<std::shared_ptr<const MappedGuild>> ApiState::guild(const StorefrontBackend& backend,
                                                                 std::string_view server_id) {
    {
        const auto held = lock();
        if (const auto found = cache.guilds.find(std::string(server_id)); found != cache.guilds.end()) {
            return found->second;
        }
    }
    // Two threads missing the same server may both get here; each reads and maps it, and the later
    // insert wins.
    auto body = backend.guild_body(server_id);
    if (!body) return std::unexpected(from_api_error(std::move(body.error())));
    auto guild = backend.read_guild(**body);
    if (!guild) return std::unexpected(from_api_error(std::move(guild.error())));
    // The body is given away only here, after `read_guild` has used it.
    auto mapped = map_guild(*guild, display_name, std::move(*body));
    // Relaxed is enough for a plain count that orders no other data.
    mapped_guilds.fetch_add(1, std::memory_order_relaxed);
    const auto held = lock();
    cache.guilds.insert_or_assign(std::string(server_id), mapped);
    return mapped;
}

SourceResult<std::shared_ptr<const GuildDirectory>> ApiState::guild_directory(
    const StorefrontBackend& backend, std::string_view server_id) {
    auto mapped = guild(backend, server_id);
    if (!mapped) return std::unexpected(std::move(mapped.error()));
    return (*mapped)->directory;
}

std::optional<RoomOverlay> ApiState::room_overlay(const StateLock& /*held*/) const {
    // An empty participant list gives no overlay, so the snapshot's people stay as they are rather
    // than being cleared.
    if (!cache.room || cache.room->participants.empty()) return std::nullopt;
    const auto directory = cache.guilds.find(cache.room->server.text());
    // A server that is not cached is not fetched, because the mutex is held here.
    if (directory == cache.guilds.end()) return std::nullopt;
    return RoomOverlay{
        cache.room->server, cache.room->room,
        room_people_from_participants(cache.room->participants, *directory->second->directory)};
}

std::optional<Snapshot> ApiState::overlay_room_on_cache(const StateLock& held) {
    auto overlay = room_overlay(held);
    if (!overlay) return std::nullopt;
    return edit_cached_snapshot(held, [&](Snapshot& snapshot) {
        // Moving the people out is fine, as the edit runs at most once.
        return set_room_people(snapshot, overlay->server, overlay->room, std::move(overlay->people));
    });
}

void ApiState::forget_thread(std::string_view message_id) {
    const auto held = lock();
    std::erase_if(cache.threads, [&](const auto& entry) {
        const auto& [key, thread] = entry;
        // Server and channel are not compared: the id "m5" drops a thread rooted at "m5" and also
        // one that merely holds "m5" as a reply.
        return key.root == message_id || std::ranges::any_of(thread.replies, [&](const auto& reply) {
                   return reply.id.text() == message_id;
               });
    });
}

}  // namespace core_guilds_api
