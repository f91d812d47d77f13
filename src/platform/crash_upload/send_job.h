#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/executor.h"
#include "platform/crash/store.h"
#include "platform/crash_upload/upload.h"

namespace platform::crash_upload {

inline constexpr std::string_view kCrashReportsTarget = "feature_crash_reports::crash_reports";

// Uploads the reports one after another in list order, logging each outcome; a report's file is
// deleted only once the endpoint took it, so a failed one stays for the next run. Nothing is retried.
void send_crash_reports(const std::vector<crash::StoredReport>& reports, const std::string& endpoint,
                        const UploadOptions& options);

// The one lane the uploads run on. Never torn down, so a job still running while the program quits
// meets no destroyed lane; whatever it had not sent is listed again by the next run.
std::shared_ptr<framework::Executor> crash_upload_lane();

}  // namespace platform::crash_upload
