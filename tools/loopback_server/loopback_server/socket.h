#pragma once

namespace loopback_server {

// A TCP socket bound to 127.0.0.1 at a port the system chose; listening unless `listen` is false.
struct BoundSocket {
    int fd = -1;
    int port = 0;
};
BoundSocket bind_loopback(bool listen, bool nonblocking = false);

// Takes one queued connection from a non-blocking listening socket and closes it; false when none
// has come.
bool take_connection(int fd);

}  // namespace loopback_server
