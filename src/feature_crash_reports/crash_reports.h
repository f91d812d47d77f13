#pragma once

#include <QWindow>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "feature_crash_reports/crash_prompt.h"
#include "framework/entity.h"
#include "framework/executor.h"
#include "framework/subscription.h"
#include "platform/crash/store.h"
#include "platform/crash_upload/send_job.h"
#include "platform/settings.h"

namespace feature_crash_reports {

// The crash-report setting; emitted as Always or Never when the prompt's answer is to be remembered.
using CrashConsent = platform::CrashReportConsent;

using platform::crash_upload::kCrashReportsTarget;

// Where the uploads run and how they reach the endpoint; tests hand in their own.
struct CrashUploads {
    // One job per send, run to its end even while the program quits; the default lane is never torn down.
    std::shared_ptr<framework::Executor> executor;
    platform::crash_upload::UploadOptions options;
};

// The crash reports of earlier sessions: once per run deleted, kept, sent or offered in the crash prompt,
// by the person's setting. A file is deleted only once sent or discarded, so whatever is not sent in this
// run is found again by the next one.
class CrashReports final : public framework::Entity {
    Q_OBJECT
public:
    CrashReports(std::vector<platform::crash::StoredReport> reports, std::optional<std::string> endpoint,
                 QObject* parent, CrashUploads uploads = {});

    // Runs once the main window exists, with the setting "crash_reports"; a prompt opens in `window`.
    void start(CrashConsent setting, QWindow& window);
    // Hands every held report to one background job (newest first, one at a time) and holds none after.
    void send();
    // Deletes every held report file and holds none after.
    void discard();

    [[nodiscard]] const std::vector<platform::crash::StoredReport>& reports() const { return reports_; }
    [[nodiscard]] const std::optional<std::string>& upload_endpoint() const { return endpoint_; }

private:
    void on_prompt(const CrashPromptEvent& event);

    std::vector<platform::crash::StoredReport> reports_;
    framework::Subscriptions subscriptions_;
    std::optional<std::string> endpoint_;
    CrashUploads uploads_;
};

// The build's crash-upload endpoint: the text trimmed, none when that leaves nothing.
std::optional<std::string> crash_upload_endpoint(std::string_view configured);

}  // namespace feature_crash_reports
