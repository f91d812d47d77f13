/*
 * Takes the crash reports of earlier sessions to one outcome: deleted, left on disk, uploaded or
 * offered to the person. The setting and the presence of an endpoint pick the branch at the start;
 * the prompt's answer arrives later as an event and ends in the same upload or deletion. Those two
 * steps empty the shared list as they take it, so a report is handed on once.
 */
#include "feature_crash_reports/crash_reports.h"

#include "base/white_space.h"
#include "platform/log.h"

namespace feature_crash_reports {

using platform::crash::StoredReport;

std::optional<std::string> crash_upload_endpoint(std::string_view configured) {
    const std::string_view trimmed = base::trim_white_space(configured);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

CrashReports::CrashReports(std::vector<StoredReport> reports, std::optional<std::string> endpoint,
                           QObject* parent, CrashUploads uploads)
    : Entity(parent),
      reports_(std::move(reports)),
      endpoint_(std::move(endpoint)),
      uploads_(std::move(uploads)) {
    if (!uploads_.executor) uploads_.executor = platform::crash_upload::crash_upload_lane();
}

void CrashReports::start(CrashConsent setting, QWindow& window) {
    if (reports_.empty()) return;
    platform::log::info(
        kCrashReportsTarget, "crash reports from earlier sessions",
        {{"count", reports_.size()}, {"consent", platform::crash_report_consent_name(setting)}});
    // Checked before the endpoint, so the files are deleted even in a build that has nowhere to
    // send them.
    if (setting == CrashConsent::Never) {
        discard();
        return;
    }
    // With no endpoint there is nothing to ask about either; the reports stay held and their files
    // stay on disk.
    if (!endpoint_) return;
    if (setting == CrashConsent::Always) {
        send();
        return;
    }
    auto* prompt = CrashPrompt::open(window, reports_);
    subscriptions_ += framework::subscribe<CrashPromptEvent>(
        *prompt, [this](const CrashPromptEvent& event) { on_prompt(event); });
}

void CrashReports::send() {
    if (!endpoint_) return;
    // The job owns the reports, the endpoint and the options, so it touches nothing of this object
    // and can outlive it.
    uploads_.executor->post(
        [reports = std::exchange(reports_, {}), endpoint = *endpoint_, options = uploads_.options] {
            platform::crash_upload::send_crash_reports(reports, endpoint, options);
        });
    notify();
}

void CrashReports::discard() {
    for (const auto& stored : std::exchange(reports_, {})) platform::crash::delete_crash_report(stored.path);
    notify();
}

void CrashReports::on_prompt(const CrashPromptEvent& event) {
    framework::update([&] {
        if (event.choice == CrashPromptEvent::Choice::Discard) {
            if (event.remember) emit_event(CrashConsent::Never);
            discard();
            return;
        }
        if (!event.remember) {
            send();
            return;
        }
        emit_event(CrashConsent::Always);
        // The remembered setting is saved before any upload can end.
        framework::after_queued_effects([self = QPointer<CrashReports>(this)] {
            // This runs later, when the object may already be gone. The pointer is then null, no
            // upload starts and the files remain for the next run.
            if (self) self->send();
        });
    });
}

}  // namespace feature_crash_reports
