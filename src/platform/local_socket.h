#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace platform::instance {

// Why a connection could not be made, told apart the way the hand-over needs.
enum class ConnectFailure {
    NotFound,  // no socket file: nobody has served this name yet
    Refused,   // a socket file that nobody serves any more (a crashed primary)
    Busy,      // the primary's backlog is full right now
    Other,
};

struct ConnectError {
    ConnectFailure failure = ConnectFailure::Other;
    base::Error error;
};

// One stream connection over a local (AF_UNIX) socket. Closed when dropped.
class Connection {
public:
    Connection() = default;
    explicit Connection(int fd) : fd_(fd) {}
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Connects without waiting for a free slot in the listener's backlog.
    static std::expected<Connection, ConnectError> connect(const std::filesystem::path& path);

    // Writes all of `bytes`; a peer that went away is an error, never a signal.
    base::Result<void> write_all(std::string_view bytes);
    // Reads what is there, waiting at most until `deadline`; 0 bytes means the peer closed.
    base::Result<std::size_t> read_some(char* buffer, std::size_t size,
                                        std::chrono::steady_clock::time_point deadline);
    // The user id of the process on the other end.
    [[nodiscard]] std::optional<uid_t> peer_uid() const;
    // The process id of the other end, as it was when it connected.
    [[nodiscard]] std::optional<pid_t> peer_pid() const;
    [[nodiscard]] int native_handle() const { return fd_; }
    // Gives up ownership: the descriptor stays open and is the caller's.
    int release() { return std::exchange(fd_, -1); }

    void close();
    [[nodiscard]] bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A listening local socket bound to a path in a folder only its user can enter.
class Listener {
public:
    Listener() = default;
    Listener(Listener&& other) noexcept;
    Listener& operator=(Listener&& other) noexcept;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener();

    // Binds and listens at `path`. When the path is taken and `take_over_stale`
    // is set, it is replaced only if, under a lock shared by every launch,
    // nobody answers on it. Fails while another process serves the path.
    static base::Result<Listener> create(const std::filesystem::path& path, bool take_over_stale);

    // Fails at once after `stop`, and an accept in progress then ends.
    base::Result<Connection> accept();
    // Serves no more, from any thread: the socket file goes (unless another primary has the path by
    // now), so a later launch finds nobody and becomes the primary itself.
    void stop();
    // The same from a crash, inside a signal handler too: async-signal-safe calls only, no lock.
    void stop_at_crash() noexcept;
    [[nodiscard]] bool stopped() const { return stopped_.load(); }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] int native_handle() const { return fd_; }

private:
    int fd_ = -1;
    std::filesystem::path path_;
    // The socket file this listener bound, told apart from one bound at the same path later.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::atomic<bool> stopped_ = false;
};

// The listener that a crash stops first of all, so no launch hands its links to a dying process.
// Kept until the process ends.
void stop_at_crash(std::shared_ptr<Listener> listener);
// Stops that listener, if one was given; safe inside a signal handler.
void stop_listener_at_crash() noexcept;

}  // namespace platform::instance
