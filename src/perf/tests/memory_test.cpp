/*
 * Checks the memory counters in two ways: against this process while it maps and fills a large
 * block, and against fixture files with exact expected bytes. The first shows that the live
 * figures move by the right amount, the second which counter replaces which when some are missing.
 */
#include "perf/memory.h"

#include <sys/mman.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace perf {
namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;

std::string fixture(const char* name) {
    return std::string(PERF_FIXTURES) + "/" + name;
}

// On a busy machine the kernel may reclaim clean pages of the program meanwhile, so the rise is only held
// to the right order of magnitude: a wrong unit would miss it by a factor of 1024.
TEST(MemoryTest, TouchingFreshMemoryRaisesPrivateAndResidentBytes) {
    const auto before = memory_sample();
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->commit_bytes);
    constexpr std::size_t kSize = 64 * kMiB;
    void* block = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    // Mapping alone adds to commit; writing makes the kernel supply the pages that the private and
    // resident figures count.
    std::memset(block, 0x5a, kSize);
    const auto after = memory_sample();
    ::munmap(block, kSize);
    // Asserted after the unmapping, because a failed ASSERT returns from the test at once and
    // would leave the block mapped.
    ASSERT_TRUE(after);
    ASSERT_TRUE(after->commit_bytes);
    // Signed, so that a figure that fell shows as a negative rise instead of a huge unsigned one.
    const auto rise = [](std::uint64_t from, std::uint64_t to) {
        return static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from);
    };
    // For the 64 MiB block the accepted rise runs from 32 MiB up to, but not including, 128 MiB.
    constexpr auto kLow = static_cast<std::int64_t>(kSize / 2);
    constexpr auto kHigh = static_cast<std::int64_t>(2 * kSize);
    for (const auto& [name, grown] : {std::pair{"private", rise(before->private_bytes, after->private_bytes)},
                                      {"resident", rise(before->resident_bytes, after->resident_bytes)},
                                      {"commit", rise(*before->commit_bytes, *after->commit_bytes)}}) {
        EXPECT_GE(grown, kLow) << name;
        EXPECT_LT(grown, kHigh) << name;
    }
    EXPECT_GE(*after->commit_bytes, *before->commit_bytes + kSize)
        << "mapped, not resident: no page drops out";
    EXPECT_LE(after->private_bytes, after->resident_bytes);
}

TEST(MemoryTest, ReadsTheKernelFilesAndFallsBackWhenTheCountersAreMissing) {
    const auto statm = fixture("statm");
    const auto status = fixture("status");
    const auto missing = fixture("missing");
    const auto status_without_rss = fixture("status_without_rss");
    const auto status_without_data = fixture("status_without_data");
    const auto statm_garbage = fixture("statm_garbage");
    constexpr std::uint64_t kCommit = (300000 + 132) * kKiB;
    struct Case {
        const char* name;
        MemoryFiles files;
        std::optional<MemorySample> expected;
    };
    // The resident figure agrees between the two files: 51200 pages of 4096 bytes equal 204800
    // KiB. Without the resident counters in status, commit stands in for private and statm gives
    // the resident pages, so a bad statm then leaves no sample at all. A missing status or VmData
    // does the same, even though statm is readable.
    const Case cases[] = {
        {"every counter in status",
         {statm.c_str(), status.c_str(), 4096},
         MemorySample{80000 * kKiB, 204800 * kKiB, kCommit}},
        {"no resident counters: commit as private, statm's resident pages",
         {statm.c_str(), status_without_rss.c_str(), 4096},
         MemorySample{kCommit, 51200 * 4096, kCommit}},
        {"no resident counters, unreadable statm",
         {statm_garbage.c_str(), status_without_rss.c_str(), 4096},
         std::nullopt},
        {"no status", {statm.c_str(), missing.c_str(), 4096}, std::nullopt},
        {"a status without VmData", {statm.c_str(), status_without_data.c_str(), 4096}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(memory_sample(c.files), c.expected) << c.name;
}

}  // namespace
}  // namespace perf
