/*
 * Simulates time for code that uses the clock and timer interfaces. Starting a timer stores its
 * job under its deadline, and advancing walks those entries in order, stepping both clocks to each
 * deadline before running the job.
 */
#include "test_support/fake_time.h"

#include "framework/update.h"

namespace test_support {

FakeTime::FakeTime()
    : now_(framework::Instant(std::chrono::hours(1000))),
      utc_(framework::UtcTime(std::chrono::seconds(1'767'225'600))),  // 2026-01-01T00:00:00Z
      pending_(std::make_shared<
               std::map<std::pair<framework::Instant, std::uint64_t>, std::shared_ptr<framework::Job>>>()) {}

FakeTime::~FakeTime() = default;

framework::Timer FakeTime::start(std::chrono::nanoseconds delay, framework::Job on_fire) {
    const auto key = std::make_pair(now_ + delay, next_sequence_++);
    (*pending_)[key] = std::make_shared<framework::Job>(std::move(on_fire));
    // The callback holds a weak pointer, so calling it after this object is gone does nothing.
    std::weak_ptr<std::map<std::pair<framework::Instant, std::uint64_t>, std::shared_ptr<framework::Job>>>
        weak = pending_;
    return framework::Timer([weak, key] {
        if (const auto pending = weak.lock()) pending->erase(key);
    });
}

void FakeTime::advance(std::chrono::nanoseconds delta) {
    const framework::Instant target = now_ + delta;
    while (!pending_->empty() && pending_->begin()->first.first <= target) {
        const auto it = pending_->begin();
        const auto step = it->first.first - now_;
        now_ = it->first.first;
        utc_ += std::chrono::duration_cast<framework::UtcTime::duration>(step);
        const std::shared_ptr<framework::Job> job = it->second;
        // Erased before it runs, so the job can start or cancel timers. In a 10 s advance, a job
        // at 3 s that starts a 4 s timer sees it fire at 7 s.
        pending_->erase(it);
        framework::update([&] { (*job)(); });
    }
    utc_ += std::chrono::duration_cast<framework::UtcTime::duration>(target - now_);
    now_ = target;
}

std::size_t FakeTime::pending_timers() const {
    return pending_->size();
}

}  // namespace test_support
