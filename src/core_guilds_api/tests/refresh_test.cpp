// The "guilds-poll" thread on a hand-turned clock: when it reads, what it sends and logs, how it ends.
#include "core_guilds_api/refresh.h"

#include <gtest/gtest.h>

#include <thread>

#include "core_guilds/tests/script_test_support.h"
#include "core_guilds_api/testing/fake_voice_engine.h"
#include "core_guilds_api/tests/source_fixture.h"
#include "platform/log_capture.h"

namespace core_guilds_api::testing {
namespace {

using core_guilds::SourceEvent;
using core_guilds::testing::EventRecorder;
using core_guilds::testing::FakeScriptClock;
namespace log = platform::log;

// The same value configures the source and is the step in one_reading(), so one advance brings the
// clock exactly to one deadline.
constexpr auto kInterval = std::chrono::seconds(10);

// The fake clock, also counting the waits begun: a thread that begins its next wait has done
// everything about its last reading.
class CountingClock final : public core_guilds::ScriptClock {
public:
    [[nodiscard]] core_guilds::ScriptInstant now() const override { return time_.now(); }
    // The wait is recorded before it is handed on, so a test can see it counted while the thread
    // has not blocked yet. The deadline is a fixed instant, not a length, so an advance that falls
    // in that gap still counts towards it.
    bool wait_until(core_guilds::StopSignal& stop, core_guilds::ScriptInstant deadline) override {
        {
            const std::lock_guard lock(mutex_);
            waits_.push_back(deadline - time_.now());
        }
        changed_.notify_all();
        return time_.wait_until(stop, deadline);
    }

    void advance(std::chrono::nanoseconds by) { time_.advance(by); }
    // Until `count` waits have begun; false after the cap.
    bool wait_for_waits(std::size_t count) {
        std::unique_lock lock(mutex_);
        // Counts every wait since the clock was made, and the list never shrinks, so a wait that
        // began before this call satisfies it as well.
        return core_guilds::testing::wait_with_cap(lock, changed_, [&] { return waits_.size() >= count; });
    }
    [[nodiscard]] std::vector<core_guilds::ScriptInstant::duration> waits() const {
        const std::lock_guard lock(mutex_);
        return waits_;
    }

private:
    FakeScriptClock time_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<core_guilds::ScriptInstant::duration> waits_;
};

class RefreshTest : public SourceFixture {
protected:
    // Delegates so that one clock object can reach both the base and the member: the base is built
    // before `clock` exists and could not take it from there.
    RefreshTest() : RefreshTest(std::make_shared<CountingClock>()) {}

    // Subscribes; back when the new thread waits for its first reading.
    core_guilds::Subscription listen(const EventRecorder& events) {
        // Taken before subscribing, because the new thread may begin its wait before subscribe()
        // returns. With no earlier waits this is 0 and the helper waits for 1.
        const auto waits = clock->waits().size();
        auto subscription = source->subscribe(events.listener());
        EXPECT_TRUE(clock->wait_for_waits(waits + 1));
        return subscription;
    }

    // One interval passes; back when the thread waits again, having acted on that reading.
    void one_reading() {
        // Read before the clock moves. If it were read afterwards, a quick thread could already be
        // in its next wait, and the helper would look for one more that never comes and run into
        // the cap.
        const auto waits = clock->waits().size();
        clock->advance(kInterval);
        ASSERT_TRUE(clock->wait_for_waits(waits + 1));
    }

