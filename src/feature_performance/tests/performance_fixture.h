/*
 * Holds a PerformanceView whose clock, timers, CPU time and memory sample all come from the test,
 * so its figures can be worked out by hand. A test changes cpu or memory, then calls set_visible()
 * or advance(), which let the main thread go idle before returning. The view reads both members
 * through lambdas at sampling time, so a new value counts from the next reading on.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "feature_performance/performance_view.h"
#include "framework/globals.h"
#include "framework/main_thread.h"
#include "framework/timers.h"
#include "framework/update.h"
#include "test_support/fake_time.h"
#include "ui_kit/i18n/translations.h"

namespace feature_performance::testing {

using namespace std::chrono;

// One view on fake time whose CPU and memory readings the test sets; counts the readings taken.
class PerformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_kit::i18n::install(core_i18n::Language::EnUs);
        PerformanceServices services;
        services.clock = &time;
        services.timers = &time;
        // Only this lambda counts, so readings is the number of CPU readings, failed ones
        // included.
        services.cpu_time = [this] {
            ++readings;
            return cpu;
        };
        services.memory_sample = [this] { return memory; };
        // The start lies 3725 s before the fake now, so the uptime begins at 01:02:05.
        view = std::make_unique<PerformanceView>(time.now() - started_ago, std::move(services), nullptr);
    }
    void TearDown() override {
        // The view goes first, so work still queued runs without it.
        view.reset();
        framework::run_until_idle();
    }

    void set_visible(bool visible) {
        framework::update([&] { view->set_visible(visible); });
        ASSERT_TRUE(framework::run_until_idle());
    }
    void advance(nanoseconds by) {
        time.advance(by);
        ASSERT_TRUE(framework::run_until_idle());
    }
    void speak(core_i18n::Language language) {
        framework::update([&] { ui_kit::i18n::translations().set_language(language); });
        ASSERT_TRUE(framework::run_until_idle());
    }

    test_support::FakeTime time;
    seconds started_ago{3725};
    std::optional<nanoseconds> cpu = seconds(10);
    // 1,572,864 bytes is 1.5 times 1,048,576, hence "1.5 MB"; the second figure gives "3.0 MB".
    std::optional<perf::MemorySample> memory = perf::MemorySample{1'572'864, 3 * 1'048'576, 2'000'000};
    int readings = 0;
    std::unique_ptr<PerformanceView> view;
};

// A scroll-test result with the figures the page shows.
inline perf::ScrollMetrics scroll_result(double fps = 59.6, double draw_p95 = 4.2,
                                         double interval_p95 = 16.73) {
    perf::ScrollMetrics result;
    result.fps = fps;
    result.draw_ms.p95 = draw_p95;
    result.present_interval_ms.p95 = interval_p95;
    return result;
}

}  // namespace feature_performance::testing
