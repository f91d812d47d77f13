/*
 * Checks the machine description against fixture files and given counts, so the expected values
 * don't depend on the host's files. The fixtures helper builds the sources, the table then spoils
 * one source at a time to reach each fallback, and the last test reads the real machine.
 */
#include "perf/environment.h"

#include <gtest/gtest.h>

#include <string>

namespace perf {
namespace {

// The name "missing" stands for an unreadable file in the cases below, so no fixture may ever be
// given that name.
std::string fixture(const char* name) {
    return std::string(PERF_FIXTURES) + "/" + name;
}

// The os-release paths are candidates in order of preference. The page size is fixed at 4096, so
// the default 1000 pages make 4,096,000 bytes.
MachineSources fixtures(std::vector<std::string> os_release, const char* cpuinfo, long processors = 8,
                        long pages = 1000) {
    MachineSources sources;
    sources.os_release = std::move(os_release);
    sources.cpuinfo = fixture(cpuinfo);
    sources.processors = processors;
    sources.physical_pages = pages;
    sources.page_size = 4096;
    return sources;
}

TEST(EnvironmentTest, DescribesTheMachineFromItsFiles) {
    const auto env = environment(59.94, fixtures({fixture("os-release")}, "cpuinfo"));
    EXPECT_EQ(env.os, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(env.arch, "x86_64");
    EXPECT_EQ(env.cpu, "Example Core 9000 @ 3.00GHz");
    EXPECT_EQ(env.logical_cpus, 8u);
    EXPECT_EQ(env.memory_bytes, 1000u * 4096u);
    EXPECT_EQ(env.display_refresh_hz, 59.94);
    EXPECT_EQ(env.private_memory_counter, "resident anonymous memory (status RssAnon)");
}

TEST(EnvironmentTest, EachFieldHasItsFallback) {
    struct Case {
        const char* name;
        MachineSources sources;
        std::string os;
        std::optional<std::string> cpu;
        std::size_t logical_cpus;
        std::optional<std::uint64_t> memory_bytes;
    };
    // Each row states the whole expected record, so a fallback in one field is also shown to leave
    // the others alone. Zero and negative counts behave alike: the processor count becomes 1,
    // while the memory size becomes none, as there is no sensible minimum to report.
    const Case cases[] = {
        {"no os-release: the second place",
         fixtures({fixture("missing"), fixture("os-release-plain")}, "cpuinfo"), "Tiny Linux",
         "Example Core 9000 @ 3.00GHz", 8, 4096000},
        {"no name in os-release", fixtures({fixture("os-release-unnamed")}, "cpuinfo"), "linux",
         "Example Core 9000 @ 3.00GHz", 8, 4096000},
        {"no os-release at all", fixtures({fixture("missing")}, "cpuinfo"), "linux",
         "Example Core 9000 @ 3.00GHz", 8, 4096000},
        {"an empty model name", fixtures({fixture("os-release")}, "cpuinfo_empty_model"),
         "Debian GNU/Linux 12 (bookworm)", std::nullopt, 8, 4096000},
        {"no model name", fixtures({fixture("os-release")}, "cpuinfo_no_model"),
         "Debian GNU/Linux 12 (bookworm)", std::nullopt, 8, 4096000},
        {"no cpuinfo", fixtures({fixture("os-release")}, "missing"), "Debian GNU/Linux 12 (bookworm)",
         std::nullopt, 8, 4096000},
        {"0 processors, 0 pages", fixtures({fixture("os-release")}, "cpuinfo", 0, 0),
         "Debian GNU/Linux 12 (bookworm)", "Example Core 9000 @ 3.00GHz", 1, std::nullopt},
        {"a failed count", fixtures({fixture("os-release")}, "cpuinfo", -1, -1),
         "Debian GNU/Linux 12 (bookworm)", "Example Core 9000 @ 3.00GHz", 1, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto env = environment(std::nullopt, c.sources);
        EXPECT_EQ(env.os, c.os) << c.name;
        EXPECT_EQ(env.cpu, c.cpu) << c.name;
        EXPECT_EQ(env.logical_cpus, c.logical_cpus) << c.name;
        EXPECT_EQ(env.memory_bytes, c.memory_bytes) << c.name;
        EXPECT_FALSE(env.display_refresh_hz) << c.name;
    }
}

// Uses the default sources. The processor name is not checked, because a real machine may not give
// one.
TEST(EnvironmentTest, ThisMachineHasAFullRecord) {
    const auto env = environment(std::nullopt);
    EXPECT_FALSE(env.os.empty());
    EXPECT_GE(env.logical_cpus, 1u);
    EXPECT_TRUE(env.memory_bytes);
}

}  // namespace
}  // namespace perf
