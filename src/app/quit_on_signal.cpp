#include "app/quit_on_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "app/close_request.h"
#include "platform/log.h"

namespace app {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The handler notes the quit as asked and writes the signal's number here; the main thread reads it and
// quits.
int g_signal_pipe[2] = {-1, -1};

void on_quit_signal(int signal) {
    // From its arrival, whatever the main thread is doing: a later launch is no longer taken.
    note_quit_asked();
    const int saved = errno;
    const char number = static_cast<char>(signal);
    (void)!::write(g_signal_pipe[1], &number, 1);
    errno = saved;
}

}  // namespace

void quit_on_signals(QObject* parent) {
    if (g_signal_pipe[0] >= 0) return;
    if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        platform::log::warn("tavix", "a quit signal will end the program at once: no pipe for it");
        return;
    }
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char number = 0;
        while (::read(g_signal_pipe[0], &number, 1) == 1) {
            platform::log::info("tavix", "quitting on a signal", {{"signal", ::sigabbrev_np(number)}});
        }
        quit_application();
    });
    for (const int signal : kQuitSignals) {
        struct sigaction action{};
        action.sa_handler = on_quit_signal;
        action.sa_flags = SA_RESTART;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace app
