/*
 * Follows the main window through one benchmark run and records whether it left the front. Window
 * signals feed the flags from construction on, but they count only once the first swapped frame
 * has set `running`. That same frame logs the run and quits the application.
 */
#include "app/bench_hooks.h"

#include <QCoreApplication>
#include <string>

#include "platform/log.h"

namespace app::bench {

bool is_hidden(const QWindow& window) {
    return !window.isVisible() || window.visibility() == QWindow::Minimized;
}

void on_activation(const QWindow& window, BenchFlags& flags) {
    if (flags.running && !window.isActive()) flags.left_front = true;
}

void on_hidden(bool hidden, BenchFlags& flags) {
    if (hidden && flags.running) flags.left_front = true;
}

// The observers hear only of changes, so a window already hidden or inactive at this moment has to
// be caught here.
void mark_running(const QWindow& window, BenchFlags& flags) {
    flags.running = true;
    if (is_hidden(window) || !window.isActive()) flags.left_front = true;
}

void quit() {
    QCoreApplication::quit();
}

// The window is the parent, so the run is deleted with it at the latest.
BenchRun::BenchRun(perf::Scenario scenario, QQuickWindow& window)
    : QObject(&window), scenario_(scenario), window_(&window), hidden_(is_hidden(window)) {
    connect(&window, &QWindow::activeChanged, this, [this] {
        if (window_) on_activation(*window_, *flags_);
    });
    connect(&window, &QWindow::visibilityChanged, this, [this] {
        if (!window_) return;
        const bool hidden = is_hidden(*window_);
        // Visibility also changes when a shown window is, say, maximized; only a switch between
        // hidden and shown goes further.
        if (hidden == hidden_) return;
        hidden_ = hidden;
        on_hidden(hidden, *flags_);
    });
    // Frames may be swapped on the render thread; the run goes on on the main thread.
    connect(&window, &QQuickWindow::frameSwapped, this, &BenchRun::on_first_frame, Qt::QueuedConnection);
}

void BenchRun::on_first_frame() {
    // frameSwapped comes with every frame, and further ones may be queued before the quit takes
    // effect.
    if (first_frame_seen_) return;
    first_frame_seen_ = true;
    if (!window_) {
        platform::log::warn("tavix::bench", "the window closed after its first frame");
        quit();
        return;
    }
    mark_running(*window_, *flags_);
    const std::string scenario(perf::scenario_text(scenario_));
    platform::log::info("tavix::bench", "benchmark run started", {{"scenario", scenario}});
    // The scenarios and their report come with the benchmark driver; until then the run ends here.
    platform::log::info(
        "tavix::bench", "benchmark run ended",
        {{"scenario", scenario}, {"window_left_front", flags_->left_front ? "true" : "false"}});
    quit();
}

}  // namespace app::bench
