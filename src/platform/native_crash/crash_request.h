#pragma once

#include <signal.h>
#include <sys/ucontext.h>

#include <cstdint>

namespace platform::native_crash {

// What a crashing process sends its monitor: the crashing thread and the state the
// kernel handed the signal handler. Fixed size, built without allocating.
struct CrashRequest {
    static constexpr std::uint32_t kMagic = 0x54565843;  // "TVXC"

    std::uint32_t magic = kMagic;
    std::uint32_t size = sizeof(CrashRequest);
    std::int32_t thread_id = 0;
    std::uint32_t has_float_state = 0;
    siginfo_t info{};  // si_signo 0: a dump the program asked for, no signal
    ucontext_t context{};
    _libc_fpstate float_state{};

    [[nodiscard]] bool well_formed() const { return magic == kMagic && size == sizeof(CrashRequest); }
};

// The monitor's one-byte answer once the dump is written (or could not be).
inline constexpr char kDumpWritten = 'D';

}  // namespace platform::native_crash
