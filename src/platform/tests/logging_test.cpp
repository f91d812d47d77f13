/*
 * Drives init_logging and the queue behind a log writer, using files in temporary folders and a
 * time set by the test. The tests that read files follow one path: FakeUtc builds the set-up,
 * init_logging returns a guard, lines are logged, and the guard is released or destroyed before
 * lines_of or messages_of reads the result. Events that reach no file are seen through
 * log::Capture, which has to exist before they are raised. The queue is tested with a sink the
 * test can hold shut, so how full it is does not depend on thread timing.
 */
#include "platform/logging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/log.h"
#include "platform/log_capture.h"
#include "platform/log_daily_file.h"
#include "platform/log_writer.h"
#include "platform/tests/folder_names.h"
#include "test_support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using log::Level;

sys_days day_of(int y, unsigned m, unsigned d) {
    return sys_days{year{y} / month{m} / day{d}};
}

// Splits the file at its newlines and leaves them out, so an empty file gives no lines. It counts
// on a newline after each line, the last included.
std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> lines;
    std::string text = test_support::read_text(file);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The message part of each line ("tavix: starting").
std::vector<std::string> messages_of(const fs::path& file) {
    std::vector<std::string> messages;
    // The prefix is 34 characters wide: 27 for 2025-01-31T23:59:59.000000Z, a space, the level
    // right-aligned in five, and a space. INFO and DEBUG therefore both leave the target at index
    // 34.
    for (const std::string& line : lines_of(file)) messages.push_back(line.substr(34));
    return messages;
}

// The clock given to the set-up reads `now` through this object, so a test moves time by changing
// `now`, even after init_logging. The object must keep its address and outlive the guard, so it is
// declared first.
struct FakeUtc {
    system_clock::time_point now = day_of(2025, 1, 31) + hours{12};
    LogSetup setup(const fs::path& dir, std::optional<std::string> filter = std::nullopt) {
        return LogSetup{.dir = dir, .filter = std::move(filter), .clock = [this] { return now; }};
    }
};

TEST(LoggingTest, LinesGoToTheFileOfTheirUtcDay) {
    test_support::TempDir temp;
    FakeUtc clock;
    // One second before midnight: the second added below gives 2025-02-01 00:00:00, which moves
    // the next line to a new file.
    clock.now = day_of(2025, 1, 31) + hours{23} + minutes{59} + seconds{59};
    LogGuard guard = init_logging(clock.setup(temp / "logs"));
    ASSERT_TRUE(guard.writes_file());
    log::info("tavix", "before midnight");
    clock.now += seconds{1};
    log::info("tavix", "after midnight");
    log::info("tavix", "same new day");
    guard.release();
    log::info("tavix", "after release");

    EXPECT_EQ(names_in(temp / "logs"),
              (std::vector<std::string>{"tavix.2025-01-31.log", "tavix.2025-02-01.log"}));
    EXPECT_EQ(lines_of(temp / "logs" / "tavix.2025-01-31.log"),
              std::vector<std::string>{"2025-01-31T23:59:59.000000Z  INFO tavix: before midnight"});
    EXPECT_EQ(messages_of(temp / "logs" / "tavix.2025-02-01.log"),
              (std::vector<std::string>{"tavix: after midnight", "tavix: same new day"}));
}

