/*
 * Tests how crash reports left from earlier sessions are kept, deleted, offered in a prompt or
 * uploaded, depending on the consent setting, the endpoint and the user's answer. The fixture
 * writes real report files to a temporary folder, hands them to an entity and starts it on a
 * window, then the tests compare files, log lines, open dialogs and emitted consents. Most tests
 * swap the upload lane for an executor that only holds its jobs, so the state before an upload can
 * be checked. One test uses a real lane and a loopback server to see what is sent. Fixture state
 * lives through a whole test, so the looping tests clean up between cases.
 */
#include "feature_crash_reports/crash_reports.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWindow>
#include <atomic>
#include <future>

#include "framework/main_thread.h"
#include "loopback_server/server.h"
#include "platform/crash_upload/tests/report_fixture.h"
#include "platform/log_capture.h"
#include "test_support/temp_dir.h"
#include "ui_kit/dialogs/dialog_stack.h"

namespace feature_crash_reports {
namespace {

using platform::crash::StoredReport;
using platform::log::Level;

constexpr std::string_view kTarget = kCrashReportsTarget;

// Records its jobs, and what the test wanted to know at the moment each was posted.
class HeldJobs final : public framework::Executor {
public:
    void post(framework::Job job) override {
        // The hook runs before the job is stored, so it sees the state exactly as it was when the
        // post was made.
        if (on_post) on_post();
        jobs.push_back(std::move(job));
    }
    void run_all() {
        while (!jobs.empty()) {
            // The job leaves the list before it runs, so a job that posts another can grow the
            // vector safely. The loop then reaches the new one too, in posting order.
            auto job = std::move(jobs.front());
            jobs.erase(jobs.begin());
            job();
        }
    }
    std::function<void()> on_post;
    std::vector<framework::Job> jobs;
};

class CrashReportsTest : public ::testing::Test {
protected:
    // `count` reports saved in the crashes folder, newest first by their messages' numbers.
    std::vector<StoredReport> stored(int count) {
        // With a count of 3 the messages are "crash 3", "crash 2", "crash 1", so index 0 is the
        // newest. A count of 0 gives an empty list and writes no file.
        std::vector<StoredReport> reports;
        for (int n = count; n >= 1; --n) {
            auto report = platform::crash_upload::testing::panic_report("crash " + std::to_string(n));
            auto path = platform::crash::save_crash_report(temp.path(), report);
            // A gtest ASSERT needs a function returning void, so a failed save ends the test by
            // throwing.
            if (!path) throw std::runtime_error(path.error().display());
            reports.push_back({*path, std::move(report)});
        }
        return reports;
    }
    std::unique_ptr<CrashReports> make(std::vector<StoredReport> reports,
                                       std::optional<std::string> endpoint) {
        auto entity = std::make_unique<CrashReports>(std::move(reports), std::move(endpoint), nullptr,
                                                     CrashUploads{jobs, {}});
        // Subscribing before the caller starts the entity means no consent emitted from start
        // onwards is missed. Assigning here also replaces the subscription to the previous case's
        // entity.
        subscription = framework::subscribe<CrashConsent>(
            *entity, [this](const CrashConsent& c) { emitted.push_back(c); });
        return entity;
    }
    void start(CrashReports& entity, CrashConsent setting) {
        framework::update([&] { entity.start(setting, window); });
    }
    ui_kit::dialogs::DialogStack& dialogs() { return ui_kit::dialogs::DialogStack::of(window); }
    // Looks the prompt up by object name and gives null when there is none. A closed prompt that
    // is not yet deleted could still be found, which is why the loops flush deferred deletes.
    CrashPrompt* prompt() { return window.findChild<CrashPrompt*>("crash-prompt"); }
    static bool exists(const StoredReport& stored) { return std::filesystem::exists(stored.path); }

