#include "core_guilds_api/refresh_threads.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>

namespace core_guilds_api {
namespace {

struct Counter {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t running = 0;
};

// Never destroyed: a detached thread may end after the program's statics are gone.
Counter& counter() {
    static auto* const instance = new Counter();
    return *instance;
}

}  // namespace

RefreshThreadToken::RefreshThreadToken() {
    const std::lock_guard lock(counter().mutex);
    ++counter().running;
}

RefreshThreadToken::RefreshThreadToken(RefreshThreadToken&& other) noexcept
    : counted_(std::exchange(other.counted_, false)) {}

RefreshThreadToken::~RefreshThreadToken() {
    if (!counted_) return;
    auto& shared = counter();
    const std::lock_guard lock(shared.mutex);
    --shared.running;
    // Under the lock: a waiter that sees zero may end the program at once.
    shared.changed.notify_all();
}

bool wait_for_refresh_threads(std::chrono::steady_clock::time_point deadline) {
    auto& shared = counter();
    std::unique_lock lock(shared.mutex);
    return shared.changed.wait_until(lock, deadline, [&] { return shared.running == 0; });
}

}  // namespace core_guilds_api
