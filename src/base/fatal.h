#pragma once

#include <source_location>
#include <string_view>

namespace base {

// The one road out of the process for a fault the program cannot survive.
// The crash-reporting hook installs its handler here; until then the message
// goes to standard error. Either way the process ends with exit code 101.
// `where` is the caller's place, for the report to say where the fault was met.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

using FatalHandler = void (*)(std::string_view message, const std::source_location& where);
// Installs `handler` (called once, before the exit) and returns the previous one.
FatalHandler set_fatal_handler(FatalHandler handler);

inline constexpr int kPanicExitCode = 101;

}  // namespace base
