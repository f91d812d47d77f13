#pragma once

#include <QUrl>
#include <string>
#include <vector>

#include "base/error.h"
#include "framework/clock.h"

namespace app {

// The main window's document in the program's resources.
inline const QUrl& main_window_qml() {
    static const QUrl url(QStringLiteral("qrc:/qt/qml/Tavix/App/qml/MainWindow.qml"));
    return url;
}

// The whole life of the process after `main` took the start instant: the
// crash monitor, a short run (bad command line, registering the link scheme,
// handing over to the running instance), or the client until the person quits.
// `args` are the arguments without the program path, exactly as the system gave them.
// `window_qml` is the main window's document; tests hand in one that does not load.
base::Result<void> run_app(framework::Instant start, int argc, char** argv,
                           const QUrl& window_qml = main_window_qml());

// "<error with its causes>" for standard error, after "tavix: ".
std::string failure_line(const base::Error& error);

}  // namespace app
