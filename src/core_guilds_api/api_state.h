#pragma once

#include <atomic>
#include <chrono>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core_guilds/model.h"
#include "core_guilds/script_clock.h"
#include "core_guilds/source.h"
#include "core_guilds_api/backend.h"
#include "core_guilds_api/guild_directory.h"
#include "core_guilds_api/map_servers.h"
#include "core_guilds_api/voice_engine.h"
#include "core_guilds_api/voice_participant.h"

// The one shared state behind every handle of an ApiSource.
namespace core_guilds_api {

// Every log event of the API-backed source goes under this target.
inline constexpr std::string_view kSourceLogTarget = "core_guilds_api::source";

// The voice room the person joined through this source.
struct ActiveRoom {
    std::vector<VoiceParticipant> participants;  // as the engine last reported them
    core_guilds::ServerId server;
    core_guilds::RoomId room;
    std::uint64_t serial = 0;  // the join's; listeners of another serial are stale
    std::optional<core_guilds::PersonId> speaking;
};

// A thread of the conversation operations' cache, by the ids' texts.
struct ThreadKey {
    std::string server;
    std::string channel;
    std::string root;
    auto operator<=>(const ThreadKey&) const = default;
};

// The replies of one thread as fetched, valid while the root's summary still says the same.
struct CachedThread {
    std::string last_reply_at;  // the API's text, unparsed
    std::int64_t reply_count = 0;
    std::vector<core_guilds::Message> replies;  // oldest first
};

// The listener events go to, with the generation of the subscribe that stored it.
struct ListenerSlot {
    std::uint64_t generation = 0;
    std::shared_ptr<const core_guilds::Listener> callback;
};

// The joined room's members as the voice engine sees them.
struct RoomOverlay {
    core_guilds::ServerId server;
    core_guilds::RoomId room;
    std::vector<core_guilds::RoomMember> people;
};

// A reading's people and the mapped details, in reading order, they come from.
struct ReadPeople {
    std::vector<std::shared_ptr<const MappedGuild>> from;
    core_guilds::SharedList<core_guilds::Person> people;
    core_guilds::PeopleIndex index;
};

// Everything that changes; guarded by `ApiState::mutex`.
struct ApiCache {
    // The last snapshot handed out or published. Replaced, never edited: a holder of the pointer reads it
    // without the lock.
    std::shared_ptr<const core_guilds::Snapshot> snapshot;
    std::optional<ActiveRoom> room;
    // By server id: the servers of the last complete reading plus those looked up since.
    std::unordered_map<std::string, std::shared_ptr<const MappedGuild>> guilds;
    // The people of the last reading, with the details they were made from: a reading of the same
    // details takes them as they are.
    std::optional<ReadPeople> people;
    std::map<ThreadKey, CachedThread> threads;
    std::optional<ListenerSlot> listener;
    std::uint64_t generation = 0;   // raised by every subscribe
    std::uint64_t room_serial = 0;  // raised by every join
    bool microphone = true;
    bool audio = true;
};

// How the source paces its readings: the refresh thread's of the servers and the open conversation's
// polls. Tests turn the clock by hand.
struct RefreshTiming {
    std::chrono::nanoseconds interval = std::chrono::seconds(10);
    std::shared_ptr<core_guilds::ScriptClock> clock = core_guilds::steady_script_clock();
    std::chrono::milliseconds message_poll = std::chrono::seconds(10);
};

// Proof that the caller holds `ApiState::mutex`.
using StateLock = std::unique_lock<std::mutex>;

enum class SwitchReset : std::uint8_t { Keep, Reset };

// Shared by the source's handles, its refresh thread and its room listener (those two hold it
// weakly). The mutex is held only for short work on `cache`: never across the provider, the
// backend, the voice engine or the listener.
struct ApiState {
    ApiState(std::unique_ptr<BackendProvider> provider_, std::string display_name_,
             std::optional<std::int32_t> utc_offset_, RefreshTiming refresh_);
    ApiState(const ApiState&) = delete;
    ApiState& operator=(const ApiState&) = delete;
    ~ApiState();

    // Fixed after construction, read without the lock.
    const std::string display_name;
    const std::optional<std::int32_t> utc_offset;  // seconds east of UTC; absent = the local zone
    const RefreshTiming refresh;
    const std::unique_ptr<const BackendProvider> provider;

    mutable std::mutex mutex;
    ApiCache cache;

    [[nodiscard]] StateLock lock() const { return StateLock(mutex); }

    // Fills the voice slot once; false (and `voice` released) when it was already filled.
    bool set_voice(std::shared_ptr<VoiceEngine> voice);
    [[nodiscard]] std::shared_ptr<VoiceEngine> voice() const;

    // Stores a copy as the cached snapshot; true when it differs from the one it replaced.
    bool store_snapshot(const core_guilds::Snapshot& snapshot);
    // The cached snapshot, taken under the lock.
    [[nodiscard]] std::shared_ptr<const core_guilds::Snapshot> snapshot() const;
    // A copy of the cached snapshot changed by `edit` (true when it changed something) takes its place;
    // that copy, or none when there was nothing to edit or `edit` changed nothing.
    template <typename Edit>
    std::optional<core_guilds::Snapshot> edit_cached_snapshot(const StateLock& /*held*/, Edit&& edit) {
        if (!cache.snapshot) return std::nullopt;
        auto edited = std::make_shared<core_guilds::Snapshot>(*cache.snapshot);
        if (!std::forward<Edit>(edit)(*edited)) return std::nullopt;
        cache.snapshot = edited;
        return *edited;
    }
    // Hands the events, in order, to the current listener; without one they are dropped.
    void publish(std::vector<core_guilds::SourceEvent> events);
    void publish_event(core_guilds::SourceEvent event);

    // The server's mapped detail from the cache, else read from the API on `backend` and cached.
    core_guilds::SourceResult<std::shared_ptr<const MappedGuild>> guild(const StorefrontBackend& backend,
                                                                        std::string_view server_id);
    // Its directory: shared, so a send or a reaction copies nothing of its members.
    core_guilds::SourceResult<std::shared_ptr<const GuildDirectory>> guild_directory(
        const StorefrontBackend& backend, std::string_view server_id);

    // How many servers' details were read and mapped, over the state's life: a reading that finds a
    // detail as it was before maps nothing of it.
    std::atomic<std::uint64_t> mapped_guilds = 0;

    [[nodiscard]] std::optional<RoomOverlay> room_overlay(const StateLock& held) const;
    // Applies the overlay to the cached snapshot; a copy of it when that changed it.
    std::optional<core_guilds::Snapshot> overlay_room_on_cache(const StateLock& held);

    // Leaves the joined room, if any, and tells the engine to leave in any case; true when a room
    // was joined.
    bool leave_active_room(VoiceEngine& voice, SwitchReset reset);
    // The error of a join that failed; when a room was left for it, its end is published first.
    core_guilds::SourceError report_failed_switch(bool left, core_guilds::SourceError error);
    // The body of the room listener of the join with `serial`.
    static void on_voice_event(const std::weak_ptr<ApiState>& weak_state, std::uint64_t serial,
                               VoiceEvent event);

    // Drops every cached thread rooted at `message_id` or holding a reply with that id.
    void forget_thread(std::string_view message_id);

private:
    std::shared_ptr<VoiceEngine> voice_;  // under `mutex`; set once, never emptied
};

}  // namespace core_guilds_api
