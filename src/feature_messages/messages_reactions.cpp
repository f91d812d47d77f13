// The person's own reactions: changed at once, told to the source in order, quietly undone on refusal.
#include <algorithm>

#include "core_guilds/reaction_key.h"
#include "feature_messages/conversation.h"
#include "feature_messages/messages_view.h"

namespace feature_messages {

using core_guilds::Message;
using core_guilds::MessageId;

namespace {

// Other people's reactions with the same key do not count, only one marked as the person's own.
bool has_my_chip(const Message& message, std::string_view key) {
    return std::ranges::any_of(message.reactions, [&](const auto& r) { return r.key == key && r.me; });
}

}  // namespace

// The row changes at once, while the calls queue in a lane of their own for each server, channel,
// message and key. Three quick clicks from off send on, then off, then on, and `desired` ends as
// on.
void MessagesView::toggle_reaction(const MessageId& id, std::string_view key) {
    if (signed_in() == nullptr || !open_) return;
    const auto* shown = find_row(id);
    if (shown == nullptr) return;
    const bool on = !has_my_chip(*shown, key);
    // row_mut may swap in a copy of the rows, so `shown`, which points into the old ones, is not
    // read after this.
    row_mut(id)->set_reaction(key, on);
    const ReactionKey lane_key{open_->first, open_->second, id, std::string(key)};
    auto& lane = reactions_[lane_key];
    lane.queued.push_back(on);
    lane.desired = on;
    // With a call under way, finish_reaction sends the next one when it ends.
    if (!lane.in_flight) dispatch_reaction(lane_key);
    sync_lists();
    notify();
}

// Sends the oldest waiting change. A lane with nothing left to send is erased, so reactions_ holds
// only keys with work under way.
void MessagesView::dispatch_reaction(const ReactionKey& key) {
    const auto lane = reactions_.find(key);
    if (lane == reactions_.end()) return;
    if (lane->second.queued.empty()) {
        reactions_.erase(lane);
        return;
    }
    const bool on = lane->second.queued.front();
    lane->second.queued.pop_front();
    // One call at a time in a lane is what keeps the source hearing the changes in the order they
    // were made.
    lane->second.in_flight = true;
    framework::spawn(
        writes(), framework::Handle<MessagesView>(this),
        [source = source_, key, on] {
            return source->react(key.server, key.channel, key.message, key.reaction, on);
        },
        [key, on](MessagesView& view, core_guilds::SourceResult<void> result) {
            view.finish_reaction(key, on, result.has_value());
        });
}

void MessagesView::finish_reaction(const ReactionKey& key, bool on, bool stored) {
    const auto lane = reactions_.find(key);
    if (lane != reactions_.end()) lane->second.in_flight = false;
    if (stored && refresh_in_flight_ == generation_) {
        // The last wish is noted, not the call's own value: if on was stored while off still
        // waits, the page being read must show off.
        settled_during_refresh_.emplace_back(key, lane != reactions_.end() ? lane->second.desired : on);
    }
    if (!stored) revert_reaction(key, on);
    // Comes last because it may erase the lane, which revert_reaction still reads and updates.
    dispatch_reaction(key);
}

// Takes back a refused change by setting the opposite, so a refused on becomes off. When the
// message cannot be found in the open channel, only the lane's wish is corrected.
void MessagesView::revert_reaction(const ReactionKey& key, bool on) {
    const auto& [server, channel, id, reaction] = key;
    if (is_open({server, channel}) && find_row(id) != nullptr) {
        auto* row = row_mut(id);
        row->set_reaction(reaction, !on);
        if (const auto lane = reactions_.find(key); lane != reactions_.end()) {
            // Read back from the row, so that a later keep_reactions_in_flight writes what is
            // shown now.
            lane->second.desired = has_my_chip(*row, reaction);
        }
        sync_lists();
        notify();
    } else if (const auto lane = reactions_.find(key); lane != reactions_.end()) {
        lane->second.desired = !on;
    }
}

void MessagesView::keep_reactions_in_flight(std::vector<Message>& rows) const {
    // A page read while a reaction call was under way may predate it: keep the person's chip.
    auto keep = [&](const ReactionKey& key, bool desired) {
        const auto& [server, channel, id, reaction] = key;
        // The rows belong to the open channel, while lanes of channels left earlier may still be
        // working.
        if (!is_open({server, channel})) return;
        if (auto* row = conversation::find_message(rows, id)) row->set_reaction(reaction, desired);
    };
    for (const auto& [key, desired] : settled_during_refresh_) keep(key, desired);
    // Goes after the settled ones, so a lane still at work, holding the newer wish, has the last
    // word.
    for (const auto& [key, lane] : reactions_) keep(key, lane.desired);
}

// Offers a reaction only when the whole draft reads as a reaction key. The target is the newest
// sent message by someone else, searched from the end of the rows; with nobody signed in, the
// author is not checked.
std::optional<ReactionSuggestion> MessagesView::reaction_suggestion() const {
    const auto key = core_guilds::reaction_key_from_text(channel_draft_.toStdString());
    if (!key) return std::nullopt;
    const auto* me = signed_in();
    for (auto row = rows_->rbegin(); row != rows_->rend(); ++row) {
        if (row->send_state != core_guilds::SendState::Sent) continue;
        if (me != nullptr && row->author == me->id) continue;
        return ReactionSuggestion{*key, row->id, row::author_names(people_, *row).first};
    }
    return std::nullopt;
}

// True means the draft was used up as a reaction, and this is the answer the Tab interceptor gets.
// False leaves the draft as it was.
bool MessagesView::react_instead() {
    if (!composer_holds_focus() || !react_hint_shown_) return false;
    const auto suggestion = reaction_suggestion();
    if (!suggestion) return false;
    // The shortcut only ever adds: a reaction the person already has stays.
    const auto* target = find_row(suggestion->target);
    if (target != nullptr && !has_my_chip(*target, suggestion->key)) {
        toggle_reaction(suggestion->target, suggestion->key);
    }
    channel_draft_.clear();
    notify();
    return true;
}

}  // namespace feature_messages
