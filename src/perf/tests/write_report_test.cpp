/*
 * Runs the report writer against real folders and compares files and error texts. The two failure
 * tests provoke a system error at a different stage each, creating the folder or opening the file,
 * and check both the outer text and the cause beneath it.
 */
#include "perf/write_report.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "perf/report_json.h"
#include "perf/tests/report_fixture.h"
#include "test_support/temp_dir.h"

namespace perf {
namespace {

namespace fs = std::filesystem;

TEST(WriteReportTest, CreatesMissingFoldersAndReplacesAnEarlierReport) {
    test_support::TempDir dir;
    const auto path = dir / "runs" / "today" / "bench-idle.json";
    // A report of another scenario goes first, so the comparison below fails if the second write
    // does not replace its contents.
    ASSERT_TRUE(write_report(path, testing::sample_report(Scenario::Scroll)));
    const auto idle = testing::sample_report(Scenario::Idle);
    ASSERT_TRUE(write_report(path, idle));
    EXPECT_EQ(test_support::read_text(path), report_json(idle));
}

TEST(WriteReportTest, AFolderThatCannotBeCreatedFailsBeforeWriting) {
    test_support::TempDir dir;
    test_support::write_text(dir / "plain-file", "not a folder");
    // A regular file stands where a folder is needed, so creating "sub" below it fails with
    // ENOTDIR.
    const auto parent = dir / "plain-file" / "sub";
    const auto result = write_report(parent / "report.json", testing::sample_report(Scenario::Startup));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "creating " + parent.string());
    ASSERT_TRUE(result.error().cause);
    EXPECT_EQ(result.error().cause->text, base::system_error_text(ENOTDIR));
    EXPECT_EQ(test_support::read_text(dir / "plain-file"), "not a folder");
}

TEST(WriteReportTest, AFileThatCannotBeWrittenNamesItsPath) {
    test_support::TempDir dir;
    // The target path is itself a folder: its parent exists, so the first stage passes, and
    // opening it for writing gives EISDIR.
    fs::create_directory(dir / "taken");
    const auto result = write_report(dir / "taken", testing::sample_report(Scenario::Startup));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "writing " + (dir / "taken").string());
    ASSERT_TRUE(result.error().cause);
    EXPECT_EQ(result.error().cause->text, base::system_error_text(EISDIR));
}

TEST(WriteReportTest, ABareFileNameIsWrittenInTheCurrentFolder) {
    test_support::TempDir dir;
    const auto previous = fs::current_path();
    fs::current_path(dir.path());
    const auto result = write_report("bench-startup.json", testing::sample_report(Scenario::Startup));
    // The current folder belongs to the whole process and a failed ASSERT returns from the test at
    // once, so it is restored before the result is checked.
    fs::current_path(previous);
    ASSERT_TRUE(result) << result.error().display();
    EXPECT_TRUE(fs::is_regular_file(dir / "bench-startup.json"));
}

}  // namespace
}  // namespace perf
