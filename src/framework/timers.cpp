/*
 * Runs one-shot jobs on the Qt event loop, each on its own heap-allocated QTimer, which is deleted
 * after it fires or when the returned handle is cancelled or dropped.
 */
#include "framework/timers.h"

#include <QPointer>
#include <QTimer>

#include "framework/update.h"

namespace framework {
namespace {

class QtTimers final : public Timers {
public:
    Timer start(std::chrono::nanoseconds delay, Job on_fire) override {
        auto* timer = new QTimer();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        auto job = std::make_shared<Job>(std::move(on_fire));
        QObject::connect(timer, &QTimer::timeout, timer, [timer, job] {
            // Deletion is put off until control returns to the event loop, so the timer and this
            // lambda outlive the job.
            timer->deleteLater();
            update([&] { (*job)(); });
        });
        timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(delay));
        // Becomes null once the timer is deleted, so a handle dropped after that does nothing.
        QPointer<QTimer> weak(timer);
        return Timer([weak] {
            if (weak) {
                weak->stop();
                weak->deleteLater();
            }
        });
    }
};

}  // namespace

Timers& qt_timers() {
    static QtTimers timers;
    return timers;
}

}  // namespace framework
