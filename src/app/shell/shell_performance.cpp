// The performance page's scroll test and what the benchmark reads of the message list.
#include "app/bench/scroll_run.h"
#include "app/shell/shell.h"
#include "framework/update.h"

namespace app::shell {

bench::MessageRows Shell::message_rows() const {
    // Both readers look the view up at each call, so they follow its current rows, and give 0 once
    // it is destroyed.
    const QPointer<feature_messages::MessagesView> view = messages_view_;
    return {.count = [view]() -> std::uint64_t { return view ? view->rows().size() : 0; },
            .top = [view]() -> std::uint64_t { return view ? view->top_row() : 0; }};
}

void Shell::run_scroll_test() {
    // A request during a run is ignored, so two runs never share the running flag.
    if (performance_view_->scroll_test_running() || !window_) return;
    navigate(CenterView::Messages);
    performance_view_->set_scroll_test_running(true);
    const bench::MessageRows rows = message_rows();
    const QPointer<Shell> self(this);
    // The row count is taken once, here, while rows.top is passed as a function to be read during
    // the run. Five seconds at 3000 px/s asks for 15,000 px of travel.
    bench::start_scroll_test(std::make_shared<bench::QuickFrameWindow>(*window_),
                             {.seconds = 5.0, .speed_px_per_s = 3000.0, .messages = rows.count()}, rows.top,
                             [self](const perf::ScrollMetrics& metrics) {
                                 // The run can outlast the Shell; its result is then discarded.
                                 if (!self) return;
                                 framework::update([&] {
                                     self->performance_view_->set_scroll_test_running(false);
                                     self->performance_view_->set_scroll_result(metrics);
                                     self->navigate(CenterView::Performance);
                                 });
                             });
}

}  // namespace app::shell
