#pragma once

#include <cstddef>
#include <vector>

#include "platform/crash/report.h"

namespace platform::crash {

inline constexpr std::size_t kMaxCapturedFrames = 100;

// The calling thread's stack, innermost first and this function's own frame
// included, at most kMaxCapturedFrames. Every frame has `module` (empty when the
// module's path is unknown) and `offset`; `symbol` (demangled) and `file`
// ("path:line") come when the symbol information resolves them.
std::vector<Frame> capture_frames();

}  // namespace platform::crash
