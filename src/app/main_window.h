#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <memory>

#include "app/bench/driver.h"
#include "app/launch_state.h"
#include "base/error.h"
#include "core_i18n/language.h"
#include "platform/tray/tray.h"
#include "ui_kit/system_appearance.h"

namespace app {

// The main window: the Shell's root, the tray, the key bindings and the close request.
class MainWindow final : public QObject {
    Q_OBJECT
public:
    explicit MainWindow(LaunchState state, QObject* parent = nullptr);
    ~MainWindow() override;

    // Installs language and theme, then loads the window; no view renders before both exist.
    base::Result<void> open();
    QQuickWindow* window() const { return window_; }

private:
    LaunchState state_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QPointer<QObject> shell_;
    QPointer<QQuickWindow> window_;
    std::unique_ptr<platform::tray::TrayHandle> tray_;
    std::optional<bench::BenchRun> bench_run_;
    std::unique_ptr<ui_kit::PortalAnimations> animations_;  // the desktop's wish for still interfaces
};

// The launch callback: opens the main window with the launch state. The error
// ("could not open the main window: …") goes back to start-up, which logs it
// and ends the process with exit code 1.
base::Result<std::unique_ptr<MainWindow>> on_finish_launching(LaunchState state);

}  // namespace app
