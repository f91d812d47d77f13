#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "base/error.h"
#include "platform/crash/report.h"

namespace platform::crash {

inline constexpr std::size_t kMaxCapturedFrames = 100;
// What reads symbols and source lines, loaded at the first capture rather than at start.
inline constexpr const char* kSymbolLibrary = "libdw.so.1";

// The calling thread's stack, innermost first and this function's own frame
// included, at most kMaxCapturedFrames. Every frame has `module` (empty when the
// module's path is unknown) and `offset`; `symbol` (demangled) and `file`
// ("path:line") come when the symbol information resolves them. Without the symbol library no frame
// has either, and `symbols_missing`, when given, tells why.
std::vector<Frame> capture_frames(const char* symbol_library = kSymbolLibrary,
                                  std::optional<base::Error>* symbols_missing = nullptr);

}  // namespace platform::crash
