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
    // How long a launch waits in all for the running instance: for its answer, and for one that is
    // quitting to be gone. A copy that takes no longer (a main thread hung for that long) is given up.
    std::chrono::milliseconds answer_wait{20'000};
};

// Hands `activation` to the running instance, or becomes the primary. Handed over only when that
// instance answers that its main thread took the links; one that is quitting, or that closes without an
// answer, is waited for until it is gone, and the launch then becomes the primary itself. A busy socket, a
// hand-over write that fails or a close without an answer is one failed attempt; when every attempt fails,
// or `answer_wait` passes, the error says why.
base::Result<Instance> ensure_single_instance(const std::filesystem::path& config,
                                              const Activation& activation, const InstanceOptions& options);
// The same with the socket folder of this user.
base::Result<Instance> ensure_single_instance(const std::filesystem::path& config,
                                              const Activation& activation);

// A later launch whose links the listener read, waiting for this instance's answer. Dropped unanswered,
// its connection closes, which the launch reads as not taken too.
class PendingLaunch {
public:
    PendingLaunch(LaunchLinks links, Connection connection)
        : links_(std::move(links)), connection_(std::move(connection)) {}
    [[nodiscard]] const LaunchLinks& links() const { return links_; }
    // Writes the answer (a launch that is gone by now is no error) and closes.
    void answer(Answer answer);

private:
    LaunchLinks links_;
    Connection connection_;
};

// Whether this instance's quit has been asked. From any thread; once true it stays true.
using QuitAsked = std::function<bool()>;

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

// Starts the "instance-listener" thread, which reads each later launch and forwards it into `sender`
// until the listener is stopped; a launch read once `quit_asked` holds is told at once that this instance
// is quitting. Never fails: a thread that cannot start is logged.
void spawn_instance_listener(std::shared_ptr<Listener> listener, framework::Sender<PendingLaunch> sender,
                             QuitAsked quit_asked, ReaderLimits limits = {});

// On the main thread, from now on: each launch from `launches` waits one turn of the event loop, so that
// input that came before it (a quit's key) is handled first; then its links go on to `links` and it is
// answered taken once they were delivered, or, when `quit_asked` holds by either step, quitting. Call once
// `links` reaches its handler: a launch is answered taken only after that handler ran.
void take_launches(framework::Receiver<PendingLaunch>& launches, framework::Sender<LaunchLinks> links,
                   QuitAsked quit_asked);

// Reads one activation from `connection`, which stays open for the answer; nothing when it is empty,
// cut short, invalid or too slow, each but the first logged.
std::optional<Activation> read_activation(Connection& connection, const ReaderLimits& limits = {});

}  // namespace platform::instance
