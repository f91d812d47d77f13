/*
 * Serves the example community from an in-memory state that is shared with script threads and
 * guarded by one mutex. Requests look up and change the state under that lock, and several emit a
 * snapshot before letting go of it. Scripts are taken out of the state under the lock but waited
 * for only after its release, since their thread may be waiting for it. A channel's messages are
 * either a stored list or a count from which they are made on demand, so readers check for a
 * generated channel first.
 */
#include "core_guilds/example_source.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>

#include "core_guilds/calendar_date.h"
#include "core_guilds/example_data.h"
#include "core_guilds/example_texts.h"

namespace core_guilds {
namespace {

constexpr std::string_view kRefusedPrefix = "!falha";

// Built on the first call, so it does not depend on the order in which files are initialised.
const PersonId& user_id() {
    static const PersonId user(example_texts::kUser.id);
    return user;
}

// Expects the lock to be held. The caller then owns the script and stops it once the lock is
// released.
std::optional<RoomScript> take_script(std::vector<RoomScript>& scripts, ScriptKind kind) {
    const auto found = std::ranges::find_if(scripts, [&](const RoomScript& s) { return s.kind() == kind; });
    if (found == scripts.end()) return std::nullopt;
    std::optional<RoomScript> taken(std::move(*found));
    // The script is moved out first, because erasing ends the life of the element that held it and
    // its thread.
    scripts.erase(found);
    return taken;
}

bool has_person(const Room& room, std::string_view person) {
    return std::ranges::any_of(room.people, [&](const RoomMember& m) { return m.person.text() == person; });
}

// join_room calls this before adding the user, which keeps the user in one room at a time.
void leave_all_rooms(ExampleState& state) {
    for (auto& server : state.servers) {
        for (auto& room : server.rooms) remove_person(room.people, user_id());
    }
}

// Calls `fn` on every member of the user, in every room.
template <typename Fn>
void for_each_user_member(ExampleState& state, Fn&& fn) {
    for (auto& server : state.servers) {
        for (auto& room : server.rooms) {
            for (auto& member : room.people) {
                if (member.person == user_id()) fn(member);
            }
        }
    }
}

// The pointer leads into the state's vectors, so it is good only under the lock and until servers
// or channels are added or removed. The first server with the id decides, even if it lacks the
// channel.
Channel* find_channel(ExampleState& state, const ServerId& server, const ChannelId& channel) {
    const auto s = std::ranges::find_if(state.servers, [&](const Server& x) { return x.id == server; });
    if (s == state.servers.end()) return nullptr;
    const auto c = std::ranges::find_if(s->channels, [&](const Channel& x) { return x.id == channel; });
    return c == s->channels.end() ? nullptr : &*c;
}

// The text of the channel's last message, for its unread entry on the home page. A generated channel
// is made once for it (the page asks again at each change of the guilds): it holds no mention and no
// thread, so nothing else of it is read.
std::string last_text(ExampleState& state, const ChannelKey& channel, const std::vector<Message>& stored) {
    if (const auto sample = state.generated.find(channel); sample != state.generated.end()) {
        // Taken by reference, so that the text made below is kept in the state.
        auto& kept = sample->second.last_text;
        if (!kept) {
            const auto made = generate_sample_messages(sample->second.count);
            // A count of 0 stores an empty string and not an empty optional, so the sample is not
            // made again on the next call.
            kept = made.empty() ? std::string() : made.back().text;
        }
        return *kept;
    }
    return stored.empty() ? std::string() : stored.back().text;
}

// Like `find_channel`, but a later server with the same id counts too.
Channel* find_channel_in_any(ExampleState& state, const ServerId& server, const ChannelId& channel) {
    for (auto& s : state.servers) {
        if (s.id != server) continue;
        const auto c = std::ranges::find_if(s.channels, [&](const Channel& x) { return x.id == channel; });
        if (c != s.channels.end()) return &*c;
    }
    return nullptr;
}

// The messages with the day their time text names, so that a day separator agrees with it.
std::vector<Message> dated(std::vector<Message> messages) {
    // Read once, so that midnight passing during the loop cannot date the list by two different
    // days.
    const CalendarDate today = local_today();
    for (auto& message : messages) message.date = written_on(message.time, today);
    return messages;
}

std::unexpected<SourceError> not_found(std::string what) {
    return std::unexpected(SourceError::not_found(std::move(what)));
}

}  // namespace

ExampleSource::ExampleSource(std::shared_ptr<LockedExampleState> state) : state_(std::move(state)) {}

// Setting this neither starts nor stops anything by itself; start_script reads it when the next
// script comes.
void ExampleSource::set_room_script(bool still) {
    const std::lock_guard lock(state_->mutex);
    state_->state.still = still;
}

// A script thread gets its own copy of the clock pointer when it starts, so a new clock reaches
// only scripts started afterwards.
void ExampleSource::set_script_clock(std::shared_ptr<ScriptClock> clock) {
    const std::lock_guard lock(state_->mutex);
    state_->state.clock = std::move(clock);
}

// Replaces the script of the same kind. The old one leaves the list and the new one joins it under
// a single lock, so no other call sees a state in between.
void ExampleSource::start_script(ScriptKind kind, std::vector<ScriptStep> steps) {
    std::optional<RoomScript> previous;
    {
        const std::lock_guard lock(state_->mutex);
        auto& state = state_->state;
        previous = take_script(state.scripts, kind);
        // Each start gets a new number, given to the thread and recorded with the script, so that
        // two scripts of one kind can be told apart.
        const std::uint64_t generation = ++state.script_generation;
        std::shared_ptr<StopSignal> stop;
        std::thread thread;
        // When still, the script is recorded with a null stop signal and an empty thread, and its
        // steps are not used.
        if (!state.still) {
            stop = std::make_shared<StopSignal>();
            try {
                // The thread receives a weak pointer, so a waiting script does not by itself keep
                // the state alive once its owners are gone.
                thread = std::thread(run_script, std::weak_ptr<LockedExampleState>(state_), kind, generation,
                                     std::move(steps), stop, state.clock);
            } catch (const std::system_error&) {
                // Without a thread the script is recorded and stays silent.
            }
        }
        state.scripts.emplace_back(kind, generation, std::move(stop), std::move(thread));
    }
    // Waited for outside the lock, which the old thread may be waiting for.
    if (previous) previous->stop();
}

// Kinds without a recorded script are passed over, so callers need not check first.
void ExampleSource::stop_scripts(std::initializer_list<ScriptKind> kinds) {
    std::vector<RoomScript> taken;
    {
        const std::lock_guard lock(state_->mutex);
        for (const auto kind : kinds) {
            if (auto script = take_script(state_->state.scripts, kind)) taken.push_back(std::move(*script));
        }
    }
    for (auto& script : taken) script.stop();
}

SourceResult<Snapshot> ExampleSource::snapshot() {
    const std::lock_guard lock(state_->mutex);
    return state_->state.snapshot();
}

Subscription ExampleSource::subscribe(Listener listener) {
    // Declared outside the locked block, so that the displaced listener is destroyed after the
    // mutex is released and its destructor cannot run under the lock.
    std::optional<Listener> previous;
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(state_->mutex);
        auto& state = state_->state;
        previous = std::exchange(state.listener, std::move(listener));
        // Ending an old subscription must not remove a newer listener. If the first gets 1 and the
        // second 2, the first one's callback finds 2 and leaves the listener in place.
        generation = ++state.listener_generation;
    }
    return Subscription([state = state_, generation] {
        // Declared before the guard and therefore destroyed after it, when the mutex is free
        // again.
        std::optional<Listener> taken;
        const std::lock_guard lock(state->mutex);
        if (state->state.listener_generation == generation)
            taken = std::exchange(state->state.listener, std::nullopt);
    });
}