TEST(LoggingTest, OpeningADayKeepsSevenLogFiles) {
    const std::vector<std::string> week = {
        "tavix.2025-01-01.log", "tavix.2025-01-02.log", "tavix.2025-01-03.log", "tavix.2025-01-04.log",
        "tavix.2025-01-05.log", "tavix.2025-01-06.log", "tavix.2025-01-07.log"};
    // Takes its lists by value, so `week` stays unchanged, and sorts because the result is
    // compared as an ordered list. With zero-padded dates, name order is also date order.
    const auto plus = [](std::vector<std::string> names, std::vector<std::string> more) {
        names.insert(names.end(), more.begin(), more.end());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto without_first = [](std::vector<std::string> names, std::size_t n) {
        return std::vector<std::string>(names.begin() + static_cast<long>(n), names.end());
    };
    // The limit of seven includes the day being opened, so at most six older files stay. With the
    // two files of December 2024 added, nine old ones are there: those two and 2025-01-01 go,
    // 01-02 to 01-07 stay, and 01-08 makes seven.
    const struct {
        std::string name;
        std::vector<std::string> before;  // made in this (date) order, so the first is the oldest
        std::vector<std::string> after;   // after a start on 2025-01-08
    } cases[] = {
        {"an eighth day removes the oldest", week, plus(without_first(week, 1), {"tavix.2025-01-08.log"})},
        {"a second start of a day keeps six others", plus(week, {"tavix.2025-01-08.log"}),
         plus(without_first(week, 1), {"tavix.2025-01-08.log"})},
        {"ten old files come down to six", plus(week, {"tavix.2024-12-29.log", "tavix.2024-12-30.log"}),
         plus(without_first(week, 1), {"tavix.2025-01-08.log"})},
        {"other names are not counted", plus({"other.log", "tavix.notes", "tavix.old.log.gz"}, {"tavix.log"}),
         plus({"other.log", "tavix.notes", "tavix.old.log.gz"}, {"tavix.log", "tavix.2025-01-08.log"})},
        {"a few files stay", {"tavix.2025-01-06.log"}, {"tavix.2025-01-06.log", "tavix.2025-01-08.log"}},
    };
    for (const auto& c : cases) {
        test_support::TempDir temp;
        for (const std::string& name : c.before) test_support::write_text(temp / name, "old\n");
        FakeUtc clock;
        clock.now = day_of(2025, 1, 8) + hours{9};
        LogGuard guard = init_logging(clock.setup(temp.path()));
        // Nothing is logged here: the start alone has to create the day's file and remove old
        // ones.
        guard.release();
        EXPECT_EQ(names_in(temp.path()), c.after) << c.name;
    }
}

TEST(LoggingTest, ALaterRunOfTheSameDayAppends) {
    test_support::TempDir temp;
    FakeUtc clock;
    for (const std::string message : {"first run", "second run"}) {
        // The guard ends with each pass, so one run is over before the next begins. The clock
        // lives outside the loop, and the second run starts at 12:01 of the same day.
        LogGuard guard = init_logging(clock.setup(temp.path()));
        log::info("tavix", "starting");
        log::info("tavix", message);
        clock.now += minutes{1};
    }
    EXPECT_EQ(messages_of(temp / "tavix.2025-01-31.log"),
              (std::vector<std::string>{"tavix: starting", "tavix: first run", "tavix: starting",
                                        "tavix: second run"}));
}

TEST(LoggingTest, TheFilterDecidesWhatIsWritten) {
    // Without a filter, info and above are written, and a filter that does not parse counts as
    // none. In `warn,tavix=debug` the entry for tavix overrides the general level: its debug line
    // passes and its trace line does not.
    const struct {
        std::optional<std::string> filter;
        std::vector<std::string> written;
    } cases[] = {
        {std::nullopt, {"tavix: info", "platform::settings: warn"}},
        {"not a filter!", {"tavix: info", "platform::settings: warn"}},
        {"warn,tavix=debug", {"tavix: debug", "tavix: info", "platform::settings: warn"}},
        {"error", {}},
    };
    for (const auto& c : cases) {
        test_support::TempDir temp;
        FakeUtc clock;
        {
            LogGuard guard = init_logging(clock.setup(temp.path(), c.filter));
            log::trace("tavix", "trace");
            log::debug("tavix", "debug");
            log::info("tavix", "info");
            log::warn("platform::settings", "warn");
        }
        EXPECT_EQ(messages_of(temp / "tavix.2025-01-31.log"), c.written) << c.filter.value_or("<unset>");
    }
}

TEST(LoggingTest, WithoutAFileTheRunGoesOnAndSaysWhy) {
    const struct {
        std::string name;
        // Puts an obstacle in place and returns the folder to log to. The third obstacle has the
        // file name of FakeUtc's starting day, so the folder is usable and opening the file is
        // what fails.
        std::function<fs::path(const fs::path&)> prepare;
        std::string error_start;
    } cases[] = {
        {"the folder is a file",
         [](const fs::path& temp) {
             test_support::write_text(temp / "logs", "x");
             return temp / "logs";
         },
         "logging without a file: creating the log folder: "},
        {"a parent is a file",
         [](const fs::path& temp) {
             test_support::write_text(temp / "data", "x");
             return temp / "data" / "logs";
         },
         "logging without a file: creating the log folder: "},
        {"the day's file is a folder",
         [](const fs::path& temp) {
             fs::create_directories(temp / "logs" / "tavix.2025-01-31.log");
             return temp / "logs";
         },
         "logging without a file: opening the log file: "},
    };
    for (const auto& c : cases) {
        test_support::TempDir temp;
        const fs::path dir = c.prepare(temp.path());
        // Capturing starts before init_logging, since the warning is raised inside it.
        log::Capture capture;
        FakeUtc clock;
        LogGuard guard = init_logging(clock.setup(dir));
        EXPECT_FALSE(guard.writes_file()) << c.name;
        log::info("tavix", "starting");  // goes nowhere, and nothing breaks

        const auto warnings = capture.events();
        ASSERT_FALSE(warnings.empty()) << c.name;
        EXPECT_EQ(warnings[0].level, Level::Warn);
        EXPECT_EQ(warnings[0].target, "platform::logging");
        EXPECT_TRUE(warnings[0].message.starts_with(c.error_start)) << warnings[0].message;
        EXPECT_EQ(warnings[0].field("dir"), dir.string());
    }
}

TEST(LoggingTest, OnlyTheFirstSetUpReceivesEvents) {
    test_support::TempDir temp;
    FakeUtc clock;
    LogGuard first = init_logging(clock.setup(temp / "a"));
    LogGuard second = init_logging(clock.setup(temp / "b"));
    EXPECT_TRUE(first.writes_file());
    EXPECT_FALSE(second.writes_file());
    log::info("tavix", "once");
    // Releasing the guard that receives nothing must not disconnect the first.
    second.release();
    log::info("tavix", "still the first");
    first.release();
    EXPECT_EQ(messages_of(temp / "a" / "tavix.2025-01-31.log"),
              (std::vector<std::string>{"tavix: once", "tavix: still the first"}));
}

TEST(LoggingTest, EveryThreadsLinesArriveWhole) {
    test_support::TempDir temp;
    FakeUtc clock;
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    {
        LogGuard guard = init_logging(clock.setup(temp.path()));
        log::Capture capture;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i) log::info("tavix", "line", {{"thread", t}, {"i", i}});
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(capture.with_message("line").size(), std::size_t{kThreads * kLines});
    }
    const auto lines = lines_of(temp / "tavix.2025-01-31.log");
    ASSERT_EQ(lines.size(), std::size_t{kThreads * kLines});
    for (int t = 0; t < kThreads; ++t) {
        // Each thread's own lines keep their order.
        int next = 0;
        // The fields end the line in the order given, so the text after `thread=2 i=` is just the
        // line's number. A lost, swapped or mixed line of this thread breaks the count below.
        const std::string mark = "thread=" + std::to_string(t) + " i=";
        for (const std::string& line : lines) {
            const std::size_t at = line.find(mark);
            if (at == std::string::npos) continue;
            EXPECT_EQ(line.substr(at + mark.size()), std::to_string(next++));
        }
        EXPECT_EQ(next, kLines);
    }
}

