/*
 * Tests the update model from a check through download to Ready and restart, with its retries,
 * events and log lines. A check is quiet or asked for, and that flag decides what it may show and
 * whether an event follows. Where a failure is retried the waits grow, four in the normal chain
 * and without end once the update is required. Most tests play this through act() and virtual
 * time; a few call schedule_retry() and the result handlers directly to start deep in a chain. The
 * fake checker takes prepared answers one by one and then its fallback.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "feature_updates/tests/updates_fixture.h"

namespace feature_updates::testing {
namespace {

using namespace std::chrono_literals;
using S = UpdateState;
using platform::log::Level;
using platform::updates::NoSelfUpdate;

TEST_F(UpdatesTest, ABuildWithoutCheckerStaysDisabledAndAnUnwritableFolderChecksAsUnknown) {
    make(false);
    EXPECT_TRUE(state().is<S::Disabled>());
    act([](Updates& u) {
        u.start();
        u.check(false);
        u.require();
    });
    // Longer than the hour between checks and every retry wait tested below, so a timer left by
    // start() or require() would have fired.
    advance(5h);
    EXPECT_TRUE(state().is<S::Disabled>());
    EXPECT_EQ(checker->checks(), 0);
    EXPECT_EQ(time.pending_timers(), 0U);

    updates.reset();
    // A plain file stands where the data folder's parent should be, so the folder can't be created
    // and no install id can be stored.
    std::ofstream(temp / "file") << "x";
    // Opened before the model is built, since the warning comes from its constructor.
    platform::log::Capture log;
    // Built by hand because make() always uses the temp folder. This model is not observed, so
    // changes says nothing about it.
    framework::update([&] {
        updates = std::make_unique<Updates>(
            "0.2.0", temp / "file" / "data",
            UpdatesServices{.checker = checker, .background = background, .clock = &time, .timers = &time},
            nullptr);
    });
    EXPECT_TRUE(state().is<S::Idle>());
    const auto warned = log.with_message("no install id; updates are not staged for this machine");
    ASSERT_EQ(warned.size(), 1U);
    EXPECT_EQ(warned[0].target, "feature_updates::updates");
    EXPECT_TRUE(warned[0].field("error").has_value());
    act([](Updates& u) { u.check(false); });
    ASSERT_EQ(checker->asked().size(), 1U);
    EXPECT_EQ(checker->asked()[0], std::make_pair(std::string("0.2.0"), std::string("unknown")));
}

TEST_F(UpdatesTest, ChecksSendTheVersionAndTheStoredInstallId) {
    make();
    act([](Updates& u) { u.check(false); });
    ASSERT_EQ(checker->asked().size(), 1U);
    EXPECT_EQ(checker->asked()[0].first, "0.2.0");
    // The length and the match with install_id() rule out the "unknown" sent when no id could be
    // stored.
    EXPECT_EQ(checker->asked()[0].second.size(), 36U);
    EXPECT_EQ(checker->asked()[0].second, updates->install_id());
}

TEST_F(UpdatesTest, ADownloadFailureStartsTheNormalChainThatEndsInAFailedCheck) {
    make();
    auto r = release();
    r->answer_download(std::unexpected(download_failure(UpdatePhase::Download)));
    checker->answer(r);
    checker->set_fallback(check_error());
    act([](Updates& u) { u.check(true); });
    EXPECT_TRUE(state().is<S::Retrying>());
    EXPECT_EQ(updates->retries(), 1U);
    // The failed download starts the first wait. The checks after 30, 120 and 600 s fail and start
    // the next, and the one after 1800 s finds all four used, so it ends in Failed. The release
    // was handed out once, so these checks get the fallback.
    expect_waits({30s, 120s, 600s, 1800s});
    EXPECT_EQ(state(), (S{S::Failed{UpdatePhase::Check}}));
    EXPECT_EQ(time.pending_timers(), 0U) << "the chain has run out";
}

TEST_F(UpdatesTest, TheRequiredChainChecksWithoutEnd) {
    make();
    checker->set_fallback(check_error());
    act([](Updates& u) { u.require(); });
    EXPECT_EQ(checker->checks(), 1);
    EXPECT_TRUE(state().is<S::Retrying>());
    // The last wait repeats: after 5, 15 and 60 s it stays at 300 s, where the normal chain would
    // have stopped after its fourth.
    expect_waits({5s, 15s, 60s, 300s, 300s, 300s, 300s});
    EXPECT_TRUE(state().is<S::Retrying>());

    // A signature failure shows, and still downloads again after the wait.
    auto r = release();
    r->answer_download(std::unexpected(download_failure(UpdatePhase::Signature)));
    checker->answer(r);
    advance(300s);
    EXPECT_EQ(state(), (S{S::Failed{UpdatePhase::Signature}}));
    // An answer serves one check, so the release is prepared again. Its own failure was used up by
    // the first download, and the second one succeeds.
    checker->answer(r);
    advance(300s);
    EXPECT_EQ(r->downloads(), 2);
    EXPECT_EQ(state(), (S{S::Ready{"0.3.0"}}));
}

TEST_F(UpdatesTest, ACheckErrorByQuietRequiredAndRetries) {
    struct Case {
        bool quiet;
        bool required;
        int retries;
        S expected;
        std::uint64_t retries_after;  // one more than before when a retry was scheduled
    };
    // With no chain running, a quiet error leaves Idle and an asked one shows Failed. From 1 to 3
    // either kind continues the chain, as 3 becoming 4 shows; from 4 on the chain is spent and the
    // count stays. A required update goes on at any count, 9 to 10 included.
    const std::vector<Case> cases{
        {true, false, 0, {S::Idle{}}, 0},
        {false, false, 0, {S::Failed{UpdatePhase::Check}}, 0},
        {true, false, 1, {S::Retrying{}}, 2},
        {false, false, 3, {S::Retrying{}}, 4},
        {true, false, 4, {S::Failed{UpdatePhase::Check}}, 4},
        {false, false, 6, {S::Failed{UpdatePhase::Check}}, 6},
        {true, true, 0, {S::Retrying{}}, 1},
        {false, true, 0, {S::Retrying{}}, 1},
        {true, true, 9, {S::Retrying{}}, 10},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.quiet ? "quiet" : "asked") + (c.required ? " required" : "") +
                                 " retries " + std::to_string(c.retries);
        make();
        if (c.required) framework::update([&] { updates->require(); });  // its check is left running
        framework::update([&] {
            // Each call raises the count by one. The hour never passes, because the time is not
            // advanced.
            for (int i = 0; i < c.retries; ++i) updates->schedule_retry(1h);
        });
        platform::log::Capture log;
        framework::update([&] { updates->on_check_result(check_error(), c.quiet); });
        EXPECT_EQ(state(), c.expected) << what;
        EXPECT_EQ(updates->retries(), c.retries_after) << what;
        EXPECT_FALSE(updates->busy()) << what;
        EXPECT_TRUE(
            log.has(Level::Warn, kUpdatesTarget, "update check failed: checking for updates: unreachable"))
            << what;
        updates.reset();
    }
}

TEST_F(UpdatesTest, NothingNewerByQuietRequiredAndState) {
    struct Case {
        const char* what;
        bool quiet;
        bool required;
        S before;
        S expected;
        bool notified;
        bool retry;
    };
    // A quiet result leaves Idle and UpToDate as they are, but clears a shown failure. A required
    // update shows even a quiet result, and looks again later.
    const std::vector<Case> cases{
        {"quiet while idle", true, false, {S::Idle{}}, {S::Idle{}}, false, false},
        {"quiet while up to date", true, false, {S::UpToDate{}}, {S::UpToDate{}}, false, false},
        {"quiet after a failure", true, false, {S::Failed{UpdatePhase::Check}}, {S::UpToDate{}}, true, false},
        {"asked while idle", false, false, {S::Idle{}}, {S::UpToDate{}}, true, false},
        {"required", true, true, {S::Idle{}}, {S::UpToDate{}}, true, true},
    };
    for (const auto& c : cases) {
        make();
        if (c.required) framework::update([&] { updates->require(); });
        framework::update([&] {
            updates->set_state(c.before);
            updates->schedule_retry(1h);
        });
        // The setup above can notify too, so the count starts again here.
        changes = 0;
        framework::update([&] { updates->on_check_result(std::shared_ptr<Release>(), c.quiet); });
        EXPECT_EQ(state(), c.expected) << c.what;
        EXPECT_EQ(changes > 0, c.notified) << c.what;
        // The setup left the count at 1: a required update schedules one more and reaches 2,
        // otherwise the chain is dropped and the count is 0.
        EXPECT_EQ(updates->retries(), c.retry ? 2U : 0U) << c.what;
        updates.reset();
    }
}

TEST_F(UpdatesTest, QuietChecksFindingNothingWhileIdleNeverNotify) {
    make();
    act([](Updates& u) {
        u.check(true);
        u.check_if_due();
    });
    EXPECT_EQ(checker->checks(), 1);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(state().is<S::Idle>());
}

TEST_F(UpdatesTest, GuardsOfTheCheck) {
    make();
    // A check the person asks for while a quiet one runs is ignored.
    framework::update([&] {
        updates->check(true);
        updates->check(false);
    });
    settle();
    EXPECT_EQ(checker->checks(), 1);
    EXPECT_TRUE(state().is<S::Idle>()) << "a quiet check never shows Checking";

    // Manual: a quiet check is skipped, an asked one runs and shows Checking.
    checker->answer(release("0.3.0", InstallMode::manual(NoSelfUpdate::NotInstalled)));
    act([](Updates& u) { u.check(false); });
    EXPECT_EQ(state(), (S{S::Manual{"0.3.0"}}));
    act([](Updates& u) { u.check(true); });
    EXPECT_EQ(checker->checks(), 2);
    std::vector<std::size_t> seen;
    auto watch = framework::observe(*updates, [&] { seen.push_back(state().value.index()); });
    act([](Updates& u) { u.check(false); });
    EXPECT_EQ(checker->checks(), 3);
    // Positions in the state variant: 2 is Checking, 3 is UpToDate, as no answer is prepared.
    // Reordering the variant breaks this line.
    EXPECT_EQ(seen, (std::vector<std::size_t>{2, 3}));

    // Ready: no check of either kind.
    checker->answer(release());
    act([](Updates& u) { u.check(false); });
    ASSERT_TRUE(state().is<S::Ready>());
    act([](Updates& u) {
        u.check(false);
        u.check(true);
    });
    EXPECT_EQ(checker->checks(), 4);
}

TEST_F(UpdatesTest, EventsOnlyFollowQuietChecks) {
    for (const bool quiet : {true, false}) {
        // make() does not clear the events, which also lets those of both models below be counted
        // together.
        events.clear();
        make();
        checker->answer(release("0.4.0", InstallMode::manual(NoSelfUpdate::NotInstalled)));
        act([&](Updates& u) { u.check(quiet); });
        checker->answer(release("0.5.0"));
        // Asked in both rounds: in Manual a quiet check would be skipped. It reaches Ready without
        // an event, so 0.5.0 is missing from the list below.
        act([&](Updates& u) { u.check(false); });
        act([&](Updates& u) { u.set_state({S::Idle{}}); });
        updates.reset();
        checker->answer(release("0.6.0"));
        make();
        act([&](Updates& u) { u.check(quiet); });
        ASSERT_EQ(events.size(), quiet ? 2U : 0U) << quiet;
        if (quiet) {
            EXPECT_EQ(std::get<UpdatesEvent::Manual>(events[0].value).version, "0.4.0");
            EXPECT_EQ(std::get<UpdatesEvent::Ready>(events[1].value).version, "0.6.0");
        }
        updates.reset();
    }
}

TEST_F(UpdatesTest, RequireTwiceLogsOnceAndChecksOnce) {
    make();
    platform::log::Capture log;
    act([](Updates& u) {
        u.require();
        u.require();
    });
    EXPECT_TRUE(updates->required());
    EXPECT_EQ(checker->checks(), 1);
    EXPECT_EQ(log.with_message("this version is no longer served: the update is required").size(), 1U);
    EXPECT_GE(changes, 1);
}

TEST_F(UpdatesTest, RestartInstallsTheReadyReleaseAndAFailedInstallForgetsIt) {
    make();
    auto r = release();
    // Serves one install only, so the same release installs on the second try further down.
    r->answer_install(std::unexpected(base::Error("could not start the installer")));
    checker->answer(r);
    act([](Updates& u) { u.check(false); });
    ASSERT_EQ(state(), (S{S::Ready{"0.3.0"}}));

    std::vector<UpdateState> seen;
    auto watch = framework::observe(*updates, [&] { seen.push_back(state()); });
    act([](Updates& u) { u.restart(); });
    EXPECT_EQ(seen, (std::vector<UpdateState>{{S::Installing{"0.3.0"}}, {S::Failed{UpdatePhase::Install}}}));
    // The release is dropped with the failure, so both calls below find nothing to install until a
    // new check brings one.
    EXPECT_FALSE(updates->has_ready_release());
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(time.pending_timers(), 0U) << "no retry after an install failure";
    act([](Updates& u) {
        u.restart();
        u.request_restart();
    });
    EXPECT_EQ(r->installs(), 1) << "nothing to restart into";
    EXPECT_TRUE(events.empty());

    checker->answer(r);
    act([](Updates& u) { u.check(false); });
    // Only asks for the restart by an event; the install starts with restart().
    act([](Updates& u) { u.request_restart(); });
    ASSERT_EQ(events.size(), 1U);
    EXPECT_TRUE(std::holds_alternative<UpdatesEvent::RestartRequested>(events[0].value));
    // One update without settle(), so the install has started but not finished when the second and
    // third calls arrive.
    framework::update([&] {
        updates->restart();
        updates->restart();  // busy
        updates->request_restart();
    });
    EXPECT_EQ(state(), (S{S::Installing{"0.3.0"}}));
    EXPECT_EQ(events.size(), 1U) << "no restart request while installing";
    settle();
    EXPECT_EQ(r->installs(), 2);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(state(), (S{S::Installing{"0.3.0"}})) << "shown until the program ends";
}

TEST_F(UpdatesTest, ACheckIsDueAnHourAfterTheLastOnlyOnceStarted) {
    make();
    act([](Updates& u) { u.check(true); });
    advance(10h);
    act([](Updates& u) { u.check_if_due(); });
    EXPECT_EQ(checker->checks(), 1) << "not started";

    act([](Updates& u) {
        u.start();
        u.check_if_due();
    });
    EXPECT_EQ(checker->checks(), 2);
    // start() brings its own check after 5 s, though one has just run.
    advance(5s);  // the start task's first check
    EXPECT_EQ(checker->checks(), 3);
    // The hour counts from the check just made: 3599 s is still too early, and one more second
    // makes it due.
    advance(3599s);
    act([](Updates& u) { u.check_if_due(); });
    EXPECT_EQ(checker->checks(), 3);
    advance(1s);
    act([](Updates& u) { u.check_if_due(); });
    EXPECT_EQ(checker->checks(), 4);
}

TEST_F(UpdatesTest, SignatureFailuresShowWithoutRetryAndDownloadFailuresRunOut) {
    make();
    auto r = release();
    r->answer_download(std::unexpected(download_failure(UpdatePhase::Signature)));
    checker->answer(r);
    act([](Updates& u) { u.check(false); });
    EXPECT_EQ(state(), (S{S::Failed{UpdatePhase::Signature}}));
    // A signature failure is retried only when the update is required, as in the endless chain
    // above.
    EXPECT_EQ(time.pending_timers(), 0U);

    framework::update([&] {
        // Uses up the four waits, so the download failure ends in Failed and not in Retrying. The
        // result is handed in directly, without a check.
        for (int i = 0; i < 4; ++i) updates->schedule_retry(1h);
        updates->on_download_result(std::unexpected(download_failure(UpdatePhase::Download)), r, true);
    });
    EXPECT_EQ(state(), (S{S::Failed{UpdatePhase::Download}}));
}

TEST_F(UpdatesTest, TheLogEventsCarryTheirFields) {
    make();
    platform::log::Capture log;
    checker->answer(release("0.4.0", InstallMode::manual(NoSelfUpdate::NotInstalled)));
    act([](Updates& u) { u.check(false); });
    auto failing = release("0.5.0");
    failing->answer_download(std::unexpected(download_failure(UpdatePhase::Signature)));
    checker->answer(failing);
    act([](Updates& u) { u.check(false); });
    // Ready comes last, since no check runs after it.
    checker->answer(release("0.6.0"));
    act([](Updates& u) { u.check(false); });

    std::vector<std::tuple<Level, std::string, std::vector<std::pair<std::string, std::string>>>> seen;
    for (const auto& e : log.events()) {
        if (e.target != kUpdatesTarget) continue;
        std::vector<std::pair<std::string, std::string>> fields;
        for (const auto& f : e.fields) fields.emplace_back(f.name, f.value);
        seen.emplace_back(e.level, e.message, fields);
    }
    using F = std::vector<std::pair<std::string, std::string>>;
    // Both the order of the lines and the order of the fields count, since they are compared as
    // lists. Each release is announced first, then what became of it.
    const decltype(seen) expected{
        {Level::Info, "an update is available", F{{"version", "0.4.0"}}},
        {Level::Info, "this installation cannot update itself",
         F{{"why", "NotInstalled"}, {"version", "0.4.0"}}},
        {Level::Info, "an update is available", F{{"version", "0.5.0"}}},
        {Level::Warn, "update failed: downloading the update: refused", F{{"failure", "Signature"}}},
        {Level::Info, "an update is available", F{{"version", "0.6.0"}}},
        {Level::Info, "an update is ready", F{{"version", "0.6.0"}}},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(UpdatesTest, SetStateComparesPayloads) {
    make();
    // Each step is compared with the state the one before it left; the first is false because a
    // new model is already Idle. Version and percent are part of the state, so going from 1.0.0 to
    // 1.0.1 with no percent in either still notifies.
    const std::vector<std::pair<S, bool>> steps{
        {{S::Idle{}}, false},
        {{S::Downloading{"1.0.0", 0}}, true},
        {{S::Downloading{"1.0.0", 0}}, false},
        {{S::Downloading{"1.0.0", 5}}, true},
        {{S::Downloading{"1.0.0", std::nullopt}}, true},
        {{S::Downloading{"1.0.1", std::nullopt}}, true},
        {{S::Failed{UpdatePhase::Check}}, true},
        {{S::Failed{UpdatePhase::Check}}, false},
        {{S::Failed{UpdatePhase::Install}}, true},
        {{S::Ready{"1.0.1"}}, true},
        {{S::Ready{"1.0.1"}}, false},
        {{S::Manual{"1.0.1"}}, true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        changes = 0;
        framework::update([&] { updates->set_state(steps[i].first); });
        EXPECT_EQ(changes > 0, steps[i].second) << "step " << i;
    }
}

}  // namespace
}  // namespace feature_updates::testing
