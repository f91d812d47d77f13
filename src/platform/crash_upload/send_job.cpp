/*
 * Sends stored crash reports in turn and provides one shared lane for that work. A failed upload
 * is logged and the loop goes on with the next report, so one failure does not hold back the rest.
 */
#include "platform/crash_upload/send_job.h"

#include "platform/log.h"

namespace platform::crash_upload {

void send_crash_reports(const std::vector<crash::StoredReport>& reports, const std::string& endpoint,
                        const UploadOptions& options) {
    for (const auto& [path, report] : reports) {
        if (auto sent = upload_crash_report(endpoint, report, options); sent) {
            log::info(kCrashReportsTarget, "sent a crash report", {{"id", report.id}});
            crash::delete_crash_report(path);
        } else {
            log::warn(kCrashReportsTarget, "could not send a crash report: " + sent.error().display());
        }
    }
}

std::shared_ptr<framework::Executor> crash_upload_lane() {
    // No destructor runs for this heap-held pointer at exit; callers get a copy that shares the
    // same lane.
    static auto* lane = new std::shared_ptr<framework::Executor>(
        std::make_shared<framework::SequentialLane>("crash-uploads"));
    return *lane;
}

}  // namespace platform::crash_upload
