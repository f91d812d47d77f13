#include "perf/memory.h"

#include <unistd.h>

#include <array>

#include "perf/proc_text.h"

namespace perf {
namespace {

constexpr std::uint64_t kKiB = 1024;

// A "Name:   123 kB" line in bytes.
std::optional<std::uint64_t> kib_field(std::string_view text, std::string_view key) {
    const auto value = line_value(text, key);
    if (!value) return std::nullopt;
    const auto kib = leading_number(*value);
    if (!kib) return std::nullopt;
    return *kib * kKiB;
}

// The figures of /proc/self/status: kept counters, so a reading costs one short read. The per-page
// breakdown of smaps_rollup walks every page table instead: a few milliseconds a reading, which alone
// was most of an idle window's CPU time at one reading a second.
struct StatusFigures {
    // The private data and stack mappings, the nearest this system has to a commit charge.
    std::uint64_t commit_bytes;
    // Resident anonymous pages (RssAnon): memory only this process can hold, as a private working set
    // is; library and program pages are shareable and count to resident only.
    std::optional<std::uint64_t> private_bytes;
    std::optional<std::uint64_t> resident_bytes;
};

std::optional<StatusFigures> status_figures(const char* status_path) {
    std::array<char, 8192> buffer;
    const auto text = read_into(status_path, buffer);
    if (!text) return std::nullopt;
    const auto data = kib_field(*text, "VmData");
    const auto stack = kib_field(*text, "VmStk");
    if (!data || !stack) return std::nullopt;
    return StatusFigures{*data + *stack, kib_field(*text, "RssAnon"), kib_field(*text, "VmRSS")};
}

// The second figure of statm: resident pages.
std::optional<std::uint64_t> statm_resident_bytes(const char* statm_path, std::uint64_t page_size) {
    std::array<char, 256> buffer;
    const auto text = read_into(statm_path, buffer);
    if (!text) return std::nullopt;
    const auto blank = text->find(' ');
    if (blank == std::string_view::npos || !leading_number(text->substr(0, blank))) return std::nullopt;
    const auto pages = leading_number(text->substr(blank + 1));
    if (!pages) return std::nullopt;
    return *pages * page_size;
}

std::uint64_t system_page_size() {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : 4096;
}

}  // namespace

std::optional<MemorySample> memory_sample() {
    return memory_sample(MemoryFiles{});
}

std::optional<MemorySample> memory_sample(const MemoryFiles& files) {
    const auto status = status_figures(files.status);
    if (!status) return std::nullopt;
    if (status->private_bytes && status->resident_bytes) {
        return MemorySample{*status->private_bytes, *status->resident_bytes, status->commit_bytes};
    }
    const auto page_size = files.page_size != 0 ? files.page_size : system_page_size();
    const auto resident = statm_resident_bytes(files.statm, page_size);
    if (!resident) return std::nullopt;
    return MemorySample{status->commit_bytes, *resident, status->commit_bytes};
}

}  // namespace perf
