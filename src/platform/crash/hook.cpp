#include "platform/crash/hook.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <initializer_list>

#include "base/atomic_file.h"
#include "base/fatal.h"
#include "platform/crash/stack_trace.h"
#include "platform/crash/store.h"
#include "platform/crash/text.h"
#include "platform/local_socket.h"
#include "platform/log.h"
#include "platform/log_line.h"
#include "platform/logging.h"

namespace platform::crash {
namespace {

constexpr std::string_view kHookTarget = "platform::crash::hook";
// How long the end of the process waits for the crash's lines to reach the log file.
constexpr std::chrono::seconds kLogFlushWait{2};
constexpr std::string_view kNonTextPayload = "panic with a non-text payload";
// Panics that only follow an earlier one; a saved report already tells the story.
constexpr std::string_view kFollowUpPanics[] = {"panic in a destructor during cleanup",
                                                "panic in a function that cannot unwind"};

struct HookState {
    std::filesystem::path crashes_folder;
    AppInfo app;
    base::FatalHandler previous = nullptr;
    // What the kernel calls a thread nobody named: the name it inherits from the process.
    std::string inherited_thread_name;
};

std::atomic<const HookState*> g_state{nullptr};
std::atomic<bool> g_report_saved{false};
// The payload of the uncaught exception being reported on this thread, for the fatal handler to pick up.
thread_local const std::optional<std::string_view>* t_uncaught_payload = nullptr;

void write_to_stderr(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// To standard error at once, and to the log file, which the hook waits for before the process ends.
void log_error(std::string_view message, std::initializer_list<log::Field> fields = {}) {
    write_to_stderr(log::format_line(log::Event{.time = std::chrono::system_clock::now(),
                                                .level = log::Level::Error,
                                                .target = std::string(kHookTarget),
                                                .message = std::string(message),
                                                .fields = fields}));
    log::error(kHookTarget, message, fields);
}

std::string location_text(const std::source_location& location) {
    return std::string(source_tree_path(location.file_name())) + ":" + std::to_string(location.line()) + ":" +
           std::to_string(location.column());
}

std::string panicked_text(const PanicInfo& panic) {
    std::string text = "panicked";
    if (panic.location) text += " at " + location_text(*panic.location);
    if (panic.payload) {
        text += ":\n";
        text += *panic.payload;
    }
    return text;
}

std::string read_process_name() {
    std::string name;
    if (auto comm = base::read_file("/proc/self/comm")) name = std::move(*comm);
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

std::string current_thread_text(const HookState& state) {
    char name[16] = {};
    if (::pthread_getname_np(::pthread_self(), name, sizeof name) != 0) name[0] = '\0';
    if (name[0] == '\0' || state.inherited_thread_name == name)
        return ::gettid() == ::getpid() ? "main" : "unnamed";
    return name;
}

void record(const HookState& state, const PanicInfo& panic, std::string_view message) {
    const std::optional<std::string> location =
        panic.location ? std::optional(location_text(*panic.location)) : std::nullopt;
    std::optional<base::Error> symbols_missing;
    std::vector<Frame> frames = capture_frames(kSymbolLibrary, &symbols_missing);
    if (symbols_missing)
        log_error("the crash report's frames have no symbols", {{"error", symbols_missing->display()}});
    const CrashReport report =
        CrashReport::make(state.app, "panic", std::chrono::system_clock::now(), current_thread_text(state),
                          message, location, std::move(frames));
    const auto saved = save_crash_report(state.crashes_folder, report);
    if (saved) {
        g_report_saved.store(true, std::memory_order_relaxed);
        log_error("saved a crash report", {{"report", *saved}});
    } else {
        log_error("could not save the crash report", {{"error", saved.error().display()}});
    }
}

void on_fatal(std::string_view message, const std::source_location& where) {
    PanicInfo panic{.payload = message, .location = where};
    // An uncaught exception keeps its own payload, which may be no text.
    if (t_uncaught_payload != nullptr) panic.payload = *t_uncaught_payload;
    crash_panic_hook(panic);
}

// The text an uncaught exception carries, or nothing when it is no text.
std::optional<std::string> uncaught_text() {
    const std::exception_ptr current = std::current_exception();
    if (!current) return "terminate called without an active exception";
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        return error.what();
    } catch (const std::string& text) {
        return text;
    } catch (const char* text) {
        return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

// The C++ runtime gives no place of the throw: the panic is placed here, and its frames show the rest.
[[noreturn]] void on_terminate() {
    const std::optional<std::string> text = uncaught_text();
    const std::optional<std::string_view> payload =
        text ? std::optional<std::string_view>(*text) : std::nullopt;
    t_uncaught_payload = &payload;
    base::fatal(payload.value_or(kNonTextPayload));
}

}  // namespace

void install_panic_hook(std::filesystem::path crashes_folder, AppInfo app) {
    if (g_state.load() != nullptr) return;
    // Lives until the process ends: any thread may panic at any time.
    auto* state = new HookState{std::move(crashes_folder), std::move(app), nullptr, read_process_name()};
    state->previous = base::set_fatal_handler(&on_fatal);
    g_state.store(state);
    // The previous terminate handler is not kept: it would abort instead of
    // ending through the fatal path with the panic exit code.
    std::set_terminate(&on_terminate);
}

void crash_panic_hook(const PanicInfo& panic) {
    // First of all, before the report is written: a launch from now on becomes the primary itself.
    instance::stop_listener_at_crash();
    const HookState* state = g_state.load();
    const std::string_view message = panic.payload.value_or(kNonTextPayload);
    // Nothing may stop the handover to the previous handler, nor let an exception
    // out of the fatal path.
    try {
        log_error(panicked_text(panic));
        const bool follow_up = std::ranges::find(kFollowUpPanics, message) != std::end(kFollowUpPanics);
        if (state != nullptr && !(follow_up && g_report_saved.load(std::memory_order_relaxed))) {
            record(*state, panic, message);
        }
    } catch (...) {
        write_to_stderr("the crash report failed\n");
    }
    log::flush(kLogFlushWait);
    try {
        if (state != nullptr && state->previous != nullptr)
            state->previous(message, panic.location.value_or(std::source_location{}));
    } catch (...) {
    }
}

}  // namespace platform::crash
