#pragma once

#include <future>
#include <utility>

namespace test_support {

// Holds back whatever waits on its passage until opened; opens at the latest as it goes, so a thread
// held by it can always be joined.
class Gate {
public:
    Gate() = default;
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    ~Gate() { open(); }
    // Main thread only; later calls do nothing.
    void open() {
        if (!std::exchange(opened_, true)) promise_.set_value();
    }
    [[nodiscard]] std::shared_future<void> passage() const { return passage_; }

private:
    std::promise<void> promise_;
    std::shared_future<void> passage_ = promise_.get_future().share();
    bool opened_ = false;
};

}  // namespace test_support
