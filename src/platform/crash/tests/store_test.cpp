/*
 * Runs saving, listing and deleting of crash reports against real files, with a fresh temporary
 * folder per test. A save writes the report's JSON under its id, and a listing reads the folder
 * back while pruning it, so one listing changes what the next one finds. Tests set modification
 * times by hand to control a report's age instead of waiting. Where silence matters, a log capture
 * is opened just before the step under test.
 */
#include "platform/crash/store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log_capture.h"
#include "test_support/temp_dir.h"

namespace platform::crash {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;
using ::testing::HasSubstr;

// The report's id becomes its file name, so tests that save several reports in one folder rely on
// each call yielding a different id.
CrashReport new_report(std::string_view message = "boom") {
    return CrashReport::make(AppInfo{.version = "0.2.0", .build = "b", .os = "o"}, "panic",
                             system_clock::now(), "main", message, std::nullopt, {});
}

// last_write_time takes a file_clock time, so the system_clock value is converted first.
void set_modified(const fs::path& path, system_clock::time_point time) {
    fs::last_write_time(path, std::chrono::file_clock::from_sys(time));
}

// Keeps the order of the listing, so that callers can check the sorting as well as the selection.
std::vector<std::string> messages_of(const std::vector<StoredReport>& listed) {
    std::vector<std::string> out;
    for (const auto& entry : listed) out.push_back(entry.report.message);
    return out;
}

TEST(CrashStoreTest, SaveCreatesTheFolderAndWritesThePrettyReportUnderItsId) {
    test_support::TempDir temp;
    const fs::path folder = temp / "a" / "crashes";
    // A folder that does not exist yet counts as having no reports.
    EXPECT_TRUE(list_crash_reports(folder).empty());

    const CrashReport report = new_report();
    const auto saved = save_crash_report(folder, report);
    ASSERT_TRUE(saved) << saved.error().display();
    EXPECT_EQ(*saved, folder / (report.id + ".json"));
    EXPECT_EQ(test_support::read_text(*saved), report.to_json());
    // A single entry shows that the save left no temporary file beside the report.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::status(*saved).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write)
        << "a crash report is readable by other users";

    const auto listed = list_crash_reports(folder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, *saved);
    EXPECT_EQ(listed[0].report, report);
}

TEST(CrashStoreTest, ListingKeepsTheFiveNewestAndDeletesTheOthers) {
    test_support::TempDir temp;
    const auto now = system_clock::now();
    std::vector<fs::path> paths;
    for (int i = 0; i < 7; ++i) {
        paths.push_back(*save_crash_report(temp.path(), new_report("report " + std::to_string(i))));
        // Ages run from 10 minutes for report 0 down to 4 minutes for report 6, so the order does
        // not depend on how fast the files were written.
        set_modified(paths.back(), now - std::chrono::minutes(10 - i));  // report 6 is the newest
    }
    log::Capture log;
    EXPECT_THAT(messages_of(list_crash_reports(temp.path())),
                ::testing::ElementsAre("report 6", "report 5", "report 4", "report 3", "report 2"));
    // Seven reports against a limit of five: 0 and 1 are the oldest and go, 2 is the oldest one
    // kept.
    EXPECT_FALSE(fs::exists(paths[0]));
    EXPECT_FALSE(fs::exists(paths[1]));
    EXPECT_TRUE(fs::exists(paths[2]));
    EXPECT_TRUE(log.events().empty());
}

TEST(CrashStoreTest, ListingSilentlyDeletesStaleAndBrokenReportsAndLeavesOtherFiles) {
    test_support::TempDir temp;
    const fs::path folder = temp.path();
    const auto now = system_clock::now();
    const fs::path stale = *save_crash_report(folder, new_report("stale"));
    set_modified(stale, now - std::chrono::days(31));
    const fs::path future = *save_crash_report(folder, new_report("future"));
    // A modification time ahead of the clock does not make a report stale.
    set_modified(future, now + std::chrono::days(2));
    const std::string valid = new_report().to_json();
    test_support::write_text(folder / "broken.json", "{not json");
    // Cuts the JSON just before its frames member and closes the object again, so it still parses
    // but lacks a field. The search text depends on the two-space indentation of to_json.
    test_support::write_text(folder / "no-frames.json",
                             valid.substr(0, valid.find(",\n  \"frames\"")) + "\n}");
    // A lone E9 byte is é in Latin-1 but is not valid UTF-8.
    test_support::write_text(folder / "latin1.json", "\xE9t\xE9");
    // These all hold a valid report, so it is their names that spare them: the extension match is
    // case-sensitive, and std::filesystem sees .json as a name without an extension.
    const fs::path left_alone[] = {folder / "notes.txt", folder / "upper.JSON", folder / ".json",
                                   folder / "x.tmp", folder / "dump.dmp"};
    for (const auto& path : left_alone) test_support::write_text(path, valid);

    log::Capture log;
    EXPECT_THAT(messages_of(list_crash_reports(folder, now)), ::testing::ElementsAre("future"));
    for (const char* gone : {"broken.json", "no-frames.json", "latin1.json"}) {
        EXPECT_FALSE(fs::exists(folder / gone)) << gone;
    }
    EXPECT_FALSE(fs::exists(stale));
    for (const auto& path : left_alone) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(log.events().empty());
}

TEST(CrashStoreTest, AReportIsFreshForExactlyThirtyDays) {
    test_support::TempDir temp;
    const auto modified = system_clock::now() - std::chrono::hours(1);
    const fs::path path = *save_crash_report(temp.path(), new_report());
    set_modified(path, modified);
    // An age equal to the limit still counts as fresh. This check has to come first, because the
    // next listing deletes the file.
    EXPECT_EQ(list_crash_reports(temp.path(), modified + kMaxReportAge).size(), 1u);
    EXPECT_TRUE(
        list_crash_reports(temp.path(), modified + kMaxReportAge + std::chrono::nanoseconds(100)).empty());
    EXPECT_FALSE(fs::exists(path));
}

TEST(CrashStoreTest, FailedStepsReturnTheirErrorAndLeaveTheTemporaryFile) {
    test_support::TempDir temp;
    test_support::write_text(temp / "file", "x");
    // A regular file stands where a parent folder is needed, so the folder cannot be created.
    const auto uncreatable = save_crash_report(temp / "file" / "crashes", new_report());
    ASSERT_FALSE(uncreatable);
    EXPECT_THAT(uncreatable.error().display(), HasSubstr("creating"));

    // A folder in the way of the final name makes the rename fail.
    const CrashReport report = new_report();
    test_support::write_text(temp / "crashes" / (report.id + ".json") / "inside", "x");
    const auto unrenamed = save_crash_report(temp / "crashes", report);
    ASSERT_FALSE(unrenamed);
    EXPECT_THAT(unrenamed.error().display(), HasSubstr("renaming"));
    EXPECT_TRUE(fs::exists(temp / "crashes" / (report.id + ".tmp")));
    // Called for its pruning, which has to pass over the .tmp file.
    list_crash_reports(temp / "crashes");
    EXPECT_TRUE(fs::exists(temp / "crashes" / (report.id + ".tmp")));

    CrashReport escaping = new_report();
    // Joined to the folder, this id would name outside.json one level up, so the save has to fail
    // without writing there.
    escaping.id = "../outside";
    EXPECT_FALSE(save_crash_report(temp / "crashes", escaping));
    EXPECT_FALSE(fs::exists(temp / "outside.json"));
}

TEST(CrashStoreTest, DeleteIgnoresAMissingFileAndLogsOtherFailures) {
    test_support::TempDir temp;
    log::Capture log;
    delete_crash_report(temp / "gone.json");
    EXPECT_TRUE(log.events().empty());

    // A plain remove fails on a folder that is not empty, which forces an error other than a
    // missing file.
    test_support::write_text(temp / "folder.json" / "inside", "x");
    delete_crash_report(temp / "folder.json");
    const auto events = log.with_message("could not delete a crash report");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].level, log::Level::Warn);
    EXPECT_EQ(events[0].target, "platform::crash::store");
    EXPECT_EQ(events[0].field("path"), (temp / "folder.json").string());
    EXPECT_TRUE(events[0].field("error").has_value());
}

}  // namespace
}  // namespace platform::crash