// A sink whose first write waits until the test opens the gate.
class GatedSink final : public log::LineSink {
public:
    // Shared between test and sink, because the writer takes ownership of the sink. `mutex` guards
    // the other members.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        // Stays true once set, so later writes pass without waiting.
        bool open = false;
        std::vector<std::string> lines;
    };
    explicit GatedSink(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void write(system_clock::time_point, std::string_view line) override {
        std::unique_lock lock(state_->mutex);
        state_->entered = true;
        state_->changed.notify_all();
        // Waiting gives up the mutex, which lets the test see `entered` and set `open` while the
        // write is held.
        state_->changed.wait(lock, [&] { return state_->open; });
        state_->lines.emplace_back(line);
    }

private:
    std::shared_ptr<State> state_;
};

TEST(LogWriterTest, AFullQueueDropsNewLinesAndNeverBlocks) {
    auto state = std::make_shared<GatedSink::State>();
    log::LogWriter writer(std::make_unique<GatedSink>(state), 4);
    ASSERT_TRUE(writer.post(system_clock::now(), "0"));
    {
        // The writer thread holds line 0 in the sink; the queue itself is empty.
        std::unique_lock lock(state->mutex);
        ASSERT_TRUE(state->changed.wait_for(lock, seconds{30}, [&] { return state->entered; }));
    }
    std::vector<bool> accepted;
    for (int i = 1; i <= 10; ++i) accepted.push_back(writer.post(system_clock::now(), std::to_string(i)));
    EXPECT_EQ(accepted,
              (std::vector<bool>{true, true, true, true, false, false, false, false, false, false}));
    {
        // Changed under the mutex so that the sink cannot miss it between testing `open` and
        // starting to wait. The lock is given up before stop, because the sink needs it to finish.
        std::lock_guard lock(state->mutex);
        state->open = true;
    }
    state->changed.notify_all();
    // Lines already accepted are still written while stopping, as the final list shows; later
    // posts are refused.
    writer.stop(seconds{30});
    EXPECT_FALSE(writer.post(system_clock::now(), "after stop"));
    std::lock_guard lock(state->mutex);
    EXPECT_EQ(state->lines, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST(LogFileNameTest, NamesCarryTheUtcDate) {
    EXPECT_EQ(log::log_file_name(day_of(2025, 1, 31)), "tavix.2025-01-31.log");
    // Years are padded to four digits, so 999 becomes 0999.
    EXPECT_EQ(log::log_file_name(day_of(999, 12, 1)), "tavix.0999-12-01.log");
}

}  // namespace
}  // namespace platform
