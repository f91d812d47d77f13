#pragma once

#include "core_guilds/source.h"

namespace core_guilds {

// The source while nobody is signed in: answers every call at once, with empty
// data or NotSignedIn, and never sends an event.
class SignedOutSource final : public Source {
public:
    SourceResult<Snapshot> snapshot() override;
    // Drops the listener at once; the subscription's cancel does nothing.
    Subscription subscribe(Listener listener) override;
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
};

}  // namespace core_guilds
