/*
 * Drives a Transmit by operations and by backend events, and turns what comes out into strings and
 * counts that tests can compare. Operations go through act; backend events go into a channel, and
 * post runs the main loop until they have arrived. Effects collect in the backend's log, in events
 * and in notifications, which the take and forget helpers empty between steps. picking and live
 * chain such steps, in the order Transmit needs, to reach a common starting state.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "feature_room/tests/recording_backend.h"
#include "feature_room/transmit.h"
#include "framework/main_thread.h"
#include "framework/subscription.h"
#include "framework/timers.h"
#include "framework/update.h"
#include "test_support/fake_time.h"
#include "ui_kit/i18n/translations.h"

namespace feature_room::testing {

// The id is copied into both the source and its placeholder preview; moving it into the first
// field could leave the preview with an empty one.
inline TransmitSource display_source(std::string id, bool main, std::uint32_t number = 1) {
    return {id, DisplaySource{"1920 \u00d7 1080", number, main}, PlaceholderPreview{id}, 0, false};
}

inline TransmitSource window_source(std::string id, std::string title, std::string app, bool sound = false) {
    return {id, WindowSource{std::move(title), std::move(app)}, PlaceholderPreview{id}, 0, sound};
}

// Two displays (the second the main one) and two windows, the first a program that plays sound.
inline std::vector<TransmitSource> sample_sources() {
    return {display_source("d1", false, 1), display_source("d2", true, 2),
            window_source("w1", "Race", "Racer", true), window_source("w2", "Notes", "Editor")};
}

// There is no fallback return, so a new event alternative needs a branch of its own here.
inline std::string event_text(const TransmitEvent& event) {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, TransmitEvent::Preparing>) return "Preparing";
            if constexpr (std::is_same_v<E, TransmitEvent::Live>) return e.local ? "Live(local)" : "Live";
            if constexpr (std::is_same_v<E, TransmitEvent::Ended>) return "Ended";
            if constexpr (std::is_same_v<E, TransmitEvent::Paused>)
                return e.paused ? "Paused(true)" : "Paused(false)";
            if constexpr (std::is_same_v<E, TransmitEvent::Failed>)
                return "Failed(" + std::string(failure_name(e.failure)) + ")";
            if constexpr (std::is_same_v<E, TransmitEvent::Notice>) return "Notice";
        },
        event.value);
}

// A Transmit over the recording backend on fake time, with the events it emits, the backend's calls
// and its notifications written down.
class TransmitTest : public ::testing::Test {
public:
    TransmitTest() {
        ui_kit::i18n::install(ui_kit::i18n::Language::EnUs);
        make();
    }
    // The subscriptions go first, as their callbacks capture this fixture. Work still queued then
    // runs while the clock, the images and the recorded lists exist.
    ~TransmitTest() override {
        subscriptions.clear();
        transmit.reset();
        framework::run_until_idle();
    }

    // Table tests call this again for a fresh Transmit and log. It does not reset events or
    // notifications, so such a caller must also call forget.
    void make() {
        subscriptions.clear();
        auto [sender, receiver] = framework::UnboundedChannel<BackendEvent>::create();
        this->sender = sender;
        log = std::make_shared<RecordingBackend::Log>();
        transmit =
            std::make_unique<Transmit>(std::make_unique<RecordingBackend>(sender, log), std::move(receiver),
                                       TransmitServices{&time, &time, &images}, nullptr);
        subscriptions += framework::subscribe<TransmitEvent>(
            *transmit, [this](const TransmitEvent& e) { events.push_back(event_text(e)); });
        subscriptions += framework::observe(*transmit, [this] { ++notifications; });
    }

    void act(const std::function<void(Transmit&)>& fn) {
        framework::update([&] { fn(*transmit); });
    }
    // Posts `event` as a backend would and lets it arrive.
    void post(BackendEvent event) {
        sender.send(std::move(event));
        // An ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(framework::run_until_idle());
    }
    void post_sources(std::vector<TransmitSource> sources = sample_sources()) {
        post({BackendEvent::Sources{std::move(sources)}});
    }
    // The calls and events so far, and the notifications counted, forgotten.
    std::vector<std::string> take_calls() {
        // The log is shared with the backend, so it is read and emptied under its mutex.
        std::lock_guard lock(log->mutex);
        return std::exchange(log->calls, {});
    }
    std::vector<std::string> take_events() { return std::exchange(events, {}); }
    void forget() {
        take_calls();
        take_events();
        notifications = 0;
    }

    // Picking from Idle with the sample sources listed and `id` picked.
    void picking(const std::string& id = "d2") {
        act([](Transmit& t) { t.open_sheet(nullptr); });
        post_sources();
        act([&](Transmit& t) { t.select_source(id); });
        forget();
    }
    // Live on `id`, with everything so far forgotten.
    void live(const std::string& id = "d2", bool local = false) {
        // The full three seconds matter: a Live that arrives while the count still runs is
        // answered with a stop and starts no stream. At 0 it is the awaited answer.
        picking(id);
        act([](Transmit& t) { t.confirm(); });
        time.advance(std::chrono::seconds(3));
        post({BackendEvent::Live{local}});
        forget();
    }
    // Null in any other state. The pointer leads into the current state, so fetch it again after
    // an operation.
    template <typename S>
    [[nodiscard]] const S* state_as() const {
        return std::get_if<S>(&transmit->state().value);
    }

    // Declared before transmit, which is given the addresses of the clock and the images, so both
    // are destroyed after it.
    test_support::FakeTime time;
    PreviewImages images;
    framework::Sender<BackendEvent> sender;
    std::shared_ptr<RecordingBackend::Log> log;
    std::unique_ptr<Transmit> transmit;
    framework::Subscriptions subscriptions;
    std::vector<std::string> events;
    int notifications = 0;
};

using Strings = std::vector<std::string>;

}  // namespace feature_room::testing