SourceResult<void> ExampleSource::join_room(const ServerId& server, const RoomId& room) {
    std::optional<std::vector<ScriptStep>> script;
    {
        const std::lock_guard lock(state_->mutex);
        auto& state = state_->state;
        // Tested before leaving, so a request for an unknown room keeps the user where they are.
        if (state.find_room(server, room) == nullptr) {
            return not_found("room " + room.text() + " of server " + server.text());
        }
        leave_all_rooms(state);
        // This cannot be null: the room was found above under the same lock, and leaving removes
        // people, not rooms.
        Room* joined = state.find_room(server, room);
        // The last microphone choice carries over into the new room, while live starts off.
        joined->people.push_back({user_id(), state.microphone, false});
        // The room script is made only when both speakers are present; otherwise the one from the
        // previous room is stopped below.
        if (has_person(*joined, example_texts::kFirstSpeaker.id) &&
            has_person(*joined, example_texts::kSecondSpeaker.id)) {
            script = room_activity_script(server, joined->id);
        }
        state.emit_snapshot();
    }
    // The reminder ends with the move and is not started anew here, even if the user joins with
    // the microphone off; set_microphone starts it.
    stop_scripts({ScriptKind::Microphone});
    if (script) {
        start_script(ScriptKind::Room, std::move(*script));
    } else {
        stop_scripts({ScriptKind::Room});
    }
    return {};
}

