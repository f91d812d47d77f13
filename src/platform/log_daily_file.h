#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "base/error.h"
#include "platform/log_writer.h"

namespace platform::log {

inline constexpr std::size_t kLogFilesKept = 7;

// "tavix.2025-01-31.log": the file of one UTC day.
std::string log_file_name(std::chrono::sys_days day);

// Removes the oldest (by creation time) files named "tavix…log" in `folder`,
// other than `opening`, until at most `kept - 1` of them remain beside it.
void prune_log_files(const std::filesystem::path& folder, const std::string& opening, std::size_t kept);

// The rolling log files: one per UTC day, appended to, at most kLogFilesKept.
// Each line goes to the file of its event's day; the first line of a later
// day opens that day's file, pruning the oldest first.
class DailyLogFile final : public LineSink {
public:
    // Opens the file of the day of `now` ("opening the log file" and the system's text on failure).
    static base::Result<std::unique_ptr<DailyLogFile>> open(const std::filesystem::path& folder,
                                                            std::chrono::system_clock::time_point now);
    ~DailyLogFile() override;
    DailyLogFile(const DailyLogFile&) = delete;
    DailyLogFile& operator=(const DailyLogFile&) = delete;

    void write(std::chrono::system_clock::time_point time, std::string_view line) override;

private:
    explicit DailyLogFile(std::filesystem::path folder) : folder_(std::move(folder)) {}
    base::Result<void> open_day(std::chrono::sys_days day);

    std::filesystem::path folder_;
    std::chrono::sys_days day_{};
    int fd_ = -1;
};

}  // namespace platform::log
