#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "platform/crash/report.h"

namespace platform::crash_upload {

struct UploadOptions {
    std::chrono::milliseconds timeout{20000};      // the whole request
    std::optional<std::filesystem::path> ca_file;  // tests: the loopback server's authority
};

// Sends one report to `endpoint` as its compact JSON and waits for the answer's status; the body is
// never read. Only a 2xx is success. Blocks the calling thread; never retries.
base::Result<void> upload_crash_report(std::string_view endpoint, const crash::CrashReport& report,
                                       const UploadOptions& options = {});

}  // namespace platform::crash_upload
