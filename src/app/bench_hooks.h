#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <memory>

#include "perf/scenario.h"

namespace app::bench {

// What one benchmark run knows about the main window. Main thread only.
struct BenchFlags {
    bool running = false;     // the run has passed its first frame
    bool left_front = false;  // the window was hidden, minimized or inactive after that; never cleared
};

// True when the window is hidden or minimized.
bool is_hidden(const QWindow& window);

void on_activation(const QWindow& window, BenchFlags& flags);
void on_hidden(bool hidden, BenchFlags& flags);
void mark_running(const QWindow& window, BenchFlags& flags);
// The same quit as the Quit action.
void quit();

// Watches the main window for one run: the two observers from the start, the
// running mark after the first frame, then the end of the run.
class BenchRun final : public QObject {
    Q_OBJECT
public:
    BenchRun(perf::Scenario scenario, QQuickWindow& window);
    [[nodiscard]] const BenchFlags& flags() const { return *flags_; }

private:
    void on_first_frame();

    perf::Scenario scenario_;
    QPointer<QQuickWindow> window_;
    std::shared_ptr<BenchFlags> flags_ = std::make_shared<BenchFlags>();
    bool hidden_ = false;
    bool first_frame_seen_ = false;
};

}  // namespace app::bench
