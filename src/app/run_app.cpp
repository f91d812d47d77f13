#include "app/run_app.h"

#include <QApplication>
#include <QTimer>

#include <thread>

#include "app/bench/frame_window.h"
#include "app/close_request.h"
#include "app/launch_state.h"
#include "app/main_window.h"
#include "app/quit_on_signal.h"
#include "base/utf8.h"
#include "framework/update.h"
#include "platform/app_info.h"
#include "platform/crash/hook.h"
#include "platform/desktop_entry.h"
#include "platform/inherited_descriptors.h"
#include "platform/instance.h"
#include "platform/link_scheme.h"
#include "platform/log.h"
#include "platform/logging.h"
#include "platform/native_crash/crash_handler.h"
#include "platform/native_crash/native_crash.h"
#include "platform/number_reader.h"

namespace app {
namespace {

constexpr std::string_view kTarget = "tavix";

// What runs once the process is known to be the client: everything from the
// folders on. Its error is logged by the caller while the log still runs.
base::Result<void> run_client(framework::Instant start, platform::LaunchOptions options, int argc,
                              char** argv, const QUrl& window_qml) {
    platform::Folders folders;
    if (options.home) {
        folders = platform::Folders::under(*options.home);
    } else {
        auto resolved = platform::Folders::per_user();
        if (!resolved) return std::unexpected(resolved.error());
        folders = std::move(*resolved);
    }

    platform::LogGuard log_guard = platform::init_logging(folders.logs);
    const std::string build = platform::ui_framework_text() + ", release";
    const platform::AppInfo app_info = platform::AppInfo::create(std::string(platform::kAppVersion), build);
    platform::crash::install_panic_hook(folders.crashes, app_info);
    platform::log::info(kTarget, "starting",
                        {{"version", platform::kAppVersion},
                         {"ui_framework", platform::ui_framework_text()},
                         {"build", "release"}});

    // The error of a failed run is logged here, before the guard flushes the log.
    auto failed = [&](base::Error error) -> base::Result<void> {
        platform::log::error(kTarget, error.display());
        return std::unexpected(std::move(error));
    };

    if (options.screenshots) {
        return failed(base::Error("--screenshots " + options.screenshots->string() +
                                  " needs a build with the `screenshots` feature"));
    }

    if (options.register_url_scheme) {
        auto exe = platform::desktop::executable_path();
        if (!exe) return failed(exe.error());
        if (auto registered = platform::register_url_scheme("tavix", "Tavix", *exe); !registered) {
            return failed(registered.error());
        }
        platform::log::info(kTarget, "registered the URL scheme", {{"scheme", "tavix"}, {"exe", *exe}});
        return {};
    }

    std::shared_ptr<platform::instance::Listener> listener;
    if (!options.bench) {
        auto instance = platform::instance::ensure_single_instance(folders.config, {options.links});
        if (!instance) {
            platform::log::warn(kTarget, "single instance unavailable; running on its own",
                                {{"error", instance.error().display()}});
        } else if (std::holds_alternative<platform::instance::HandedOver>(*instance)) {
            platform::log::info(kTarget, "handed the launch to the running instance");
            return {};
        } else {
            listener = std::get<platform::instance::Primary>(*instance).listener;
            platform::instance::stop_at_crash(listener);
        }
        if (const std::size_t read =
                platform::native_crash::native_report_from_minidump(folders.crashes, app_info);
            read > 0) {
            platform::log::info(kTarget, "native crashes from earlier sessions", {{"read", read}});
        }
        // A crash on the main thread, a stack overflow too, still reaches the handler.
        platform::native_crash::use_alternate_signal_stack();
        std::thread([crashes = folders.crashes] {
            if (auto started = platform::native_crash::start_crash_monitor(crashes); !started) {
                platform::log::warn(kTarget,
                                    "native crashes will not be reported: " + started.error().display());
            } else {
                platform::log::info(kTarget, "the crash monitor is attached");
            }
        }).detach();
    }

    // The listener reads later launches on its own thread; the main thread takes them once the window is
    // open, and answers each, taken or quitting.
    auto [launch_sender, launches] = framework::UnboundedChannel<platform::instance::PendingLaunch>::create();
    if (listener) platform::instance::spawn_instance_listener(listener, launch_sender, quit_was_asked);
    auto [sender, receiver] = framework::UnboundedChannel<platform::instance::LaunchLinks>::create();

    platform::Settings settings = platform::load_settings(platform::settings_path(folders.config));
    const QStringList restart_args = home_restart_args(options.home);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavix"));
    QApplication::setOrganizationName(QStringLiteral("Penvor"));
    application.setProperty("tavix_restart_args", restart_args);
    // As soon as the quit is asked, before the slow part: a launch from now on becomes the primary itself
    // and opens its own window instead of waiting for this dying one.
    if (listener) stop_listening_at_the_quit(&application, listener);

    quit_on_signals(&application);

    std::unique_ptr<MainWindow> window;
    std::optional<base::Error> window_error;
    LaunchState state{std::move(options),  std::move(folders), std::move(settings), start,
                      std::move(receiver), window_qml};
    QTimer::singleShot(0, &application, [&] {
        framework::update([&] {
            auto opened = on_finish_launching(std::move(state));
            if (opened) {
                window = std::move(*opened);
                platform::instance::take_launches(launches, sender, quit_was_asked);
            } else {
                window_error = opened.error();
                QCoreApplication::exit(1);
            }
        });
    });
    QApplication::exec();
    if (listener) listener->stop();
    window.reset();
    if (window_error) return failed(*window_error);
    // A failed benchmark run was logged by its driver; its message still ends the process with code 1.
    if (const QVariant failure = application.property(bench::kFailureProperty); failure.isValid()) {
        return std::unexpected(base::Error(failure.toString().toStdString()));
    }
    return {};
}

}  // namespace

QStringList home_restart_args(const std::optional<std::filesystem::path>& home) {
    if (!home) return {};
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(*home, ec);
    return {QStringLiteral("--home"), QString::fromStdString((ec ? *home : absolute).string())};
}

std::string failure_line(const base::Error& error) {
    return "tavix: " + error.display() + "\n";
}

base::Result<void> run_app(framework::Instant start, int argc, char** argv, const QUrl& window_qml) {
    // The crash monitor's own command line uses its arguments exactly as given.
    if (argc == 5 && std::string_view(argv[1]) == "--crash-monitor") {
        if (const auto parent = platform::read_whole_number(argv[4])) {
            return platform::native_crash::run_crash_monitor(argv[2], argv[3], static_cast<long>(*parent));
        }
    }
    platform::close_inherited_descriptors_on_exec();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(base::to_valid_utf8(argv[i]));
    auto options = platform::parse_launch_options(args);
    if (!options) return std::unexpected(options.error());
    return run_client(start, std::move(*options), argc, argv, window_qml);
}

}  // namespace app
