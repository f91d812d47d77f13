/*
 * Moves and closes the owned descriptor, leaving -1 behind so that none is closed twice.
 */
#include "core_session/socket.h"

#include <unistd.h>

namespace core_session {

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void Socket::close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace core_session
