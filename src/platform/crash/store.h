#pragma once

#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/error.h"
#include "platform/crash/report.h"

namespace platform::crash {

// Reports older than this (by their file's last change) are dropped by the listing.
inline constexpr std::chrono::seconds kMaxReportAge{2'592'000};
// The listing keeps only this many, the newest.
inline constexpr std::size_t kMaxKeptReports = 5;

// Writes `report` as "<id>.json" in `folder` (created when missing) through
// "<id>.tmp" and a rename. The error names the step that failed; a temporary
// file already written is left behind, and listings ignore it.
base::Result<std::filesystem::path> save_crash_report(const std::filesystem::path& folder,
                                                      const CrashReport& report);

// Removes a report file. A file that is already gone is fine; any other failure is
// logged, never returned.
void delete_crash_report(const std::filesystem::path& path);

struct StoredReport {
    std::filesystem::path path;
    CrashReport report;
};

// The stored reports, newest first, at most kMaxKeptReports. Never fails: a missing
// folder lists as empty, and a report file that is unreadable, invalid, older than
// kMaxReportAge or beyond the newest kept is deleted. Other files are left alone.
std::vector<StoredReport> list_crash_reports(const std::filesystem::path& folder);
// The same with the moment that ages are measured from.
std::vector<StoredReport> list_crash_reports(const std::filesystem::path& folder,
                                             std::chrono::system_clock::time_point now);

}  // namespace platform::crash
