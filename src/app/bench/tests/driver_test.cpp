/*
 * Plays whole benchmark runs against a fake window, a hand-moved clock and a private journal, then
 * judges them by the strings the window was asked to quit with and by the report file. A test
 * starts a run with start_run, then moves time and draws frames with play, or does the two apart
 * with time.advance and window->frame. Keeping them apart matters: time that passes with no frame
 * is how the tests reach the driver's deadlines. An empty quit string means the run succeeded.
 */
#include "app/bench/driver.h"

#include <gtest/gtest.h>

#include "fake_window.h"
#include "platform/log_capture.h"
#include "test_support/fake_time.h"
#include "test_support/temp_dir.h"

namespace app::bench::testing {
namespace {

using namespace std::chrono_literals;

class DriverTest : public ::testing::Test {
protected:
    // Uses `window` and `out` as they stand at the call, so a test sets them first. The count and
    // top callbacks read the fixture's fields each time, so `rows` and `top_row` may change during
    // a run. The new run is started before emplace destroys the previous one.
    void start_run(perf::Scenario scenario, double seconds = 1.0) {
        const BenchRequest request{
            .scenario = scenario, .out = out, .seconds = seconds, .speed_px_per_s = 3000};
        run.emplace(start(request, {.app_version = "0.2.0", .framework = "Qt 6"}, time.now(),
                          {.count = [this] { return rows; }, .top = [this] { return top_row; }}, window,
                          {.clock = &time, .timers = &time, .journal = &journal}));
    }
    // Frames 16 ms apart for `span`, or until the run quit.
    void play(std::chrono::nanoseconds span) {
        // Time moves before each frame, and a span that is no multiple of 16 ms is rounded up:
        // 2100 ms gives 132 frames and 2112 ms.
        for (auto passed = 0ns; passed < span && window->quits.empty(); passed += 16ms) {
            time.advance(16ms);
            window->frame(time.now());
        }
    }
    [[nodiscard]] std::string report() const { return test_support::read_text(out); }

