#pragma once

#include <QObject>

namespace app {

// SIGTERM, SIGINT and SIGHUP (a session's log-out, Ctrl+C in a terminal, a closed terminal) quit the
// way the Quit command does. Call once, on the main thread, after the application exists.
void quit_on_signals(QObject* parent);

}  // namespace app
