#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "platform/app_info.h"

namespace platform::crash {

// Native crashes (signals) need the out-of-process monitor and minidumps, which
// this build does not have yet: these keep their signatures and say so.

// Would start the crash monitor and attach the crash handler; here always an error
// that start-up logs as a warning.
base::Result<void> start_crash_monitor(const std::filesystem::path& crashes_folder);

// The whole life of a crash-monitor process; here always an error.
base::Result<void> run_crash_monitor(std::string_view socket_name, std::string_view crashes_folder);

// Would turn the minidumps of earlier sessions into reports; here there are none
// to read, so it saves nothing and gives 0.
std::size_t native_report_from_minidump(const std::filesystem::path& crashes_folder, const AppInfo& app);

}  // namespace platform::crash