    // The order of these members matters: `out` is built from `dir`, and the window keeps a
    // reference to `journal`. `run` comes last so that it is destroyed first, while what its
    // callbacks read still exists.
    test_support::TempDir dir;
    std::filesystem::path out = dir / "bench.json";
    test_support::FakeTime time;
    perf::FrameJournal journal{512};
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>(journal);
    std::uint64_t rows = 10000;
    std::uint64_t top_row = 9990;
    std::optional<BenchRun> run;
};

TEST_F(DriverTest, AWindowThatNeverPresentsFailsTheRunAfterThirtySecondsWithoutAReport) {
    // Without an earlier file here, the check after the start would pass even if nothing were
    // removed.
    test_support::write_text(out, "{\"an earlier\": \"report\"}");
    platform::log::Capture log;
    start_run(perf::Scenario::Startup);
    EXPECT_FALSE(std::filesystem::exists(out));  // removed at the start, whatever comes
    // Stays just short of the 30 s limit; the 2 s that follow bring the total to 31 s.
    time.advance(29s);
    EXPECT_TRUE(window->quits.empty());
    time.advance(2s);
    ASSERT_EQ(window->quits, std::vector<std::string>{"benchmark failed: no frame was presented in 30s"});
    EXPECT_TRUE(log.has(platform::log::Level::Error, "tavix::bench",
                        "benchmark failed: no frame was presented in 30s"));
    EXPECT_FALSE(std::filesystem::exists(out));
    // A run that fails must switch the journal off too, not only one that ends well.
    EXPECT_FALSE(journal.is_on());
}

TEST_F(DriverTest, EachScenarioFillsOnlyItsOwnSection) {
    struct Case {
        perf::Scenario scenario;
        const char* filled;
        std::vector<const char*> null;
    };
    const Case cases[] = {
        {perf::Scenario::Startup, "\"startup\": {", {"\"idle\": null", "\"scroll\": null"}},
        {perf::Scenario::Idle, "\"idle\": {", {"\"startup\": null", "\"scroll\": null"}},
        {perf::Scenario::Scroll, "\"scroll\": {", {"\"startup\": null", "\"idle\": null"}},
    };
    for (const Case& c : cases) {
        // Each case needs a new window: `quits` is never emptied, and play draws nothing once it
        // holds an entry.
        window = std::make_shared<FakeWindow>(journal);
        start_run(c.scenario);
        // 40 s is only a ceiling, as play returns at the first quit.
        play(40s);
        ASSERT_EQ(window->quits, std::vector<std::string>{""}) << c.filled;
        const std::string text = report();
        EXPECT_TRUE(text.contains(c.filled)) << text;
        for (const char* null : c.null) EXPECT_TRUE(text.contains(null)) << text;
        EXPECT_TRUE(text.contains("\"window_left_front\": false")) << text;
        // Comes from the 20 ms refresh interval the fake window writes into each drawn frame (1000
        // / 20 = 50), not from the 16 ms between frames, which would give 62.5.
        EXPECT_TRUE(text.contains("\"display_refresh_hz\": 50.0")) << text;
    }
}

TEST_F(DriverTest, TheStartupReportTimesTheFirstPresentAndSamplesASecondLater) {
    start_run(perf::Scenario::Startup);
    time.advance(100ms);
    window->frame(time.now());
    // 999 ms after the present the run must still be waiting; 10 ms more make 1009 ms, past the
    // full second.
    time.advance(999ms);
    EXPECT_TRUE(window->quits.empty());
    time.advance(10ms);
    ASSERT_EQ(window->quits.size(), 1u);
    EXPECT_TRUE(report().contains("\"first_frame_since_main_ms\": 100.0")) << report();
}

TEST_F(DriverTest, LeavingTheFrontCountsOnlyFromTheFirstPresent) {
    struct Case {
        const char* name;
        // Runs before the first frame; `after_first` runs 5 ms after that frame, once the run has
        // noticed it.
        std::function<void(FakeWindow&)> before_first;
        std::function<void(FakeWindow&)> after_first;
        bool left_front;
    };
    // Setting is_active or is_hidden directly changes only what the window answers when asked,
    // while set_front also calls the observer. A window inactive at its first present counts as
    // having left the front, unless its activation follows at once.
    const Case cases[] = {
        {"undisturbed", [](FakeWindow&) {}, [](FakeWindow&) {}, false},
        {"inactive and back before it",
         [](FakeWindow& w) {
             w.set_front(false, false);
             w.set_front(true, false);
         },
         [](FakeWindow&) {}, false},
        {"inactive at it", [](FakeWindow& w) { w.is_active = false; }, [](FakeWindow&) {}, true},
        // On X the window's own activation request comes back as an event, which may follow the frame.
        {"activated just after it", [](FakeWindow& w) { w.is_active = false; },
         [](FakeWindow& w) { w.set_front(true, false); }, false},
        {"minimized at it", [](FakeWindow& w) { w.is_hidden = true; }, [](FakeWindow&) {}, true},
        {"switched away after it", [](FakeWindow&) {}, [](FakeWindow& w) { w.set_front(false, false); },
         true},
    };
    for (const Case& c : cases) {
        window = std::make_shared<FakeWindow>(journal);
        start_run(perf::Scenario::Startup);
        c.before_first(*window);
        time.advance(16ms);
        window->frame(time.now());
        time.advance(5ms);  // the next poll sees the present
        c.after_first(*window);
        // Long enough for the sample a second after the first present, and so for the report.
        time.advance(2s);
        ASSERT_EQ(window->quits.size(), 1u) << c.name;
        EXPECT_TRUE(
            report().contains(c.left_front ? "\"window_left_front\": true" : "\"window_left_front\": false"))
            << c.name;
    }
}

TEST_F(DriverTest, AnEmptyListFailsAfterThirtySeconds) {
    for (const auto scenario : {perf::Scenario::Idle, perf::Scenario::Scroll}) {
        window = std::make_shared<FakeWindow>(journal);
        rows = 0;
        start_run(scenario);
        // Frames keep coming, so the run gets past its first present and it is the empty list that
        // fails it.
        play(40s);
        EXPECT_EQ(window->quits,
                  std::vector<std::string>{"benchmark failed: the messages did not load in 30s"});
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(DriverTest, AClosedWindowFailsTheRunWithItsReason) {
    start_run(perf::Scenario::Idle);
    window->frame(time.now());
    // No observer tells the run of this; it has to ask the window, which it does within the next
    // 10 ms. The end of the expected message is the error from FakeWindow::gone.
    window->closed = true;
    time.advance(10ms);
    EXPECT_EQ(window->quits,
              std::vector<std::string>{
                  "benchmark failed: the window closed after its first frame: window not found"});
}

TEST_F(DriverTest, IdleWithNoSecondsTakesOnlyTheFinalSample) {
    start_run(perf::Scenario::Idle, 0.0);
    // Zero is a valid length, unlike the negative one refused further down, so the run must still
    // end without an error and write its report.
    play(4s);
    ASSERT_EQ(window->quits, std::vector<std::string>{""});
    EXPECT_TRUE(report().contains("\"seconds\": 0.0,")) << report();
}

TEST_F(DriverTest, ScrollReportsTheMeasuredScroll) {
    start_run(perf::Scenario::Scroll, 2.0);
    play(10s);
    ASSERT_EQ(window->quits, std::vector<std::string>{""});
    const std::string text = report();
    // This is `rows`, read through the count callback.
    EXPECT_TRUE(text.contains("\"messages\": 10000,")) << text;
    EXPECT_TRUE(text.contains("\"speed_px_per_s\": 3000.0,")) << text;
    EXPECT_FALSE(window->wheels.empty());
}

TEST_F(DriverTest, ACoveredWindowFailsTheScrollAfterItsDeadline) {
    start_run(perf::Scenario::Scroll, 1.0);
    play(2100ms);  // first frame, the messages and the settle time
    // Time now passes without frames. The scroll steps only at a frame, so it cannot finish, and
    // only the driver's own deadline can end the run.
    time.advance(32s);
    EXPECT_EQ(window->quits, std::vector<std::string>{
                                 "benchmark failed: the scroll did not finish; was the window covered?"});
}

TEST_F(DriverTest, SecondsThatAreNotAFiniteBoundedNumberFailBeforeTheScenario) {
    // NaN needs its own case because every ordering comparison with it is false, so a check for
    // "too small" or "too large" alone lets it through. The last value is finite but above the
    // limit.
    for (const double seconds : {-1.0, std::nan(""), HUGE_VAL, 2 * kMaxSeconds}) {
        window = std::make_shared<FakeWindow>(journal);
        start_run(perf::Scenario::Idle, seconds);
        // No time has passed and no frame was drawn: the refusal comes from the start itself.
        ASSERT_EQ(window->quits.size(), 1u) << seconds;
        EXPECT_TRUE(window->quits[0].starts_with("benchmark failed: --seconds must be")) << window->quits[0];
    }
}

TEST_F(DriverTest, AReportThatCannotBeWrittenFailsTheRun) {
    // A plain file stands where a folder is needed, so creating the folders for the report has to
    // fail.
    test_support::write_text(dir / "file", "");
    out = dir / "file" / "inside" / "bench.json";
    start_run(perf::Scenario::Startup);
    play(3s);
    ASSERT_EQ(window->quits.size(), 1u);
    EXPECT_TRUE(window->quits[0].starts_with("could not write the benchmark report: creating " +
                                             (dir / "file" / "inside").string()))
        << window->quits[0];
}

}  // namespace
}  // namespace app::bench::testing
