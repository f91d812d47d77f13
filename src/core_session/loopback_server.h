#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core_session/loopback_callback.h"
#include "core_session/socket.h"
#include "framework/clock.h"

namespace core_session {

// The passes of the loopback callback server, each at an instant the caller gives: accept what is
// waiting, then receive on every held connection and answer complete request heads. Closes the
// listener and every connection when dropped.
class LoopbackServer {
public:
    static constexpr std::size_t kMaxConnections = 8;
    static constexpr std::size_t kReceiveBytes = 1024;
    static constexpr int kReceivesPerPass = 17;
    static constexpr std::size_t kMaxHeadBytes = 16384;
    static constexpr std::chrono::seconds kConnectionLifetime{5};
    static constexpr std::chrono::milliseconds kIdleSleep{20};
    static constexpr std::chrono::seconds kSendPatience{2};
    static constexpr std::chrono::milliseconds kSendRetry{5};

    struct Pass {
        bool active = false;                       // anything accepted, received, answered or removed
        std::optional<LoopbackCallback> callback;  // the right request came and got the page
    };

    LoopbackServer(Socket listener, std::string expected_state, std::string page, const LoopbackTime& time);

    Pass run_pass(framework::Instant now);
    [[nodiscard]] std::size_t connection_count() const { return connections_.size(); }

private:
    struct Connection {
        std::optional<std::string> buffer;  // absent once answered: later bytes are dropped
        framework::Instant since;
        Socket socket;
    };
    enum class Served { Kept, Removed, Finished };

    Served serve(Connection& connection, framework::Instant now, Pass& pass);
    // A complete head: an error answer on `connection`, or the callback.
    std::optional<LoopbackCallback> handle_request(Connection& connection, framework::Instant now);
    void send_error(Connection& connection, std::string_view status, framework::Instant now);
    // Writes all of `bytes`, waiting a little while the socket is full; failures are ignored.
    void send_answer(const Socket& socket, std::string_view bytes);

    Socket listener_;
    std::string expected_state_;
    std::string page_;
    const LoopbackTime& time_;
    std::vector<Connection> connections_;  // in order of acceptance
};

// What a request head asks for, read the way the callback server reads it.
struct CallbackRequest {
    bool is_callback = false;  // a GET of exactly "/callback"
    LoopbackCallback query;
};
CallbackRequest read_callback_request(std::string_view head);

// The bytes of an answer with the server's fixed headers.
std::string loopback_answer(std::string_view status, std::string_view body);

}  // namespace core_session
