#include "framework/update.h"

#include <QCoreApplication>
#include <QThread>
#include <deque>

#include "base/fatal.h"

namespace framework {
namespace {

struct EffectQueue {
    int depth = 0;
    bool draining = false;
    std::deque<std::function<void()>> effects;
};

EffectQueue& queue() {
    // Entities live on the main thread only, so the queue needs no lock.
    static EffectQueue q;
    return q;
}

void check_main_thread() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() != app->thread()) {
        base::fatal("framework: an update ran off the main thread");
    }
}

void drain() {
    EffectQueue& q = queue();
    q.draining = true;
    // An effect may queue more effects; they run in this same loop, in order.
    while (!q.effects.empty()) {
        std::function<void()> effect = std::move(q.effects.front());
        q.effects.pop_front();
        ++q.depth;
        effect();
        --q.depth;
    }
    q.draining = false;
}

}  // namespace

namespace detail {

UpdateScope::UpdateScope() {
    check_main_thread();
    ++queue().depth;
}

UpdateScope::~UpdateScope() {
    EffectQueue& q = queue();
    if (--q.depth == 0 && !q.draining) drain();
}

void queue_effect(std::function<void()> effect) {
    check_main_thread();
    EffectQueue& q = queue();
    q.effects.push_back(std::move(effect));
    if (q.depth == 0 && !q.draining) drain();
}

}  // namespace detail

bool in_update() {
    return queue().depth > 0;
}

void after_queued_effects(std::function<void()> effect) {
    detail::queue_effect(std::move(effect));
}

}  // namespace framework
