#pragma once

#include <string>

#include "platform/native_crash/process_snapshot.h"

namespace platform::native_crash {

// The minidump bytes of a snapshot: system info, threads with their contexts and
// stacks, thread names, modules, memory and the exception.
std::string write_minidump(const ProcessSnapshot& snapshot);

}  // namespace platform::native_crash
