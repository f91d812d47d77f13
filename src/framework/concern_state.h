#pragma once

#include <utility>

namespace framework {

// The values one concern of a view shows, as they were last published. A view gives each concern its
// own change signal and emits it only when one of the concern's values differs, so a change of one
// concern (the clock's tick) makes QML re-read none of the others' bindings.
template <typename State>
class ConcernState {
public:
    // Holds `next`; true when it differs from what was held.
    [[nodiscard]] bool take(State next) {
        if (next == state_) return false;
        state_ = std::move(next);
        return true;
    }
    [[nodiscard]] const State& get() const { return state_; }

private:
    State state_{};
};

// Holds `next` in `concern` and emits `signal` of `object` when it differs.
template <typename State, typename Object>
void publish(ConcernState<State>& concern, State next, Object* object, void (Object::*signal)()) {
    if (concern.take(std::move(next))) emit(object->*signal)();
}

}  // namespace framework
