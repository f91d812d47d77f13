// The first load of a channel, the refreshes while it is shown, and the poll loop.
#include <algorithm>

#include "feature_messages/conversation.h"
#include "feature_messages/messages_view.h"

namespace feature_messages {

using core_guilds::Message;
using core_guilds::SourceResult;

// Raising generation_ makes work begun for an earlier load drop its result, since first loads,
// refreshes and polls carry the number they started with. The page is then read either on the spot
// or on the background executor, and both ways end in finish_first_load.
void MessagesView::load_first_page() {
    if (!open_) return;
    const auto channel = *open_;
    ++generation_;
    poll_timer_.cancel();
    refresh_wanted_ = false;
    load_state_ = LoadState::NotLoaded;
    if (services_.first_load_at_once) {
        auto page = source_->messages(channel.first, channel.second);
        // finish_first_load puts the unsent rows back itself on success, but returns early on
        // failure, so a failed read needs them placed here.
        if (!page) show_unsent_rows_only();
        finish_first_load(generation_, std::move(page));
        return;
    }
    show_unsent_rows_only();
    framework::spawn(
        *services_.background, framework::Handle<MessagesView>(this),
        [source = source_, channel] { return source->messages(channel.first, channel.second); },
        [generation = generation_, window = window_, had_window = had_window_](
            MessagesView& view, SourceResult<std::vector<Message>> page) {
            // Only a view made with a window can drop the page here, once that pointer is null;
            // one made without a window goes on.
            if (had_window && !window) return;
            view.finish_first_load(generation, std::move(page));
        });
    notify();
}

void MessagesView::show_unsent_rows_only() {
    // What the person wrote here and the source has not stored stays in sight while the page loads.
    put_rows(outbox_.restore_into(*open_, {}, me()));
    // Cleared before list_inputs() reads it, or the list would carry the former page's unread
    // mark.
    last_read_.reset();
    messages_->reset(rows_, list_inputs());
    sync_lists();
}

void MessagesView::finish_first_load(std::uint64_t generation, SourceResult<std::vector<Message>> page) {
    // A newer load or clear() has moved on. This also guards *open_ below, which clear() empties.
    if (generation != generation_) return;
    if (!page) {
        load_state_ = LoadState::Failed;
        notify();
        return;
    }
    days_ = today_and_yesterday(services_.today());
    last_read_.reset();
    // The mark is the first unread row: with a and b read, c and d unread, it becomes c. It is
    // looked up before the page is moved away.
    if (const auto unread = std::ranges::find_if(*page, &Message::unread); unread != page->end()) {
        last_read_ = unread->id;
    }
    // The page, with the unsent messages put back.
    put_rows(outbox_.restore_into(*open_, std::move(*page), me()));
    // Set before show_thread runs, which would otherwise put the id straight back into
    // pending_thread_.
    load_state_ = LoadState::Loaded;
    messages_->reset(rows_, list_inputs());
    emit scrollToEndRequested();
    if (auto thread = std::exchange(pending_thread_, std::nullopt)) show_thread(*thread);
    restart_polling();
    sync_lists();
    notify();
}

void MessagesView::refresh() {
    if (!open_) return;
    // One refresh at a time: a slow or hung source gets no pile of calls, and pages arrive in order.
    if (refresh_in_flight_ == generation_) {
        // apply_page sees this and starts one more refresh, so five requests during one read cost
        // one further read.
        refresh_wanted_ = true;
        return;
    }
    // Holding the generation rather than a flag lets a new load refresh while a call of an older
    // one still hangs.
    refresh_in_flight_ = generation_;
    refresh_wanted_ = false;
    settled_during_refresh_.clear();
    const auto channel = *open_;
    framework::spawn(
        *services_.background, framework::Handle<MessagesView>(this),
        [source = source_, channel] { return source->messages(channel.first, channel.second); },
        [generation = generation_](MessagesView& view, SourceResult<std::vector<Message>> page) {
            view.apply_page(generation, std::move(page));
        });
}

void MessagesView::apply_page(std::uint64_t generation, SourceResult<std::vector<Message>> page) {
    // A late answer of an older generation must not clear the mark of the refresh now running.
    if (refresh_in_flight_ == generation) refresh_in_flight_.reset();
    if (generation != generation_) return;
    const bool again = std::exchange(refresh_wanted_, false);
    if (page) {
        const auto days = today_and_yesterday(services_.today());
        auto merged = conversation::merge_page(*rows_, std::move(*page));
        // Done before the comparison, so a page that merely lags behind the person's own reactions
        // does not count as a change.
        keep_reactions_in_flight(merged);
        settled_during_refresh_.clear();
        const bool rows_moved = merged != *rows_;
        if (rows_moved) put_rows(std::move(merged));
        // After midnight the rows may be the same while the day labels are not.
        if (rows_moved || days != days_) {
            days_ = days;
            sync_lists();
            notify();
        }
    }
    if (again) refresh();
}

void MessagesView::restart_polling() {
    poll_timer_.cancel();
    const auto interval = source_->poll_interval();
    if (interval && visible_) arm_poll(generation_, *interval);
}

// Each timer arms the next one after asking for a refresh, without waiting for its answer. The
// chain ends when the view is gone, the generation changes or the timer is cancelled.
void MessagesView::arm_poll(std::uint64_t generation, std::chrono::milliseconds interval) {
    poll_timer_ = services_.timers->start(
        interval, [self = framework::Handle<MessagesView>(this), generation, interval] {
            if (!self || self->generation_ != generation) return;
            self->refresh();
            self->arm_poll(generation, interval);
        });
}

}  // namespace feature_messages
