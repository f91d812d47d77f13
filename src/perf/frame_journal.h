#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace perf {

using Instant = std::chrono::steady_clock::time_point;
// Which window a record belongs to: the window object's address, compared only.
using WindowId = std::uintptr_t;

// One frame the window drew: when the draw began and ended and what its three phases took.
struct DrawnFrame {
    WindowId window = 0;
    std::optional<std::chrono::nanoseconds> refresh_interval;  // the display's, when known
    Instant draw_start;
    Instant draw_end;
    std::chrono::nanoseconds layout{0};
    std::chrono::nanoseconds prepaint{0};
    std::chrono::nanoseconds paint{0};
};

// One frame the window handed to the display.
struct PresentedFrame {
    WindowId window = 0;
    Instant at;
};

using FrameRecord = std::variant<DrawnFrame, PresentedFrame>;

// The process's frame journal: the most recent records in a ring, and the running total of records ever
// appended, which keeps counting when the ring drops its oldest. Records are appended only while the
// profiler switch is on. Any thread may append; readers copy under the same short lock.
class FrameJournal {
public:
    static constexpr std::size_t kDefaultCapacity = 8192;

    explicit FrameJournal(std::size_t capacity = kDefaultCapacity);
    FrameJournal(const FrameJournal&) = delete;
    FrameJournal& operator=(const FrameJournal&) = delete;

    // The one journal the window feeds and the collectors read.
    static FrameJournal& process();

    // True when this call changed the switch (it was off).
    bool switch_on();
    void switch_off();
    [[nodiscard]] bool is_on() const { return on_.load(std::memory_order_relaxed); }

    void append(const FrameRecord& record);

    // What a reader takes under the lock: the total and the records still held, oldest first.
    struct Held {
        std::uint64_t total = 0;
        std::vector<FrameRecord> records;  // those after the asked-for total only
    };
    [[nodiscard]] std::uint64_t total() const;
    // The records appended after `seen` records that the ring still holds.
    [[nodiscard]] Held since(std::uint64_t seen) const;

private:
    class SpinGuard;

    mutable std::atomic_flag lock_;
    std::atomic<bool> on_{false};
    std::size_t capacity_;
    std::vector<FrameRecord> ring_;  // grows to capacity_, then the oldest is overwritten
    std::uint64_t total_ = 0;
};

// How many of the `kept` records a reader that has seen `seen` of `total` records skips: the ring holds
// records oldest = total - kept onwards; those before `seen` were taken already.
std::size_t records_to_skip(std::uint64_t total, std::size_t kept, std::uint64_t seen);

// Reads one window's records from the journal, from its creation on. Creating one switches the profiler
// on; ending it switches the profiler off only when this collector was the one that switched it on.
class FrameCollector {
public:
    explicit FrameCollector(WindowId window, FrameJournal& journal = FrameJournal::process());
    ~FrameCollector();
    FrameCollector(const FrameCollector&) = delete;
    FrameCollector& operator=(const FrameCollector&) = delete;

    // Takes the records appended since the last call and keeps this window's ones.
    void collect();
    // Forgets what was collected; later records still count.
    void clear();

    [[nodiscard]] const std::vector<DrawnFrame>& frames() const { return frames_; }
    [[nodiscard]] const std::vector<Instant>& presents() const { return presents_; }
    [[nodiscard]] bool switched_on() const { return switched_on_; }
    // The display refresh rate the first drawn frame with a known, non-zero interval gives.
    [[nodiscard]] std::optional<double> refresh_hz() const;

private:
    FrameJournal& journal_;
    WindowId window_;
    bool switched_on_;
    std::uint64_t seen_;
    std::vector<DrawnFrame> frames_;
    std::vector<Instant> presents_;
};

}  // namespace perf
