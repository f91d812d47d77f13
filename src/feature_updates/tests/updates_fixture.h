/*
 * Gives tests an Updates model with everything around it under their control: a scripted checker,
 * virtual time for both clock and timers, and a queue of background jobs. A test calls make(),
 * acts through act() or advance(), then reads state(), changes, events or quits. Background jobs
 * run only in settle(), so a test that calls framework::update() itself can look at the model in
 * mid-check.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "feature_updates/tests/fake_release.h"
#include "feature_updates/updates.h"
#include "framework/executor.h"
#include "framework/main_thread.h"
#include "framework/subscription.h"
#include "framework/timers.h"
#include "framework/update.h"
#include "platform/log_capture.h"
#include "test_support/fake_time.h"
#include "test_support/manual_executor.h"
#include "test_support/temp_dir.h"

namespace feature_updates::testing {

// An update model over a fake checker, on virtual time, its jobs run when the test says.
class UpdatesTest : public ::testing::Test {
protected:
    // The model goes first, so whatever it leaves queued on the main thread runs while the members
    // below still exist.
    void TearDown() override {
        updates.reset();
        framework::run_until_idle();
    }

    // No checker gives a Disabled model, no page one without download buttons.
    void make(bool with_checker = true,
              std::optional<std::string> manual_page = std::string("https://tavix.example/download")) {
        framework::update([&] {
            updates = std::make_unique<Updates>("0.2.0", temp.path(),
                                                UpdatesServices{.checker = with_checker ? checker : nullptr,
                                                                .manual_page = std::move(manual_page),
                                                                .background = background,
                                                                .clock = &time,
                                                                .timers = &time,
                                                                .quit = [this] { ++quits; }},
                                                nullptr);
        });
        // Only changes starts again with each model; events and quits run on.
        changes = 0;
        observer = framework::observe(*updates, [this] { ++changes; });
        event_sub = framework::subscribe<UpdatesEvent>(
            *updates, [this](const UpdatesEvent& e) { events.push_back(e); });
    }

    // Runs the background jobs and their results until nothing is left.
    void settle() { ASSERT_TRUE(test_support::settle({background.get()})) << "never settled"; }

    // All calls in one body are made before any background job runs.
    template <typename Body>
    void act(Body body) {
        framework::update([&] { body(*updates); });
        settle();
    }

    // Timers fire first, and the jobs they queue run at the end of the step.
    void advance(std::chrono::seconds by) {
        time.advance(by);
        settle();
    }

    // Moves through `waits`, expecting one check exactly at the end of each, Retrying shown between.
    void expect_waits(const std::vector<std::chrono::seconds>& waits) {
        for (std::size_t i = 0; i < waits.size(); ++i) {
            EXPECT_TRUE(updates->state().is<UpdateState::Retrying>()) << "before wait " << i;
            const int before = checker->checks();
            // A 30 s wait is walked as 29 s without a check and 1 s with one, so it must have just
            // begun.
            advance(waits[i] - std::chrono::seconds(1));
            EXPECT_EQ(checker->checks(), before) << "wait " << i << " ended early";
            advance(std::chrono::seconds(1));
            EXPECT_EQ(checker->checks(), before + 1) << "wait " << i << " of " << waits[i].count() << " s";
        }
    }

    // Not queued: it takes effect once handed to checker->answer().
    std::shared_ptr<FakeRelease> release(std::string version = "0.3.0",
                                         InstallMode mode = InstallMode::installer()) {
        return std::make_shared<FakeRelease>(std::move(version), mode);
    }

    [[nodiscard]] const UpdateState& state() const { return updates->state(); }

    test_support::TempDir temp;
    // Declared before updates, as are the jobs and the checker, so they outlive the model, which
    // is given a plain pointer to the time.
    test_support::FakeTime time;
    std::shared_ptr<test_support::ManualExecutor> background =
        std::make_shared<test_support::ManualExecutor>();
    std::shared_ptr<FakeReleaseChecker> checker = std::make_shared<FakeReleaseChecker>();
    std::unique_ptr<Updates> updates;
    framework::Subscription observer;
    framework::Subscription event_sub;
    std::vector<UpdatesEvent> events;
    int changes = 0;
    int quits = 0;
};

}  // namespace feature_updates::testing
