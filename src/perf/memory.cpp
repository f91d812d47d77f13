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

// The private data and stack mappings, the nearest this system has to a commit charge.
std::optional<std::uint64_t> commit_bytes(const char* status_path) {
    std::array<char, 8192> buffer;
    const auto text = read_into(status_path, buffer);
    if (!text) return std::nullopt;
    const auto data = kib_field(*text, "VmData");
    const auto stack = kib_field(*text, "VmStk");
    if (!data || !stack) return std::nullopt;
    return *data + *stack;
}

struct RollupFigures {
    std::uint64_t private_bytes;
    std::uint64_t resident_bytes;
};

std::optional<RollupFigures> rollup_figures(const char* rollup_path) {
    std::array<char, 4096> buffer;
    const auto text = read_into(rollup_path, buffer);
    if (!text) return std::nullopt;
    const auto rss = kib_field(*text, "Rss");
    const auto clean = kib_field(*text, "Private_Clean");
    const auto dirty = kib_field(*text, "Private_Dirty");
    if (!rss || !clean || !dirty) return std::nullopt;
    return RollupFigures{*clean + *dirty, *rss};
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
    const auto commit = commit_bytes(files.status);
    if (!commit) return std::nullopt;
    if (const auto rollup = rollup_figures(files.rollup)) {
        return MemorySample{rollup->private_bytes, rollup->resident_bytes, commit};
    }
    const auto page_size = files.page_size != 0 ? files.page_size : system_page_size();
    const auto resident = statm_resident_bytes(files.statm, page_size);
    if (!resident) return std::nullopt;
    return MemorySample{*commit, *resident, commit};
}

}  // namespace perf
