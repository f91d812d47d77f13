/*
 * Forwards calls to the current source and carries one listener from source to source. The mutex
 * in the state guards the current source and the listener slot, while a separate atomic cell lets
 * event filters check their generation without that lock. Attach, swap and a matching cancel raise
 * the cell under the lock, so older filters drop what arrives afterwards. Replaced subscriptions
 * are moved out under the lock and cancelled once it is released.
 */
#include "core_guilds/swappable_source.h"

#include <mutex>
#include <optional>
#include <utility>

namespace core_guilds {
namespace {

using GenerationCell = std::atomic<std::uint64_t>;

// An inner source's subscription that is cancelled when it goes away.
class CancelOnDrop {
public:
    explicit CancelOnDrop(Subscription subscription) : subscription_(std::move(subscription)) {}
    // The moved-from object still runs `cancel()` in its destructor, so this relies on cancelling
    // a moved-from Subscription doing nothing.
    CancelOnDrop(CancelOnDrop&& other) noexcept : subscription_(std::move(other.subscription_)) {}
    CancelOnDrop& operator=(CancelOnDrop&& other) noexcept {
        // Without this check a self-assignment would cancel the live subscription and then keep
        // the spent one.
        if (this != &other) {
            cancel();
            subscription_ = std::move(other.subscription_);
        }
        return *this;
    }
    CancelOnDrop(const CancelOnDrop&) = delete;
    CancelOnDrop& operator=(const CancelOnDrop&) = delete;
    ~CancelOnDrop() { cancel(); }

private:
    void cancel() { std::move(subscription_).cancel(); }

    Subscription subscription_;
};

// The attached listener and the subscription the current source returned for it.
struct ListenerSlot {
    // Shared, so that a swap can give the same listener to the new source while filters held by
    // the old one still point to it.
    std::shared_ptr<const Listener> callback;
    std::uint64_t generation = 0;  // which `subscribe` made this slot
    std::optional<CancelOnDrop> subscription;
};

// Passes events on only while the cell still holds the value it had when the
// filter was made; any later attach, swap or cancel silences it.
Listener generation_filter(std::shared_ptr<GenerationCell> cell, std::shared_ptr<const Listener> listener,
                           std::uint64_t seen) {
    // The filter owns its share of the cell and the listener, so a source may call it even after
    // the swappable source is gone. A filter made at 3 goes quiet once the cell reads 4.
    return [cell = std::move(cell), listener = std::move(listener), seen](SourceEvent event) {
        if (cell->load() == seen) (*listener)(std::move(event));
    };
}

}  // namespace

// `next_generation` counts subscribes only, while the cell also counts swaps and cancels. After
// one subscribe both are 1; a swap raises the cell to 2 but leaves the slot at 1, so the caller's
// subscription can still cancel it.
struct SwappableSource::State {
    std::mutex mutex;
    std::shared_ptr<Source> current;
    std::optional<ListenerSlot> listener;
    std::uint64_t next_generation = 0;
};

namespace {

// The swappable source's own subscription cancels only the slot of its own
// `subscribe`, and does not keep the swappable source alive.
void cancel_slot(const std::weak_ptr<SwappableSource::State>& weak_state,
                 const std::shared_ptr<GenerationCell>& cell, std::uint64_t generation) {
    const auto state = weak_state.lock();
    if (!state) return;
    // Declared outside the locked block so that the inner subscription is cancelled after the
    // mutex is released.
    std::optional<ListenerSlot> taken;
    {
        const std::lock_guard lock(state->mutex);
        // No match means that a later `subscribe` owns the slot, or that it is already empty after
        // an earlier cancel.
        if (state->listener && state->listener->generation == generation) {
            ++*cell;
            taken = std::exchange(state->listener, std::nullopt);
        }
    }
}

}  // namespace

SwappableSource::SwappableSource(std::shared_ptr<Source> initial)
    : state_(std::make_shared<State>()), generation_cell_(std::make_shared<GenerationCell>(0)) {
    state_->current = std::move(initial);
}

SwappableSource::~SwappableSource() = default;

// The returned share keeps the source alive through a call even if a swap replaces it meanwhile.
// The forwarders use it without a null check, so the current source must not be null.
std::shared_ptr<Source> SwappableSource::current() const {
    const std::lock_guard lock(state_->mutex);
    return state_->current;
}

void SwappableSource::set_source(std::shared_ptr<Source> source) {
    // Released after the lock: the old source's destructor may join threads,
    // and its subscription's cancel takes the old source's lock.
    std::shared_ptr<Source> previous_source;
    // Declared after `previous_source` and so destroyed before it: the old subscription is
    // cancelled while this function still holds the old source.
    std::optional<CancelOnDrop> previous_subscription;
    {
        const std::lock_guard lock(state_->mutex);
        // Raised before the new filter is made, so the old filter is already stale and the new one
        // takes the new value. The cell changes only under this mutex, so the load below reads
        // this same value.
        ++*generation_cell_;
        previous_source = std::exchange(state_->current, std::move(source));
        if (auto& slot = state_->listener) {
            const auto seen = generation_cell_->load();
            auto subscription =
                state_->current->subscribe(generation_filter(generation_cell_, slot->callback, seen));
            previous_subscription = std::exchange(slot->subscription, CancelOnDrop(std::move(subscription)));
        }
    }
}

Subscription SwappableSource::subscribe(Listener listener) {
    auto callback = std::make_shared<const Listener>(std::move(listener));
    std::optional<ListenerSlot> previous;
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(state_->mutex);
        generation = ++state_->next_generation;
        const auto seen = ++*generation_cell_;
        // Runs with the mutex held, so a listener called from inside the inner `subscribe` must
        // not call back into this object.
        auto subscription = state_->current->subscribe(generation_filter(generation_cell_, callback, seen));
        previous = std::exchange(state_->listener,
                                 ListenerSlot{callback, generation, CancelOnDrop(std::move(subscription))});
    }
    // Cancels the replaced listener's subscription before the caller gets the new one, and outside
    // the lock.
    previous.reset();
    return Subscription([weak = std::weak_ptr<State>(state_), cell = generation_cell_, generation] {
        cancel_slot(weak, cell, generation);
    });
}

