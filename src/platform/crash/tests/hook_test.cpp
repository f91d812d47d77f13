#include "platform/crash/hook.h"

#include <pthread.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "base/fatal.h"
#include "platform/crash/report.h"
#include "test_support/temp_dir.h"

namespace platform::crash {
namespace {

namespace fs = std::filesystem;
using ::testing::ExitedWithCode;
using ::testing::MatchesRegex;
using ::testing::Optional;

constexpr const char* kFolderVariable = "TAVIX_TEST_PANIC_FOLDER";

const AppInfo kApp{.version = "0.2.0", .build = "Qt 6.4.2, release", .os = "Debian 12", .home = std::nullopt};

// A death-test child runs the test body again from its start: it finds the
// folder its parent made through the environment instead of making its own.
class PanicHookDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (const char* given = std::getenv(kFolderVariable)) {
            folder_ = given;
            return;
        }
        temp_.emplace();
        folder_ = temp_->path();
        ::setenv(kFolderVariable, folder_.c_str(), 1);
    }
    void TearDown() override {
        if (temp_) ::unsetenv(kFolderVariable);
    }

    // The reports the child left in `crashes`.
    static std::vector<CrashReport> reports_in(const fs::path& crashes) {
        std::vector<CrashReport> out;
        if (!fs::exists(crashes)) return out;
        for (const auto& entry : fs::directory_iterator(crashes)) {
            if (entry.path().extension() != ".json") continue;
            auto report = CrashReport::from_json(test_support::read_text(entry.path()));
            EXPECT_TRUE(report) << entry.path();
            if (report) out.push_back(std::move(*report));
        }
        return out;
    }

    std::optional<test_support::TempDir> temp_;
    fs::path folder_;
};

[[noreturn]] void fatal_boom() {
    base::fatal("boom");
}
constexpr unsigned kFatalBoomLine = __LINE__ - 2;

void throw_runtime_error() {
    throw std::runtime_error("thrown boom");
}
// An exception that meets a noexcept frame is never caught: terminate runs at once.
void call_without_catching(void (*work)()) noexcept {
    work();
}

void throw_on_thread(const char* name, void (*work)()) {
    std::thread([name, work] {
        if (name != nullptr) ::pthread_setname_np(::pthread_self(), name);
        work();
    }).join();
}

// The place of every panic is named from the source tree on: the caller of base::fatal, or the terminate
// handler for an exception nothing caught, whose throw the runtime does not place.
TEST_F(PanicHookDeathTest, EveryPanicWritesOnePanicReportWithItsPlaceAndEndsWithThePanicExitCode) {
    const std::string fatal_place =
        "src/platform/crash/tests/hook_test\\.cpp:" + std::to_string(kFatalBoomLine) + ":[1-9][0-9]*";
    const std::string terminate_place = "src/platform/crash/hook\\.cpp:[1-9][0-9]*:[1-9][0-9]*";
    struct Case {
        const char* name;
        void (*panic)();
        std::string message;
        std::string thread;
        std::string place;           // a pattern
        std::string first_line_end;  // what the first log line ends in after the place
    };
    const Case cases[] = {
        {"fatal on the main thread", &fatal_boom, "boom", "main", fatal_place, ":\\\\nboom"},
        {"uncaught exception on the main thread", [] { call_without_catching(&throw_runtime_error); },
         "thrown boom", "main", terminate_place, ":\\\\nthrown boom"},
        {"uncaught exception on a named thread",
         [] { throw_on_thread("crash-worker", &throw_runtime_error); }, "thrown boom", "crash-worker",
         terminate_place, ":\\\\nthrown boom"},
        {"non-text exception on an unnamed thread", [] { throw_on_thread(nullptr, [] { throw 42; }); },
         "panic with a non-text payload", "unnamed", terminate_place, "\n"},
    };
    for (const auto& c : cases) {
        const fs::path crashes = folder_ / c.name;
        EXPECT_EXIT(
            {
                install_panic_hook(crashes, kApp);
                c.panic();
            },
            ExitedWithCode(base::kPanicExitCode),
            "ERROR platform::crash::hook: panicked at " + c.place + c.first_line_end +
                ".*saved a crash report.*fatal: " + c.message)
            << c.name;
        const std::vector<CrashReport> reports = reports_in(crashes);
        ASSERT_EQ(reports.size(), 1u) << c.name;
        const CrashReport& report = reports[0];
        EXPECT_EQ(report.kind, "panic") << c.name;
        EXPECT_EQ(report.message, c.message) << c.name;
        EXPECT_EQ(report.thread, c.thread) << c.name;
        EXPECT_EQ(report.version, "0.2.0") << c.name;
        EXPECT_THAT(report.location, Optional(MatchesRegex(c.place))) << c.name;
        EXPECT_FALSE(report.time.empty()) << c.name;
        EXPECT_FALSE(report.frames.empty()) << c.name;
        // Named as the place is, whatever folder the build sits in: from the source tree on, or by the file's
        // name alone for a file outside it (a system header).
        for (const Frame& frame : report.frames) {
            if (!frame.file) continue;
            EXPECT_TRUE(frame.file->starts_with("src/") || !frame.file->contains('/'))
                << c.name << ": " << *frame.file;
        }
    }
}

TEST_F(PanicHookDeathTest, AFailedSaveIsLoggedAndThePreviousHandlerStillRuns) {
    test_support::write_text(folder_ / "file", "x");
    EXPECT_EXIT(
        {
            install_panic_hook(folder_ / "file" / "crashes", kApp);
            base::fatal("boom");
        },
        ExitedWithCode(base::kPanicExitCode), "panicked.*boom.*could not save the crash report.*fatal: boom");
}

TEST_F(PanicHookDeathTest, AFollowUpPanicMakesNoSecondReport) {
    const fs::path crashes = folder_ / "crashes";
    EXPECT_EXIT(
        {
            install_panic_hook(crashes, kApp);
            // Before any report is saved the follow-up text is a panic like any other.
            crash_panic_hook(PanicInfo{.payload = "panic in a destructor during cleanup"});
            crash_panic_hook(PanicInfo{.payload = "panic in a destructor during cleanup"});
            std::_Exit(base::kPanicExitCode);
        },
        ExitedWithCode(base::kPanicExitCode), "saved a crash report");
    const std::vector<CrashReport> reports = reports_in(crashes);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, "panic in a destructor during cleanup");
}

}  // namespace
}  // namespace platform::crash
