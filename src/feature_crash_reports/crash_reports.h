#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/entity.h"
#include "platform/crash/store.h"
#include "platform/settings.h"

namespace feature_crash_reports {

// The person's remembered answer to the crash prompt: Always after sending, Never after discarding.
using CrashConsent = platform::CrashReportConsent;

// The crash reports of earlier sessions and the prompt that offers to send them.
class CrashReports final : public framework::Entity {
    Q_OBJECT
public:
    CrashReports(std::vector<platform::crash::StoredReport> stored,
                 std::vector<platform::crash::StoredReport> handled,
                 std::optional<std::string> upload_endpoint, QObject* parent);

    // Runs once the window exists, with the setting "crash_reports".
    void start(CrashConsent setting);

    [[nodiscard]] const std::vector<platform::crash::StoredReport>& stored() const { return stored_; }
    [[nodiscard]] const std::optional<std::string>& upload_endpoint() const { return upload_endpoint_; }
    [[nodiscard]] const std::optional<CrashConsent>& started_with() const { return started_with_; }

private:
    std::vector<platform::crash::StoredReport> stored_;
    std::vector<platform::crash::StoredReport> handled_;
    std::optional<std::string> upload_endpoint_;
    std::optional<CrashConsent> started_with_;
};

}  // namespace feature_crash_reports
