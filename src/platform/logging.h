#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

namespace log::internal {
struct Receiver;
}

namespace log {
// Waits at most `limit` until every line emitted so far is in the log file: for a path that ends
// the process next. Returns at once without a file.
void flush(std::chrono::milliseconds limit);
}  // namespace log

// Keeps the process's log running: releasing it writes every queued line and
// stops the writer thread; later events reach no file.
class LogGuard {
public:
    LogGuard() = default;
    LogGuard(LogGuard&& other) noexcept = default;
    LogGuard& operator=(LogGuard&& other) noexcept;
    ~LogGuard() { release(); }

    // Whether events go into a log file (false after a folder or file failure).
    [[nodiscard]] bool writes_file() const;
    void release();

private:
    friend struct LogGuardAccess;
    std::shared_ptr<const log::internal::Receiver> receiver_;
};

struct LogSetup {
    std::filesystem::path dir;
    // Filter directives; none, empty or unparsable means "info".
    std::optional<std::string> filter;
    // The time of each event, which also picks the day's file.
    std::function<std::chrono::system_clock::time_point()> clock = [] {
        return std::chrono::system_clock::now();
    };
};

// Sets up the one log of the process: daily files in `dir`, the filter from
// TAVIX_LOG. Never fails: without a file the program runs on and the WARN
// "logging without a file: …" is logged (to nothing but the filter).
LogGuard init_logging(const std::filesystem::path& logs_dir);
LogGuard init_logging(LogSetup setup);

}  // namespace platform
