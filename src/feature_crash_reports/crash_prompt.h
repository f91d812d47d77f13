#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QWindow>
#include <cstddef>
#include <span>
#include <string>

#include "framework/entity.h"
#include "platform/crash/store.h"

namespace feature_crash_reports {

// The person's answer to the crash prompt, with the remember box as it was at the click.
struct CrashPromptEvent {
    enum class Choice { Send, Discard };
    Choice choice = Choice::Discard;
    bool remember = false;
};

// The crash prompt: says the program quit unexpectedly, shows on request exactly what would be sent,
// and reports the person's choice as a CrashPromptEvent. It decides nothing itself. Opened as a dialog
// of its window's stack, which owns it; closing it any other way than by its buttons emits nothing.
class CrashPrompt final : public framework::Entity {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the Shell makes it")
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(QString details READ details_text CONSTANT)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(bool remember READ remember NOTIFY changed)
public:
    // Opens a prompt about `reports` in `window`'s dialog stack.
    static CrashPrompt* open(QWindow& window, std::span<const platform::crash::StoredReport> reports);

    explicit CrashPrompt(std::span<const platform::crash::StoredReport> reports, QObject* parent = nullptr);

    Q_INVOKABLE void toggleDetails();
    Q_INVOKABLE void setRemember(bool remember);
    // The footer's buttons: the event, then the dialog closes.
    Q_INVOKABLE void send() { choose(CrashPromptEvent::Choice::Send); }
    Q_INVOKABLE void discard() { choose(CrashPromptEvent::Choice::Discard); }
    // Closed by the kit (escape): nothing is emitted.
    Q_INVOKABLE void dismiss();

    [[nodiscard]] int count() const { return static_cast<int>(count_); }
    [[nodiscard]] const std::string& details() const { return details_; }
    [[nodiscard]] bool expanded() const { return expanded_; }
    [[nodiscard]] bool remember() const { return remember_; }

private:
    void choose(CrashPromptEvent::Choice choice);
    [[nodiscard]] QString details_text() const { return QString::fromStdString(details_); }

    std::size_t count_ = 0;
    std::string details_;
    bool expanded_ = false;
    bool remember_ = false;
};

// Every report's pretty JSON, newest first, with one blank line between two.
std::string crash_details_text(std::span<const platform::crash::StoredReport> reports);

}  // namespace feature_crash_reports
