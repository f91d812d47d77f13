#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core_guilds/source.h"

namespace core_guilds {

// One handle for the window's whole life whose source behind it changes at
// sign-in and sign-out. Calls are forwarded to the current source; the one
// listener moves along to every new source, and a generation counter drops
// events that a swapped-out source, or an older subscription, still delivers.
class SwappableSource final : public Source {
public:
    explicit SwappableSource(std::shared_ptr<Source> initial);
    ~SwappableSource() override;
    SwappableSource(const SwappableSource&) = delete;
    SwappableSource& operator=(const SwappableSource&) = delete;

    // Makes `source` current and moves the attached listener to it. Sends no
    // event: the caller asks the new source for its snapshot.
    void set_source(std::shared_ptr<Source> source);

    // Attaches `listener` (replacing an earlier one) to every current source
    // from now on. Its subscription's cancel is ignored once a later
    // `subscribe` has replaced it.
    Subscription subscribe(Listener listener) override;

    SourceResult<Snapshot> snapshot() override;
    SourceResult<void> join_room(const ServerId& server, const RoomId& room) override;
    SourceResult<void> leave_room() override;
    SourceResult<void> set_microphone(bool on) override;
    SourceResult<void> set_audio(bool on) override;
    SourceResult<void> set_live(bool live) override;
    SourceResult<void> mark_read(const ServerId& server, const ChannelId& channel) override;

    SourceResult<std::vector<Message>> messages(const ServerId& server, const ChannelId& channel) override;
    SourceResult<Message> send_message(const ServerId& server, const ChannelId& channel,
                                       const NewMessage& message) override;
    SourceResult<void> react(const ServerId& server, const ChannelId& channel, const MessageId& message,
                             std::string_view key, bool on) override;
    std::optional<std::chrono::milliseconds> poll_interval() override;
    SourceResult<std::vector<ThreadActivity>> threads() override;

    struct State;

private:
    // A reference to the current source, taken under the lock and used outside it.
    [[nodiscard]] std::shared_ptr<Source> current() const;

    std::shared_ptr<State> state_;
    std::shared_ptr<std::atomic<std::uint64_t>> generation_cell_;
};

}  // namespace core_guilds
