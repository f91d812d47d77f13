#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/native_crash/minidump_format.h"

namespace platform::native_crash {

struct DumpThread {
    std::uint32_t id = 0;
    std::optional<std::string> name;
    std::optional<minidump::ContextAmd64> context;
    std::uint64_t stack_start = 0;
    std::string stack;
};

struct DumpModule {
    std::uint64_t base = 0;
    std::uint64_t size = 0;
    std::string path;
};

struct DumpException {
    std::uint32_t thread_id = 0;
    std::uint32_t code = 0;   // the signal, or minidump::kDumpRequested
    std::uint32_t flags = 0;  // the signal's si_code
    std::uint64_t address = 0;
    std::optional<minidump::ContextAmd64> context;
};

// What a minidump tells of a crashed process.
struct Minidump {
    std::uint32_t time = 0;  // seconds since the Unix epoch
    std::vector<DumpThread> threads;
    std::vector<DumpModule> modules;
    std::optional<DumpException> exception;

    // The thread the exception names, when it is in the list.
    [[nodiscard]] const DumpThread* crashing_thread() const;
    // The module holding `address`, if any.
    [[nodiscard]] const DumpModule* module_at(std::uint64_t address) const;
};

// The largest file read; a dump of ours stays far below.
inline constexpr std::uintmax_t kMaxMinidumpBytes = 256ull * 1024 * 1024;

// Reads the dump's streams; every offset, size and count is checked against the
// bytes before it is used, so a damaged file gives an error, never a bad read.
base::Result<Minidump> read_minidump(std::string_view bytes);
base::Result<Minidump> read_minidump_file(const std::filesystem::path& path);

// "SIGSEGV / SEGV_MAPERR", "SIGFPE / FPE_INTDIV", "SIGABRT", …
std::string exception_reason(std::uint32_t code, std::uint32_t flags);

}  // namespace platform::native_crash
