#pragma once

#include <cstdint>
#include <memory>

#include "core_guilds/script_clock.h"
#include "core_guilds/source.h"
#include "core_guilds_api/api_state.h"

// The "guilds-poll" thread of a subscription: it reads all servers again one interval after
// another and tells the listener what changed.
namespace core_guilds_api {

// What subscribe answers. Releasing it stops its refresh thread without waiting for it; `cancel`
// also detaches the listener, unless a later subscribe replaced it.
class ApiSubscription {
public:
    ApiSubscription(std::shared_ptr<core_guilds::StopSignal> stop, std::weak_ptr<ApiState> state,
                    std::uint64_t generation);
    ApiSubscription(ApiSubscription&& other) noexcept = default;
    ApiSubscription& operator=(ApiSubscription&&) = delete;
    ApiSubscription(const ApiSubscription&) = delete;
    ApiSubscription& operator=(const ApiSubscription&) = delete;
    ~ApiSubscription();

    void cancel() &&;

private:
    std::shared_ptr<core_guilds::StopSignal> stop_;
    std::weak_ptr<ApiState> state_;
    std::uint64_t generation_;
};

// Stores `listener` as the state's one listener and starts its refresh thread.
core_guilds::Subscription subscribe_with_refresh(const std::shared_ptr<ApiState>& state,
                                                 core_guilds::Listener listener);

// The body of the refresh thread; ends when `stop` fires or the state is gone.
void run_refresh_loop(std::weak_ptr<ApiState> weak_state,
                      std::shared_ptr<const core_guilds::Listener> listener,
                      std::shared_ptr<core_guilds::StopSignal> stop);

}  // namespace core_guilds_api
