#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core_guilds_api/testing/fake_backend.h"
#include "core_guilds_api/voice_engine.h"

namespace core_guilds_api::testing {

// A voice engine that logs each call ("join <url> <identity> mic=on audio=on", "leave",
// "set_microphone off", "set_audio on"), answers what the test queued, can hold a join on a latch,
// and keeps every listener it was handed so the test can report events on them from a thread of
// its own, as a real engine would.
class FakeVoiceEngine final : public VoiceEngine {
public:
    // The next join (or switch) answers this failure.
    void fail_join_once(VoiceError error) {
        const std::lock_guard lock(mutex_);
        join_failures_.push_back(std::move(error));
    }
    void fail_switch_once(VoiceError error) {
        const std::lock_guard lock(mutex_);
        switch_failures_.push_back(std::move(error));
    }
    // The next join is logged, then waits for the latch's release before it answers.
    std::shared_ptr<Latch> hold_join() {
        auto latch = std::make_shared<Latch>();
        const std::lock_guard lock(mutex_);
        join_holds_.push_back(latch);
        return latch;
    }

    [[nodiscard]] std::vector<std::string> calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    [[nodiscard]] std::vector<VoiceJoin> joins() const {
        const std::lock_guard lock(mutex_);
        return joins_;
    }

    // Reports `event` on the listener of the `join`-th join (0 the first), from another thread,
    // and waits until the listener has returned.
    void fire(std::size_t join, VoiceEvent event) {
        RoomListener listener;
        {
            const std::lock_guard lock(mutex_);
            listener = listeners_.at(join);
        }
        std::thread([&] { listener(std::move(event)); }).join();
    }
    // The same on the latest join's listener.
    void fire(VoiceEvent event) {
        std::size_t latest = 0;
        {
            const std::lock_guard lock(mutex_);
            latest = listeners_.size() - 1;
        }
        fire(latest, std::move(event));
    }
    // Lets go of every listener, as an engine does when it is done with them.
    void drop_listeners() {
        std::vector<RoomListener> dropped;
        const std::lock_guard lock(mutex_);
        dropped = std::exchange(listeners_, {});
    }

    VoiceResult<void> join(const VoiceJoin& request, RoomListener listener) override {
        std::shared_ptr<Latch> latch;
        std::optional<VoiceError> failure;
        {
            const std::lock_guard lock(mutex_);
            calls_.push_back("join " + request.url + " " + request.identity +
                             (request.microphone ? " mic=on" : " mic=off") +
                             (request.audio ? " audio=on" : " audio=off"));
            joins_.push_back(request);
            listeners_.push_back(std::move(listener));
            latch = take(join_holds_).value_or(nullptr);
            failure = take(join_failures_);
        }
        if (latch) latch->enter_and_wait();
        if (failure) return std::unexpected(std::move(*failure));
        return {};
    }
    void leave() override { log("leave"); }
    VoiceResult<void> set_microphone(bool on) override {
        return change(on ? "set_microphone on" : "set_microphone off");
    }
    VoiceResult<void> set_audio(bool on) override { return change(on ? "set_audio on" : "set_audio off"); }

private:
    template <typename T>
    static std::optional<T> take(std::deque<T>& queue) {
        if (queue.empty()) return std::nullopt;
        auto front = std::move(queue.front());
        queue.pop_front();
        return front;
    }
    void log(std::string call) {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    VoiceResult<void> change(std::string call) {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        if (auto failure = take(switch_failures_)) return std::unexpected(std::move(*failure));
        return {};
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<VoiceJoin> joins_;
    std::vector<RoomListener> listeners_;
    std::deque<std::shared_ptr<Latch>> join_holds_;
    std::deque<VoiceError> join_failures_;
    std::deque<VoiceError> switch_failures_;
};

}  // namespace core_guilds_api::testing
