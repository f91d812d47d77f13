/*
 * Checks the frame journal, a ring that drops its oldest records when full, and the collectors
 * that read it. A collector remembers how far it has read, so the tests append, collect and
 * compare what was gathered, including after drops, across windows and from another thread.
 * Presents carry small millisecond stamps that serve as their identity.
 */
#include "perf/frame_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace perf {
namespace {

using namespace std::chrono_literals;

constexpr WindowId kWindow = 1;
constexpr WindowId kOther = 2;

PresentedFrame present(WindowId window, int ms) {
    return {.window = window, .at = Instant{} + std::chrono::milliseconds(ms)};
}

std::vector<int> present_ms(const FrameCollector& collector) {
    std::vector<int> ms;
    for (const Instant at : collector.presents())
        ms.push_back(
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(at - Instant{}).count()));
    return ms;
}

TEST(FrameJournalTest, SkipsWhatWasSeenAmongTheRecordsTheRingStillHolds) {
    struct Case {
        const char* name;
        std::uint64_t total;
        std::size_t kept;
        std::uint64_t seen;
        std::size_t skip;
    };
    // With 100 records in total and 8 kept, the ring holds numbers 92 to 99. A reader that has
    // seen 95 skips 92, 93 and 94, hence 3; one that has seen 50 skips nothing. The result never
    // exceeds the number kept.
    const Case cases[] = {
        {"nothing new", 10, 10, 10, 10},
        {"all new", 10, 10, 0, 0},
        {"some new", 10, 10, 7, 7},
        {"ring dropped records never seen", 100, 8, 50, 0},
        {"ring dropped some seen ones", 100, 8, 95, 3},
        {"everything seen after a drop", 100, 8, 100, 8},
        {"seen beyond the total is capped", 10, 4, 20, 4},
        {"more kept than the total", 3, 8, 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(records_to_skip(c.total, c.kept, c.seen), c.skip) << c.name;
}

TEST(FrameJournalTest, CollectsOnlyItsWindowsRecordsSinceItsCreation) {
    FrameJournal journal(16);
    // Switched on by hand, so that the next present is really recorded and only the collector's
    // later start can exclude it.
    journal.switch_on();
    journal.append(present(kWindow, 1));  // before the collector: not counted
    FrameCollector collector(kWindow, journal);
    journal.append(present(kWindow, 2));
    journal.append(present(kOther, 3));
    journal.append(DrawnFrame{.window = kWindow, .refresh_interval = 16'666'667ns});
    journal.append(DrawnFrame{.window = kOther});
    collector.collect();
    EXPECT_EQ(present_ms(collector), std::vector<int>{2});
    ASSERT_EQ(collector.frames().size(), 1u);
    journal.append(present(kWindow, 4));
    collector.collect();
    // A second call with nothing new must not add the same records again.
    collector.collect();
    EXPECT_EQ(present_ms(collector), (std::vector<int>{2, 4}));
    collector.clear();
    EXPECT_TRUE(collector.presents().empty());
    EXPECT_TRUE(collector.frames().empty());
}

TEST(FrameJournalTest, AfterTheRingDroppedRecordsTheCollectorTakesWhatIsLeftOnce) {
    FrameJournal journal(4);
    FrameCollector collector(kWindow, journal);
    journal.append(present(kWindow, 1));
    journal.append(present(kWindow, 2));
    collector.collect();
    // These seven records overrun the four places, leaving 6 to 9. The total is then 9 with 2
    // seen, so nothing left in the ring is skipped.
    for (int ms = 3; ms <= 9; ++ms) journal.append(present(kWindow, ms));
    collector.collect();
    // 3, 4 and 5 were dropped before they were read.
    EXPECT_EQ(present_ms(collector), (std::vector<int>{1, 2, 6, 7, 8, 9}));
    // The ring now holds 7 to 10, of which three were already read, so just one present is added.
    journal.append(present(kWindow, 10));
    collector.collect();
    EXPECT_EQ(present_ms(collector).back(), 10);
    EXPECT_EQ(collector.presents().size(), 7u);
}

TEST(FrameJournalTest, TheProfilerIsLeftOnWhenItWasOnAndRecordsNothingWhenOff) {
    FrameJournal journal(8);
    journal.append(present(kWindow, 1));
    EXPECT_EQ(journal.total(), 0u);
    {
        FrameCollector first(kWindow, journal);
        EXPECT_TRUE(first.switched_on());
        {
            FrameCollector second(kWindow, journal);
            // The journal was already on, so this collector did not switch it on and must leave it
            // on when it goes.
            EXPECT_FALSE(second.switched_on());
        }
        EXPECT_TRUE(journal.is_on());
    }
    EXPECT_FALSE(journal.is_on());
    // Here the switch belongs to someone other than a collector, so the end of `late` must not
    // turn it off.
    journal.switch_on();
    {
        FrameCollector late(kWindow, journal);
    }
    EXPECT_TRUE(journal.is_on());
}

TEST(FrameJournalTest, RefreshRateComesFromTheFirstFrameThatKnowsIt) {
    FrameJournal journal(8);
    FrameCollector collector(kWindow, journal);
    journal.append(DrawnFrame{.window = kWindow});
    journal.append(DrawnFrame{.window = kWindow, .refresh_interval = 10ms});
    journal.append(DrawnFrame{.window = kWindow, .refresh_interval = 20ms});
    collector.collect();
    ASSERT_TRUE(collector.refresh_hz());
    // The first frame has no interval and is passed over; 10 ms gives 100 Hz, and the later 20 ms
    // would have given 50.
    EXPECT_DOUBLE_EQ(*collector.refresh_hz(), 100.0);

    // A zero interval counts as unknown, since no rate can be derived from it.
    FrameJournal zero(8);
    FrameCollector unknown(kWindow, zero);
    zero.append(DrawnFrame{.window = kWindow, .refresh_interval = 0ns});
    unknown.collect();
    EXPECT_FALSE(unknown.refresh_hz());
}

TEST(FrameJournalTest, AppendsFromAnotherThreadReachTheReader) {
    FrameJournal journal(64);
    FrameCollector collector(kWindow, journal);
    std::thread writer([&] {
        for (int ms = 0; ms < 1000; ++ms) journal.append(present(kWindow, ms));
    });
    std::size_t read = 0;
    while (read < 1000) {
        collector.collect();
        // Counts what was appended, not what was collected. The writer can overrun the 64 places
        // between two reads, so waiting for 1000 collected records might never end.
        read = static_cast<std::size_t>(journal.total());
    }
    writer.join();
    // Picks up records that arrived after the loop's last collect. The newest one is still in the
    // ring, so 999 must be last even if earlier ones were lost.
    collector.collect();
    const auto ms = present_ms(collector);
    ASSERT_FALSE(ms.empty());
    EXPECT_EQ(ms.back(), 999);
    EXPECT_TRUE(std::ranges::is_sorted(ms));
}

}  // namespace
}  // namespace perf