    test_support::TempDir temp;
    QWindow window;
    std::shared_ptr<HeldJobs> jobs = std::make_shared<HeldJobs>();
    std::vector<CrashConsent> emitted;
    // Declared after the vector its callback writes to, so it is destroyed first.
    framework::Subscription subscription;
};

TEST_F(CrashReportsTest, StartGoesBySettingEndpointAndReports) {
    // The flag for kept covers both the files on disk and the entity's own list. Never drops both
    // with or without an endpoint, while Always and Ask keep both when there is nowhere to send.
    struct Case {
        const char* what;
        int reports;
        CrashConsent setting;
        bool endpoint;
        bool logged;
        bool kept;
        bool prompt;
    };
    const Case cases[] = {
        {"none, ask", 0, CrashConsent::Ask, true, false, true, false},
        {"none, always", 0, CrashConsent::Always, true, false, true, false},
        {"none, never", 0, CrashConsent::Never, true, false, true, false},
        {"never without endpoint", 2, CrashConsent::Never, false, true, false, false},
        {"never with endpoint", 2, CrashConsent::Never, true, true, false, false},
        {"always without endpoint", 2, CrashConsent::Always, false, true, true, false},
        {"ask without endpoint", 2, CrashConsent::Ask, false, true, true, false},
        {"ask with endpoint", 2, CrashConsent::Ask, true, true, true, true},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, made before start, so the count of lines is this case's
        // alone.
        platform::log::Capture log;
        const auto reports = stored(c.reports);
        auto entity =
            make(reports, c.endpoint ? std::optional<std::string>("http://127.0.0.1:9/crash") : std::nullopt);
        start(*entity, c.setting);
        const auto lines = log.with_message("crash reports from earlier sessions");
        ASSERT_EQ(lines.size(), c.logged ? 1u : 0u) << c.what;
        if (c.logged) {
            EXPECT_EQ(lines[0].target, kTarget);
            EXPECT_EQ(lines[0].level, Level::Info);
            EXPECT_EQ(lines[0].field("count"), std::to_string(c.reports)) << c.what;
        }
        for (const auto& report : reports) EXPECT_EQ(exists(report), c.kept) << c.what;
        EXPECT_EQ(entity->reports().size(), c.kept ? reports.size() : 0u) << c.what;
        EXPECT_EQ(dialogs().count(), c.prompt ? 1 : 0) << c.what;
        if (c.prompt) {
            EXPECT_EQ(prompt()->count(), c.reports) << c.what;
        }
        // Holds for the Always rows too: one has no reports and the other has no endpoint, so
        // neither has anything to upload.
        EXPECT_TRUE(jobs->jobs.empty()) << c.what;
        EXPECT_TRUE(emitted.empty()) << c.what;
        dialogs().close_all();
        // No event loop runs here, so deferred deletes must be delivered by hand. Otherwise this
        // case's prompt could still be a child of the window in the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CrashReportsTest, TheConsentFieldIsTheSettingsVariantName) {
    // Only the first element names std::pair: the list's type is deduced from it, and the others
    // can then be plain braces.
    for (const auto& [setting, name] : {std::pair{CrashConsent::Ask, "Ask"},
                                        {CrashConsent::Always, "Always"},
                                        {CrashConsent::Never, "Never"}}) {
        platform::log::Capture log;
        // One report is enough to get the line logged, and without an endpoint even Ask opens no
        // prompt, so this loop has no dialog to clean up.
        auto entity = make(stored(1), std::nullopt);
        start(*entity, setting);
        const auto lines = log.with_message("crash reports from earlier sessions");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].field("consent"), name);
    }
}

TEST_F(CrashReportsTest, AlwaysSendsNewestFirstAndKeepsOnlyWhatFailed) {
    loopback_server::Server server;
    // Atomic because the handler runs on a server thread, not on the test's.
    std::atomic<int> answered = 0;
    server.routes().Post("/crash", [&](const httplib::Request&, httplib::Response& response) {
        // The first and third requests get 204 and the second 500, so reports[1] is the one that
        // fails.
        response.status = ++answered == 2 ? 500 : 204;
    });
    auto lane = std::make_shared<framework::SequentialLane>("crash-uploads-test");
    const auto reports = stored(3);
    CrashReports entity(reports, server.url("/crash"), nullptr, CrashUploads{lane, {}});
    platform::log::Capture log;
    framework::update([&] { entity.start(CrashConsent::Always, window); });
    EXPECT_TRUE(entity.reports().empty()) << "the job took them all";

    std::promise<void> done;
    // The lane runs its jobs in sequence, so once this one runs, the upload job posted before it
    // has finished. Without the wait the checks below would race with the uploads.
    lane->post([&] { done.set_value(); });
    done.get_future().wait();

    std::vector<std::string> lines;
    for (const auto& event : log.events()) {
        // An event without an id field leaves a trailing space, as in the first and third expected
        // lines.
        if (event.target == kTarget) lines.push_back(event.message + " " + event.field("id").value_or(""));
    }
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "crash reports from earlier sessions ",
            "sent a crash report " + reports[0].report.id,
            "could not send a crash report: the crash report endpoint answered 500 Internal Server Error ",
            "sent a crash report " + reports[2].report.id,
        }));
    EXPECT_FALSE(exists(reports[0]));
    EXPECT_TRUE(exists(reports[1]));
    EXPECT_FALSE(exists(reports[2]));
    const auto seen = server.requests();
    // Three requests show that the failure in the middle did not stop the last upload, and
    // comparing bodies by index proves the order, newest first.
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].body, reports[i].report.to_compact_json());
}

