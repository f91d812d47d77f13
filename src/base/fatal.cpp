#include "base/fatal.h"

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace base {
namespace {

void write_to_stderr(std::string_view message, const std::source_location& /*where*/) {
    constexpr std::string_view kPrefix = "fatal: ";
    (void)!::write(STDERR_FILENO, kPrefix.data(), kPrefix.size());
    (void)!::write(STDERR_FILENO, message.data(), message.size());
    (void)!::write(STDERR_FILENO, "\n", 1);
}

std::atomic<FatalHandler> g_handler{&write_to_stderr};
std::atomic_flag g_in_fatal = ATOMIC_FLAG_INIT;
std::atomic<std::thread::id> g_owner{};

}  // namespace

FatalHandler set_fatal_handler(FatalHandler handler) {
    return g_handler.exchange(handler != nullptr ? handler : &write_to_stderr);
}

void fatal(std::string_view message, std::source_location where) {
    // A second fault, on another thread or inside the handler, must neither
    // recurse nor end the process while the first one is still being reported.
    if (g_in_fatal.test_and_set()) {
        if (g_owner.load() == std::this_thread::get_id()) std::_Exit(kPanicExitCode);
        for (;;) ::pause();
    }
    g_owner.store(std::this_thread::get_id());
    g_handler.load()(message, where);
    std::_Exit(kPanicExitCode);
}

}  // namespace base
