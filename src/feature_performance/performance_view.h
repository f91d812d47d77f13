#pragma once

#include "framework/clock.h"
#include "framework/entity.h"

namespace feature_performance {

// The run-scroll-test button was pressed.
struct PerformanceEvent {};

// The performance page: memory, processor time and frame rate, sampled once a second while shown.
class PerformanceView final : public framework::Entity {
    Q_OBJECT
public:
    PerformanceView(framework::Instant started, QObject* parent);

    // Starts the sampler on true and stops it on false, only when that changes its state.
    void set_visible(bool visible);
    void set_scroll_test_running(bool running);

    [[nodiscard]] bool sampling() const { return sampling_; }
    [[nodiscard]] bool scroll_test_running() const { return scroll_test_running_; }

private:
    framework::Instant started_;
    bool sampling_ = false;
    bool scroll_test_running_ = false;
};

}  // namespace feature_performance
