#include "feature_performance/performance_view.h"

namespace feature_performance {

PerformanceView::PerformanceView(framework::Instant started, QObject* parent)
    : Entity(parent), started_(started) {}

void PerformanceView::set_visible(bool visible) {
    if (visible == sampling_) return;
    sampling_ = visible;
    notify();
}

void PerformanceView::set_scroll_test_running(bool running) {
    if (running == scroll_test_running_) return;
    scroll_test_running_ = running;
    notify();
}

}  // namespace feature_performance
