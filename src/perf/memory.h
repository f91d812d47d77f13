#pragma once

#include <cstdint>
#include <optional>

namespace perf {

// One reading of the process's memory, in bytes.
struct MemorySample {
    // Resident anonymous pages, which no other process shares; the commit figure when the kernel does not
    // count them apart.
    std::uint64_t private_bytes = 0;
    // Every resident page, shared ones included.
    std::uint64_t resident_bytes = 0;
    // Private data and stack the process has mapped; present in every reading memory_sample returns.
    std::optional<std::uint64_t> commit_bytes;

    bool operator==(const MemorySample&) const = default;
};

// Where a reading comes from: the kernel's files for this process, or fixtures in tests.
struct MemoryFiles {
    const char* statm = "/proc/self/statm";
    const char* status = "/proc/self/status";
    std::uint64_t page_size = 0;  // 0: the system's
};

// Reads this process's memory now; none when the kernel's files cannot be read. Allocates nothing.
std::optional<MemorySample> memory_sample();
std::optional<MemorySample> memory_sample(const MemoryFiles& files);

}  // namespace perf
