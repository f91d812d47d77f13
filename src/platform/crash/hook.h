#pragma once

#include <filesystem>
#include <optional>
#include <source_location>
#include <string_view>

#include "platform/app_info.h"

namespace platform::crash {

// What the hook learns of one panic.
struct PanicInfo {
    std::optional<std::string_view> payload;  // the panic's text; absent when it carried none
    // Where it was raised, as the compiler names the place; the report names the file from the
    // source tree on.
    std::optional<std::source_location> location;
};

// Makes every panic of the process (base::fatal, and an exception that nothing
// caught) record a crash report of kind "panic" in `crashes_folder` before the
// handler that was installed before runs; the process then ends with exit code 101.
// Only the first call installs; it never fails.
void install_panic_hook(std::filesystem::path crashes_folder, AppInfo app);

// Records one panic on the panicking thread, then runs the previous handler. Its
// log lines go straight to standard error: the queued log would never be written
// before the process ends, and may be what failed.
void crash_panic_hook(const PanicInfo& panic);

}  // namespace platform::crash
