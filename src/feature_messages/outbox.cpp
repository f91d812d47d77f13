/*
 * Holds unsent messages in one flat vector, in the order they were added, and overlays them on a
 * loaded page. Entries are found by the id of their pending row, and restoring only copies them,
 * so each stays held until it is removed by id or everything is cleared.
 */
#include "feature_messages/outbox.h"

#include <algorithm>

namespace feature_messages {

using core_guilds::Message;

void Outbox::add(OutgoingMessage message) {
    messages_.push_back(std::move(message));
}

// The pointer aims into the vector, so a later add or remove can leave it dangling.
OutgoingMessage* Outbox::find(const core_guilds::MessageId& id) {
    const auto it = std::ranges::find_if(messages_, [&](const auto& m) { return m.row.id == id; });
    return it == messages_.end() ? nullptr : &*it;
}

void Outbox::remove(const core_guilds::MessageId& id) {
    std::erase_if(messages_, [&](const auto& m) { return m.row.id == id; });
}

std::vector<Message> Outbox::restore_into(const core_guilds::ChannelKey& channel, std::vector<Message> rows,
                                          const std::optional<core_guilds::PersonId>& me) const {
    if (!me) return rows;
    for (const auto& message : messages_) {
        if (message.channel != channel || message.row.author != *me) continue;
        if (message.thread_root) {
            // Searched afresh for each message, because an append to rows can invalidate earlier
            // iterators.
            const auto root = std::ranges::find(rows, *message.thread_root, &Message::id);
            if (root != rows.end()) {
                root->replies.push_back(message.row);
                continue;
            }
        }
        rows.push_back(message.row);
    }
    return rows;
}

}  // namespace feature_messages
