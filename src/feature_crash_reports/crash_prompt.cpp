/*
 * Renders the stored reports to text once, at construction, and turns the dialog's clicks into
 * state changes or a single event. Changes to the expanded and remember flags are notified so that
 * the QML bindings read them again. An answer carries the remember flag as it stands at that
 * moment, then closes the prompt through the stack that is its parent.
 */
#include "feature_crash_reports/crash_prompt.h"

#include "ui_kit/dialogs/dialog_stack.h"

namespace feature_crash_reports {
namespace {

const QUrl kDialog(QStringLiteral("qrc:/qt/qml/Tavix/CrashReports/qml/CrashPromptDialog.qml"));

}  // namespace

std::string crash_details_text(std::span<const platform::crash::StoredReport> reports) {
    std::string text;
    for (const auto& stored : reports) {
        if (!text.empty()) text += "\n\n";
        text += stored.report.to_json();
    }
    return text;
}

CrashPrompt* CrashPrompt::open(QWindow& window, std::span<const platform::crash::StoredReport> reports) {
    auto* prompt = new CrashPrompt(reports);
    ui_kit::dialogs::DialogStack::of(window).open(prompt, kDialog);
    return prompt;
}

CrashPrompt::CrashPrompt(std::span<const platform::crash::StoredReport> reports, QObject* parent)
    : Entity(parent), count_(reports.size()), details_(crash_details_text(reports)) {
    setObjectName("crash-prompt");
}

void CrashPrompt::toggleDetails() {
    framework::update([&] {
        expanded_ = !expanded_;
        notify();
    });
}

void CrashPrompt::setRemember(bool remember) {
    framework::update([&] {
        // An unchanged value sends no notice, so a control that writes back what it has just read
        // starts no further update.
        if (remember == remember_) return;
        remember_ = remember;
        notify();
    });
}

void CrashPrompt::choose(CrashPromptEvent::Choice choice) {
    framework::update([&] {
        // The event goes out before the close, while the prompt is still in its stack.
        emit_event(CrashPromptEvent{choice, remember_});
        dismiss();
    });
}

void CrashPrompt::dismiss() {
    // A prompt constructed without a stack as its parent has nothing to close, and the call does
    // nothing.
    if (auto* stack = qobject_cast<ui_kit::dialogs::DialogStack*>(parent())) stack->close(this);
}

}  // namespace feature_crash_reports
