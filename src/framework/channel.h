#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "framework/main_thread.h"

namespace framework {

namespace detail {

template <typename T>
struct ChannelState {
    std::mutex mutex;
    std::deque<T> queue;
    bool closed = false;
    bool delivery_posted = false;
    // Main thread only; shared so a handler may close the receiver while it runs.
    std::shared_ptr<std::function<void(T)>> handler;
};

template <typename T>
void deliver_pending(const std::shared_ptr<ChannelState<T>>& state);

template <typename T>
void schedule_delivery_locked(const std::shared_ptr<ChannelState<T>>& state) {
    if (state->delivery_posted) return;
    state->delivery_posted = true;
    post_to_main([state] { deliver_pending(state); });
}

// Hands the oldest queued value to the handler, then posts itself again for
// the next: each value is handled in its own update, so the effects of one are
// delivered before the next is handled.
template <typename T>
void deliver_pending(const std::shared_ptr<ChannelState<T>>& state) {
    std::shared_ptr<std::function<void(T)>> handler;
    std::optional<T> value;
    {
        std::lock_guard lock(state->mutex);
        state->delivery_posted = false;
        if (state->closed || state->queue.empty() || !state->handler) return;
        handler = state->handler;
        value.emplace(std::move(state->queue.front()));
        state->queue.pop_front();
        if (!state->queue.empty()) schedule_delivery_locked(state);
    }
    (*handler)(std::move(*value));
}

}  // namespace detail

// The sending side: cheap to copy, usable from any thread, never blocks.
template <typename T>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    // False (and the value dropped) once the receiver is gone.
    bool send(T value) const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        if (state_->closed) return false;
        state_->queue.push_back(std::move(value));
        if (state_->handler) detail::schedule_delivery_locked(state_);
        return true;
    }

private:
    std::shared_ptr<detail::ChannelState<T>> state_;
};

// The receiving side, owned by one entity on the main thread. Values reach the
// handler in send order; destroying the receiver closes the channel.
template <typename T>
class Receiver {
public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Receiver() { close(); }

    // An empty receiver has no channel, so nothing can ever reach the handler.
    void set_handler(std::function<void(T)> handler) {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->handler = std::make_shared<std::function<void(T)>>(std::move(handler));
        if (!state_->queue.empty()) detail::schedule_delivery_locked(state_);
    }

    void close() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        state_->queue.clear();
        state_->handler.reset();
    }

private:
    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
struct UnboundedChannel {
    static std::pair<Sender<T>, Receiver<T>> create() {
        auto state = std::make_shared<detail::ChannelState<T>>();
        return {Sender<T>(state), Receiver<T>(state)};
    }
};

}  // namespace framework
