/*
 * Builds the machine record of a benchmark report from the os-release files, the cpuinfo text and
 * three sysconf figures. The one-argument overload passes default sources to the other, which does
 * the work. A source that fails leaves its own field at a fallback and doesn't stop the rest.
 */
#include "perf/environment.h"

#include <unistd.h>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/utf8.h"
#include "perf/proc_text.h"

namespace perf {
namespace {

// An os-release value: unquoted, or in matching single or double quotes; a backslash keeps the next byte.
std::string os_release_value(std::string_view raw) {
    raw = base::trim_ascii(raw, base::kCSpaces);
    // The size check keeps a lone quote, which is front and back at once, as plain text.
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
        raw = raw.substr(1, raw.size() - 2);
    }
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Steps over the backslash, so a\"b becomes a"b; a backslash at the very end stays.
        if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
        value.push_back(raw[i]);
    }
    return value;
}

std::string os_name(const std::vector<std::string>& os_release) {
    for (const auto& path : os_release) {
        const auto text = base::read_file(path);
        if (!text) continue;
        std::string_view rest = *text;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            const auto line = base::trim_ascii(rest.substr(0, end), base::kCSpaces);
            if (line.starts_with("PRETTY_NAME=")) {
                auto name = base::to_valid_utf8(os_release_value(line.substr(12)));
                if (!name.empty()) return name;
            }
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
        // The first file that can be read decides, even without a usable name; later paths are
        // tried only when reading fails.
        return "linux";
    }
    return "linux";
}

std::optional<std::string> cpu_name(const std::string& cpuinfo) {
    const auto text = base::read_file(cpuinfo);
    if (!text) return std::nullopt;
    const auto name = line_value(*text, "model name");
    if (!name || name->empty()) return std::nullopt;
    return base::to_valid_utf8(*name);
}

}  // namespace

BenchEnvironment environment(std::optional<double> display_refresh_hz) {
    return environment(display_refresh_hz, MachineSources{});
}

BenchEnvironment environment(std::optional<double> display_refresh_hz, const MachineSources& sources) {
    // value_or evaluates its argument first, so sysconf runs even when a fixed figure is given;
    // its -1 on failure must be caught below before the casts to unsigned.
    const long processors = sources.processors.value_or(::sysconf(_SC_NPROCESSORS_ONLN));
    const long pages = sources.physical_pages.value_or(::sysconf(_SC_PHYS_PAGES));
    const long page_size = sources.page_size.value_or(::sysconf(_SC_PAGESIZE));
    BenchEnvironment env;
    env.os = os_name(sources.os_release);
    env.cpu = cpu_name(sources.cpuinfo);
    env.logical_cpus = processors > 0 ? static_cast<std::size_t>(processors) : 1;
    if (pages > 0 && page_size > 0) {
        env.memory_bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
    }
    env.display_refresh_hz = display_refresh_hz;
    return env;
}

}  // namespace perf
