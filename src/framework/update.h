#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace framework {

// Effects (notifications, events) raised during an update are queued and
// delivered in order once the outermost update ends, never in the middle of
// the code that raised them. Every entry point (a QML call, a timer, a
// background result, a channel message) runs inside `update`.
namespace detail {

class UpdateScope {
public:
    UpdateScope();
    ~UpdateScope();
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;
};

// Queues an effect; runs it at once only when called outside any update.
void queue_effect(std::function<void()> effect);

}  // namespace detail

// Whether an update is running on this (the main) thread.
bool in_update();

// Runs `effect` after the notifications and events queued so far have been delivered; at once when
// called outside any update.
void after_queued_effects(std::function<void()> effect);

template <typename Body>
decltype(auto) update(Body&& body) {
    detail::UpdateScope scope;
    return std::forward<Body>(body)();
}

}  // namespace framework
