// The room operations of the API-backed source and the listener the voice engine reports to.
#include <utility>
#include <variant>

#include "core_guilds_api/api_source.h"
#include "core_guilds_api/api_state.h"
#include "core_guilds_api/from_api_error.h"
#include "core_guilds_api/map_servers.h"
#include "platform/log.h"

namespace core_guilds_api {

using core_guilds::PersonId;
using core_guilds::Snapshot;
using core_guilds::SourceError;
using core_guilds::SourceEvent;
using core_guilds::SourceResult;

namespace {

std::unexpected<SourceError> no_voice() {
    return std::unexpected(to_source_error(VoiceError{VoiceError::Unsupported{}}));
}

// The person the first identity of the member form names; nobody when none has it.
std::optional<PersonId> speaker_of(const std::vector<std::string>& identities,
                                   const GuildDirectory* directory) {
    // Identities of another form are skipped, not treated as the end: from "x", "member-7-desktop"
    // the result is member 7. Without a directory the own member id cannot be recognised, so the
    // plain member id is used.
    for (const auto& identity : identities) {
        const auto member = member_of_voice_identity(identity);
        if (!member) continue;
        return directory ? person_for_member(*directory, *member) : PersonId(*member);
    }
    return std::nullopt;
}

}  // namespace

// Fetches the server's detail and the voice token before touching the current room, so a failure
// there leaves the person where they were. Only then is the old room left, the new one recorded
// and the engine asked to join.
SourceResult<void> ApiSource::join_room(const core_guilds::ServerId& server,
                                        const core_guilds::RoomId& room) {
    const auto voice = state_->voice();
    if (!voice) return no_voice();
    const auto backend = state_->provider->connect();
    if (!backend) return std::unexpected(backend.error());
    auto guild = state_->guild(**backend, server.text());
    if (!guild) return std::unexpected(std::move(guild.error()));
    auto grant = (*backend)->voice_token(server.text(), room.text());
    if (!grant) return std::unexpected(from_api_error(std::move(grant.error())));

    // Keep carries the microphone and audio settings over to the new room. The answer says whether
    // there was a room to lose, which decides later if a failed join must also be announced as a
    // room that ended.
    const bool left = state_->leave_active_room(*voice, SwitchReset::Keep);
    std::uint64_t serial = 0;
    VoiceJoin request{.url = grant->url, .token = grant->token, .identity = grant->identity};
    {
        const auto held = state_->lock();
        auto& cache = state_->cache;
        cache.guilds.insert_or_assign(server.text(), std::move(*guild));
        // Voice events look up the room's directory here to turn member ids into people, so the
        // detail goes in before the engine can report.
        serial = ++cache.room_serial;
        // The room is recorded with its serial before the engine joins, because events may arrive
        // during the join and are dropped unless the serial matches.
        cache.room =
            ActiveRoom{.participants = {}, .server = server, .room = room, .serial = serial, .speaking = {}};
        request.microphone = cache.microphone;
        request.audio = cache.audio;
    }
    // Called without the lock, since the callback takes it. The weak pointer keeps the engine's
    // callback from holding the state alive.
    auto joined = voice->join(request, [weak = std::weak_ptr(state_), serial](VoiceEvent event) {
        ApiState::on_voice_event(weak, serial, std::move(event));
    });

    std::optional<Snapshot> changed;
    {
        auto held = state_->lock();
        auto& current = state_->cache.room;
        // If this join took serial 4 and another took 5 meanwhile, the cached room is no longer
        // this one's and must not be reset or filled in here.
        if (!current || current->serial != serial) {
            // A leave, an end or a newer join came in meanwhile. Only with no room joined now is the
            // engine's session this join's own: a newer join's session stays.
            const bool no_room_now = !current;
            held.unlock();
            if (!joined) return std::unexpected(to_source_error(joined.error()));
            if (no_room_now) voice->leave();
            return std::unexpected(SourceError::unreachable("left the room as it was joined"));
        }
        if (!joined) {
            current.reset();
            held.unlock();
            return std::unexpected(state_->report_failed_switch(left, to_source_error(joined.error())));
        }
        // The person shows in the room before the engine reports anyone.
        if (current->participants.empty()) {
            current->participants.push_back(
                {.identity = grant->identity, .microphone = request.microphone, .live = false});
        }
        changed = state_->overlay_room_on_cache(held);
    }
    if (changed) state_->publish_event(SourceEvent::Snapshot{std::move(*changed)});
    return {};
}

// Succeeds with no room joined as well; the microphone and audio settings then still go back to
// on.
SourceResult<void> ApiSource::leave_room() {
    const auto voice = state_->voice();
    if (!voice) return no_voice();
    state_->leave_active_room(*voice, SwitchReset::Reset);
    return {};
}

namespace {

// A switch of the joined room: the engine first, the stored flag only once it took the change.
SourceResult<void> switch_in_room(ApiState& state, VoiceResult<void> (VoiceEngine::*change)(bool),
                                  bool ApiCache::* flag, bool on) {
    // With no room joined this succeeds without calling the engine or storing the flag. The lock
    // is released before the engine is called, and an engine error leaves the stored flag as it
    // was.
    const auto voice = state.voice();
    if (!voice) return no_voice();
    {
        const auto held = state.lock();
        if (!state.cache.room) return {};
    }
    if (auto done = ((*voice).*change)(on); !done) return std::unexpected(to_source_error(done.error()));
    const auto held = state.lock();
    state.cache.*flag = on;
    return {};
}

}  // namespace

SourceResult<void> ApiSource::set_microphone(bool on) {
    return switch_in_room(*state_, &VoiceEngine::set_microphone, &ApiCache::microphone, on);
}

SourceResult<void> ApiSource::set_audio(bool on) {
    return switch_in_room(*state_, &VoiceEngine::set_audio, &ApiCache::audio, on);
}

SourceResult<void> ApiSource::set_live(bool /*live*/) {
    if (!state_->voice()) return no_voice();
    return {};
}

// Takes the room out of the cache under the lock first, so late events carrying its serial are
// ignored, including those raised by the engine's own leave. The engine is called and the snapshot
// published after the lock is released. The engine's leave runs even when no room was cached; the
// result tells whether one was.
bool ApiState::leave_active_room(VoiceEngine& voice, SwitchReset reset) {
    std::optional<ActiveRoom> room;
    std::optional<Snapshot> changed;
    {
        const auto held = lock();
        if (reset == SwitchReset::Reset) cache.microphone = cache.audio = true;
        room = std::exchange(cache.room, std::nullopt);
        if (room) {
            changed = edit_cached_snapshot(held, [&](Snapshot& snapshot) {
                return remove_me_from_room(snapshot, room->server, room->room);
            });
        }
    }
    voice.leave();
    if (changed) publish_event(SourceEvent::Snapshot{std::move(*changed)});
    return room.has_value();
}

SourceError ApiState::report_failed_switch(bool left, SourceError error) {
    // Without an earlier room the caller's error says it all; with one, listeners must also learn
    // that the person is no longer in it.
    if (left) {
        publish_event(
            SourceEvent::RoomEnded{"left for another room, which could not be joined: " + error.display()});
    }
    return error;
}

// Applies an engine event to the cached room under the lock and gathers the resulting source
// events, which are published in order once the lock is released.
void ApiState::on_voice_event(const std::weak_ptr<ApiState>& weak_state, std::uint64_t serial,
                              VoiceEvent event) {
    const auto state = weak_state.lock();
    if (!state) return;
    std::vector<SourceEvent> events;
    std::optional<std::string> ended;
    std::optional<ActiveRoom> gone;  // released after the lock
    {
        const auto held = state->lock();
        auto& cache = state->cache;
        if (!cache.room || cache.room->serial != serial) return;  // a room left or replaced
        auto& room = *cache.room;
        std::visit(
            [&]<typename Event>(Event& reported) {
                if constexpr (std::is_same_v<Event, VoiceEvent::Participants>) {
                    // The report is the whole list, not a change to it, so anyone absent from it
                    // is gone from the room.
                    room.participants = std::move(reported.participants);
                    if (auto snapshot = state->overlay_room_on_cache(held)) {
                        events.emplace_back(SourceEvent::Snapshot{std::move(*snapshot)});
                    }
                } else if constexpr (std::is_same_v<Event, VoiceEvent::Speakers>) {
                    // The lookup can miss, because a reading of all servers replaces this map and
                    // may no longer list the room's server.
                    const auto directory = cache.guilds.find(room.server.text());
                    auto speaker = speaker_of(reported.identities, directory == cache.guilds.end()
                                                                       ? nullptr
                                                                       : directory->second->directory.get());
                    // Leaves only the visitor, not the method: an unchanged speaker ends in
                    // publishing an empty list.
                    if (speaker == room.speaking) return;
                    room.speaking = speaker;
                    events.emplace_back(SourceEvent::Speaking{std::move(speaker)});
                } else if constexpr (std::is_same_v<Event, VoiceEvent::Reconnecting>) {
                    events.emplace_back(SourceEvent::Reconnecting{true});
                } else if constexpr (std::is_same_v<Event, VoiceEvent::Reconnected>) {
                    events.emplace_back(SourceEvent::Reconnecting{false});
                } else if constexpr (std::is_same_v<Event, VoiceEvent::MicrophoneFailed>) {
                    // The stored flag follows the failure, so a switch to another room asks the
                    // engine to join with the microphone off.
                    cache.microphone = false;
                    events.emplace_back(SourceEvent::MicrophoneFailed{reported.error});
                } else {
                    // Makes an event type without a branch of its own fail to compile instead of
                    // being handled as the end of the room.
                    static_assert(std::is_same_v<Event, VoiceEvent::Ended>);
                    cache.microphone = cache.audio = true;
                    gone = std::exchange(cache.room, std::nullopt);
                    // Copied, because the next statement moves the reason into the event while the
                    // log line after the lock still needs it.
                    ended = reported.reason;
                    events.emplace_back(SourceEvent::RoomEnded{std::move(reported.reason)});
                    // Reads the ids from `gone`: the reference `room` points into the cached value
                    // that the exchange has just emptied. The snapshot without the person follows
                    // the end of the room in the list.
                    if (auto snapshot = state->edit_cached_snapshot(held, [&](Snapshot& edited) {
                            return remove_me_from_room(edited, gone->server, gone->room);
                        })) {
                        events.emplace_back(SourceEvent::Snapshot{std::move(*snapshot)});
                    }
                }
            },
            event.value);
    }
    if (ended) platform::log::info(kSourceLogTarget, "the room ended", {{"reason", *ended}});
    state->publish(std::move(events));
}

}  // namespace core_guilds_api
