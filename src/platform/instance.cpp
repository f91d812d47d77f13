#include "platform/instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/fnv1a.h"
#include "base/utf8.h"
#include "framework/main_thread.h"
#include "framework/thread_name.h"
#include "platform/app_info.h"
#include "platform/log.h"

namespace platform::instance {
namespace {

constexpr std::string_view kTarget = "platform::instance";
// The longest answer a launch reads: one line of a few bytes.
constexpr std::size_t kMaxAnswerBytes = 64;

void tell_quitting(PendingLaunch& launch) {
    log::info(kTarget, "told a later launch to open its own window: this instance is quitting");
    launch.answer(Answer::Quitting);
}

void forward_launch(std::shared_ptr<std::atomic<unsigned>> in_flight, framework::Sender<PendingLaunch> sender,
                    Connection connection, const QuitAsked& quit_asked, const ReaderLimits& limits) {
    if (auto activation = read_activation(connection, limits)) {
        PendingLaunch launch(std::move(activation->urls), std::move(connection));
        if (quit_asked()) {
            tell_quitting(launch);
        } else {
            sender.send(std::move(launch));  // a closed channel drops it, unanswered
        }
    }
    in_flight->fetch_sub(1);
}

void accept_launches(std::shared_ptr<Listener> listener, std::shared_ptr<std::atomic<unsigned>> in_flight,
                     framework::Sender<PendingLaunch> sender, QuitAsked quit_asked, ReaderLimits limits) {
    bool accept_failing = false;
    for (;;) {
        auto connection = listener->accept();
        if (listener->stopped()) return;
        if (!connection) {
            // A failing accept (out of descriptors, say) would otherwise spin a core.
            if (!accept_failing) {
                log::warn(kTarget, "accepting launches fails; retrying",
                          {{"error", connection.error().display()}});
                accept_failing = true;
            }
            limits.after_failed_accept();
            continue;
        }
        accept_failing = false;
        // Only this user's own launches may hand links to this instance.
        if (connection->peer_uid() != limits.allowed_uid) {
            log::warn(kTarget, "dropped a launch from another user");
            continue;
        }
        if (in_flight->fetch_add(1) >= limits.max_in_flight) {
            in_flight->fetch_sub(1);
            log::warn(kTarget, "dropped a launch: 8 are being read");
            continue;
        }
        try {
            std::thread([in_flight, sender, c = std::move(*connection), quit_asked, limits]() mutable {
                framework::name_current_thread("instance-activation");
                forward_launch(in_flight, sender, std::move(c), quit_asked, limits);
            }).detach();
        } catch (const std::system_error& e) {
            in_flight->fetch_sub(1);
            log::warn(kTarget, "could not read a launch", {{"error", e.what()}});
        }
    }
}

// The running instance's answer to the launch written on `connection`: none when it closed without one
// (or with a line that is no answer); an error when `deadline` passed or reading failed.
base::Result<std::optional<Answer>> read_answer(Connection& connection,
                                                std::chrono::steady_clock::time_point deadline) {
    std::string line;
    char buffer[kMaxAnswerBytes];
    while (line.size() < kMaxAnswerBytes && line.find('\n') == std::string::npos) {
        auto n = connection.read_some(buffer, sizeof buffer, deadline);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) break;
        line.append(buffer, *n);
    }
    return parse_answer(line);
}

// Waits until process `quitting` no longer serves `path` (nobody does, or another process), or until
// `deadline`. Each look is a connection that sends nothing, which the quitting one drops without a word.
void wait_until_it_stops_serving(const std::filesystem::path& path, pid_t quitting,
                                 std::chrono::steady_clock::time_point deadline,
                                 std::chrono::milliseconds retry_wait) {
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(retry_wait);
        const auto look = Connection::connect(path);
        if (!look || look->peer_pid() != quitting) return;
    }
}

}  // namespace

base::Result<std::string> socket_name(const std::filesystem::path& config) {
    const std::string& bytes = config.native();
    if (bytes.find('\0') != std::string::npos) {
        return std::unexpected(base::Error("the config folder's path holds a NUL character"));
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(base::fnv1a_64(bytes)));
    return std::string(kAppId) + "-" + hex + ".sock";
}

base::Result<std::filesystem::path> socket_folder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        return std::filesystem::path(runtime);
    }
    // No runtime folder: one of our own, which nobody else may own or enter.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavix-" + std::to_string(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::unexpected(base::Error("creating " + folder.string(), base::system_error(errno)));
    }
    struct stat info{};
    if (::lstat(folder.c_str(), &info) != 0) {
        return std::unexpected(base::Error("checking " + folder.string(), base::system_error(errno)));
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
        return std::unexpected(base::Error(folder.string() + " is not a private folder of this user"));
    }
    return folder;
}

