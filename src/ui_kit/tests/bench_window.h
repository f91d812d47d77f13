#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <memory>

#include "perf/memory.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/embedded_fonts.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/tests/theme_fixture.h"
#include "ui_kit/theme.h"

// What a benchmark of a view drawn offscreen needs around it.
namespace ui_kit::testing {

// The catalogs in `language`, the fonts and the light theme, once per process, as the program installs
// them before its window: no measurement pays them.
inline void install_bench_theme(i18n::Language language) {
    static const bool installed = [language] {
        i18n::install(language);
        KitTheme::init(std::make_unique<FakeSystemAppearance>(false));
        const bool ready =
            register_embedded_fonts().has_value() && theme::install(read_embedded_design_tokens());
        // As the Shell does at start: until then the kit's family is the generic one, whose first match
        // here is the colour emoji font, and every text would be drawn through it.
        theme::set_appearance(tokens::Appearance::Light);
        return ready;
    }();
    (void)installed;
}

inline double resident_mib() {
    const auto sample = perf::memory_sample();
    return sample ? static_cast<double>(sample->resident_bytes) / (1024.0 * 1024.0) : 0.0;
}

// Counts the frames a window draws, to wait for its next one.
class FrameWaiter {
public:
    explicit FrameWaiter(QQuickWindow* window) : window_(window) {
        QObject::connect(window, &QQuickWindow::frameSwapped, [this] { ++frames_; });
    }
    // Asks for a frame and waits until it is drawn, up to 10 s; the items let go meanwhile are deleted, as
    // the program's event loop deletes them.
    void next_frame() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int before = frames_;
        window_->update();
        QTimer wake;  // for the deadline, should no frame come
        wake.start(100);
        const QDeadlineTimer deadline(std::chrono::seconds(10));
        while (frames_ == before && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

private:
    QQuickWindow* window_;
    int frames_ = 0;
};

// A benchmark program's main: the views drawn offscreen by the software renderer, as in a test.
inline int run_benchmarks_offscreen(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace ui_kit::testing
