#include "platform/instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/fnv1a.h"
#include "base/utf8.h"
#include "framework/thread_name.h"
#include "platform/app_info.h"
#include "platform/log.h"

namespace platform::instance {
namespace {

constexpr std::string_view kTarget = "platform::instance";
// How long a launch waits for the primary to close its connection; a primary that never does is taken
// to have read the line, as before there was this wait.
constexpr std::chrono::seconds kCloseWait{5};

void forward_launch(std::shared_ptr<std::atomic<unsigned>> in_flight, framework::Sender<LaunchLinks> sender,
                    Connection connection, ReaderLimits limits) {
    if (auto activation = read_activation(std::move(connection), limits)) {
        sender.send(std::move(activation->urls));  // a closed channel drops it quietly
    }
    in_flight->fetch_sub(1);
}

void accept_launches(std::shared_ptr<Listener> listener, std::shared_ptr<std::atomic<unsigned>> in_flight,
                     framework::Sender<LaunchLinks> sender, ReaderLimits limits) {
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
            std::thread([in_flight, sender, c = std::move(*connection), limits]() mutable {
                framework::name_current_thread("instance-activation");
                forward_launch(in_flight, sender, std::move(c), limits);
            }).detach();
        } catch (const std::system_error& e) {
            in_flight->fetch_sub(1);
            log::warn(kTarget, "could not read a launch", {{"error", e.what()}});
        }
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
    base::Error last_error("no attempt was made");
    for (int attempt = 0; attempt < options.attempts; ++attempt) {
        auto connection = Connection::connect(path);
        if (connection) {
            // A failed write means the running instance did not get the links
            // (it may be on its way out): try again, as for a busy socket.
            auto written = connection->write_all(render_activation_line(activation));
            // Nothing comes back, but the primary's close tells a read line from one dropped unread (a
            // primary that crashed with this launch still in its backlog): only the first counts.
            if (written) written = connection->wait_for_close(std::chrono::steady_clock::now() + kCloseWait);
            if (written) return HandedOver{};
            last_error = written.error().context("handing the launch over");
        } else {
            const bool refused = connection.error().failure == ConnectFailure::Refused;
            auto listener = Listener::create(path, refused);
            if (listener) return Primary{std::make_shared<Listener>(std::move(*listener))};
            last_error = listener.error();
        }
        std::this_thread::sleep_for(options.retry_wait);
    }
    return std::unexpected(last_error);
}

base::Result<Instance> ensure_single_instance(const std::filesystem::path& config,
                                              const Activation& activation) {
    auto folder = socket_folder();
    if (!folder) return std::unexpected(folder.error());
    return ensure_single_instance(config, activation, InstanceOptions{.socket_folder = *folder});
}

void spawn_instance_listener(std::shared_ptr<Listener> listener, framework::Sender<LaunchLinks> sender,
                             ReaderLimits limits) {
    auto in_flight = std::make_shared<std::atomic<unsigned>>(0);
    try {
        std::thread([listener = std::move(listener), in_flight, sender, limits] {
            framework::name_current_thread("instance-listener");
            accept_launches(listener, in_flight, sender, limits);
        }).detach();
    } catch (const std::system_error& e) {
        log::warn(kTarget, "could not listen for other launches", {{"error", e.what()}});
    }
}

std::optional<Activation> read_activation(Connection connection, const ReaderLimits& limits) {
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
    connection.close();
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
