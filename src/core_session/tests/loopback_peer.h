#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace core_session::testing {

// A browser-side TCP connection to 127.0.0.1:port with blocking writes and bounded reads.
class LoopbackPeer {
public:
    explicit LoopbackPeer(std::uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        connect_errno_ = connected_ ? 0 : errno;
    }
    ~LoopbackPeer() { close(); }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    [[nodiscard]] bool connected() const { return connected_; }
    [[nodiscard]] int connect_errno() const { return connect_errno_; }
    [[nodiscard]] int fd() const { return fd_; }

    void send_text(std::string_view bytes) const {
        while (!bytes.empty()) {
            const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }
    // Whether anything (bytes or the end of the stream) can be read now.
    [[nodiscard]] bool readable(int wait_ms = 0) const {
        pollfd entry{fd_, POLLIN, 0};
        return poll(&entry, 1, wait_ms) > 0;
    }
    // Everything until the peer closes.
    std::string read_to_end() const {
        std::string text;
        char buffer[4096];
        for (;;) {
            if (!readable(5000)) break;  // a guard against hanging, never reached when the server behaves
            const auto got = recv(fd_, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }
    // The socket's pending error (set once the other side reset the connection), 0 for none.
    [[nodiscard]] int pending_error() const {
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
        return error;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    int connect_errno_ = 0;
};

}  // namespace core_session::testing
