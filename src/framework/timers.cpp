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
            timer->deleteLater();
            update([&] { (*job)(); });
        });
        timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(delay));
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

FakeTime::FakeTime()
    : now_(Instant(std::chrono::hours(1000))),
      utc_(UtcTime(std::chrono::seconds(1'767'225'600))),  // 2026-01-01T00:00:00Z
      pending_(std::make_shared<std::map<std::pair<Instant, std::uint64_t>, std::shared_ptr<Job>>>()) {}

FakeTime::~FakeTime() = default;

Timer FakeTime::start(std::chrono::nanoseconds delay, Job on_fire) {
    const auto key = std::make_pair(now_ + delay, next_sequence_++);
    (*pending_)[key] = std::make_shared<Job>(std::move(on_fire));
    std::weak_ptr<std::map<std::pair<Instant, std::uint64_t>, std::shared_ptr<Job>>> weak = pending_;
    return Timer([weak, key] {
        if (const auto pending = weak.lock()) pending->erase(key);
    });
}

void FakeTime::advance(std::chrono::nanoseconds delta) {
    const Instant target = now_ + delta;
    while (!pending_->empty() && pending_->begin()->first.first <= target) {
        const auto it = pending_->begin();
        const auto step = it->first.first - now_;
        now_ = it->first.first;
        utc_ += std::chrono::duration_cast<UtcTime::duration>(step);
        const std::shared_ptr<Job> job = it->second;
        pending_->erase(it);
        update([&] { (*job)(); });
    }
    utc_ += std::chrono::duration_cast<UtcTime::duration>(target - now_);
    now_ = target;
}

std::size_t FakeTime::pending_timers() const {
    return pending_->size();
}

}  // namespace framework
