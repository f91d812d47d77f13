#pragma once

#include <optional>
#include <vector>

#include "core_guilds/model.h"

namespace feature_messages {

// One message the person wrote that the source has not stored yet.
struct OutgoingMessage {
    core_guilds::ChannelKey channel;
    core_guilds::Message row;                           // the pending row: "local-" id, sending or failed
    std::optional<core_guilds::MessageId> thread_root;  // set for a thread reply
};

// Every unsent message of the view, in every channel, so that none is lost
// when its channel is reloaded or left and opened again, or the source is swapped.
class Outbox {
public:
    void add(OutgoingMessage message);
    [[nodiscard]] OutgoingMessage* find(const core_guilds::MessageId& id);
    void remove(const core_guilds::MessageId& id);
    void clear() { messages_.clear(); }

    // `rows` (a fresh page of `channel`) with the unsent messages `me` wrote there put back:
    // thread replies under their root when it is listed, everything else at the bottom.
    // Nobody signed in, or someone else, gets none back.
    [[nodiscard]] std::vector<core_guilds::Message> restore_into(
        const core_guilds::ChannelKey& channel, std::vector<core_guilds::Message> rows,
        const std::optional<core_guilds::PersonId>& me) const;

private:
    std::vector<OutgoingMessage> messages_;
};

}  // namespace feature_messages