TEST_F(CrashReportsTest, ThePromptsAnswerSendsOrDiscardsAndARememberedOneBecomesTheSetting) {
    struct Case {
        bool remember;
        bool send;
        std::vector<CrashConsent> emitted;
    };
    const Case cases[] = {
        {true, false, {CrashConsent::Never}},
        {true, true, {CrashConsent::Always}},
        {false, false, {}},
        {false, true, {}},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.remember ? "remember " : "") + (c.send ? "send" : "discard");
        emitted.clear();
        const auto reports = stored(2);
        auto entity = make(reports, "http://127.0.0.1:9/crash");
        // The optional tells "nothing was posted" from "posted with nothing emitted yet": an
        // unremembered send must leave it set but holding an empty vector.
        std::optional<std::vector<CrashConsent>> emitted_when_posted;
        // Set anew for each case because it captures that case's local by reference.
        jobs->on_post = [&] { emitted_when_posted = emitted; };
        start(*entity, CrashConsent::Ask);
        ASSERT_NE(prompt(), nullptr) << what;
        prompt()->setRemember(c.remember);
        if (c.send) {
            prompt()->send();
        } else {
            prompt()->discard();
        }
        EXPECT_EQ(emitted, c.emitted) << what;
        EXPECT_EQ(dialogs().count(), 0) << what;
        EXPECT_TRUE(entity->reports().empty()) << what;
        ASSERT_EQ(jobs->jobs.size(), c.send ? 1u : 0u) << what;
        // A remembered send is saved before any upload has even started.
        if (c.send) {
            EXPECT_EQ(emitted_when_posted, c.emitted) << what;
        }
        for (const auto& report : reports)
            EXPECT_EQ(exists(report), c.send) << what << ": sent once the job runs";
        // Draining the list also matters for the next case, which expects exactly one job after a
        // send and none after a discard.
        jobs->run_all();  // nothing listens on port 9: the uploads fail and keep the files
        for (const auto& report : reports) EXPECT_EQ(exists(report), c.send) << what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CrashReportsTest, APromptClosedByTheKitChangesNothingAndItsEndIsClean) {
    const auto reports = stored(2);
    auto entity = make(reports, "http://127.0.0.1:9/crash");
    start(*entity, CrashConsent::Ask);
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching a dangling pointer.
    QPointer<CrashPrompt> open = prompt();
    ASSERT_TRUE(open);
    // Ticked on purpose: a remembered choice must not become the setting unless the prompt is
    // answered.
    open->setRemember(true);
    EXPECT_TRUE(dialogs().close_top()) << "escape or the dimming";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(open) << "the stack deleted the prompt";
    // Lets work queued by the deletion run first, so the checks below would catch a late emission
    // or post.
    framework::run_until_idle();
    EXPECT_TRUE(emitted.empty());
    EXPECT_EQ(entity->reports().size(), 2u);
    for (const auto& report : reports) EXPECT_TRUE(exists(report));
    EXPECT_TRUE(jobs->jobs.empty());
    entity.reset();  // its subscription to the deleted prompt ends here
}

// A quit while the prompt shows (Ctrl+Q over it) takes the window and its dialogs away: the prompt is not
// answered, so nothing is sent or deleted and the reports wait for the next run.
TEST_F(CrashReportsTest, AQuitWhileThePromptShowsSendsNothingAndKeepsTheReports) {
    const auto reports = stored(2);
    auto entity = make(reports, "http://127.0.0.1:9/crash");
    // A window of its own, since this one has to be destroyed in mid-test while the entity lives
    // on.
    auto quitting = std::make_unique<QWindow>();
    framework::update([&] { entity->start(CrashConsent::Ask, *quitting); });
    QPointer<CrashPrompt> open = quitting->findChild<CrashPrompt*>("crash-prompt");
    ASSERT_TRUE(open);
    open->setRemember(true);
    quitting.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    framework::run_until_idle();
    EXPECT_FALSE(open);
    EXPECT_TRUE(emitted.empty());
    EXPECT_EQ(entity->reports().size(), 2u);
    for (const auto& report : reports) EXPECT_TRUE(exists(report));
    EXPECT_TRUE(jobs->jobs.empty());
    entity.reset();
}

TEST(CrashUploadEndpointTest, TheBuildsTextIsTrimmedAndEmptyIsNone) {
    // Text of nothing but whitespace counts as empty, so both give no endpoint rather than an
    // empty address.
    EXPECT_EQ(crash_upload_endpoint(""), std::nullopt);
    EXPECT_EQ(crash_upload_endpoint(" \t\n "), std::nullopt);
    EXPECT_EQ(crash_upload_endpoint("  https://crash.example/upload\n"), "https://crash.example/upload");
}

}  // namespace
}  // namespace feature_crash_reports
