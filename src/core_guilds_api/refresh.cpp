/*
 * Keeps a listener informed by rereading the servers on a detached thread. Subscribing puts the
 * listener in the state's single slot under a new generation number and starts the thread, which
 * shares a stop signal with the returned subscription. The thread waits, reads, lets a failure
 * report turn the reading into at most one event, and calls the listener with it. It holds the
 * state only weakly while waiting, so a subscription does not keep the state alive. Cancelling
 * fires the signal first and then clears the slot if the generation still matches.
 */
#include "core_guilds_api/refresh.h"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "core_guilds_api/read_servers.h"
#include "core_guilds_api/refresh_threads.h"
#include "framework/thread_name.h"
#include "platform/log.h"

namespace core_guilds_api {

using core_guilds::Listener;
using core_guilds::Snapshot;
using core_guilds::SourceError;
using core_guilds::SourceEvent;
using core_guilds::SourceResult;
using core_guilds::StopSignal;

namespace log = platform::log;

namespace {

constexpr std::string_view kThreadName = "guilds-poll";

// Whether the stop signal fired, without waiting.
bool stopped(StopSignal& stop) {
    // The default instant serves as a deadline already passed, so the wait answers at once; false
    // means the signal fired.
    return !stop.wait_until(core_guilds::ScriptInstant{});
}

// What one thread has reported of the current run of failures: each kind once per run.
class FailureReport {
public:
    // The event for the listener that the reading calls for, if any.
    std::optional<SourceEvent> on_reading(ApiState& state, SourceResult<Snapshot> reading) {
        if (reading) return on_success(state, std::move(*reading));
        const SourceError& error = reading.error();
        switch (error.kind()) {
            case SourceError::Kind::NotSignedIn:
                // The exchange reads and sets the flag in one step, so a second refusal gives no
                // event. Other failures in between do not clear it; only a successful reading
                // does.
                if (std::exchange(login_refused_reported_, true)) return std::nullopt;
                log::info(kSourceLogTarget, "the backend no longer takes the login");
                return SourceEvent::SessionEnded{};
            case SourceError::Kind::Outdated:
                if (std::exchange(outdated_reported_, true)) return std::nullopt;
                log::info(kSourceLogTarget, "the backend no longer serves this version",
                          {{"reason", error.text()}});
                return SourceEvent::VersionUnsupported{};
            default:
                if (!std::exchange(failing_, true)) {
                    log::warn(kSourceLogTarget, "could not read the servers again; still trying",
                              {{"error", error.display()}});
                }
                return std::nullopt;
        }
    }

private:
    std::optional<SourceEvent> on_success(ApiState& state, Snapshot snapshot) {
        if (failing_) log::info(kSourceLogTarget, "the servers can be read again");
        // Cleared before the snapshot is stored, so a success that yields no event still ends the
        // run, and the next failure is reported anew.
        failing_ = login_refused_reported_ = outdated_reported_ = false;
        if (!state.store_snapshot(snapshot)) return std::nullopt;
        return SourceEvent::Snapshot{std::move(snapshot)};
    }

    bool failing_ = false;
    bool login_refused_reported_ = false;
    bool outdated_reported_ = false;
};

}  // namespace

ApiSubscription::ApiSubscription(std::shared_ptr<StopSignal> stop, std::weak_ptr<ApiState> state,
                                 std::uint64_t generation)
    : stop_(std::move(stop)), state_(std::move(state)), generation_(generation) {}

ApiSubscription::~ApiSubscription() {
    // A moved-from subscription holds a null signal, so destroying it does not stop the thread
    // that now belongs to its successor.
    if (stop_) stop_->fire();
}

void ApiSubscription::cancel() && {
    if (stop_) std::exchange(stop_, nullptr)->fire();
    const auto state = std::exchange(state_, {}).lock();
    if (!state) return;
    std::optional<ListenerSlot> detached;  // released after the lock
    const auto held = state->lock();
    // With subscription 1 replaced by subscription 2, cancelling 1 finds generation 2 in the slot
    // and leaves that listener in place.
    if (state->cache.listener && state->cache.listener->generation == generation_) {
        detached = std::exchange(state->cache.listener, std::nullopt);
    }
}

core_guilds::Subscription subscribe_with_refresh(const std::shared_ptr<ApiState>& state, Listener listener) {
    auto callback = std::make_shared<const Listener>(std::move(listener));
    std::uint64_t generation = 0;
    std::optional<ListenerSlot> previous;  // released after the lock
    {
        const auto held = state->lock();
        generation = ++state->cache.generation;
        previous = std::exchange(state->cache.listener, ListenerSlot{generation, callback});
    }
    auto stop = std::make_shared<StopSignal>();
    try {
        // The token is made on the calling thread, so the count rises before the new thread runs;
        // if the start throws, destroying the closure lowers it again.
        std::thread([token = RefreshThreadToken(), weak = std::weak_ptr(state), callback, stop]() mutable {
            framework::name_current_thread(kThreadName);
            // Moving these into the loop's parameters releases them when the loop returns, before
            // the closure's token reports the thread as finished.
            run_refresh_loop(std::move(weak), std::move(callback), std::move(stop));
        }).detach();
    } catch (const std::system_error& error) {
        log::warn(kSourceLogTarget, "could not start reading the servers again; they stay as read",
                  {{"error", error.what()}});
    }
    return core_guilds::Subscription(
        [subscription = ApiSubscription(std::move(stop), state, generation)]() mutable {
            std::move(subscription).cancel();
        });
}

void run_refresh_loop(std::weak_ptr<ApiState> weak_state, std::shared_ptr<const Listener> listener,
                      std::shared_ptr<StopSignal> stop) {
    RefreshTiming timing;
    {
        const auto state = weak_state.lock();
        if (!state) return;
        timing = state->refresh;
    }
    FailureReport report;
    // The wait comes first, so the first reading starts one interval after subscribing. The
    // deadline is taken after the previous reading: with a 30 s interval and a 5 s reading, starts
    // lie 35 s apart.
    while (timing.clock->wait_until(*stop, timing.clock->now() + timing.interval)) {
        const auto state = weak_state.lock();
        if (!state) return;
        auto reading = read_all_servers(*state);
        // A subscription that ended during the reading gets nothing of it.
        if (stopped(*stop)) return;
        if (auto event = report.on_reading(*state, std::move(reading))) (*listener)(std::move(*event));
    }
}

}  // namespace core_guilds_api
