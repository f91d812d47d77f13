#pragma once

#include <string_view>

namespace base {

// The one road out of the process for a fault the program cannot survive.
// The crash-reporting hook installs its handler here; until then the message
// goes to standard error. Either way the process ends with exit code 101.
[[noreturn]] void fatal(std::string_view message);

using FatalHandler = void (*)(std::string_view message);
// Installs `handler` (called once, before the exit) and returns the previous one.
FatalHandler set_fatal_handler(FatalHandler handler);

inline constexpr int kPanicExitCode = 101;

}  // namespace base
