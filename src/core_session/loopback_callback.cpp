/*
 * Opens a loopback listening socket and runs the wait for the browser's callback on it. The caller
 * binds first, so the port is known before the wait begins, and then hands the listener over. The
 * wait repeats a cancel check, a deadline check and one server pass until a pass yields the
 * callback.
 */
#include "core_session/loopback_callback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <thread>

#include "core_session/loopback_server.h"

namespace core_session {

namespace {

constexpr int kBacklog = 16;

}  // namespace

SessionResult<LoopbackListener> bind_loopback_listener() {
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.is_open()) return std::unexpected(SessionError::local(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    // When a step fails, errno is read while the return value is built, which happens before the
    // Socket local is destroyed and could change it.
    if (bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket.fd(), kBacklog) != 0)
        return std::unexpected(SessionError::local(errno));
    // getsockname overwrites the requested port 0 with the one really assigned, in network byte
    // order, hence the ntohs below.
    socklen_t length = sizeof address;
    if (getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return std::unexpected(SessionError::local(errno));
    return LoopbackListener{std::move(socket), ntohs(address.sin_port)};
}

const LoopbackTime& system_loopback_time() {
    static const LoopbackTime time{framework::system_clock(), [](std::chrono::milliseconds pause) {
                                       std::this_thread::sleep_for(pause);
                                   }};
    return time;
}

SessionResult<LoopbackCallback> serve_loopback_callback(Socket listener, std::string_view expected_state,
                                                        framework::Instant deadline,
                                                        const std::atomic<bool>& cancel,
                                                        std::string_view page, const LoopbackTime& time) {
    LoopbackServer server(std::move(listener), std::string(expected_state), std::string(page), time);
    for (;;) {
        if (cancel.load()) return std::unexpected(SessionError::cancelled());
        const framework::Instant now = time.clock.now();
        if (now >= deadline) return std::unexpected(SessionError::timed_out());
        auto pass = server.run_pass(now);
        if (pass.callback) return std::move(*pass.callback);
        // Sleeps only after a pass that did nothing, so arriving bytes are served without delay,
        // while an idle wait makes about 50 passes a second.
        if (!pass.active) time.sleep(LoopbackServer::kIdleSleep);
    }
}

}  // namespace core_session
