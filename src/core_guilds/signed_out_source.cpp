/*
 * Stands in for a real source with fixed answers: reads succeed with empty data, while calls that
 * would change something fail with NotSignedIn, except leaving a room.
 */
#include "core_guilds/signed_out_source.h"

namespace core_guilds {
namespace {

std::unexpected<SourceError> not_signed_in() {
    return std::unexpected(SourceError::not_signed_in());
}

}  // namespace

SourceResult<Snapshot> SignedOutSource::snapshot() {
    // An empty model counts as success, so a caller needs no separate error path to show nothing.
    return Snapshot{};
}

Subscription SignedOutSource::subscribe(Listener listener) {
    listener = nullptr;
    return Subscription();
}

SourceResult<void> SignedOutSource::join_room(const ServerId&, const RoomId&) {
    return not_signed_in();
}
SourceResult<void> SignedOutSource::leave_room() {
    // With no room joined, leaving is already done, so this succeeds where join_room() fails.
    return {};
}
SourceResult<void> SignedOutSource::set_microphone(bool) {
    return not_signed_in();
}
SourceResult<void> SignedOutSource::set_audio(bool) {
    return not_signed_in();
}
SourceResult<void> SignedOutSource::set_live(bool) {
    return not_signed_in();
}
SourceResult<void> SignedOutSource::mark_read(const ServerId&, const ChannelId&) {
    return not_signed_in();
}

SourceResult<std::vector<Message>> SignedOutSource::messages(const ServerId&, const ChannelId&) {
    return std::vector<Message>{};
}

SourceResult<Message> SignedOutSource::send_message(const ServerId&, const ChannelId&, const NewMessage&) {
    return not_signed_in();
}

SourceResult<void> SignedOutSource::react(const ServerId&, const ChannelId&, const MessageId&,
                                          std::string_view, bool) {
    return not_signed_in();
}

std::optional<std::chrono::milliseconds> SignedOutSource::poll_interval() {
    // No interval means a message view never polls again, which fits messages() answering the same
    // empty list each time.
    return std::nullopt;
}

SourceResult<std::vector<ThreadActivity>> SignedOutSource::threads() {
    return std::vector<ThreadActivity>{};
}

}  // namespace core_guilds
