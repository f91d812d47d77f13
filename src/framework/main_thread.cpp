#include "framework/main_thread.h"

#include <QCoreApplication>
#include <atomic>
#include <memory>

#include "framework/update.h"

namespace framework {
namespace {

std::atomic<int> g_pending{0};

}  // namespace

void post_to_main(Job job) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    g_pending.fetch_add(1);
    // Qt copies functors it queues; share the move-only job instead.
    auto shared = std::make_shared<Job>(std::move(job));
    const bool queued = QMetaObject::invokeMethod(
        app,
        [shared] {
            g_pending.fetch_sub(1);
            update([&] { (*shared)(); });
        },
        Qt::QueuedConnection);
    if (!queued) g_pending.fetch_sub(1);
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
