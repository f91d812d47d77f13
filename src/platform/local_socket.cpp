/*
 * Moves bytes between processes over AF_UNIX stream sockets and settles which process may own a
 * socket path. `create` binds the path and remembers the device and inode of the file it made;
 * `accept` then hands out connections until `stop` or `stop_at_crash` removes that file and shuts
 * the socket down. Binding and the ordinary stop both hold a lock file beside the socket, so the
 * path does not change hands between a check and the unlink that follows. The crash path takes no
 * lock and finds its listener through one atomic pointer, which has to be set beforehand.
 */
#include "platform/local_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform::instance {
namespace {

// Takes the code as an argument because a cleanup call such as `::close` may change errno before
// the error is built.
base::Error errno_error(std::string_view what, int code) {
    return base::Error(std::string(what), base::system_error(code));
}

std::optional<sockaddr_un> address_of(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // The terminating zero has to fit too: Linux gives `sun_path` 108 bytes, so 107 characters
    // pass and 108 are refused.
    if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

int new_socket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// Holds an exclusive flock on "<socket>.lock" for as long as it lives.
class TakeOverLock {
public:
    explicit TakeOverLock(const std::filesystem::path& socket_path) {
        // A separate file carries the lock because the socket file itself is unlinked and bound
        // anew while the lock is held.
        const std::string lock_path = socket_path.native() + ".lock";
        fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            // A signal can interrupt the wait, so EINTR starts it again.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~TakeOverLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    TakeOverLock(const TakeOverLock&) = delete;
    TakeOverLock& operator=(const TakeOverLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

// The source is left at -1, so its destructor closes nothing.
Connection::Connection(Connection&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Connection::~Connection() {
    close();
}

void Connection::close() {
    // The field becomes -1 first, so a second call does nothing and cannot close a number the
    // system has since reused.
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

std::expected<Connection, ConnectError> Connection::connect(const std::filesystem::path& path) {
    const auto address = address_of(path);
    if (!address) {
        return std::unexpected(
            ConnectError{ConnectFailure::Other, base::Error("the socket path is too long")});
    }
    // Non-blocking, so a full backlog gives EAGAIN at once, reported as Busy below, instead of a
    // wait.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return std::unexpected(ConnectError{ConnectFailure::Other, errno_error("creating a socket", errno)});
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        const int code = errno;
        ::close(fd);
        ConnectFailure failure = ConnectFailure::Other;
        if (code == ENOENT) failure = ConnectFailure::NotFound;
        if (code == ECONNREFUSED) failure = ConnectFailure::Refused;
        if (code == EAGAIN) failure = ConnectFailure::Busy;
        return std::unexpected(ConnectError{failure, errno_error("connecting", code)});
    }
    // Connected: the rest of the hand-over uses ordinary blocking writes.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return Connection(fd);
}

// `send` may take only part of the data: if 4 of 10 bytes go out, the next round sends the other
// 6. MSG_NOSIGNAL turns the SIGPIPE of a closed peer into an EPIPE error.
base::Result<void> Connection::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno_error("writing", errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

base::Result<std::size_t> Connection::read_some(char* buffer, std::size_t size,
                                                std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Worked out anew each round, so interruptions do not extend the wait. Rounding down makes
        // 0.9 ms count as 0, a timeout; a negative value must not reach `poll`, which would take
        // it as no limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::unexpected(base::Error("timed out waiting for the other launch"));
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno_error("waiting", errno));
        }
        if (ready == 0) continue;  // re-checks the deadline
        const ssize_t n = ::recv(fd_, buffer, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno_error("reading", errno));
        }
        // A `size` of 0 would also give 0 and look like a closed peer, so callers need a buffer
        // with room.
        return static_cast<std::size_t>(n);
    }
}

namespace {

// The kernel supplies these values, not the peer's own messages. The pid is a record from
// connection time, so that process may have exited since.
std::optional<ucred> peer_credentials(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
    return credentials;
}

}  // namespace

std::optional<uid_t> Connection::peer_uid() const {
    const auto credentials = peer_credentials(fd_);
    if (!credentials) return std::nullopt;
    return credentials->uid;
}

std::optional<pid_t> Connection::peer_pid() const {
    const auto credentials = peer_credentials(fd_);
    if (!credentials) return std::nullopt;
    return credentials->pid;
}

// An atomic cannot be moved, so its value is copied. The move as a whole is not atomic: no other
// thread may be using either listener meanwhile.
Listener::Listener(Listener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      device_(other.device_),
      inode_(other.inode_),
      stopped_(other.stopped_.load()) {}

Listener& Listener::operator=(Listener&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        device_ = other.device_;
        inode_ = other.inode_;
        stopped_ = other.stopped_.load();
    }
    return *this;
}

// Closes only the descriptor. Without an earlier `stop` the socket file remains, and a later
// `create` finds it refusing connections and may replace it.
Listener::~Listener() {
    if (fd_ >= 0) ::close(fd_);
}

base::Result<Listener> Listener::create(const std::filesystem::path& path, bool take_over_stale) {
    const auto address = address_of(path);
    if (!address) return std::unexpected(base::Error("the socket path is too long"));
    // Held from before the first bind until `listen` has succeeded. A socket that is bound but not
    // yet listening refuses connections, so without the lock another launch would take it for a
    // stale one and unlink it.
    const TakeOverLock lock(path);
    const int fd = new_socket();
    if (fd < 0) return std::unexpected(errno_error("creating a socket", errno));
    const auto bind_once = [&] {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
    };
    if (bind_once() != 0) {
        int code = errno;
        // Under the lock nobody else can be replacing the file: if still nobody
        // answers on it, it was left by a primary that is gone.
        if (code == EADDRINUSE && take_over_stale) {
            auto probe = Connection::connect(path);
            // Only a refusal proves that nobody listens. A successful probe or Busy means a live
            // primary, and the path stays with it.
            if (!probe && probe.error().failure == ConnectFailure::Refused) {
                ::unlink(path.c_str());
                code = bind_once() == 0 ? 0 : errno;
            }
        }
        if (code != 0) {
            ::close(fd);
            return std::unexpected(errno_error("binding " + path.string(), code));
        }
    }
    struct stat bound{};
    // `lstat` records which file this bind made, so that `stop` can later tell it from a
    // successor's at the same path.
    if (::listen(fd, 16) != 0 || ::lstat(path.c_str(), &bound) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return std::unexpected(errno_error("listening", code));
    }
    Listener listener;
    listener.fd_ = fd;
    listener.path_ = path;
    listener.device_ = bound.st_dev;
    listener.inode_ = bound.st_ino;
    return listener;
}

base::Result<Connection> Listener::accept() {
    for (;;) {
        if (stopped()) return std::unexpected(base::Error("the listener was stopped"));
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return Connection(fd);
        if (errno == EINTR) continue;
        // Shutting the socket down makes a waiting `accept4` fail, so the flag is checked again to
        // report a stop and not a system error.
        if (stopped()) return std::unexpected(base::Error("the listener was stopped"));
        return std::unexpected(errno_error("accepting", errno));
    }
}

void Listener::stop() {
    // The exchange lets only the first caller go on, whether it came through here or
    // `stop_at_crash`.
    if (fd_ < 0 || stopped_.exchange(true)) return;
    {
        // Under the lock no later launch is binding the path, so the file seen is this one or another
        // primary's that must stay.
        const TakeOverLock lock(path_);
        struct stat now{};
        if (::lstat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_) {
            ::unlink(path_.c_str());
        }
    }
    // Ends an accept in progress; the descriptor itself stays open until the listener is dropped.
    ::shutdown(fd_, SHUT_RDWR);
}

void Listener::stop_at_crash() noexcept {
    if (fd_ < 0 || stopped_.exchange(true)) return;
    // No lock here: while this socket still listens nobody else may bind the path, so the file seen is
    // this one. It goes first, then the socket refuses every connection, a child's inherited copy too.
    struct stat now{};
    if (::lstat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_) {
        ::unlink(path_.c_str());
    }
    ::shutdown(fd_, SHUT_RDWR);
}

namespace {
// A plain pointer in an atomic, because a signal handler cannot take a lock to copy a shared_ptr.
std::atomic<Listener*> g_crash_listener{nullptr};
}  // namespace

// A later call redirects the crash to its own listener; the earlier one stays allocated, so a
// handler that has already loaded its pointer can still use it.
void stop_at_crash(std::shared_ptr<Listener> listener) {
    // Never released: a crash may come at any moment until the process is gone.
    auto* kept = new std::shared_ptr<Listener>(std::move(listener));
    g_crash_listener.store(kept->get());
}

void stop_listener_at_crash() noexcept {
    if (Listener* listener = g_crash_listener.load()) listener->stop_at_crash();
}

}  // namespace platform::instance
