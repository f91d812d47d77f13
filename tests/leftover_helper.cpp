// Started by the test of what a killed process test leaves: what a process test starts (a display, the
// program on it), its own process id written to the file its one argument names once the program's window
// shows, then a wait to be killed, as a time limit kills a test.
#include <unistd.h>

#include <QCoreApplication>
#include <fstream>

#include "program.h"
#include "x_display.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) return 2;
    process_tests::XDisplay display;
    if (!display.available()) return 3;
    process_tests::Profile profile;
    process_tests::Program program(profile, {}, display.environment());
    if (process_tests::wait_for_windows(display.name(), program, profile).empty()) return 4;
    std::ofstream(argv[1]) << ::getpid() << "\n";
    for (;;) ::pause();
}
