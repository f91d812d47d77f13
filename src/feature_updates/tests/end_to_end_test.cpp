/*
 * Runs one whole update pass against a loopback HTTPS peer: a check finds 0.3.0, the download is
 * verified, and the restart launches the script as a child process. Background jobs wait in a
 * manual executor and main-thread jobs in the framework's queue, so the work advances only when
 * the settle lambda drains both. State changes and emitted events are collected from before the
 * first check and compared after each step.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "feature_updates/updates.h"
#include "framework/executor.h"
#include "framework/main_thread.h"
#include "framework/subscription.h"
#include "framework/timers.h"
#include "framework/update.h"
#include "platform/log_capture.h"
#include "platform/updates/check.h"
#include "platform/updates/tests/release_fixture.h"
#include "test_support/fake_time.h"
#include "test_support/manual_executor.h"
#include "test_support/temp_dir.h"

namespace feature_updates {
namespace {

using platform::updates::testing::HttpsPeer;
using platform::updates::testing::Signer;
using platform::updates::testing::to_base64;

// A release server on loopback HTTPS offering 0.3.0 with a signed installer script that records
// its arguments; the model checks, downloads, verifies and starts it for real.
TEST(UpdatesEndToEndTest, AQuietCheckDownloadsTheSignedInstallerAndTheRestartStartsIt) {
    Signer signer;
    HttpsPeer peer;
    test_support::TempDir folder;
    const auto record = folder / "record";
    // The padding is one long shell comment, so it leaves the script's behaviour alone while
    // making the body large enough to produce the several progress changes asserted below.
    const std::string installer =
        "#!/bin/sh\necho \"$@\" > '" + record.string() + "'\n" + std::string(300000, '#') + "\n";
    // The signature covers the exact bytes the installer route serves, so the script text must be
    // final before this point.
    const std::string document = R"({"version": "0.3.0", "platforms": {"linux-x86_64": {"url": ")" +
                                 peer.server().url("/tavix-0.3.0.exe") + R"(", "signature": ")" +
                                 to_base64(signer.sign(installer)) + R"(", "format": "nsis"}}})";
    // The pattern accepts whatever target, arch and version the checker puts in place of its
    // placeholders. Both handlers capture the local strings by reference and read them when a
    // request arrives.
    peer.server().routes().Get(R"(/releases/.*)", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(document, "application/json");
    });
    peer.server().routes().Get("/tavix-0.3.0.exe", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(installer, "application/octet-stream");
    });
    test_support::write_text(folder / "uninstall.exe", "");
    auto options = peer.options();
    options.executable = folder / "tavix";
    options.installer_folder = folder.path();

    // Serves as both clock and timer source. It is declared before the model that is handed
    // pointers to it, so it outlives the model even when a failed assertion leaves the test early.
    test_support::FakeTime time;
    auto background = std::make_shared<test_support::ManualExecutor>();
    int quits = 0;
    std::unique_ptr<Updates> updates;
    framework::update([&] {
        updates = std::make_unique<Updates>(
            "0.2.0", folder.path(),
            UpdatesServices{.checker = std::make_shared<platform::updates::ConfiguredReleaseChecker>(
                                platform::updates::UpdaterConfig{
                                    peer.server().url("/releases/{{target}}/{{arch}}/{{current_version}}"),
                                    signer.public_key()},
                                options),
                            .background = background,
                            .clock = &time,
                            .timers = &time,
                            .quit = [&] { ++quits; }},
            nullptr);
    });
    std::vector<UpdateState> seen;
    std::vector<UpdatesEvent> events;
    auto watch = framework::observe(*updates, [&] { seen.push_back(updates->state()); });
    auto listen =
        framework::subscribe<UpdatesEvent>(*updates, [&](const UpdatesEvent& e) { events.push_back(e); });
    // A background job can post its result to the main thread, and that result can queue the next
    // background job, as the check does for the download. The loop therefore alternates between
    // the two queues and ends when neither has work.
    const auto settle = [&] {
        while (background->run_one() || framework::pending_main_jobs() > 0)
            ASSERT_TRUE(framework::run_until_idle());
    };

    platform::log::Capture log;
    framework::update([&] { updates->check(true); });
    settle();
    ASSERT_EQ(updates->state(), (UpdateState{UpdateState::Ready{"0.3.0"}})) << log.events().back().message;
    std::vector<int> percents;
    for (const auto& state : seen) {
        // An unknown percent becomes -1, which cannot follow the leading 0 in a sorted list, so a
        // download of unknown size would fail the checks below.
        if (const auto* d = std::get_if<UpdateState::Downloading>(&state.value))
            percents.push_back(d->percent.value_or(-1));
    }
    ASSERT_GE(percents.size(), 3U) << "Downloading at 0, then rising";
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::ranges::is_sorted(percents));
    // Together with the sorted check this demands strictly rising values: 0, 40, 40, 100 is sorted
    // but fails here.
    EXPECT_EQ(std::ranges::adjacent_find(percents), percents.end()) << "one state change per percent";
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(std::get<UpdatesEvent::Ready>(events[0].value).version, "0.3.0");
    EXPECT_EQ(log.with_message("an update is ready").size(), 1U);

    // The request adds the second event; the test then plays the listener and calls restart()
    // itself.
    framework::update([&] { updates->request_restart(); });
    ASSERT_EQ(events.size(), 2U);
    ASSERT_TRUE(std::holds_alternative<UpdatesEvent::RestartRequested>(events[1].value));
    framework::update([&] { updates->restart(); });  // what the Shell answers
    settle();
    EXPECT_EQ(quits, 1);
    int status = 0;
    // Blocks until the script has exited, so the record is completely written before it is read.
    ASSERT_GT(::waitpid(-1, &status, 0), 0);  // the installer, the test's only child
    // The script's echo joins its arguments with spaces and ends them with a newline, hence a
    // single line.
    EXPECT_EQ(test_support::read_text(record), "/P /R /NS\n");
    EXPECT_EQ(updates->state(), (UpdateState{UpdateState::Installing{"0.3.0"}}));
    framework::update([&] { updates.reset(); });
}

}  // namespace
}  // namespace feature_updates
