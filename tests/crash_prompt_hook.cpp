// Built into a copy of the program for the process tests: the crash prompt opens over the first frame its
// window draws, as it does after a crash in a build that sends reports, which the shipped build is not.
#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>
#include <array>
#include <string>

#include "feature_crash_reports/crash_prompt.h"

namespace {

class PromptOpener final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QQuickWindow*>(watched);
        if (window != nullptr && event->type() == QEvent::Show && !hooked_) {
            hooked_ = true;
            // After the first frame, when the window's dialog stack is drawn, as the program's own
            // prompt opens once the window exists.
            connect(
                window, &QQuickWindow::frameSwapped, this,
                [window] {
                    platform::crash::StoredReport stored;
                    stored.report.message = "a crash of an earlier session";
                    // As deep as a real stack: the details are longer than their box.
                    for (int depth = 0; depth < 40; ++depth) {
                        stored.report.frames.push_back({.module = "tavix",
                                                        .offset = "0x" + std::to_string(4096 + depth),
                                                        .symbol = "tavix::frame_" + std::to_string(depth),
                                                        .file = "src/app/frame.cpp:1"});
                    }
                    feature_crash_reports::CrashPrompt::open(*window, std::array{stored});
                },
                Qt::SingleShotConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool hooked_ = false;
};

void open_the_crash_prompt() {
    auto* opener = new PromptOpener;
    opener->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(opener);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(open_the_crash_prompt)