base::Result<Instance> ensure_single_instance(const std::filesystem::path& config,
                                              const Activation& activation, const InstanceOptions& options) {
    auto name = socket_name(config);
    if (!name) return std::unexpected(name.error());
    const std::filesystem::path path = options.socket_folder / *name;
    const std::string line = render_activation_line(activation);
    const auto deadline = std::chrono::steady_clock::now() + options.answer_wait;
    base::Error last_error("no attempt was made");
    bool told_waiting = false;
    bool told_quitting = false;
    for (int failed = 0; failed < options.attempts;) {
        if (std::chrono::steady_clock::now() >= deadline) break;
        auto connection = Connection::connect(path);
        if (connection) {
            // A failed write means the running instance did not get the links (it may be on its way out):
            // try again, as for a busy socket.
            auto written = connection->write_all(line);
            if (written && !told_waiting) {
                log::info(kTarget, "waiting for the running instance to take the launch");
                told_waiting = true;
            }
            if (!written) {
                last_error = written.error().context("handing the launch over");
            } else if (auto answer = read_answer(*connection, deadline); !answer) {
                if (std::chrono::steady_clock::now() >= deadline) break;
                last_error = answer.error().context("waiting for the running instance's answer");
            } else if (*answer == Answer::Taken) {
                return HandedOver{};
            } else if (*answer == Answer::Quitting) {
                // Not a failed attempt: it serves until its quit's first steps, then the path is free.
                if (!told_quitting) {
                    log::info(kTarget, "the running instance is quitting; taking its place once it is gone");
                    told_quitting = true;
                }
                if (const auto quitting = connection->peer_pid()) {
                    wait_until_it_stops_serving(path, *quitting, deadline, options.retry_wait);
                } else {
                    std::this_thread::sleep_for(options.retry_wait);
                }
                continue;
            } else {
                // Closed unanswered: dropped unread, or read by an instance that ended or quit before its
                // main thread took the links.
                last_error = base::Error("the running instance closed the hand-over without an answer");
            }
        } else {
            const bool refused = connection.error().failure == ConnectFailure::Refused;
            auto listener = Listener::create(path, refused);
            if (listener) return Primary{std::make_shared<Listener>(std::move(*listener))};
            last_error = listener.error();
        }
        ++failed;
        std::this_thread::sleep_for(options.retry_wait);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options.answer_wait).count();
        return std::unexpected(
            base::Error("the running instance neither took the launch nor was gone after " +
                        std::to_string(seconds) + " s"));
    }
    return std::unexpected(last_error);
}

base::Result<Instance> ensure_single_instance(const std::filesystem::path& config,
                                              const Activation& activation) {
    auto folder = socket_folder();
    if (!folder) return std::unexpected(folder.error());
    return ensure_single_instance(config, activation, InstanceOptions{.socket_folder = *folder});
}

void spawn_instance_listener(std::shared_ptr<Listener> listener, framework::Sender<PendingLaunch> sender,
                             QuitAsked quit_asked, ReaderLimits limits) {
    auto in_flight = std::make_shared<std::atomic<unsigned>>(0);
    try {
        std::thread([listener = std::move(listener), in_flight, sender, quit_asked = std::move(quit_asked),
                     limits] {
            framework::name_current_thread("instance-listener");
            accept_launches(listener, in_flight, sender, quit_asked, limits);
        }).detach();
    } catch (const std::system_error& e) {
        log::warn(kTarget, "could not listen for other launches", {{"error", e.what()}});
    }
}

void PendingLaunch::answer(Answer answer) {
    (void)connection_.write_all(render_answer_line(answer));  // a launch that gave up has gone
    connection_.close();
}

void take_launches(framework::Receiver<PendingLaunch>& launches, framework::Sender<LaunchLinks> links,
                   QuitAsked quit_asked) {
    launches.set_handler([links, quit_asked](PendingLaunch launch) {
        // A turn later: a quit's key that came before this launch, waiting in the same turn, counts first.
        framework::post_to_main([links, quit_asked, launch = std::move(launch)]() mutable {
            if (quit_asked()) return tell_quitting(launch);
            // Nobody takes links any more: the launch's connection closes unanswered.
            if (!links.send(launch.links())) return;
            // Posted after the links' delivery, so this runs once their handler did.
            framework::post_to_main([quit_asked, launch = std::move(launch)]() mutable {
                if (quit_asked()) return tell_quitting(launch);
                launch.answer(Answer::Taken);
            });
        });
    });
}

std::optional<Activation> read_activation(Connection& connection, const ReaderLimits& limits) {
    const auto deadline = std::chrono::steady_clock::now() + limits.read_deadline;
    std::string line;
    char buffer[8192];
    bool ended_with_line_feed = false;
    while (line.size() < limits.max_line_bytes) {
        const std::size_t want = std::min(sizeof buffer, limits.max_line_bytes - line.size());
        auto n = connection.read_some(buffer, want, deadline);
        if (!n) {
            log::warn(kTarget, "ignored an activation that did not arrive", {{"error", n.error().display()}});
            return std::nullopt;
        }
        if (*n == 0) break;
        const std::string_view chunk(buffer, *n);
        if (const auto feed = chunk.find('\n'); feed != std::string_view::npos) {
            line.append(chunk.substr(0, feed + 1));
            ended_with_line_feed = true;
            break;
        }
        line.append(chunk);
    }
    if (line.empty()) return std::nullopt;
    if (!base::is_valid_utf8(line)) {
        log::warn(kTarget, "ignored an activation that did not arrive",
                  {{"error", "stream did not contain valid UTF-8"}});
        return std::nullopt;
    }
    if (!ended_with_line_feed) {
        log::warn(kTarget, "ignored an activation cut short or over 65536 bytes");
        return std::nullopt;
    }
    auto activation = parse_activation(line);
    if (!activation) {
        log::warn(kTarget, "ignored an invalid activation", {{"error", activation.error().display()}});
        return std::nullopt;
    }
    return std::move(*activation);
}

}  // namespace platform::instance
