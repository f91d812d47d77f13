// Links from this launch, later launches and the system, and the crash test switches.
#include <QTimer>
#include <cstdlib>

#include "app/shell/log_targets.h"
#include "app/shell/shell.h"
#include "base/fatal.h"
#include "platform/log.h"
#include "platform/native_crash/crash_handler.h"
#include "platform/native_crash/native_crash.h"

namespace app::shell {
namespace {

constexpr auto kTestHookDelay = std::chrono::seconds(1);
// The fail-fast exit code of a fatal application exit.
constexpr int kSimulatedNativeCrashExitCode = 7;
constexpr auto kCrashMonitorPoll = std::chrono::milliseconds(50);

}  // namespace

std::optional<CenterView> Shell::page_of_link(std::string_view link) {
    // Byte for byte: a parsed URL would lower-case the scheme and the host.
    constexpr std::string_view kPrefix = "tavix://";
    if (!link.starts_with(kPrefix)) return std::nullopt;
    std::string_view place = link.substr(kPrefix.size());
    place = place.substr(0, place.find_first_of("/?#"));
    if (place.empty() || place == "home") return CenterView::Home;
    if (place == "messages") return CenterView::Messages;
    if (place == "performance") return CenterView::Performance;
    if (place == "settings") return CenterView::Settings;
    return std::nullopt;
}

void Shell::listen_to_launch_links() {
    launch_links_.set_handler([this](platform::instance::LaunchLinks links) { on_launch_links(links); });
}

void Shell::on_launch_links(const platform::instance::LaunchLinks& links) {
    window_operations().show_main_window();
    open_links(links);
}

void Shell::open_links(const platform::instance::LaunchLinks& links) {
    platform::log::info(kShellTarget, "activated by another launch or a link", {{"urls", links}});
    for (const auto& link : links) {
        if (const auto page = page_of_link(link)) {
            navigate(*page);
        } else {
            platform::log::warn(kShellTarget, "ignored a link this app does not open", {{"url", link}});
        }
    }
}

void Shell::start_test_hooks(const platform::LaunchOptions& options) {
    // The panic goes through the one fatal road, so the panic hook records it.
    if (options.simulate_crash) {
        QTimer::singleShot(kTestHookDelay, this, [] { base::fatal("simulated crash (--simulate-crash)"); });
    }
    if (options.simulate_native_crash)
        QTimer::singleShot(kTestHookDelay, this, [this] { simulate_native_crash(); });
}

void Shell::simulate_native_crash() {
    // The monitor may still be coming up on its own thread: wait for it as long as it may take.
    if (!platform::native_crash::crash_handler_installed() &&
        platform::native_crash::crash_monitor_starting()) {
        QTimer::singleShot(kCrashMonitorPoll, this, [this] { simulate_native_crash(); });
        return;
    }
    if (!platform::native_crash::crash_handler_installed()) {
        platform::log::warn(kShellTarget,
                            "could not simulate a native crash: the crash handler is not attached");
        return;
    }
    // Reported like a real fault of this thread, then the fail-fast end: nothing else runs.
    (void)platform::native_crash::request_dump_of_current_thread();
    std::_Exit(kSimulatedNativeCrashExitCode);
}

void Shell::set_window_operations(std::shared_ptr<platform::tray::WindowOperations> operations) {
    window_operations_ = std::move(operations);
}

platform::tray::WindowOperations& Shell::window_operations() {
    if (!window_operations_) window_operations_ = platform::tray::window_operations(window_);
    return *window_operations_;
}

}  // namespace app::shell
