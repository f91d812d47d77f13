/*
 * Reads the CPU clock of the whole process and turns two such readings, with the wall time between
 * them, into a percentage.
 */
#include "perf/cpu.h"

#include <time.h>

namespace perf {

std::optional<std::chrono::nanoseconds> cpu_time() {
    timespec spent{};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent) != 0) return std::nullopt;
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

double cpu_percent(std::chrono::nanoseconds before, std::chrono::nanoseconds after,
                   std::chrono::nanoseconds wall) {
    if (wall <= std::chrono::nanoseconds::zero()) return 0.0;
    const auto delta = after > before ? after - before : std::chrono::nanoseconds::zero();
    // Not capped at 100: 1.5 s of CPU time over 1 s of wall time gives 1.5 / 1.0 * 100 = 150.
    return floating_seconds(delta) / floating_seconds(wall) * 100.0;
}

double floating_seconds(std::chrono::nanoseconds duration) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const auto rest = duration - whole;
    return static_cast<double>(whole.count()) + static_cast<double>(rest.count()) / 1e9;
}

}  // namespace perf
