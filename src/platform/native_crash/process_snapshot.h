#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/native_crash/crash_request.h"
#include "platform/native_crash/minidump_format.h"

namespace platform::native_crash {

struct ThreadSnapshot {
    std::uint32_t id = 0;
    std::string name;  // empty when unknown
    minidump::ContextAmd64 context;
    std::uint64_t stack_start = 0;
    std::string stack;  // the bytes from `stack_start` up
};

struct ModuleSnapshot {
    std::uint64_t base = 0;
    std::uint64_t size = 0;
    std::string path;
};

// What a minidump of a crashed process holds.
struct ProcessSnapshot {
    std::uint32_t time = 0;  // seconds since the Unix epoch
    std::uint32_t crashing_thread = 0;
    std::uint32_t exception_code = 0;   // the signal, or minidump::kDumpRequested
    std::uint32_t exception_flags = 0;  // the signal's si_code
    std::uint64_t exception_address = 0;
    std::uint8_t processor_count = 0;
    std::string os_text;
    std::vector<ThreadSnapshot> threads;
    std::vector<ModuleSnapshot> modules;
};

// Stops every thread of `pid` under ptrace, reads registers, stacks, mappings and
// thread names, and lets the threads go again. The crashing thread's registers come
// from `request`: the live ones would show the signal handler, not the fault.
base::Result<ProcessSnapshot> capture_process(pid_t pid, const CrashRequest& request);

// The register context of a signal handler's `ucontext_t` in minidump form.
minidump::ContextAmd64 context_from_signal(const ucontext_t& context, const _libc_fpstate* float_state);

// Parses /proc/<pid>/maps text into modules: each run of mappings of one file that
// has code in it, from the first mapping's start to the last one's end.
std::vector<ModuleSnapshot> modules_from_maps(std::string_view maps);

}  // namespace platform::native_crash
