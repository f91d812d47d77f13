// Pending rows, their sends through the source, failure and retry.
#include <algorithm>

#include "feature_messages/messages_view.h"

namespace feature_messages {

using core_guilds::Message;
using core_guilds::MessageId;
using core_guilds::SendState;

// Makes the row shown until the source answers, or nothing when nobody is signed in. The counter
// gives each row its own id, so the third one is "local-3", and that id later ties the answer to
// the row.
std::optional<Message> MessagesView::pending_row(const QString& text) {
    const auto* me = signed_in();
    if (me == nullptr) return std::nullopt;
    ++pending_counter_;
    Message row("local-" + std::to_string(pending_counter_), me->id.text(), "", text.toStdString());
    row.send_state = SendState::Sending;
    return row;
}

// The reply target and the draft are cleared only once the message is posted, so a refused text
// stays in the composer.
bool MessagesView::submit(const QString& text) {
    const QString trimmed = text.trimmed();
    const auto reply_to = reply_target_ ? std::optional(reply_target_->id) : std::nullopt;
    if (!post_channel_message(trimmed, reply_to)) return false;
    reply_target_.reset();
    channel_draft_.clear();
    notify();
    return true;
}

// The message is kept twice: as a row to show and in the outbox, which outlives a change of
// channel. Nothing is returned for empty text, no open channel or nobody signed in.
std::optional<MessageId> MessagesView::post_channel_message(const QString& trimmed,
                                                            std::optional<MessageId> reply_to) {
    if (trimmed.isEmpty() || !open_) return std::nullopt;
    auto row = pending_row(trimmed);
    if (!row) return std::nullopt;
    row->reply_to = std::move(reply_to);
    auto& rows = mutable_rows();
    // By writing, the person has read the channel.
    for (auto& shown : rows) shown.unread = false;
    rows.push_back(*row);
    // Must come before send(), which takes what it sends from the outbox and does nothing without
    // an entry.
    outbox_.add({*open_, *row, std::nullopt});
    last_read_.reset();
    sync_lists();
    emit scrollToEndRequested();
    send(row->id);
    notify();
    return row->id;
}

// All the checks come before the first change, so a refusal leaves the draft and the rows alone.
// The optional channel copy is a message of its own, with its own pending id and its own success
// or failure.
bool MessagesView::submit_thread_reply(const QString& text) {
    const QString trimmed = text.trimmed();
    if (side_panel_.kind != SidePanel::Kind::Thread || trimmed.isEmpty() || !open_) return false;
    const MessageId root_id = side_panel_.root;
    if (find_row(root_id) == nullptr) return false;
    auto row = pending_row(trimmed);
    if (!row) return false;
    // The thread list is built from the root's replies, so the reply shows there after sync_lists.
    row_mut(root_id)->replies.push_back(*row);
    // The root id marks this as a thread reply, and send() passes it on to the source.
    outbox_.add({*open_, *row, root_id});
    emit threadScrollToEndRequested();
    thread_draft_.clear();
    send(row->id);
    // A copy for the channel, answering the root. It leaves the channel's own
    // draft and reply target alone: the person may be writing there too.
    if (also_in_channel_) post_channel_message(trimmed, root_id);
    sync_lists();
    notify();
    return true;
}

// Works from the outbox entry, not the row. The channel and text are copied into the call, so it
// does not depend on the entry or the open channel afterwards.
void MessagesView::send(const MessageId& pending_id) {
    if (!open_) return;
    const auto* outgoing = outbox_.find(pending_id);
    if (outgoing == nullptr) return;
    core_guilds::NewMessage message{outgoing->row.text, outgoing->row.reply_to, outgoing->thread_root};
    framework::spawn(
        writes(), framework::Handle<MessagesView>(this),
        [source = source_, channel = outgoing->channel, message = std::move(message)] {
            return source->send_message(channel.first, channel.second, message);
        },
        [pending_id](MessagesView& view, core_guilds::SourceResult<Message> stored) {
            view.finish_send(pending_id, std::move(stored));
        });
}

// A stored message takes the pending row's place. A failure marks the outbox entry and the row if
// shown; with the entry gone, as after discard_unsent, no failure is announced.
void MessagesView::finish_send(const MessageId& pending_id, core_guilds::SourceResult<Message> stored) {
    if (stored) {
        outbox_.remove(pending_id);
        replace_pending(pending_id, std::move(*stored));
    } else if (auto* outgoing = outbox_.find(pending_id)) {
        // Kept, also when its channel is not shown: it comes back failed, with retry, when it is.
        outgoing->row.send_state = SendState::Failed;
        if (auto* row = row_mut(pending_id)) row->send_state = SendState::Failed;
        emit_event(MessagesEvent::SendFailed);
    }
    sync_lists();
    notify();
}

void MessagesView::replace_pending(const MessageId& pending_id, Message stored) {
    // Checked first, so that mutable_rows() does not copy the rows for nothing when another
    // channel is shown.
    if (find_row(pending_id) == nullptr) return;
    auto replace_in = [&](std::vector<Message>& list) {
        const auto pending = std::ranges::find(list, pending_id, &Message::id);
        if (pending == list.end()) return false;
        // A refresh may have brought the stored message first: one row per id.
        if (std::ranges::find(list, stored.id, &Message::id) != list.end()) {
            // If a refresh already brought the message as 42, the pending local-3 is erased and 42
            // stays in its place.
            list.erase(pending);
        } else {
            *pending = std::move(stored);
        }
        return true;
    };
    auto& rows = mutable_rows();
    // A pending row sits either among the channel's rows or in one root's replies, so the search
    // stops at the first hit.
    if (replace_in(rows)) return;
    for (auto& row : rows) {
        if (replace_in(row.replies)) return;
    }
}

// Only a failed row is sent again. It turns to Sending at once, so a second click does nothing,
// and it keeps its pending id, under which finish_send will look for it.
void MessagesView::retry(const MessageId& id) {
    const auto* shown = find_row(id);
    if (shown == nullptr || shown->send_state != SendState::Failed) return;
    row_mut(id)->send_state = SendState::Sending;
    // The outbox copy has to follow the row, since it is the one restored when the channel is
    // opened again.
    if (auto* outgoing = outbox_.find(id)) outgoing->row.send_state = SendState::Sending;
    send(id);
    sync_lists();
    notify();
}

}  // namespace feature_messages
