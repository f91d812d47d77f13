#include "feature_crash_reports/crash_reports.h"

namespace feature_crash_reports {

CrashReports::CrashReports(std::vector<platform::crash::StoredReport> stored,
                           std::vector<platform::crash::StoredReport> handled,
                           std::optional<std::string> upload_endpoint, QObject* parent)
    : Entity(parent),
      stored_(std::move(stored)),
      handled_(std::move(handled)),
      upload_endpoint_(std::move(upload_endpoint)) {}

void CrashReports::start(CrashConsent setting) {
    started_with_ = setting;
    notify();
}

}  // namespace feature_crash_reports
