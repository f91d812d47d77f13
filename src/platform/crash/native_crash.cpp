/*
 * Stands in for native crash capture in a build without it: starting or running the monitor fails
 * with an error that pairs the attempted step with one common cause, and converting minidumps
 * reports zero saved.
 */
#include "platform/crash/native_crash.h"

namespace platform::crash {
namespace {

base::Error not_available(std::string context) {
    return base::Error(std::move(context),
                       base::Error("native crash reporting is not available in this build"));
}

}  // namespace

base::Result<void> start_crash_monitor(const std::filesystem::path&) {
    return std::unexpected(not_available("starting the crash monitor"));
}

base::Result<void> run_crash_monitor(std::string_view, std::string_view) {
    return std::unexpected(not_available("running the crash monitor"));
}

std::size_t native_report_from_minidump(const std::filesystem::path&, const AppInfo&) {
    return 0;
}

}  // namespace platform::crash
