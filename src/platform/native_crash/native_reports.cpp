/*
 * Converts the minidumps left in the crash folder into saved crash reports and clears them away.
 * The public function lists the dumps first, then reads each one, has report_of build a report
 * from its exception, crashing thread and walked stack, and hands that to the save function. A
 * dump is removed once it was reported or found unreadable; a failed save keeps it for a later
 * run.
 */
#include <cstdio>
#include <system_error>

#include "platform/crash/store.h"
#include "platform/log.h"
#include "platform/native_crash/minidump_reader.h"
#include "platform/native_crash/native_crash.h"
#include "platform/native_crash/stack_walker.h"

namespace platform::native_crash {
namespace {

constexpr std::string_view kTarget = "platform::native_crash";

// Exactly "dmp" after the name's last dot, where that dot does not start the name.
bool is_minidump_name(const std::string& name) {
    // The last dot decides: "a.b.dmp" passes, "a.dmp.tmp" does not, and ".dmp" fails because its
    // only dot is at position 0.
    const auto dot = name.rfind('.');
    return dot != std::string::npos && dot != 0 && name.substr(dot + 1) == "dmp";
}

std::string hex_address(std::uint64_t address) {
    // Room for the longest text: "0x", 16 hex digits for 64 bits and the closing zero, 2 + 16 + 1
    // = 19.
    char text[19];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(address));
    return text;
}

crash::CrashReport report_of(const Minidump& dump, const AppInfo& app) {
    std::string message = "a crash with no exception recorded";
    if (dump.exception) {
        message = exception_reason(dump.exception->code, dump.exception->flags) + " at " +
                  hex_address(dump.exception->address);
    }
    std::string thread_text = "unknown";
    std::vector<crash::Frame> frames;
    // The body reads dump.exception unchecked, so it relies on crashing_thread giving a thread
    // only when an exception was recorded.
    if (const DumpThread* thread = dump.crashing_thread()) {
        thread_text = thread->name ? *thread->name : "thread " + std::to_string(thread->id);
        // The exception's context is the fault's; the thread's own may be the handler's.
        const std::optional<minidump::ContextAmd64>& context =
            dump.exception->context ? dump.exception->context : thread->context;
        // Without any context there is nowhere to start the walk, and the report goes out with no
        // frames.
        if (context) frames = crash::native_frames(walk_stack(dump, *thread, *context));
    }
    const auto time = std::chrono::system_clock::time_point(std::chrono::seconds(dump.time));
    return crash::CrashReport::make(app, "native", time, thread_text, message, std::nullopt,
                                    std::move(frames));
}

}  // namespace

std::size_t native_report_from_minidump(const std::filesystem::path& crashes_folder, const AppInfo& app) {
    return native_report_from_minidump(crashes_folder, app, crash::save_crash_report);
}

std::size_t native_report_from_minidump(const std::filesystem::path& crashes_folder, const AppInfo& app,
                                        const SaveReport& save) {
    std::error_code ec;
    std::filesystem::directory_iterator entries(crashes_folder, ec);
    if (ec) return 0;
    // Paths are gathered before any work, because the loop below deletes dumps from the folder
    // that the iterator is reading.
    std::vector<std::filesystem::path> dumps;
    for (const auto& entry : entries) {
        if (is_minidump_name(entry.path().filename().string())) dumps.push_back(entry.path());
    }

    std::size_t saved = 0;
    for (const std::filesystem::path& path : dumps) {
        bool keep = false;
        auto dump = read_minidump_file(path);
        if (!dump) {
            const base::Error error("parsing the minidump", dump.error());
            log::warn(kTarget, "could not read a minidump: " + error.display(), {{"path", path.string()}});
        } else if (auto stored = save(crashes_folder, report_of(*dump, app)); stored) {
            ++saved;
        } else {
            log::warn(kTarget, "could not save a native crash report", {{"error", stored.error().display()}});
            // The dump is all that is left of the crash: the next start tries again.
            keep = true;
        }
        if (keep) continue;
        std::filesystem::remove(path, ec);
        if (ec) {
            log::warn(kTarget, "could not delete a minidump",
                      {{"path", path.string()}, {"error", ec.message()}});
        }
    }
    return saved;
}

}  // namespace platform::native_crash
