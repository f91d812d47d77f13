#pragma once

#include <chrono>

// Every "guilds-poll" thread is counted from before it starts until it has let go of everything it
// held, so that quitting can wait for them, bounded, after it has stopped their subscriptions and
// closed the API client.
namespace core_guilds_api {

// True when no refresh thread runs any more; false when `deadline` came first.
bool wait_for_refresh_threads(std::chrono::steady_clock::time_point deadline);

// One running refresh thread; the count goes down when it is destroyed.
class RefreshThreadToken {
public:
    RefreshThreadToken();
    RefreshThreadToken(RefreshThreadToken&& other) noexcept;
    RefreshThreadToken& operator=(RefreshThreadToken&&) = delete;
    RefreshThreadToken(const RefreshThreadToken&) = delete;
    RefreshThreadToken& operator=(const RefreshThreadToken&) = delete;
    ~RefreshThreadToken();

private:
    bool counted_ = true;
};

}  // namespace core_guilds_api
