/*
 * Opens TCP sockets on the loopback address and empties a listener's queue one connection at a
 * time. The returned descriptor stays open, so closing it falls to the caller.
 */
#include "loopback_server/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace loopback_server {

BoundSocket bind_loopback(bool listen, bool nonblocking) {
    const int fd = socket(AF_INET, SOCK_STREAM | (nonblocking ? SOCK_NONBLOCK : 0), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (listen && ::listen(fd, 4) != 0)) {
        throw std::runtime_error("the loopback test socket could not bind");
    }
    // bind was given port 0, so the port the system picked has to be read back from the socket.
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return {fd, ntohs(address.sin_port)};
}

bool take_connection(int fd) {
    const int peer = accept(fd, nullptr, nullptr);
    if (peer < 0) return false;
    close(peer);
    return true;
}

}  // namespace loopback_server
