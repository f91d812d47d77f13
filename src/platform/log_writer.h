#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace platform::log {

// Where the writer thread puts finished lines.
class LineSink {
public:
    virtual ~LineSink() = default;
    // `time` is the event's time; a failed write drops the line.
    virtual void write(std::chrono::system_clock::time_point time, std::string_view line) = 0;
};

inline constexpr std::size_t kLogQueueCapacity = 128000;

// The log writer thread ("log-writer") and its bounded queue, which grows only
// as lines arrive. Emitting threads never wait on the disk: a line that finds
// the queue full is dropped.
class LogWriter {
public:
    explicit LogWriter(std::unique_ptr<LineSink> sink, std::size_t capacity = kLogQueueCapacity);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Queues one finished line; false when it was dropped (queue full, or stopped).
    bool post(std::chrono::system_clock::time_point time, std::string line);

    // Waits at most `limit` until every line posted so far is written.
    void flush(std::chrono::milliseconds limit);

    // Stops taking lines and writes the queued ones, waiting at most `limit`
    // for the disk; after that the thread is left to finish on its own.
    void stop(std::chrono::milliseconds limit);

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);

    // Shared with the thread, so a thread left behind by stop() stays valid.
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace platform::log
