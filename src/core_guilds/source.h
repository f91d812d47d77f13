#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core_guilds/model.h"
#include "core_guilds/source_error.h"
#include "core_guilds/source_event.h"

// The contract every guild source answers. Sources are shared objects usable
// from any thread; every operation may block, so callers never call one on
// the UI thread.
namespace core_guilds {

template <typename T>
using SourceResult = std::expected<T, SourceError>;

// Takes each event a source pushes. A source may call it from any thread, also
// concurrently, and while holding its own lock: it must only hand the event on
// and never call back into the source.
using Listener = std::function<void(SourceEvent)>;

// What `GuildSource::subscribe` returns: a one-shot cancel. Dropping it
// without `cancel` leaves the listener attached.
class [[nodiscard]] Subscription {
public:
    // A subscription whose cancel does nothing.
    Subscription() = default;
    explicit Subscription(std::move_only_function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        cancel_ = std::exchange(other.cancel_, nullptr);
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() = default;

    // Detaches the listener this subscription was made for. May block briefly
    // on the source's lock; never call it from inside the listener.
    void cancel() && {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }

private:
    std::move_only_function<void()> cancel_;
};

class GuildSource {
public:
    virtual ~GuildSource() = default;

    // The whole current model, as an independent copy.
    virtual SourceResult<Snapshot> snapshot() = 0;
    // Attaches `listener`, replacing any earlier one. Never fails.
    virtual Subscription subscribe(Listener listener) = 0;
    // Puts the user into that room, leaving any other.
    virtual SourceResult<void> join_room(const ServerId& server, const RoomId& room) = 0;
    virtual SourceResult<void> leave_room() = 0;
    virtual SourceResult<void> set_microphone(bool on) = 0;
    // The room's sound for the user.
    virtual SourceResult<void> set_audio(bool on) = 0;
    // The user's stream in the room.
    virtual SourceResult<void> set_live(bool live) = 0;
    // The channel's unread and mention counts become 0.
    virtual SourceResult<void> mark_read(const ServerId& server, const ChannelId& channel) = 0;
};

class MessageSource {
public:
    virtual ~MessageSource() = default;

    // The channel's latest messages, oldest first, thread replies inside their roots.
    virtual SourceResult<std::vector<Message>> messages(const ServerId& server, const ChannelId& channel) = 0;
    // Sends the message (a thread reply when `thread_root` is set) and answers the stored one.
    virtual SourceResult<Message> send_message(const ServerId& server, const ChannelId& channel,
                                               const NewMessage& message) = 0;
    // Sets or clears the user's reaction `key` on that message.
    virtual SourceResult<void> react(const ServerId& server, const ChannelId& channel,
                                     const MessageId& message, std::string_view key, bool on) = 0;
    // How often a view showing messages asks again; absent = never. Answers at once.
    virtual std::optional<std::chrono::milliseconds> poll_interval() = 0;
    // The entries of the home page's For you list.
    virtual SourceResult<std::vector<ThreadActivity>> threads() = 0;
};

// Both halves in one object; held shared and handed out as either half.
class Source : public GuildSource, public MessageSource {};

}  // namespace core_guilds
