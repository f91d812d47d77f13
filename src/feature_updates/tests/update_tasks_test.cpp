/*
 * Exercises the timed and background side of the model: the check schedule, progress on its way to
 * the state, and results that arrive after their model is gone. Time is virtual and background
 * jobs run by hand. The act helper also finishes the work it causes, whereas a bare
 * framework::update leaves the check waiting in the executor, which the last two tests use to stop
 * halfway.
 */
#include <gtest/gtest.h>

#include "feature_updates/tests/updates_fixture.h"
#include "feature_updates/update_tasks.h"

namespace feature_updates::testing {
namespace {

using namespace std::chrono_literals;
using S = UpdateState;

// The first check falls at 5 s and the next at 5 + 14400 = 14405 s. The manual check makes the
// count 2, which still holds at 14404 s and becomes 3 one second later, so the manual check did
// not push the schedule back.
TEST_F(UpdatesTest, TheStartTaskChecksAfterFiveSecondsThenEveryFourHours) {
    make();
    act([](Updates& u) { u.start(); });
    advance(4s);
    EXPECT_EQ(checker->checks(), 0);
    advance(1s);
    EXPECT_EQ(checker->checks(), 1);
    act([](Updates& u) { u.check(false); });  // another check does not move the schedule
    advance(14399s);
    EXPECT_EQ(checker->checks(), 2);
    advance(1s);
    EXPECT_EQ(checker->checks(), 3);
    advance(14400s);
    EXPECT_EQ(checker->checks(), 4);

    act([](Updates& u) { u.start(); });  // a second start replaces the first schedule
    advance(5s);
    EXPECT_EQ(checker->checks(), 5);
    // Two timers would be waiting here if the first schedule had survived the second start.
    EXPECT_EQ(time.pending_timers(), 1U);
}

TEST_F(UpdatesTest, DownloadProgressReachesTheStateOncePerChange) {
    struct Case {
        const char* what;
        std::vector<std::optional<int>> reports;
        std::vector<S> shown;  // after Downloading at 0
    };
    // In the first case the reads add up to 300, 600, 900 and 1000 of 1000 bytes, and the final
    // empty read repeats 100 without a new state. Three unknown reports collapse into one state.
    // An empty body only repeats the initial 0, so Ready follows directly.
    const std::vector<Case> cases{
        {"a known size read in 300, 300, 300, 100 and 0 bytes",
         {30, 60, 90, 100, 100},
         {{S::Downloading{"0.3.0", 30}},
          {S::Downloading{"0.3.0", 60}},
          {S::Downloading{"0.3.0", 90}},
          {S::Downloading{"0.3.0", 100}},
          {S::Ready{"0.3.0"}}}},
        {"an unknown size",
         {std::nullopt, std::nullopt, std::nullopt},
         {{S::Downloading{"0.3.0", std::nullopt}}, {S::Ready{"0.3.0"}}}},
        {"an empty body of known size", {0, 0}, {{S::Ready{"0.3.0"}}}},
    };
    for (const auto& c : cases) {
        make();
        auto r = release();
        r->set_reports(c.reports);
        checker->answer(r);
        std::vector<S> seen;
        auto watch = framework::observe(*updates, [&] { seen.push_back(state()); });
        act([](Updates& u) { u.check(true); });
        ASSERT_FALSE(seen.empty()) << c.what;
        // The first notification is already Downloading at 0, so a check(true) that finds a
        // release shows observers no Checking state.
        EXPECT_EQ(seen.front(), (S{S::Downloading{"0.3.0", 0}})) << c.what;
        EXPECT_EQ(std::vector<S>(seen.begin() + 1, seen.end()), c.shown) << c.what;
        updates.reset();
    }
}

// Each value is compared with the last one only, which starts as 0. Both leading zeros are
// dropped, 7 is sent, the first unknown is sent and its repeat dropped, then 7 counts as a change
// again and 100 goes out once.
TEST(ProgressDedupeTest, SendsOnlyChangesStartingFromZero) {
    std::vector<std::optional<std::uint8_t>> sent;
    ProgressDedupe dedupe([&](std::optional<std::uint8_t> p) { sent.push_back(p); });
    for (const std::optional<int> p :
         {std::optional<int>(0), std::optional<int>(0), std::optional<int>(7), std::optional<int>(),
          std::optional<int>(), std::optional<int>(7), std::optional<int>(100), std::optional<int>(100)})
        dedupe(p);
    EXPECT_EQ(sent, (std::vector<std::optional<std::uint8_t>>{7, std::nullopt, 7, 100}));
}

TEST_F(UpdatesTest, AModelReleasedMidDownloadAppliesAndLogsNothing) {
    make();
    auto r = release();
    r->set_reports({50, 100});
    checker->answer(r);
    framework::update([&] { updates->check(true); });
    // Running just this job and then the main thread stops the model between the check and the
    // download, with the download queued but not begun.
    background->run_one();  // the check
    ASSERT_TRUE(framework::run_until_idle());
    ASSERT_TRUE(state().is<S::Downloading>());
    ASSERT_EQ(background->pending(), 1U);
    updates.reset();

    // Capture starts after the model is gone, so only what the orphaned download causes could
    // appear in it.
    platform::log::Capture log;
    background->run_all();  // the download runs to its end
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(r->downloads(), 1);
    EXPECT_TRUE(log.events().empty());
}

TEST_F(UpdatesTest, AResultOfADroppedTaskIsNotApplied) {
    make();
    checker->answer(release());
    framework::update([&] { updates->check(true); });
    background->run_one();                           // its result is now on its way to the main thread
    // If this call replaced the running check, the result already on its way would be discarded
    // and the state would not reach Downloading.
    framework::update([&] { updates->require(); });  // busy: the check stays, so the result counts
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_TRUE(state().is<S::Downloading>());

    // A retry timer replaced before it fires never checks.
    updates.reset();
    make();
    // Counting from here keeps earlier checks out of the comparison. The replaced timer would have
    // fired at 10 s; the one that remains fires at 20 s.
    const int before = checker->checks();
    framework::update([&] {
        updates->schedule_retry(10s);
        updates->schedule_retry(20s);
    });
    advance(10s);
    EXPECT_EQ(checker->checks(), before);
    advance(10s);
    EXPECT_EQ(checker->checks(), before + 1);
}

}  // namespace
}  // namespace feature_updates::testing
