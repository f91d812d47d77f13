#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core_session/session_error.h"
#include "core_session/socket.h"
#include "framework/clock.h"

namespace core_session {

// The decoded query of the browser's callback; each value is the first one given.
struct LoopbackCallback {
    std::optional<std::string> code;
    std::optional<std::string> state;
    std::optional<std::string> iss;
    std::optional<std::string> error;
    std::optional<std::string> error_description;

    friend bool operator==(const LoopbackCallback&, const LoopbackCallback&) = default;
};

// A listening TCP socket on 127.0.0.1 (IPv4 loopback only), non-blocking.
struct LoopbackListener {
    Socket socket;
    std::uint16_t port = 0;
};
// Binds at a port the system chooses; Local with the system's error when any step fails.
SessionResult<LoopbackListener> bind_loopback_listener();

// Time as the loopback server sees it; tests turn both by hand instead of sleeping.
struct LoopbackTime {
    const framework::Clock& clock;
    std::function<void(std::chrono::milliseconds)> sleep;
};
// The machine's clock and a real sleep.
const LoopbackTime& system_loopback_time();

// Waits on `listener` (non-blocking, taken over and closed before returning) for the browser's
// request of "/callback" whose `state` is `expected_state`, answers it with `page` and gives its
// query. Stray requests get 400, 404 or 431 and the wait goes on. Ends with Cancelled once `cancel` is
// set and with TimedOut at `deadline`, each checked at the start of every pass.
SessionResult<LoopbackCallback> serve_loopback_callback(Socket listener, std::string_view expected_state,
                                                        framework::Instant deadline,
                                                        const std::atomic<bool>& cancel,
                                                        std::string_view page,
                                                        const LoopbackTime& time = system_loopback_time());

}  // namespace core_session
