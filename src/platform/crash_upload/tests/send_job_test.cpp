/*
 * Checks the sending job end to end: reports are saved to disk, sent to a loopback server or a bad
 * address, and then judged by the log lines and by which files are left. The first test runs the
 * job on the real upload lane, the second calls it directly on the test's own thread.
 */
#include "platform/crash_upload/send_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "loopback_server/server.h"
#include "platform/crash_upload/tests/report_fixture.h"
#include "platform/log_capture.h"
#include "test_support/temp_dir.h"

namespace platform::crash_upload {
namespace {

// Reports saved in `folder`, in the order given.
std::vector<crash::StoredReport> saved(const std::filesystem::path& folder,
                                       std::initializer_list<const char*> messages) {
    std::vector<crash::StoredReport> reports;
    for (const char* message : messages) {
        auto report = testing::panic_report(message);
        auto path = crash::save_crash_report(folder, report);
        // GoogleTest's ASSERT macros need a function returning void, so a failed save is thrown
        // instead.
        if (!path) throw std::runtime_error(path.error().display());
        reports.push_back({*path, std::move(report)});
    }
    return reports;
}

TEST(SendJobTest, OnTheLaneEachReportIsTriedInTurnAndOnlyATakenOneIsDeleted) {
    test_support::TempDir temp;
    loopback_server::Server server;
    // Atomic because the handler runs on the server's threads, not on the test's.
    std::atomic<int> answered = 0;
    server.routes().Post("/crash", [&](const httplib::Request&, httplib::Response& response) {
        // The first request gets 503 and the next one 201, so the second upload also proves that a
        // failure does not end the loop.
        response.status = ++answered == 1 ? 503 : 201;
    });
    const auto reports = saved(temp.path(), {"newest", "older"});
    log::Capture log;
    std::promise<void> done;
    const auto lane = crash_upload_lane();
    EXPECT_EQ(lane, crash_upload_lane()) << "one lane for the process";
    lane->post([&] { send_crash_reports(reports, server.url("/crash"), {}); });
    // The lane runs its jobs in order, so this second job marks the end of the first. The captured
    // locals must stay alive until then, which the wait below ensures.
    lane->post([&] { done.set_value(); });
    done.get_future().wait();

    std::vector<std::pair<log::Level, std::string>> lines;
    for (const auto& event : log.events()) {
        // Filtering by target keeps log lines from other code out of the exact comparison.
        if (event.target == kCrashReportsTarget) lines.emplace_back(event.level, event.message);
    }
    EXPECT_EQ(
        lines,
        (std::vector<std::pair<log::Level, std::string>>{
            {log::Level::Warn,
             "could not send a crash report: the crash report endpoint answered 503 Service Unavailable"},
            {log::Level::Info, "sent a crash report"}}));
    // The id must be that of the second report, the one answered with 201.
    EXPECT_EQ(log.with_message("sent a crash report").at(0).field("id"), reports[1].report.id);
    EXPECT_TRUE(std::filesystem::exists(reports[0].path));
    EXPECT_FALSE(std::filesystem::exists(reports[1].path));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, reports[0].report.to_compact_json()) << "newest first";
}

TEST(SendJobTest, AnUnreachableEndpointKeepsEveryFileAndSaysWhy) {
    test_support::TempDir temp;
    const auto reports = saved(temp.path(), {"a", "b"});
    log::Capture log;
    send_crash_reports(reports, "not a url", {});
    const auto warnings = log.events();
    // Two warnings for two reports: each one is tried even though the first has already failed.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].message,
              "could not send a crash report: could not reach the crash report endpoint: the address is not "
              "a valid URL");
    for (const auto& report : reports) EXPECT_TRUE(std::filesystem::exists(report.path));
}

}  // namespace
}  // namespace platform::crash_upload
