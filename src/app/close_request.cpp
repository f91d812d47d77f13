/*
 * Decides whether a close request hides the main window or ends the program, and runs the
 * registered quit steps before the application quits. The Quit command and the window's last close
 * both go through run_quit_steps, which sets the quit flag before any step runs.
 */
#include "app/close_request.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <atomic>
#include <utility>
#include <vector>

namespace app {
namespace {

struct QuitStep {
    QPointer<QObject> context;
    std::function<void()> step;
};

// Lock-free, so a signal's handler may set it.
std::atomic<bool> g_quit_asked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

std::vector<QuitStep>& quit_steps() {
    static std::vector<QuitStep> steps;
    return steps;
}

// Taking the list out first makes each step run once: a second call finds it empty. Steps added as
// A, B run as B, A, and one whose context is gone is skipped.
void run_quit_steps() {
    note_quit_asked();
    auto steps = std::exchange(quit_steps(), {});
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (it->context) it->step();
    }
}

}  // namespace

// The setting is read only when there is a tray; no answer counts as false, so the window closes.
bool should_close_main_window(bool tray_available, const std::function<std::optional<bool>()>& close_to_tray,
                              platform::tray::WindowOperations& operations) {
    if (!tray_available) return true;
    const auto hide = close_to_tray();
    if (!hide || !*hide) return true;
    operations.hide_main_window();
    return false;
}

bool quit_was_asked() {
    return g_quit_asked.load();
}

void note_quit_asked() noexcept {
    g_quit_asked.store(true);
}

void when_quit_is_asked(QObject* context, std::function<void()> step) {
    quit_steps().push_back({context, std::move(step)});
}

void quit_application() {
    run_quit_steps();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) window->hide();
    }
    QCoreApplication::quit();
}

// An asked quit reaches both paths, so stop() is called twice and must bear that. The copies in
// the lambdas keep the listener alive until then.
void stop_listening_at_the_quit(QCoreApplication* application,
                                std::shared_ptr<platform::instance::Listener> listener) {
    when_quit_is_asked(application, [listener] { listener->stop(); });
    QObject::connect(application, &QCoreApplication::aboutToQuit, [listener] {
        note_quit_asked();
        listener->stop();
    });
}

CloseRequest::CloseRequest(bool tray_available, std::function<std::optional<bool>()> close_to_tray,
                           std::shared_ptr<platform::tray::WindowOperations> operations, QObject* parent)
    : QObject(parent),
      tray_available_(tray_available),
      close_to_tray_(std::move(close_to_tray)),
      operations_(std::move(operations)) {}

bool CloseRequest::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
    if (should_close_main_window(tray_available_, close_to_tray_, *operations_)) {
        // The window's last close ends the program.
        run_quit_steps();
        return QObject::eventFilter(watched, event);
    }
    // Refuses the close; returning true also keeps the event from the window.
    event->ignore();
    return true;
}

}  // namespace app
