// Program entry: the start instant first, then the whole run; its error goes
// to standard error and the exit code.
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

#include "app/run_app.h"
#include "app/shell/shell_qml_plugins.h"

// The QML modules are static libraries: their plugins are imported by hand.
Q_IMPORT_QML_PLUGIN(Tavix_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_I18nPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_PalettePlugin)
Q_IMPORT_QML_PLUGIN(Tavix_CrashReportsPlugin)

int main(int argc, char** argv) {
    const framework::Instant start = std::chrono::steady_clock::now();
#ifdef TAVIX_WINDOW_QML
    // The test build of the program whose window cannot open.
    const auto result = app::run_app(start, argc, argv, QUrl(QStringLiteral(TAVIX_WINDOW_QML)));
#else
    const auto result = app::run_app(start, argc, argv);
#endif
    if (!result) {
        const std::string line = app::failure_line(result.error());
        std::fwrite(line.data(), 1, line.size(), stderr);
        return 1;
    }
    return 0;
}
