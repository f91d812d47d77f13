/*
 * Builds crash reports from raw panic or minidump data. CrashReport::make sends the caller's texts
 * through the helpers here in a fixed order: repair the UTF-8, hide the home folder where a path
 * may occur, then cut to a limit. It also runs Frame::sanitize on the frames, so callers can hand
 * over raw ones. native_frames produces such raw frames from walked addresses.
 */
#include "platform/crash/report.h"

#include <algorithm>

#include "base/rfc3339.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "platform/crash/text.h"

namespace platform::crash {
namespace {

// The report tells where it came from: this build runs on Linux.
constexpr std::string_view kOs = "linux";
#if defined(__x86_64__)
constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view kArch = "aarch64";
#else
#error "unknown architecture for crash reports"
#endif

constexpr std::size_t kVersionLimit = 32;
constexpr std::size_t kBuildLimit = 128;
constexpr std::size_t kOsVersionLimit = 256;
constexpr std::size_t kThreadLimit = 128;
constexpr std::size_t kMessageLimit = 2048;
constexpr std::size_t kLocationLimit = 512;
constexpr std::size_t kModuleLimit = 256;
constexpr std::size_t kSymbolLimit = 512;
constexpr std::size_t kFileLimit = 512;

std::string capped(std::string_view text, std::size_t limit) {
    return truncate_chars(base::to_valid_utf8(text), limit);
}

// The home folder must be hidden before the cut. Cutting first could split it: with limit 512 and
// "/home/ann" starting at character 505, "/home/an" would remain and no longer match.
std::string scrubbed_and_capped(const AppInfo& app, std::string_view text, std::size_t limit) {
    return truncate_chars(scrub_home(app, base::to_valid_utf8(text)), limit);
}

std::optional<std::string> map_present(const std::optional<std::string>& text, auto&& change) {
    if (!text) return std::nullopt;
    return change(*text);
}

}  // namespace

std::string scrub_home(const AppInfo& app, std::string_view text) {
    if (!app.home || app.home->empty()) return std::string(text);
    std::string slashed = *app.home;
    std::ranges::replace(slashed, '\\', '/');
    // The inner call replaces the home folder as given, the outer one its slashed form, so both
    // C:\Users\ann and C:/Users/ann become "~". Without backslashes in the home folder both passes
    // look for the same text.
    return replace_ignore_ascii_case(replace_ignore_ascii_case(text, *app.home), slashed);
}

// Absent members stay absent. The symbol is capped but not scrubbed, and the offset only has its
// UTF-8 repaired.
Frame Frame::sanitize(const AppInfo& app) const {
    // The module path is scrubbed too: it may be a library under the home folder,
    // and a report must never carry the person's user name.
    return Frame{
        .module = map_present(
            module, [&](const std::string& t) { return scrubbed_and_capped(app, t, kModuleLimit); }),
        .offset = map_present(offset, [](const std::string& t) { return base::to_valid_utf8(t); }),
        .symbol = map_present(symbol, [](const std::string& t) { return capped(t, kSymbolLimit); }),
        .file =
            map_present(file, [&](const std::string& t) { return scrubbed_and_capped(app, t, kFileLimit); }),
    };
}

CrashReport CrashReport::make(const AppInfo& app, std::string_view kind,
                              std::chrono::system_clock::time_point time, std::string_view thread,
                              std::string_view message, std::optional<std::string_view> location,
                              std::vector<Frame> frames) {
    CrashReport report;
    report.schema = 1;
    report.id = base::random_uuid();
    report.time = base::format_rfc3339(time);
    report.kind = base::to_valid_utf8(kind);
    report.app = std::string(kAppId);
    report.version = capped(app.version, kVersionLimit);
    report.build = capped(app.build, kBuildLimit);
    report.os = std::string(kOs);
    report.os_version = capped(app.os, kOsVersionLimit);
    report.arch = std::string(kArch);
    report.thread = capped(thread, kThreadLimit);
    report.message = scrubbed_and_capped(app, message, kMessageLimit);
    if (location) report.location = scrubbed_and_capped(app, *location, kLocationLimit);
    // `frames` is the function's own copy, so it can be cleaned in place and then moved into the
    // report.
    for (Frame& frame : frames) frame = frame.sanitize(app);
    report.frames = std::move(frames);
    return report;
}

// "/usr/lib/libm.so" gives "libm.so", and a path ending in a separator gives an empty name. The
// result points into `path`, which must outlive it.
std::string_view module_file_name(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Digits are gathered lowest first and written out backwards: 0x1a2f - 0x1000 yields f, 2, a and
// then "0xa2f". Sixteen digits hold any 64-bit value, and the do-while gives "0x0" for equal
// addresses. An address below the base wraps around.
std::string frame_offset(std::uint64_t address, std::uint64_t base) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t value = address - base;
    char digits[16];
    std::size_t count = 0;
    do {
        digits[count++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string out = "0x";
    while (count > 0) out += digits[--count];
    return out;
}

std::vector<Frame> native_frames(std::span<const WalkedFrame> frames) {
    std::vector<Frame> out;
    out.reserve(frames.size());
    for (const WalkedFrame& walked : frames) {
        Frame frame;
        if (walked.module) {
            frame.module = std::string(module_file_name(walked.module->code_file));
            frame.offset = frame_offset(walked.instruction, walked.module->base_address);
        }
        // A frame without a module is still added, so positions match the walked stack.
        out.push_back(std::move(frame));
    }
    return out;
}

}  // namespace platform::crash