SourceResult<void> ExampleSource::leave_room() {
    {
        const std::lock_guard lock(state_->mutex);
        leave_all_rooms(state_->state);
        state_->state.emit_snapshot();
    }
    stop_scripts({ScriptKind::Room, ScriptKind::Microphone});
    return {};
}

SourceResult<void> ExampleSource::set_microphone(bool on) {
    bool in_room = false;
    {
        const std::lock_guard lock(state_->mutex);
        auto& state = state_->state;
        // Kept apart from the members, so the choice is remembered outside a room and join_room
        // can use it.
        state.microphone = on;
        for_each_user_member(state, [&](RoomMember& member) {
            member.microphone = on;
            in_room = true;
        });
        state.emit_snapshot();
    }
    // The reminder belongs to a user who sits in a room with the microphone off. Switching off a
    // second time replaces the running reminder, which starts again from its first step.
    if (on || !in_room) {
        stop_scripts({ScriptKind::Microphone});
    } else {
        start_script(ScriptKind::Microphone, microphone_reminder_script());
    }
    return {};
}

SourceResult<void> ExampleSource::set_audio(bool) {
    return {};
}

SourceResult<void> ExampleSource::set_live(bool live) {
    const std::lock_guard lock(state_->mutex);
    auto& state = state_->state;
    bool changed = false;
    for_each_user_member(state, [&](RoomMember& member) {
        // Members already in the wanted state are left alone. Outside a room there is no member to
        // visit, so the call succeeds without a snapshot.
        if (member.live == live) return;
        member.live = live;
        changed = true;
    });
    if (changed) state.emit_snapshot();
    return {};
}

SourceResult<void> ExampleSource::mark_read(const ServerId& server, const ChannelId& channel) {
    const std::lock_guard lock(state_->mutex);
    auto& state = state_->state;
    Channel* found = find_channel(state, server, channel);
    if (found == nullptr) return not_found("channel " + channel.text() + " of server " + server.text());
    // Noted before the reset, so that marking a channel whose counters are already 0 emits
    // nothing.
    const bool had_counts = found->unread != 0 || found->mentions != 0;
    found->unread = 0;
    found->mentions = 0;
    // find adds no entry, so a channel without a stored list does not gain an empty one here.
    if (const auto list = state.messages.find({server, channel}); list != state.messages.end()) {
        for (auto& message : list->second) message.unread = false;
    }
    if (had_counts) state.emit_snapshot();
    return {};
}

SourceResult<std::vector<Message>> ExampleSource::messages(const ServerId& server, const ChannelId& channel) {
    std::uint64_t generated = 0;
    {
        const std::lock_guard lock(state_->mutex);
        const auto& state = state_->state;
        if (const auto sample = state.generated.find({server, channel}); sample != state.generated.end()) {
            generated = sample->second.count;
        } else {
            const auto list = state.messages.find({server, channel});
            // A channel without a list is answered with no messages and not with an error, even
            // when its id is unknown.
            if (list == state.messages.end()) return std::vector<Message>{};
            // dated takes its argument by value, so the dates go into a copy and are worked out
            // afresh at each request.
            return dated(list->second);
        }
    }
    // Made outside the lock: a large sample takes a while, and scripts must not wait for it.
    return generate_sample_messages(generated);
}

