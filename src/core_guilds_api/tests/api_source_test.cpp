// Reading all servers, the snapshot cache, the directory cache and the joined-room overlay.
#include "core_guilds_api/api_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core_guilds/tests/script_test_support.h"
#include "core_guilds_api/testing/fake_voice_engine.h"
#include "core_guilds_api/tests/held_pages.h"
#include "core_guilds_api/tests/source_fixture.h"
#include "platform/log_capture.h"

namespace core_guilds_api::testing {
namespace {

using core_guilds::SourceError;
using core_guilds::SourceEvent;
using core_guilds::testing::EventRecorder;
namespace log = platform::log;

using ApiSourceTest = SourceFixture;

// The whole call log is compared, so a missing, extra or reordered call fails the case: the list
// pages come first, all of them, then each server's detail directly followed by its voice states.
TEST_F(ApiSourceTest, ReadingAllServersMakesItsCallsInOrderAndLeavesOutWhatWentAway) {
    const struct {
        const char* name;
        std::function<void(FakeBackend&)> script;
        std::vector<std::string> calls;
        std::vector<std::string> servers;
    } cases[] = {
        {"no servers", [](FakeBackend& b) { b.answer("list_guilds", page_of({})); }, {"list_guilds"}, {}},
        {"two pages",
         [](FakeBackend& b) {
             // The second argument is the cursor of the next page, so "c2" makes the next call
             // "list_guilds c2". The page scripted for that call carries no cursor, which ends the
             // listing.
             b.answer("list_guilds", page_of({"s1"}, "c2"));
             b.answer("list_guilds c2", page_of({"s2"}));
             for (const char* id : {"s1", "s2"}) {
                 b.answer(std::string("guild ") + id, server_record(id));
                 b.answer(std::string("voice_states ") + id, VoiceStates{});
             }
         },
         {"list_guilds", "list_guilds c2", "guild s1", "voice_states s1", "guild s2", "voice_states s2"},
         {"s1", "s2"}},
        {"a detail gone between list and detail",
         [](FakeBackend& b) {
             b.answer("list_guilds", page_of({"s1", "s2", "s3"}));
             for (const char* id : {"s1", "s3"}) {
                 b.answer(std::string("guild ") + id, server_record(id));
                 b.answer(std::string("voice_states ") + id, VoiceStates{});
             }
             // A 404 here means the server went away after it was listed. It is left out, its
             // voice states are not asked for (the expected log has no "voice_states s2"), and the
             // reading goes on with s3.
             b.answer("guild s2", status_error(404));
         },
         {"list_guilds", "guild s1", "voice_states s1", "guild s2", "guild s3", "voice_states s3"},
         {"s1", "s3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own backend and source, so neither logged calls nor cached
        // directories carry over from the case before.
        auto fake = std::make_shared<FakeBackend>();
        c.script(*fake);
        ApiSource reader(std::make_unique<FakeProvider>(fake), "Viewer", std::nullopt);
        const auto snapshot = reader.snapshot();
        ASSERT_TRUE(snapshot.has_value()) << snapshot.error();
        EXPECT_EQ(fake->calls(), c.calls);
        EXPECT_EQ(server_ids(*snapshot), c.servers);
        // The snapshot handed to the caller is also the one the state keeps.
        EXPECT_EQ(*reader.state()->snapshot(), *snapshot);
        // The cache is read directly below, so the state's lock is held until the end of the loop
        // body. One directory is cached per server that was kept: two in the last case, where s2
        // answered 404.
        const auto held = reader.state()->lock();
        EXPECT_EQ(reader.state()->cache.guilds.size(), c.servers.size());
    }
}

// A page's cursor leads to the next page for longer than the reading may follow it. Reaching the
// limit is no failure: the servers listed up to then are read and returned.
TEST_F(ApiSourceTest, AnEndlessCursorStopsAfterTwentyPagesWithoutAnError) {
    backend->answer("list_guilds", page_of({"s0"}, "c1"));
    // Thirty pages are scripted, s0 to s29, and the last names "c30", which has no answer. A
    // reading without a limit would therefore end in a transport error instead of passing
    // unnoticed.
    for (int page = 1; page < 30; ++page) {
        const auto id = "s" + std::to_string(page);
        backend->answer("list_guilds c" + std::to_string(page),
                        page_of({id}, "c" + std::to_string(page + 1)));
    }
    // Details are scripted for all thirty servers, so a limit a few pages too high shows up as a
    // wrong count below and not as an unscripted call.
    for (int server = 0; server < 30; ++server) {
        const auto id = "s" + std::to_string(server);
        backend->answer("guild " + id, server_record(id));
        backend->answer("voice_states " + id, VoiceStates{});
    }
    const auto snapshot = source->snapshot();
    ASSERT_TRUE(snapshot.has_value()) << snapshot.error();
    const auto calls = backend->calls();
    // The prefix matches both the first page's key, which has no cursor, and the keys that end in
    // one.
    EXPECT_EQ(std::ranges::count_if(calls, [](const auto& call) { return call.starts_with("list_guilds"); }),
              20);
    // The first call has no cursor and the call at index n asks for "c" and n, so index 19 is the
    // twentieth page. Finding it there also shows that no detail was read before the listing was
    // over.
    EXPECT_EQ(calls.at(19), "list_guilds c19");
    EXPECT_EQ(snapshot->servers.size(), 20U);
    // Twenty pages of one server each give s0 to s19, in page order.
    EXPECT_EQ(snapshot->servers.back().id.text(), "s19");
}

// The same status can mean different things by call: a 404 for voice states only empties that
// server's rooms, while a 500 for the same call fails everything. The cases also fix which kind of
// error each status becomes.
TEST_F(ApiSourceTest, VoiceStatesGoneLeaveTheRoomsEmptyAndOtherFailuresFailTheWholeReading) {
    const struct {
        const char* name;
        std::string key;
        ApiError error;
        // Empty where the reading is expected to succeed in spite of the error.
        std::optional<SourceError::Kind> fails;
    } cases[] = {
        {"voice states 404", "voice_states s2", status_error(404), std::nullopt},
        {"voice states 500", "voice_states s2", status_error(500), SourceError::Kind::Unreachable},
        {"last detail 500", "guild s2", status_error(500), SourceError::Kind::Unreachable},
        {"detail 403", "guild s1", status_error(403), SourceError::Kind::Refused},
        {"first list 401", "list_guilds", status_error(401), SourceError::Kind::NotSignedIn},
        {"first list 426", "list_guilds", status_error(426), SourceError::Kind::Outdated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = std::make_shared<FakeBackend>();
        fake->answer("list_guilds", page_of({"s1", "s2"}));
        for (const char* id : {"s1", "s2"}) {
            // Each server has one room with m1 in it, so a room emptied by the missing voice
            // states can be told from one that had people all along.
            fake->answer(std::string("guild ") + id, server_record(id, {"r-" + std::string(id)}));
            fake->answer(std::string("voice_states ") + id, voice_in("r-" + std::string(id), {"m1"}));
        }
        // This replaces the standing answer scripted for the same key just above, so it has to
        // come after the loop; the other keys keep their good answers.
        fake->answer(c.key, c.error);
        ApiSource reader(std::make_unique<FakeProvider>(fake), "Viewer", std::nullopt);
        const auto snapshot = reader.snapshot();
        if (c.fails) {
            ASSERT_FALSE(snapshot.has_value());
            EXPECT_EQ(snapshot.error().kind(), *c.fails);
            // Nothing is cached from a reading that failed part-way. With "guild s2" answering
            // 500, s1 had already been read, yet its directory is not kept either.
            const auto held = reader.state()->lock();
            EXPECT_EQ(reader.state()->cache.snapshot, nullptr);
            EXPECT_TRUE(reader.state()->cache.guilds.empty());
        } else {
            ASSERT_TRUE(snapshot.has_value()) << snapshot.error();
            // Only the voice states 404 gets here: s2 stays in the list with its room empty, and
            // s1's room is not affected.
            EXPECT_EQ(server_ids(*snapshot), (std::vector<std::string>{"s1", "s2"}));
            EXPECT_EQ(people_in(*snapshot, "s1", "r-s1"), (std::vector<std::string>{"m1"}));
            EXPECT_TRUE(people_in(*snapshot, "s2", "r-s2").empty());
        }
    }
}

// The provider is asked again for each reading after a failure, and its error is passed on whole,
// text included, not turned into another kind.
TEST_F(ApiSourceTest, AFailedConnectIsTheAnswerAndNoRequestIsMade) {
    provider.fail_once(SourceError::not_signed_in());
    provider.fail_once(SourceError::unreachable("could not reach the server: timeout"));
    // Each reading takes one queued failure, in order. The second answer differs from the first,
    // which shows that a failed connect is not remembered.
    EXPECT_EQ(source->snapshot().error(), SourceError::not_signed_in());
    EXPECT_EQ(source->snapshot().error(), SourceError::unreachable("could not reach the server: timeout"));
    EXPECT_TRUE(backend->calls().empty());
}

TEST_F(ApiSourceTest, ALateServerErrorLeavesTheCachedSnapshotAndDirectoriesAsTheyWere) {
    serve({{server_record("s1"), VoiceStates{}}, {server_record("s2"), VoiceStates{}}});
    const auto first = source->snapshot();
    ASSERT_TRUE(first.has_value()) << first.error();
    std::unordered_map<std::string, std::shared_ptr<const MappedGuild>> directories;
    {
        // The copy holds the same shared pointers as the cache, so it can later tell whether the
        // cached directories were replaced.
        const auto held = state->lock();
        directories = state->cache.guilds;
    }
    ASSERT_EQ(directories.size(), 2U);

    // s1 changes and can be read, and only then does s2 fail. A reading that stored servers as it
    // went along would leave the renamed s1 in the cache, which the checks below would catch.
    auto renamed = server_record("s1");
    renamed.name = "Renamed";
    renamed.members.push_back({.id = "m2", .name = "Bo", .username = "bo"});
    backend->answer("guild s1", renamed);
    backend->answer("guild s2", status_error(500));
    const auto second = source->snapshot();
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().kind(), SourceError::Kind::Unreachable);
    EXPECT_EQ(cached_snapshot(), *first);
    const auto held = state->lock();
    // Shared pointers compare by address, so even a directory rebuilt with equal contents would
    // fail here.
    EXPECT_EQ(state->cache.guilds, directories);
}

TEST_F(ApiSourceTest, StoringTellsWhetherTheSnapshotChanged) {
    serve({{server_record("s1"), VoiceStates{}}});
    auto snapshot = source->snapshot();
    ASSERT_TRUE(snapshot.has_value()) << snapshot.error();
    // The reading has already stored this snapshot, so storing an equal one is no change.
    EXPECT_FALSE(state->store_snapshot(*snapshot));
    // The test edits its own copy; the cached snapshot keeps its old count, which is why the next
    // store reports a change and the one after it does not.
    snapshot->servers.at(0).channels.at(0).unread = 3;
    EXPECT_TRUE(state->store_snapshot(*snapshot));
    EXPECT_FALSE(state->store_snapshot(*snapshot));
    EXPECT_EQ(cached_snapshot(), *snapshot);
}

TEST_F(ApiSourceTest, AReadingMapsOnlyTheServersWhoseDetailChanged) {
    serve({{server_record("s1"), VoiceStates{}}, {server_record("s2"), VoiceStates{}}});
    const auto first = source->snapshot();
    ASSERT_TRUE(first.has_value()) << first.error();
    // The counter goes up by one for each detail mapped into a directory. It starts at zero, so
    // two servers seen for the first time make 2.
    EXPECT_EQ(state->mapped_guilds.load(), 2U);

    // Nothing changed: no server is mapped, and the new snapshot shares the people of the first.
    const auto same = source->snapshot();
    ASSERT_TRUE(same.has_value()) << same.error();
    EXPECT_EQ(state->mapped_guilds.load(), 2U);
    // Sharing is a stronger claim than equality: both snapshots use the same storage, so an
    // unchanged reading builds no second list of people.
    EXPECT_TRUE(same->people.shares(first->people));
    EXPECT_TRUE(same->servers.at(1).members.shares(first->servers.at(1).members));
    EXPECT_EQ(*same, *first);

    // Voice states alone changed: still no server is mapped.
    backend->answer("voice_states s1", voice_in("r1", {"m1"}));
    ASSERT_TRUE(source->snapshot().has_value());
    EXPECT_EQ(state->mapped_guilds.load(), 2U);

    // One detail changed: that server alone is mapped again.
    auto renamed = server_record("s2");
    // Only s2's detail differs from the cached one, so the counter goes from 2 to 3, not to 4.
    renamed.members.push_back({.id = "m2", .name = "Bo", .username = "bo"});
    backend->answer("guild s2", renamed);
    const auto changed = source->snapshot();
    ASSERT_TRUE(changed.has_value()) << changed.error();
    EXPECT_EQ(state->mapped_guilds.load(), 3U);
    // s1 was not mapped again, so its member list is still the storage of the first snapshot, two
    // readings later.
    EXPECT_TRUE(changed->servers.at(0).members.shares(first->servers.at(0).members));
    ASSERT_NE(changed->person(core_guilds::PersonId("m2")), nullptr);
    EXPECT_EQ(changed->person(core_guilds::PersonId("m2"))->name, "Bo");
}

TEST_F(ApiSourceTest, BadMemberListsGiveOneRowPerIdAShowableNameAndOneWarning) {
    auto guild = server_record("s1");
    guild.members.push_back({.id = "m1", .name = "Ana Again", .username = "ana2"});  // listed twice
    // A name with nothing to show gives way to the username, so m2 appears as "bia".
    guild.members.push_back({.id = "m2", .name = "\xE2\x80\x8B", .username = "bia"});
    // Neither the name nor the username can be shown. The id keeps its row in the member list but
    // gets no person.
    guild.members.push_back({.id = "m3", .name = " ", .username = "\xE2\x80\x8B"});
    guild.members.push_back({.id = "m2", .name = "Bia Again", .username = "bia2"});  // and this
    serve({{guild, VoiceStates{}}});
    // The capture has to exist before the first reading, since that is the reading that warns.
    const log::Capture captured;
    const auto first = source->snapshot();
    ASSERT_TRUE(first.has_value()) << first.error();
    // The second reading finds the same body and must add no warning of its own.
    ASSERT_TRUE(source->snapshot().has_value());

    const auto& members = first->servers.at(0).members;
    // Rows keep the order in which each id is first listed; the viewer's own member record appears
    // under the person id "own".
    EXPECT_EQ(std::vector(members.begin(), members.end()),
              (std::vector<core_guilds::PersonId>{core_guilds::PersonId("own"), core_guilds::PersonId("m1"),
                                                  core_guilds::PersonId("m2"), core_guilds::PersonId("m3")}));
    // The first record of an id wins: "Ana" and "bia" hold against the later "Ana Again" and "Bia
    // Again".
    EXPECT_EQ(first->person(core_guilds::PersonId("m1"))->name, "Ana");
    EXPECT_EQ(first->person(core_guilds::PersonId("m2"))->name, "bia");
    // Nothing to show: the person is unknown, so the views show whom they do not know.
    EXPECT_EQ(first->person(core_guilds::PersonId("m3")), nullptr);
    const auto warnings =
        captured.with_message("a server lists a member more than once; the first record holds");
    ASSERT_EQ(warnings.size(), 1U);  // one for both readings, however many repeats
    EXPECT_EQ(warnings[0].field("server"), "s1");
    // The field counts the surplus records, not the ids: m1 and m2 are each listed once too often,
    // which makes 2.
    EXPECT_EQ(warnings[0].field("repeated"), "2");
}

// A server read every ten seconds must not log the same fault every reading.
TEST_F(ApiSourceTest, ARepeatedMemberIsWarnedOncePerServerUntilItsListChanges) {
    // s1 under `name` listing m1 once more for each of `repeats`, and s2 with a repeat all along, or
    // failing the reading after s1 is read.
    const auto read_with = [&](const std::string& name, int repeats, bool s2_fails = false) {
        auto s1 = server_record("s1");
        s1.name = name;
        for (int i = 0; i < repeats; ++i)
            s1.members.push_back({.id = "m1", .name = "Again", .username = "again"});
        auto s2 = server_record("s2");
        // This repeat is the same in every reading, so s2 may appear in the warnings of the first
        // one only.
        s2.members.push_back(s2.members.back());
        serve({{s1, VoiceStates{}}, {s2, VoiceStates{}}});
        // Has to follow serve(), which scripts a good answer for the same key.
        if (s2_fails) backend->answer("guild s2", status_error(500));
        // A new capture for each call, so the result lists the warnings of this one reading.
        const log::Capture captured;
        EXPECT_EQ(source->snapshot().has_value(), !s2_fails);
        std::vector<std::string> warned;  // "server repeated" of each warning
        for (const auto& warning :
             captured.with_message("a server lists a member more than once; the first record holds"))
            warned.push_back(warning.field("server").value_or("") + " " +
                             warning.field("repeated").value_or(""));
        return warned;
    };
    using Warned = std::vector<std::string>;
    // Both servers are seen for the first time with one repeat each, so both are reported.
    EXPECT_EQ(read_with("Club", 1), (Warned{"s1 1", "s2 1"}));
    EXPECT_EQ(read_with("Club", 1), Warned{});
    // Another body, the same list: nothing new to say.
    EXPECT_EQ(read_with("Renamed Club", 1), Warned{});
    // One repeat more changes s1's list, so it is reported with its new count, while s2,
    // unchanged, stays silent.
    EXPECT_EQ(read_with("Renamed Club", 2), Warned{"s1 2"});
    // A list without repeats gives no warning, but it replaces the list that later readings are
    // compared with. That is why the same two repeats are reported again on the next line.
    EXPECT_EQ(read_with("Renamed Club", 0), Warned{});
    EXPECT_EQ(read_with("Renamed Club", 2), Warned{"s1 2"});
    EXPECT_EQ(read_with("Renamed Club", 2), Warned{});
    // A failed reading keeps the cache the next one compares with: it says nothing, else it would
    // say it again every reading while the failure lasts.
    EXPECT_EQ(read_with("Renamed Club", 3, true), Warned{});
    EXPECT_EQ(read_with("Renamed Club", 3, true), Warned{});
    // The failed readings left the list with two repeats in the cache, so the first reading that
    // succeeds finds three and reports them.
    EXPECT_EQ(read_with("Renamed Club", 3), Warned{"s1 3"});
}

// A send, a reaction and a read mark in s1's "t-s1", made one after another on a thread of their own:
// where they wait for something the test holds, the test lets it go once it has seen them not come.
class OperationsAside {
public:
    // What the backend answers them.
    static void answer(FakeBackend& fake) {
        fake.answer(
            "send_message s1 t-s1",
            WireMessage{
                .id = "n1", .channel_id = "t-s1", .content = "hi", .created_at = "2024-03-01T12:00:00Z"});
        fake.answer("mark_read s1 t-s1", FakeBackend::Ok{});
        // The caller of the source's mark_read names no message, yet the backend's call carries
        // one. This page makes n1 the channel's message, and n1 is the id reached() waits for.
        fake.answer("messages s1 t-s1",
                    MessagePage{.items = {WireMessage{.id = "n1", .created_at = "2024-03-01T12:00:00Z"}}});
        fake.answer("set_reaction s1 t-s1 n1", FakeBackend::Ok{});
    }
    // Until the backend has had all three calls; false after the test support's cap.
    static bool reached(const FakeBackend& fake) {
        // The text goes in as "hi @Ana" and must arrive as "hi <@m1>". Resolving the mention takes
        // the server's directory, which is what could make a send wait for a reading that is
        // building one.
        return fake.wait_for_call("send_message s1 t-s1 \"hi <@m1>\"") &&
               fake.wait_for_call("set_reaction s1 t-s1 n1 x on") &&
               fake.wait_for_call("mark_read s1 t-s1 n1");
    }

    // The thread keeps references to the source and to this object, so the source must outlive it.
    explicit OperationsAside(ApiSource& source)
        : thread_([this, &source] {
              sent_ = source.send_message(
                  core_guilds::ServerId("s1"), core_guilds::ChannelId("t-s1"),
                  core_guilds::NewMessage{.text = "hi @Ana", .reply_to = {}, .thread_root = {}});
              reacted_ = source
                             .react(core_guilds::ServerId("s1"), core_guilds::ChannelId("t-s1"),
                                    core_guilds::MessageId("n1"), "x", true)
                             .has_value();
              marked_ =
                  source.mark_read(core_guilds::ServerId("s1"), core_guilds::ChannelId("t-s1")).has_value();
              // Raised after the third operation whether or not they succeeded; expect_succeeded()
              // looks at the results.
              done_.raise();
          }) {}
    // The running thread writes through `this`, so the object must stay where it is. Deleting the
    // copies also leaves it without a move.
    OperationsAside(const OperationsAside&) = delete;
    OperationsAside& operator=(const OperationsAside&) = delete;
    // A std::thread destroyed while joinable ends the program. Joining here covers a test that
    // returns early, and keeps the members alive until the thread has finished writing them.
    ~OperationsAside() {
        if (thread_.joinable()) thread_.join();
    }

    // Until all three have returned; false after the test support's cap.
    bool wait_done() { return done_.wait(); }
    // Once nothing holds them: each one went through.
    void expect_succeeded() {
        // The results are written without a lock, so they may be read only after the join. Call
        // this once: a thread already joined cannot be joined again.
        thread_.join();
        ASSERT_TRUE(sent_.has_value());
        ASSERT_TRUE(sent_->has_value()) << sent_->error();
        EXPECT_TRUE(reacted_);
        EXPECT_TRUE(marked_);
    }

private:
    // Empty until the send has returned, since its result has no value to start from.
    std::optional<core_guilds::SourceResult<core_guilds::Message>> sent_;
    bool reacted_ = false;
    bool marked_ = false;
    Flag done_;
    std::thread thread_;  // last: it starts once the rest is made
};

TEST_F(ApiSourceTest, ASendReachesTheBackendWhileAReadingIsHeld) {
    // Where the second reading is held: between two details, or while a changed detail is being read
    // into its server's directory (the send's own server's, or the other's).
    const struct {
        const char* name;
        const char* hold;
        bool details_change;
    } cases[] = {
        {"between two details", "guild s2", false},
        {"building the directory of the send's server", "read_guild s1", true},
        {"building the other server's directory", "read_guild s2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = std::make_shared<FakeBackend>();
        ApiSource reader(std::make_unique<FakeProvider>(fake), "Viewer", std::nullopt);
        fake->answer("list_guilds", page_of({"s1", "s2"}));
        for (const char* id : {"s1", "s2"}) {
            fake->answer(std::string("guild ") + id, server_record(id));
            fake->answer(std::string("voice_states ") + id, VoiceStates{});
        }
        // The first reading fills the cache, so the send can find s1's directory there while the
        // second reading is stuck.
        ASSERT_TRUE(reader.snapshot().has_value());
        // A detail is read into a directory only when its body changed. Without this, the second
        // reading would never reach the "read_guild" holds and the wait below would run into its
        // cap.
        if (c.details_change) {
            for (const char* id : {"s1", "s2"}) {
                auto changed = server_record(id);
                changed.members.push_back({.id = "m2", .name = "Bo", .username = "bo"});
                fake->answer(std::string("guild ") + id, changed);
            }
        }
        OperationsAside::answer(*fake);
        // Set after the first reading, which would otherwise take the hold itself and block this
        // thread.
        const auto held = fake->hold(c.hold);
        std::thread reading([&] { EXPECT_TRUE(reader.snapshot().has_value()); });
        ASSERT_TRUE(held->wait_entered());

        OperationsAside operations(reader);
        // Kept in a variable and checked later, so that the reading is released and both threads
        // are joined before a failure is reported.
        const bool all_reached = OperationsAside::reached(*fake);
        // Copied before the release, so the log holds nothing the reading does afterwards.
        const auto calls = fake->calls();
        held->release();
        operations.expect_succeeded();
        reading.join();
        EXPECT_TRUE(all_reached) << "the send, the reaction and the read mark waited for the reading";
        // The second reading was in the middle all along, held after reading s1's body; nothing read
        // a detail again for the send.
        EXPECT_EQ(std::ranges::count(calls, std::string("guild s1")), 2);
    }
}

TEST_F(ApiSourceTest, ASendGoesOnWhileAStoredReadingIsComparedAndAnEditMeanwhileIsNotLost) {
    serve({{server_record("s1"), VoiceStates{}}});
    OperationsAside::answer(*backend);
    const auto first = source->snapshot();
    ASSERT_TRUE(first.has_value()) << first.error();

    // Thousands of people, and the reading to store holds them in lists of its own, as one does after
    // a detail changed: the comparison walks them all.
    std::vector<core_guilds::Person> people(first->people.begin(), first->people.end());
    // With this many people the list is large, which gives the comparison plenty to read while the
    // operations run.
    for (int i = 0; i < 3000; ++i)
        people.emplace_back("p" + std::to_string(i), "Person " + std::to_string(i));
    auto cached = *first;
    cached.people = people;
    // An unread count above zero gives the read mark something to clear during the comparison.
    cached.servers.at(0).channels.at(0).unread = 2;
    ASSERT_TRUE(state->store_snapshot(cached));
    auto reading = cached;
    // Equal contents in a buffer of its own: the comparison cannot settle the matter by seeing
    // shared storage and has to read the people.
    reading.people = std::vector(people);

    // The comparison is held where it first reads the reading's people.
    HeldPages held(reading.people.data(), reading.people.size() * sizeof(core_guilds::Person));
    if (!held.holding()) GTEST_SKIP() << "this system lets no process watch its own page faults";
    bool changed = false;
    // Storing stalls inside the comparison until the pages are released, so it needs a thread of
    // its own. `changed` is read only after that thread is joined.
    std::thread storing([&] { changed = state->store_snapshot(reading); });
    const bool touched = held.wait_touched();
    // Created only once the comparison is known to be stuck; started earlier, the operations could
    // finish before it began and prove nothing.
    std::optional<OperationsAside> operations;
    bool done = false;
    if (touched) {
        operations.emplace(*source);
        done = operations->wait_done();
    }
    // Released before any check that can end the test, since the storing thread could not be
    // joined otherwise.
    held.release();
    storing.join();
    // Also guards the use of `operations` below, which is empty when the pages were never touched.
    ASSERT_TRUE(touched) << "storing never read the people";
    EXPECT_TRUE(done) << "the send, the reaction and the read mark waited for the comparison";
    operations->expect_succeeded();
    // The read mark cleared the count while the comparison ran; the reading has it again, which is
    // news to whoever saw it cleared.
    EXPECT_TRUE(changed);
    EXPECT_EQ(cached_snapshot(), reading);
}

TEST_F(ApiSourceTest, TheJoinedRoomShowsWhomTheEngineReportsOnceItReportsAnyone) {
    serve({{server_record("s1", {"r1"}), voice_in("r1", {"m1"})}});
    ASSERT_TRUE(source->snapshot().has_value());
    {
        const auto held = state->lock();
        // The room is put into the cache by hand, so the overlay is tested without a voice engine
        // or a join.
        state->cache.room = ActiveRoom{.participants = {},
                                       .server = core_guilds::ServerId("s1"),
                                       .room = core_guilds::RoomId("r1"),
                                       .serial = 1,
                                       .speaking = {}};
    }
    // No participants yet: the API's voice states stand.
    auto snapshot = source->snapshot();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(people_in(*snapshot, "s1", "r1"), (std::vector<std::string>{"m1"}));
    {
        const auto held = state->lock();
        // The identity carries the member's id, with or without a suffix: "member-me-s1" is the
        // viewer and becomes "own", "member-m7-desktop" becomes m7.
        state->cache.room->participants = {
            {.identity = "member-me-s1", .microphone = true, .live = false},
            {.identity = "member-m7-desktop", .microphone = false, .live = true}};
        // The overlay on the cache changes it once; applying it again changes nothing.
        const auto overlaid = state->overlay_room_on_cache(held);
        ASSERT_TRUE(overlaid.has_value());
        // The engine's report replaces the API's list and is not merged with it: m1 is gone,
        // although the voice states still name it.
        EXPECT_EQ(people_in(*overlaid, "s1", "r1"), (std::vector<std::string>{"own", "m7"}));
        EXPECT_FALSE(state->overlay_room_on_cache(held).has_value());
    }
    // A new reading gets m1 from the API again, so the overlay has to be applied to fresh
    // snapshots too, not just to the cached one.
    snapshot = source->snapshot();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(people_in(*snapshot, "s1", "r1"), (std::vector<std::string>{"own", "m7"}));
}

TEST_F(ApiSourceTest, TheDirectoryComesFromTheCacheOrFromOneDetailRead) {
    const auto guild = server_record("s1");
    backend->answer("guild s1", guild);
    backend->answer("guild s9", status_error(404));
    // Nothing has been read yet, so this first request has to fetch the detail.
    const auto read = state->guild_directory(*backend, "s1");
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ((*read)->current_member_id(), "me-s1");
    ASSERT_NE((*read)->name_of("m1"), nullptr);
    EXPECT_EQ(*(*read)->name_of("m1"), "Ana");
    // The cached one is the same directory, shared, not a copy.
    EXPECT_EQ(state->guild_directory(*backend, "s1").value(), *read);
    // Two requests made a single call, and the directory needs no voice states.
    EXPECT_EQ(backend->calls(), (std::vector<std::string>{"guild s1"}));
    // Asked for by itself, a server answering 404 is an error, unlike in a reading of all servers,
    // where it is left out.
    const auto missing = state->guild_directory(*backend, "s9");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind(), SourceError::Kind::NotFound);
}

TEST_F(ApiSourceTest, PublishingReachesTheListenerInOrderOrNobody) {
    state->publish({SourceEvent::SessionEnded{}});  // nobody listens: dropped
    EventRecorder recorder;
    auto subscription = source->subscribe(recorder.listener());
    state->publish({SourceEvent::Reconnecting{true}, SourceEvent::Reconnecting{false}});
    // An empty batch is allowed and delivers nothing.
    state->publish({});
    // The exact list also shows that the event published before anyone subscribed was not kept for
    // the later listener.
    EXPECT_EQ(recorder.events(),
              (std::vector<SourceEvent>{SourceEvent::Reconnecting{true}, SourceEvent::Reconnecting{false}}));
}

TEST_F(ApiSourceTest, ASecondVoiceIsIgnoredWithOneWarning) {
    const log::Capture captured;
    auto first = std::make_shared<FakeVoiceEngine>();
    auto second = std::make_shared<FakeVoiceEngine>();
    source->set_voice(first);
    source->set_voice(second);
    EXPECT_EQ(captured.with_message("this source already has a voice; the new one is ignored").size(), 1U);
    EXPECT_TRUE(captured.has(log::Level::Warn, kSourceLogTarget,
                             "this source already has a voice; the new one is ignored"));
    // The first engine stays in place; setting a voice a second time never replaces it.
    EXPECT_EQ(state->voice(), first);
    ASSERT_TRUE(source->leave_room().has_value());
    // Leaving is passed on to the engine even though no room was joined, and it reaches the first
    // engine only.
    EXPECT_EQ(first->calls(), (std::vector<std::string>{"leave"}));
    EXPECT_TRUE(second->calls().empty());
}

}  // namespace
}  // namespace core_guilds_api::testing
