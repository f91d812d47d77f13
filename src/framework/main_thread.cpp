#include "framework/main_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <atomic>

#include "framework/update.h"

#if defined(__SANITIZE_THREAD__)
#define TAVIX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVIX_TSAN 1
#endif
#endif

#ifdef TAVIX_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace framework {
namespace {

std::atomic<int> g_pending{0};

// Qt's posted-event queue locks inside Qt, which the thread sanitizer does not
// see: say so on our side, so everything the poster wrote is ordered before
// the job runs and the event is freed.
void handing_over(void* what) {
#ifdef TAVIX_TSAN
    __tsan_release(what);
#else
    (void)what;
#endif
}

void taking_over(void* what) {
#ifdef TAVIX_TSAN
    __tsan_acquire(what);
#else
    (void)what;
#endif
}

QEvent::Type job_event_type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The job travels inside the event itself: built whole before it is posted.
class JobEvent final : public QEvent {
public:
    explicit JobEvent(Job job) : QEvent(job_event_type()), job_(std::move(job)) {}
    ~JobEvent() override { taking_over(this); }

    void run() {
        update([&] { job_(); });
    }

private:
    Job job_;
};

class JobReceiver final : public QObject {
public:
    bool event(QEvent* event) override {
        taking_over(event);  // before even its type is read
        if (event->type() != job_event_type()) return QObject::event(event);
        g_pending.fetch_sub(1);
        static_cast<JobEvent*>(event)->run();
        return true;
    }
};

// One receiver for the process, living on the main thread.
QObject* job_receiver(QCoreApplication* app) {
    static QObject* const receiver = [app] {
        auto* made = new JobReceiver();
        made->moveToThread(app->thread());
        return made;
    }();
    return receiver;
}

}  // namespace

void post_to_main(Job job) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QObject* receiver = job_receiver(app);
    g_pending.fetch_add(1);
    auto* event = new JobEvent(std::move(job));
    handing_over(event);
    QCoreApplication::postEvent(receiver, event);
}

int pending_main_jobs() {
    return g_pending.load();
}

bool run_until_idle(int max_rounds) {
    for (int round = 0; round < max_rounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (g_pending.load() == 0) return true;
    }
    return false;
}

}  // namespace framework