SourceResult<Message> ExampleSource::send_message(const ServerId& server, const ChannelId& channel,
                                                  const NewMessage& message) {
    // Tested before the lock and the counter, so a refused message uses up no id.
    if (message.text.starts_with(kRefusedPrefix)) {
        return std::unexpected(SourceError::unreachable("the example refuses a message that starts with " +
                                                        std::string(kRefusedPrefix)));
    }
    const std::lock_guard lock(state_->mutex);
    auto& state = state_->state;
    // Ids run v1, v2 and so on across all channels. The number is used up even when the thread
    // root is not found below.
    const std::string id = "v" + std::to_string(++state.message_counter);
    Message sent(id, user_id().text(), "", message.text);
    sent.reply_to = message.reply_to;
    auto* stored = state.stored_messages({server, channel});
    // Without a stored list, operator[] creates an empty one, so `list` refers to an entry in the
    // state in both cases.
    auto& list = stored != nullptr ? *stored : state.messages[{server, channel}];
    if (message.thread_root) {
        const auto root =
            std::ranges::find_if(list, [&](const Message& m) { return m.id == *message.thread_root; });
        if (root == list.end()) return not_found("message " + message.thread_root->text());
        // A thread reply goes under its root only; it leaves the channel's read marks alone and
        // emits no snapshot.
        root->replies.push_back(sent);
        return sent;
    }
    // Sending to the channel counts as reading it, so the older messages lose their flag here and
    // the counters are cleared below.
    for (auto& m : list) m.unread = false;
    list.push_back(sent);
    Channel* counted = find_channel_in_any(state, server, channel);
    // The message alone causes no snapshot; the caller gets it as the return value. One follows
    // only if a counter changes.
    if (counted != nullptr && (counted->unread != 0 || counted->mentions != 0)) {
        counted->unread = 0;
        counted->mentions = 0;
        state.emit_snapshot();
    }
    return sent;
}

SourceResult<void> ExampleSource::react(const ServerId& server, const ChannelId& channel,
                                        const MessageId& message, std::string_view key, bool on) {
    const std::lock_guard lock(state_->mutex);
    if (auto* list = state_->state.stored_messages({server, channel}); list != nullptr) {
        // Each message is compared first and then its direct replies. The first match ends the
        // search, and no snapshot is emitted.
        for (auto& top : *list) {
            if (top.id == message) {
                top.set_reaction(key, on);
                return {};
            }
            for (auto& reply : top.replies) {
                if (reply.id == message) {
                    reply.set_reaction(key, on);
                    return {};
                }
            }
        }
    }
    return not_found("message " + message.text());
}

std::optional<std::chrono::milliseconds> ExampleSource::poll_interval() {
    return std::nullopt;
}

// Walks the channels in server order. Within a channel, unread mentions come first, then messages
// with replies, then at most one entry for the unread count.
SourceResult<std::vector<ThreadActivity>> ExampleSource::threads() {
    const std::lock_guard lock(state_->mutex);
    auto& state = state_->state;
    // Lives beyond the call, so the conditional below can yield a reference in both cases and
    // copies no list.
    static const std::vector<Message> kNoMessages;
    std::vector<ThreadActivity> out;
    for (const auto& server : state.servers) {
        for (const auto& channel : server.channels) {
            const ChannelKey key{server.id, channel.id};
            const auto found = state.messages.find(key);
            const auto& list = found == state.messages.end() ? kNoMessages : found->second;
            // Filled in place: the kind is set on the stored entry.
            const auto entry = [&](const std::string& text) -> ThreadActivity& {
                return out.emplace_back(
                    ThreadActivity{server.id, channel.id, {}, text, std::nullopt, std::nullopt});
            };
            const auto mentions = unread_mentions(list);
            for (const Message* m : mentions) {
                // The reference must be used before the next entry is added, because growing the
                // vector may move its elements.
                auto& activity = entry(m->text);
                activity.kind.value.emplace<ThreadActivityKind::Mention>(m->id);
                activity.author = m->author;
            }
            for (const auto& m : list) {
                if (m.replies.empty()) continue;
                entry(m.text).kind.value.emplace<ThreadActivityKind::Thread>(
                    saturating_count(m.replies.size()), m.id);
            }
            // Mentions stand in for the unread entry: a channel with 3 unread messages, one of
            // them listed as a mention, gets no further entry for the count.
            if (channel.unread != 0 && mentions.empty()) {
                entry(last_text(state, key, list))
                    .kind.value.emplace<ThreadActivityKind::UnreadChannel>(channel.unread);
            }
        }
    }
    return out;
}

}  // namespace core_guilds
