#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace perf {

// The text naming the counter behind MemorySample::private_bytes, for the report's reader.
inline constexpr std::string_view kPrivateMemoryCounter = "resident anonymous memory (status RssAnon)";

// What the machine is, for the benchmark report.
struct BenchEnvironment {
    std::string os;  // the system's long name; "linux" when it cannot be read
    std::string arch = "x86_64";
    std::optional<std::string> cpu;  // the first processor's model name, trimmed; none when empty
    std::size_t logical_cpus = 1;
    std::optional<std::uint64_t> memory_bytes;  // physical memory; none when the system says 0
    std::optional<double> display_refresh_hz;
    std::string private_memory_counter{kPrivateMemoryCounter};

    bool operator==(const BenchEnvironment&) const = default;
};

// Where the machine's description comes from: the system, or fixtures and fixed figures in tests.
struct MachineSources {
    std::vector<std::string> os_release{"/etc/os-release", "/usr/lib/os-release"};  // the first readable one
    std::string cpuinfo = "/proc/cpuinfo";
    std::optional<long> processors;      // none: the system's online processors
    std::optional<long> physical_pages;  // none: the system's
    std::optional<long> page_size;
};

// Reads the machine once; every field has its fallback, so this always gives a full record.
BenchEnvironment environment(std::optional<double> display_refresh_hz);
BenchEnvironment environment(std::optional<double> display_refresh_hz, const MachineSources& sources);

}  // namespace perf