SourceResult<Snapshot> SwappableSource::snapshot() {
    return current()->snapshot();
}

SourceResult<void> SwappableSource::join_room(const ServerId& server, const RoomId& room) {
    return current()->join_room(server, room);
}

SourceResult<void> SwappableSource::leave_room() {
    return current()->leave_room();
}
SourceResult<void> SwappableSource::set_microphone(bool on) {
    return current()->set_microphone(on);
}
SourceResult<void> SwappableSource::set_audio(bool on) {
    return current()->set_audio(on);
}
SourceResult<void> SwappableSource::set_live(bool live) {
    return current()->set_live(live);
}

SourceResult<void> SwappableSource::mark_read(const ServerId& server, const ChannelId& channel) {
    return current()->mark_read(server, channel);
}

// Each call picks the source anew, so a message sent after this may go to another source if a swap
// falls between.
SourceResult<std::vector<Message>> SwappableSource::messages(const ServerId& server,
                                                             const ChannelId& channel) {
    return current()->messages(server, channel);
}

SourceResult<Message> SwappableSource::send_message(const ServerId& server, const ChannelId& channel,
                                                    const NewMessage& message) {
    return current()->send_message(server, channel, message);
}

SourceResult<void> SwappableSource::react(const ServerId& server, const ChannelId& channel,
                                          const MessageId& message, std::string_view key, bool on) {
    return current()->react(server, channel, message, key, on);
}

// Belongs to the source current at the time of the call; a value kept across `set_source` may be
// the old source's.
std::optional<std::chrono::milliseconds> SwappableSource::poll_interval() {
    return current()->poll_interval();
}

SourceResult<std::vector<ThreadActivity>> SwappableSource::threads() {
    return current()->threads();
}

}  // namespace core_guilds
