/*
 * Keeps recent frame records in a ring shared between threads and lets each collector pull out its
 * own window's records. Writers go through append, which does nothing while the switch is off. A
 * collector turns the switch on, notes the running total and passes it to since on each collect to
 * get only what is new. A spin lock covers the ring and the total, so the two always agree.
 */
#include "perf/frame_journal.h"

#include <algorithm>
#include <thread>

namespace perf {

// Held only for a copy or one append, so a spin beats sleeping on a mutex.
class FrameJournal::SpinGuard {
public:
    explicit SpinGuard(std::atomic_flag& flag) : flag_(flag) {
        while (flag_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~SpinGuard() { flag_.clear(std::memory_order_release); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

private:
    std::atomic_flag& flag_;
};

// At least 1, because append takes the total modulo the capacity.
FrameJournal::FrameJournal(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

FrameJournal& FrameJournal::process() {
    static FrameJournal journal;
    return journal;
}

bool FrameJournal::switch_on() {
    // exchange returns the old value in one step, so of several callers racing to switch on only
    // one gets true.
    return !on_.exchange(true, std::memory_order_relaxed);
}

void FrameJournal::switch_off() {
    on_.store(false, std::memory_order_relaxed);
}

void FrameJournal::append(const FrameRecord& record) {
    if (!is_on()) return;
    const SpinGuard guard(lock_);
    if (ring_.size() < capacity_) {
        ring_.push_back(record);
    } else {
        // With capacity 4 and total 6 this is slot 2, which holds record 2, the oldest of 2 to 5.
        ring_[total_ % capacity_] = record;
    }
    ++total_;
}

std::uint64_t FrameJournal::total() const {
    const SpinGuard guard(lock_);
    return total_;
}

std::size_t records_to_skip(std::uint64_t total, std::size_t kept, std::uint64_t seen) {
    // With total 10, kept 4 and seen 8, the oldest held is 6 and 2 are skipped; with seen 3 none
    // are skipped, and records 3 to 5 are already overwritten.
    const std::uint64_t oldest = total > kept ? total - kept : 0;
    const std::uint64_t skip = seen > oldest ? seen - oldest : 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(skip, kept));
}

FrameJournal::Held FrameJournal::since(std::uint64_t seen) const {
    const SpinGuard guard(lock_);
    Held held{.total = total_, .records = {}};
    const std::size_t kept = ring_.size();
    const std::size_t skip = records_to_skip(total_, kept, seen);
    held.records.reserve(kept - skip);
    // Oldest first: once the ring is full, its oldest record sits where the next one goes.
    const std::size_t start = kept < capacity_ ? 0 : static_cast<std::size_t>(total_ % capacity_);
    for (std::size_t i = skip; i < kept; ++i) held.records.push_back(ring_[(start + i) % kept]);
    return held;
}

FrameCollector::FrameCollector(WindowId window, FrameJournal& journal)
    : journal_(journal), window_(window), switched_on_(journal.switch_on()), seen_(journal.total()) {}

FrameCollector::~FrameCollector() {
    if (switched_on_) journal_.switch_off();
}

void FrameCollector::collect() {
    FrameJournal::Held held = journal_.since(seen_);
    // This total was copied under the same lock as the records, so anything appended since then is
    // left for the next call.
    seen_ = held.total;
    // Filtered outside the lock.
    for (const FrameRecord& record : held.records) {
        if (const auto* drawn = std::get_if<DrawnFrame>(&record)) {
            if (drawn->window == window_) frames_.push_back(*drawn);
        } else if (const auto& presented = std::get<PresentedFrame>(record); presented.window == window_) {
            presents_.push_back(presented.at);
        }
    }
}

// seen_ stays as it is, so records already taken don't come back.
void FrameCollector::clear() {
    frames_.clear();
    presents_.clear();
}

std::optional<double> FrameCollector::refresh_hz() const {
    for (const DrawnFrame& frame : frames_) {
        if (!frame.refresh_interval) continue;
        if (frame.refresh_interval->count() <= 0) return std::nullopt;
        return 1e9 / static_cast<double>(frame.refresh_interval->count());
    }
    return std::nullopt;
}

}  // namespace perf
