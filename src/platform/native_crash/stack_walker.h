#pragma once

#include <vector>

#include "platform/crash/report.h"
#include "platform/native_crash/minidump_reader.h"

namespace platform::native_crash {

// Walks one thread's stack without symbols: frame 0 from `start`, then the
// frame-pointer chain while it leads to code in a module, else a scan up the stack
// for a word that points into a module. Innermost first, at most 1024 frames.
std::vector<crash::WalkedFrame> walk_stack(const Minidump& dump, const DumpThread& thread,
                                           const minidump::ContextAmd64& start);

}  // namespace platform::native_crash
