#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/json_error.h"
#include "framework/channel.h"
#include "platform/activation.h"
#include "platform/local_socket.h"

// One running instance per config folder: a later launch hands its links to
// the primary over a local socket and ends.
namespace platform::instance {

using LaunchLinks = std::vector<std::string>;

// "com.penvor.tavix-<FNV-1a of the config path, 16 hex digits>.sock".
base::Result<std::string> socket_name(const std::filesystem::path& config);

// Where the socket lives: $XDG_RUNTIME_DIR, or a folder of this user's own
// (mode 0700, owned by the user) in the temp folder when that is unset.
base::Result<std::filesystem::path> socket_folder();

struct Primary {
    std::shared_ptr<Listener> listener;
};
struct HandedOver {};
using Instance = std::variant<Primary, HandedOver>;

struct InstanceOptions {
    std::filesystem::path socket_folder;
    int attempts = 10;
    std::chrono::milliseconds retry_wait{50};
};

// Hands `activation` to the running instance, or becomes the primary. A busy
// socket or a hand-over write that fails is one failed attempt; when every
// attempt fails, the last one's error is returned.
base::Result<Instance> ensure_single_instance(const std::filesystem::path& config,
                                              const Activation& activation, const InstanceOptions& options);
// The same with the socket folder of this user.
base::Result<Instance> ensure_single_instance(const std::filesystem::path& config,
                                              const Activation& activation);

// Limits of the primary's readers.
struct ReaderLimits {
    unsigned max_in_flight = 8;
    std::size_t max_line_bytes = 65536;
    // A connection that sends nothing cannot hold a reader slot longer than this.
    std::chrono::milliseconds read_deadline{5000};
    uid_t allowed_uid = ::getuid();
    // Runs after an accept that failed (out of descriptors, say), before the next try.
    std::function<void()> after_failed_accept = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
};

// Starts the "instance-listener" thread, which forwards each later launch's
// links into `sender` until the listener is stopped. Never fails: a thread
// that cannot start is logged.
void spawn_instance_listener(std::shared_ptr<Listener> listener, framework::Sender<LaunchLinks> sender,
                             ReaderLimits limits = {});

// Reads one activation from `connection` (consumed and closed); nothing when
// it is empty, cut short, invalid or too slow, each but the first logged.
std::optional<Activation> read_activation(Connection connection, const ReaderLimits& limits = {});

}  // namespace platform::instance
