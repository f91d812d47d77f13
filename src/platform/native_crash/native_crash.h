#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/app_info.h"
#include "platform/crash/report.h"

namespace platform::native_crash {

// Starts this process's crash monitor (a second process of the same executable),
// connects to it and installs the crash handler. Blocks for up to a little more
// than five seconds; run it on a thread of its own.
base::Result<void> start_crash_monitor(const std::filesystem::path& crashes_folder);

// Whether a `start_crash_monitor` call is still under way.
[[nodiscard]] bool crash_monitor_starting();

// The whole life of a crash-monitor process: serves the process that started it, `parent`,
// until it crashes (one minidump is written) or disconnects, or ends before it connected.
// The starter names itself: a starter that ended before the monitor read its own parent would
// leave the system's first process there, and the monitor would wait for that one forever.
base::Result<void> run_crash_monitor(std::string_view socket_path, std::string_view crashes_folder,
                                     long parent);

// Turns the minidumps of earlier sessions into crash reports of kind "native" and
// gives how many were saved. Never fails: every problem is logged and the next dump
// read. A dump is deleted once read, unless its report could not be saved.
std::size_t native_report_from_minidump(const std::filesystem::path& crashes_folder, const AppInfo& app);

// How the monitor is started; tests put another program and shorter limits in.
struct MonitorLaunch {
    std::optional<std::filesystem::path> executable;     // none: this process's own
    std::vector<std::string> leading_arguments;          // before "--crash-monitor"
    std::optional<std::filesystem::path> socket_folder;  // none: the per-user runtime folder
    std::chrono::milliseconds start_limit = std::chrono::seconds(5);
};
base::Result<void> start_crash_monitor(const std::filesystem::path& crashes_folder,
                                       const MonitorLaunch& launch);

// The same with the save replaced (tests make saving fail this way).
using SaveReport = std::function<base::Result<std::filesystem::path>(const std::filesystem::path&,
                                                                     const crash::CrashReport&)>;
std::size_t native_report_from_minidump(const std::filesystem::path& crashes_folder, const AppInfo& app,
                                        const SaveReport& save);

// "<folder>/tavix-<pid>.crash"
std::filesystem::path crash_socket_path(const std::filesystem::path& folder, long pid);

}  // namespace platform::native_crash
