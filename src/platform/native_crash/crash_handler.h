#pragma once

#include "base/error.h"
#include "platform/local_socket.h"

namespace platform::native_crash {

// The in-process side: signal handlers that send the crash to the monitor over an
// already connected socket, wait for its answer, then let the signal kill the
// process as it would have without them.
//
// `install_crash_handler` keeps the handler for the rest of the process's life
// (a set-once slot). When one is already installed, `client` is closed at once
// (its monitor then ends) and the first handler stays in force; that is not an error.
base::Result<void> install_crash_handler(instance::Connection client);

// Whether a crash handler is installed.
[[nodiscard]] bool crash_handler_installed();

// Lets the calling thread run the crash handler on a stack of its own, so a
// stack overflow on that thread can still be reported. Call once per thread.
void use_alternate_signal_stack();

// Asks the monitor to write a dump of the calling thread as if it had crashed,
// and waits for the answer. Fails when no handler is installed.
base::Result<void> request_dump_of_current_thread();

// Removes the handler and restores the signal actions it replaced (tests).
void uninstall_crash_handler_for_tests();

}  // namespace platform::native_crash