    std::shared_ptr<CountingClock> clock;
    EventRecorder recorder;

private:
    explicit RefreshTest(std::shared_ptr<CountingClock> counting)
        : SourceFixture({.interval = kInterval, .clock = counting}), clock(std::move(counting)) {}
};

std::vector<std::size_t> tags(const std::vector<SourceEvent>& events) {
    std::vector<std::size_t> tags;
    for (const auto& event : events) tags.push_back(event.tag());
    return tags;
}

// What tag() returns for the three kinds these tests look for. They are plain numbers, so a change
// in the numbering of SourceEvent has to be carried over here.
constexpr std::size_t kSnapshot = 0;
constexpr std::size_t kSessionEnded = 6;
constexpr std::size_t kVersionUnsupported = 7;

TEST_F(RefreshTest, ReadsOneIntervalAfterSubscribingAndSendsOnlyWhatChanged) {
    serve({{server_record("s1"), VoiceStates{}}});
    auto subscription = listen(recorder);
    EXPECT_TRUE(backend->calls().empty());
    EXPECT_EQ(clock->waits(), (std::vector<core_guilds::ScriptInstant::duration>{kInterval}));

    one_reading();  // nothing cached yet: sent
    one_reading();  // the same: nothing
    auto renamed = server_record("s1");
    renamed.name = "Renamed";
    backend->answer("guild s1", renamed);
    one_reading();

    // Three readings of three calls each: the unchanged second one asks as much as the others and
    // differs only in sending nothing.
    EXPECT_EQ(backend->calls().size(), 9U);
    const auto events = recorder.events();
    ASSERT_EQ(tags(events), (std::vector<std::size_t>{kSnapshot, kSnapshot}));
    EXPECT_EQ(events[1].get_if<SourceEvent::Snapshot>()->snapshot.servers.at(0).name, "Renamed");
    EXPECT_EQ(cached_snapshot(), events[1].get_if<SourceEvent::Snapshot>()->snapshot);
    for (const auto wait : clock->waits()) EXPECT_EQ(wait, kInterval);
}

TEST_F(RefreshTest, AReadingEqualToTheSnapshotHandedOutSendsNothing) {
    serve({{server_record("s1"), VoiceStates{}}});
    // Fills the cache before anyone listens. Without it the first reading would be news, as in the
    // test above.
    ASSERT_TRUE(source->snapshot().has_value());
    auto subscription = listen(recorder);
    one_reading();
    EXPECT_EQ(recorder.count(), 0U);
}

// The home page's "For you" reads the servers when none are stored (a failed first read): what it
// stores is what the listener has seen, so a refresh sends exactly the readings that differ from it.
TEST_F(RefreshTest, TheServersTheHomePageReadReachTheListenerAndLaterReadingsOnlyWhenTheyDiffer) {
    serve({{server_record("s1"), VoiceStates{}}});
    backend->answer("threads s1", FollowedPage{});
    auto subscription = listen(recorder);
    // Called after subscribing, with an empty cache, so the servers it has to read are stored and
    // sent before it returns.
    ASSERT_TRUE(source->threads().has_value());
    ASSERT_EQ(tags(recorder.events()), std::vector<std::size_t>{kSnapshot});
    EXPECT_EQ(server_ids(recorder.events()[0].get_if<SourceEvent::Snapshot>()->snapshot),
              std::vector<std::string>{"s1"});

    one_reading();  // what the listener has: nothing more
    EXPECT_EQ(recorder.count(), 1U);
    serve({{server_record("s1"), VoiceStates{}}, {server_record("s2"), VoiceStates{}}});
    backend->answer("threads s2", FollowedPage{});
    one_reading();
    one_reading();
    const auto events = recorder.events();
    ASSERT_EQ(tags(events), (std::vector<std::size_t>{kSnapshot, kSnapshot}));
    EXPECT_EQ(server_ids(events[1].get_if<SourceEvent::Snapshot>()->snapshot),
              (std::vector<std::string>{"s1", "s2"}));

    // A stored snapshot is used as it is: "For you" reads no servers and sends nothing.
    ASSERT_TRUE(source->threads().has_value());
    EXPECT_EQ(recorder.count(), 2U);
}

TEST_F(RefreshTest, EachKindOfFailureIsReportedOncePerRun) {
    const auto ok = std::nullopt;
    // A run of other failures starts with one warning and ends with one recovery line at the next
    // good reading. In {503, 401, 503, ok} the first 503 warns, the 401 is reported as a session
    // end on its own, the second 503 stays silent because the run is still open, and the good
    // reading logs the recovery. Login and version failures log no recovery: {426, ok, 426}
    // reports the version twice and gives 0 recoveries.
    const struct {
        const char* name;
        std::vector<std::optional<std::uint16_t>> readings;  // a failing status, or a good reading
        std::vector<std::size_t> events;
        std::size_t warnings;    // "still trying"
        std::size_t recoveries;  // "can be read again"
        std::size_t logins;      // "no longer takes the login"
        std::size_t versions;    // "no longer serves this version"
    } cases[] = {
        {"three unreachable, then good", {500, 500, 500, ok}, {kSnapshot}, 1, 1, 0, 0},
        {"signed out twice, good, signed out",
         {401, 401, ok, 401},
         {kSessionEnded, kSnapshot, kSessionEnded},
         0,
         0,
         2,
         0},
        {"outdated twice", {426, 426}, {kVersionUnsupported}, 0, 0, 0, 1},
        {"outdated, good, outdated",
         {426, ok, 426},
         {kVersionUnsupported, kSnapshot, kVersionUnsupported},
         0,
         0,
         0,
         2},
        {"a login failure does not end a run of others",
         {503, 401, 503, ok},
         {kSessionEnded, kSnapshot},
         1,
         1,
         1,
         0},
        {"refused counts as another failure", {403, 409, ok, 403}, {kSnapshot}, 2, 1, 0, 0},
    };
    serve({{server_record("s1"), VoiceStates{}}});
    // The rows share one source, but each has a subscription of its own, and what has been
    // reported does not carry over: the row "outdated twice" ends on a 426, and the next row's
    // first 426 is reported again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const log::Capture captured;
        EventRecorder events;
        {
            // The block gives the lock back before subscribing, since the source and its thread
            // need it for the cache.
            const auto held = state->lock();
            state->cache.snapshot.reset();  // each good reading is news
        }
        auto subscription = listen(events);
        for (const auto& reading : c.readings) {
            // Scripts one call only, so a row's failure is gone at the next reading and a good
            // reading needs no script: the answer from serve() is back.
            if (reading) backend->answer_once("list_guilds", status_error(*reading));
            if (!reading) {
                const auto held = state->lock();
                state->cache.snapshot.reset();
            }
            one_reading();
        }
        std::move(subscription).cancel();
        EXPECT_EQ(tags(events.events()), c.events);
        const auto count = [&](log::Level level, std::string_view message) {
            std::size_t n = 0;
            for (const auto& event : captured.with_message(message)) {
                n += event.level == level && event.target == kSourceLogTarget ? 1 : 0;
            }
            return n;
        };
        EXPECT_EQ(count(log::Level::Warn, "could not read the servers again; still trying"), c.warnings);
        EXPECT_EQ(count(log::Level::Info, "the servers can be read again"), c.recoveries);
        EXPECT_EQ(count(log::Level::Info, "the backend no longer takes the login"), c.logins);
        EXPECT_EQ(count(log::Level::Info, "the backend no longer serves this version"), c.versions);
    }
}

TEST_F(RefreshTest, TheLogSaysWhatFailed) {
    const log::Capture captured;
    auto subscription = listen(recorder);
    backend->answer_once("list_guilds", status_error(500));
    one_reading();
    backend->answer_once("list_guilds", status_error(426));
    one_reading();
    const auto warned = captured.with_message("could not read the servers again; still trying");
    ASSERT_EQ(warned.size(), 1U);
    // The field "error" carries the whole source error with its "unreachable" wording, while
    // "reason" below holds just the backend's status text.
    EXPECT_EQ(warned[0].field("error"), "the source is unreachable: 500 E500: status 500");
    const auto outdated = captured.with_message("the backend no longer serves this version");
    ASSERT_EQ(outdated.size(), 1U);
    EXPECT_EQ(outdated[0].field("reason"), "426 E426: status 426");
}

TEST_F(RefreshTest, ACancelDuringAReadingSendsNothingOfItAndDetachesTheListener) {
    serve({{server_record("s1"), VoiceStates{}}});
    auto subscription = listen(recorder);
    const auto held_call = backend->hold("voice_states s1");
    // The clock is moved directly: one_reading() would wait for a next wait, which this thread
    // never begins.
    clock->advance(kInterval);
    ASSERT_TRUE(held_call->wait_entered());
    // Returns although the backend call is still held, so cancelling does not wait for the thread;
    // if it did, the release below would not be reached.
    std::move(subscription).cancel();
    held_call->release();
    EXPECT_TRUE(wait_for_refresh_threads(std::chrono::steady_clock::now() + core_guilds::testing::kWaitCap));
    EXPECT_EQ(recorder.count(), 0U);
    // The thread ended without beginning another wait, and the finished reading was neither sent
    // nor stored.
    EXPECT_EQ(clock->waits().size(), 1U);
    EXPECT_FALSE(cached_snapshot().has_value());
    const auto held = state->lock();
    EXPECT_FALSE(state->cache.listener.has_value());
}

TEST_F(RefreshTest, CancelDetachesOnlyItsOwnListener) {
    EventRecorder later;
    auto first = source->subscribe(recorder.listener());
    // Replaces the first listener. The cancel of the first subscription comes after that and must
    // leave the newer listener in place.
    auto second = source->subscribe(later.listener());
    std::move(first).cancel();
    state->publish_event(SourceEvent::SessionEnded{});
    EXPECT_EQ(later.count(), 1U);
    std::move(second).cancel();
    state->publish_event(SourceEvent::SessionEnded{});
    EXPECT_EQ(later.count(), 1U);
    EXPECT_EQ(recorder.count(), 0U);
}

TEST_F(RefreshTest, ReleasingWithoutCancelStopsTheThreadButKeepsTheListener) {
    {
        auto subscription = listen(recorder);
    }
    // The clock is not advanced, so it is the released subscription that wakes the thread and not
    // a deadline.
    EXPECT_TRUE(wait_for_refresh_threads(std::chrono::steady_clock::now() + core_guilds::testing::kWaitCap));
    state->publish_event(SourceEvent::SessionEnded{});
    EXPECT_EQ(recorder.count(), 1U);
    EXPECT_TRUE(backend->calls().empty());
}

TEST_F(RefreshTest, WhenTheSourceIsGoneTheThreadEndsAtItsNextWakeQuietly) {
    const log::Capture captured;
    auto subscription = listen(recorder);
    // The fixture has its own hold on the state, so both pointers are dropped. The subscription
    // stays alive, which leaves the missing source as the reason for the thread to end.
    source.reset();
    state.reset();
    clock->advance(kInterval);
    EXPECT_TRUE(wait_for_refresh_threads(std::chrono::steady_clock::now() + core_guilds::testing::kWaitCap));
    EXPECT_TRUE(backend->calls().empty());
    EXPECT_EQ(recorder.count(), 0U);
    EXPECT_TRUE(captured.events().empty());
}

TEST_F(RefreshTest, ReadingsAndRoomReportsAtOnceEndWithTheEnginesPeopleInTheRoom) {
    // The backend says throughout that m1 is in the room, while the engine's last report does not
    // name m1.
    serve({{server_record("s1", {"r1"}), voice_in("r1", {"m1"})}});
    backend->answer("voice_token s1 r1",
                    VoiceToken{.token = "t", .url = "wss://voice", .identity = "member-me-s1"});
    const auto engine = std::make_shared<FakeVoiceEngine>();
    source->set_voice(engine);
    auto subscription = listen(recorder);
    ASSERT_TRUE(source->join_room(core_guilds::ServerId("s1"), core_guilds::RoomId("r1")).has_value());

    // Odd rounds add one person named after the round, so the last of the 40 reports, round 39,
    // has the signed-in person and "member-m39".
    const auto participants = [](int round) {
        std::vector<VoiceParticipant> people{{.identity = "member-me-s1", .microphone = true}};
        if (round % 2 == 1) people.push_back({.identity = "member-m" + std::to_string(round)});
        return people;
    };
    std::thread reports([&] {
        for (int round = 0; round < 40; ++round)
            engine->fire({VoiceEvent::Participants{participants(round)}});
    });
    for (int reading = 0; reading < 20; ++reading) one_reading();
    // Joined before the last reading, so that this reading surely follows the last report and has
    // to keep the engine's people over the backend's m1.
    reports.join();
    one_reading();

    const auto cached = cached_snapshot();
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(people_in(*cached, "s1", "r1"), (std::vector<std::string>{"own", "m39"}));
}

}  // namespace
}  // namespace core_guilds_api::testing
