/*
 * Hands finished lines from the emitting threads to one writer thread through a bounded queue. The
 * state lives in Shared, under one mutex and one condition variable that serves both directions:
 * it wakes the writer for new lines, and flush and stop when a batch or the thread is done.
 * Because different waiters share it, notifications go to all of them.
 */
#include "platform/log_writer.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform::log {

struct LogWriter::Shared {
    struct Line {
        std::chrono::system_clock::time_point time;
        std::string text;
    };

    explicit Shared(std::unique_ptr<LineSink> sink_, std::size_t capacity_)
        : sink(std::move(sink_)), capacity(capacity_) {}

    std::unique_ptr<LineSink> sink;  // used by the writer thread only
    const std::size_t capacity;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Line> queue;
    bool stopping = false;
    bool finished = false;
    bool writing = false;  // a batch taken from the queue is being written
};

// shared_ is declared before thread_ and so exists when the thread starts; the thread gets its own
// reference to it.
LogWriter::LogWriter(std::unique_ptr<LineSink> sink, std::size_t capacity)
    : shared_(std::make_shared<Shared>(std::move(sink), capacity)), thread_(run, shared_) {}

LogWriter::~LogWriter() {
    stop(std::chrono::seconds(3));
}

bool LogWriter::post(std::chrono::system_clock::time_point time, std::string line) {
    {
        std::lock_guard lock(shared_->mutex);
        // Lines in the batch being written no longer count: with a capacity of 3 and 3 lines being
        // written, 3 more still fit.
        if (shared_->stopping || shared_->queue.size() >= shared_->capacity) return false;
        shared_->queue.push_back({time, std::move(line)});
    }
    shared_->changed.notify_all();
    return true;
}

void LogWriter::flush(std::chrono::milliseconds limit) {
    // After stop() the thread is joined or detached, so later calls, the destructor's included,
    // return here or at the same test in stop().
    if (!thread_.joinable()) return;
    std::unique_lock lock(shared_->mutex);
    // An empty queue is not enough, since the writer empties it before it writes the batch.
    shared_->changed.wait_for(
        lock, limit, [&] { return shared_->finished || (shared_->queue.empty() && !shared_->writing); });
}

void LogWriter::stop(std::chrono::milliseconds limit) {
    if (!thread_.joinable()) return;
    bool finished = false;
    {
        std::unique_lock lock(shared_->mutex);
        shared_->stopping = true;
        shared_->changed.notify_all();
        finished = shared_->changed.wait_for(lock, limit, [&] { return shared_->finished; });
    }
    // A thread stuck on a hung disk must not hang the end of the process.
    if (finished) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

void LogWriter::run(std::shared_ptr<Shared> shared) {
    ::pthread_setname_np(::pthread_self(), "log-writer");
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->changed.wait(lock, [&] { return !shared->queue.empty() || shared->stopping; });
        // Reached with an empty queue only when stopping, so lines queued before stop() are still
        // written.
        if (shared->queue.empty()) break;
        // Take everything queued at once and write it without the lock.
        std::deque<Shared::Line> batch;
        batch.swap(shared->queue);
        shared->writing = true;
        lock.unlock();
        for (const Shared::Line& line : batch) shared->sink->write(line.time, line.text);
        lock.lock();
        shared->writing = false;
        shared->changed.notify_all();
    }
    shared->finished = true;
    shared->changed.notify_all();
}

}  // namespace platform::log
