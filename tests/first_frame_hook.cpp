// Built into a copy of the program for the process tests: the first frame its window draws is written
// to the PNG file that TAVIX_FIRST_FRAME names, as it was drawn, before anything else can change.
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QQuickWindow>

namespace {

class FirstFrameKeeper final : public QObject {
public:
    explicit FirstFrameKeeper(QString path) : path_(std::move(path)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Hooked when the window is shown, before it can draw.
        auto* window = qobject_cast<QQuickWindow*>(watched);
        if (window != nullptr && event->type() == QEvent::Show && !hooked_) {
            hooked_ = true;
            // The software renderer draws on this thread, so nothing changes between the frame and this
            // grab, which draws the same scene again.
            connect(window, &QQuickWindow::frameSwapped, this, [this, window] {
                if (saved_) return;
                saved_ = true;
                window->grabWindow().save(path_);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString path_;
    bool hooked_ = false;
    bool saved_ = false;
};

void keep_the_first_frame() {
    const QString path = qEnvironmentVariable("TAVIX_FIRST_FRAME");
    if (path.isEmpty()) return;
    auto* keeper = new FirstFrameKeeper(path);
    keeper->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(keeper);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(keep_the_first_frame)
