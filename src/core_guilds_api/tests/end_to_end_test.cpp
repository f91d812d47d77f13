// The real storefront client against the storefront world on loopback: what the world answers decodes,
// what the client writes changes it, and its bearer check and faults reach the source as they should.
#include <gtest/gtest.h>

#include "core_guilds/tests/script_test_support.h"
#include "core_guilds_api/api_source.h"
#include "core_guilds_api/client_backend.h"
#include "core_guilds_api/from_api_error.h"
#include "loopback_world/world.h"

namespace core_guilds_api {
namespace {

using core_guilds::SourceError;
using core_guilds::SourceEvent;
using core_guilds::storefront::client::ClientLimits;
using core_guilds::storefront::client::StorefrontClient;
using core_guilds::testing::EventRecorder;
using core_guilds::testing::FakeScriptClock;
using namespace std::chrono_literals;

// Short limits so a stalled answer fails quickly; a small cap so an oversized one is cheap to send.
constexpr ClientLimits kLimits{.head_timeout = 2000ms, .body_timeout = 500ms, .max_body_bytes = 256 * 1024};

// Runs a loopback world for one test and hands out real clients pointed at it. gtest builds a new
// fixture for each test, so messages written or tokens ended in one test don't show in the next.
// Tests on this fixture call the backend and compare wire values with the world's stored data;
// those on WorldSourceTest go one layer up, through ApiSource, which turns the same answers into
// model values and events.
class WorldTest : public ::testing::Test {
protected:
    // Carries no bearer token; a caller adds one with with_token, or leaves it off to see the
    // world refuse.
    [[nodiscard]] StorefrontClient client() const {
        return StorefrontClient::create(world.issuer(), "tavix-test", kLimits);
    }
    // Issues a token on each call, so two backends made here don't share a login step.
    [[nodiscard]] ClientBackend backend() {
        return ClientBackend(client().with_token(world.issue_access_token()));
    }

    // Sits in the base class so that it exists before WorldSourceTest's constructor asks it for a
    // token, and is destroyed after that fixture's source member.
    loopback_world::World world;
};

TEST_F(WorldTest, TheSeedDecodesThroughTheRealClient) {
    // this-> is needed: inside its own initializer the plain name would mean the variable being
    // declared, not the fixture's method.
    const auto backend = this->backend();
    const auto guilds = backend.list_guilds(std::nullopt);
    ASSERT_TRUE(guilds) << guilds.error().display();
    EXPECT_EQ(guilds->items, (std::vector<GuildItem>{{"g-book"}, {"g-rpg"}, {"g-quiet"}}));

    const auto book = backend.guild("g-book");
    ASSERT_TRUE(book) << book.error().display();
    EXPECT_EQ(book->current_member_id, "c0");
    EXPECT_EQ(book->channels.size(), 10u);
    // More than 32 bits can hold, so the wire type must keep it whole; only the model caps it, as
    // TheSeedOpensAsTheModel checks.
    EXPECT_EQ(book->channels.at(2).unread_count, 5000000000);
    ASSERT_TRUE(backend.voice_states("g-book"));
    // The call itself succeeds here: voice states that can't be had are a flag in the answer, not
    // an error.
    EXPECT_FALSE(backend.voice_states("g-rpg")->available);

    const auto messages = backend.messages("g-book", "general", 100, std::nullopt);
    ASSERT_TRUE(messages) << messages.error().display();
    std::vector<std::string> ids;
    for (const auto& m : messages->items) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"m8", "m7", "m6", "m5", "m4", "m3", "m2", "m1"}))
        << "newest first, the deleted one included, thread replies only in their thread";
    // Index 1 is m7, since the list runs m8, m7, m6 and so on.
    EXPECT_EQ(messages->items.at(1).thread->reply_count, 2);
    // The cursor is exclusive: three messages before m6 are m5, m4 and m3. The page's last id, m3,
    // comes back as the cursor for the next page, which would hold m2 and m1.
    const auto page = backend.messages("g-book", "general", 3, "m6");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->items.front().id, "m5");
    EXPECT_EQ(page->next_cursor, "m3");

    const auto thread = backend.thread("g-book", "general", "m7", 100);
    ASSERT_TRUE(thread) << thread.error().display();
    EXPECT_EQ(thread->items.size(), 2u);
    const auto followed = backend.threads("g-book");
    ASSERT_TRUE(followed) << followed.error().display();
    ASSERT_EQ(followed->items.size(), 1u);
    EXPECT_EQ(followed->items.front().viewer.unread_count, 1);
    EXPECT_EQ(backend.guild("nowhere").error().status(), 404);
}

TEST_F(WorldTest, WritesChangeTheWorld) {
    const auto backend = this->backend();
    const auto sent = backend.send_message("g-book", "general", "Até <@a1f>!", "m1");
    ASSERT_TRUE(sent) << sent.error().display();
    EXPECT_EQ(sent->author->member_id, "c0");
    EXPECT_EQ(sent->reply_to->id, "m1");
    EXPECT_EQ(sent->mentions, std::vector<std::string>{"a1f"});
    // A limit of 1 gives the newest message, so this finds the one just sent without knowing its
    // id beforehand.
    EXPECT_EQ(backend.messages("g-book", "general", 1, std::nullopt)->items.at(0).id, sent->id);

    const auto reply = backend.reply_in_thread("g-book", "general", "m7", "eu também", std::nullopt);
    ASSERT_TRUE(reply) << reply.error().display();
    // Threads come newest first on the wire too, so the new reply is at index 0.
    EXPECT_EQ(backend.thread("g-book", "general", "m7", 100)->items.at(0).id, reply->id);
    // The three newest are now the sent message, m8 and m7. The reply takes no place of its own in
    // the channel; it only raises m7's count from 2 to 3.
    EXPECT_EQ(backend.messages("g-book", "general", 3, std::nullopt)->items.at(2).thread->reply_count, 3);

    ASSERT_TRUE(backend.set_reaction("g-book", "general", "m6", "👍", false));
    ASSERT_TRUE(backend.set_reaction("g-book", "general", "m6", "👍", false))
        << "taking away twice takes once";
    ASSERT_TRUE(backend.set_reaction("g-book", "general", "m6", "🌟", true));
    // Stored messages run oldest first, so index 5 is m6, and the message sent above doesn't shift
    // it. The thumbs-up began at 2 with the person's own among them: the first removal leaves 1
    // and clears me, the second changes nothing.
    const auto reactions = world.data().guilds.at(0).messages.at(5).reactions;
    EXPECT_EQ(reactions.front().count, 1);
    EXPECT_FALSE(reactions.front().me);
    EXPECT_EQ(reactions.back().key, "🌟");

    // m8 is no longer the newest, as the message sent above follows it, yet the unread count must
    // still drop to 0: the person's own message isn't left as unread.
    ASSERT_TRUE(backend.mark_read("g-book", "general", "m8"));
    EXPECT_EQ(backend.guild("g-book")->channels.at(0).unread_count, 0);
    EXPECT_EQ(world.data().guilds.at(0).last_read.at("general"), "m8");
}

TEST_F(WorldTest, OnlyATokenTheWorldIssuedAndStillTakesReadsIt) {
    const auto without = ClientBackend(client());
    const auto wrong = ClientBackend(client().with_token("at-made-up"));
    const auto issued = backend();
    // Having no token and having one the world never issued must look the same to the source, so
    // both go through the same checks.
    for (const auto* b : {&without, &wrong}) {
        const auto read = b->list_guilds(std::nullopt);
        ASSERT_FALSE(read);
        EXPECT_EQ(from_api_error(read.error()), SourceError::not_signed_in());
    }
    ASSERT_TRUE(issued.list_guilds(std::nullopt));
    // The backend keeps its token and isn't rebuilt, so the change from success to 401 comes from
    // the world alone.
    world.end_access_tokens();
    EXPECT_EQ(issued.list_guilds(std::nullopt).error().status(), 401);
    // The prefix is 9 characters long and marks tokens the world issued, so the newest recorded
    // bearer isn't the made-up one.
    EXPECT_EQ(world.bearer_tokens().back().substr(0, 9), "at-world-");
}

// A backend over the real client for each operation, as the Shell's provider gives, with one token.
class WorldProvider final : public BackendProvider {
public:
    explicit WorldProvider(StorefrontClient client) : client_(std::move(client)) {}
    // Has no failing path: a login that has ended shows up in the calls made on the backend, not
    // here.
    [[nodiscard]] std::expected<std::shared_ptr<const StorefrontBackend>, SourceError> connect()
        const override {
        return std::make_shared<const ClientBackend>(client_);
    }

private:
    StorefrontClient client_;
};

// Puts an ApiSource with a refresh thread on top of the world, driven by a fake clock. A test that
// wants events calls listen() first, then changes the world, then calls refresh_until(), and reads
// the result with event(). Members are initialized in declaration order, so clock has to stay
// above source, whose construction takes it.
class WorldSourceTest : public WorldTest {
protected:
    WorldSourceTest()
        : source(std::make_shared<ApiSource>(
              std::make_unique<WorldProvider>(client().with_token(world.issue_access_token())), "Ana Souza",
              0, RefreshTiming{kInterval, clock})) {}

    // Subscribes and waits until the refresh thread waits for its first reading.
    core_guilds::Subscription listen() {
        auto subscription = source->subscribe(events.listener());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // can't be used in a function that returns one.
        EXPECT_TRUE(clock->wait_for_waiters(1));
        return subscription;
    }
    // Once the refresh thread waits again, one interval on; back when it has sent `count` events in all.
    void refresh_until(std::size_t count) {
        // Waiting comes before advancing: if the clock moved while the thread was still busy, its
        // next wait would start from the later time and this advance wouldn't wake it.
        ASSERT_TRUE(clock->wait_for_waiters(1));
        clock->advance(kInterval);
        // The recorder isn't emptied between calls, so count is a running total: a test passes 1
        // for its first refresh and 2 for its second. A failed ASSERT leaves only this helper, and
        // the test body goes on.
        ASSERT_TRUE(events.wait_for(count));
    }
    // Returns a copy, so a caller that wants a pointer into the event must first keep the event in
    // a local. An index past the end throws instead of reading beyond the list.
    [[nodiscard]] SourceEvent event(std::size_t index) const { return events.events().at(index); }

    // Time on the fake clock only; no test sleeps for it.
    static constexpr std::chrono::seconds kInterval{10};
    std::shared_ptr<FakeScriptClock> clock = std::make_shared<FakeScriptClock>();
    std::shared_ptr<ApiSource> source;
    EventRecorder events;
};

// Takes servers, channels, rooms and messages, which have an id, and also a room's occupants,
// which have a person instead. The choice is made at compile time for the item's type, so the
// branch that wouldn't compile is dropped.
std::vector<std::string> ids_of(const auto& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) {
        if constexpr (requires { item.id; }) {
            ids.push_back(item.id.text());
        } else {
            ids.push_back(item.person.text());
        }
    }
    return ids;
}

TEST_F(WorldSourceTest, TheSeedOpensAsTheModel) {
    const auto snapshot = source->snapshot();
    ASSERT_TRUE(snapshot) << snapshot.error().display();
    EXPECT_EQ(ids_of(snapshot->servers), (std::vector<std::string>{"g-book", "g-rpg", "g-quiet"}));
    // The model replaces the person's member id, c0 in g-book, with the fixed id own, so one id
    // stands for them across servers.
    EXPECT_EQ(snapshot->me, core_guilds::PersonId("own"));
    std::vector<std::string> people;
    for (const auto& p : snapshot->people) people.push_back(p.id.text() + "=" + p.name);
    EXPECT_EQ(people, (std::vector<std::string>{"own=Ana Souza", "a1f=Lia", "b2=Lia Reis", "d4=dora",
                                                "e5=edu", "7f=Fábio", "f6=Gui"}))
        << "the person once as own, Lia named by the first server, names trimmed or their usernames";

    const auto& book = snapshot->servers.at(0);
    EXPECT_EQ(book.initials, "BC");
    EXPECT_EQ(book.members.front(), core_guilds::PersonId("own"));
    // The wire guild has 10 channels; 3 become text channels here and 4 become rooms below, so the
    // other 3 are left out of the model.
    EXPECT_EQ(ids_of(book.channels), (std::vector<std::string>{"general", "random", "flood"}));
    EXPECT_EQ(book.channels.at(1).unread, 0u);
    // 5000000000 is capped at the largest 32-bit unsigned value; plain truncation would have shown
    // 705032704.
    EXPECT_EQ(book.channels.at(2).unread, 4294967295u);
    EXPECT_EQ(ids_of(book.rooms), (std::vector<std::string>{"v-lobby", "v-one-a", "v-one-b", "v-two"}));
    // 99 isn't in the people list above, so code that looks up an occupant must allow for an id
    // with no person behind it.
    EXPECT_EQ(ids_of(book.rooms.at(0).people), (std::vector<std::string>{"a1f", "own", "99"}));
    EXPECT_TRUE(book.rooms.at(0).people.at(0).live);
    // These occupants aren't known by person, so each gets an id built from a tilde, the room's id
    // and its position, which keeps them distinct.
    EXPECT_EQ(ids_of(book.rooms.at(1).people),
              (std::vector<std::string>{"~v-one-a-0", "~v-one-a-1", "~v-one-a-2"}));
    EXPECT_TRUE(book.rooms.at(1).people.at(0).live);
    EXPECT_FALSE(book.rooms.at(1).people.at(1).live);
    EXPECT_TRUE(book.rooms.at(3).people.empty()) << "a negative count gives nobody";

    const auto& rpg = snapshot->servers.at(1);
    EXPECT_EQ(rpg.initials, "RN");
    // The server still opens when its voice states can't be had; its rooms are just empty.
    EXPECT_TRUE(rpg.rooms.at(0).people.empty()) << "voice states not available";
    EXPECT_EQ(snapshot->servers.at(2).initials, "A");
}

TEST_F(WorldSourceTest, AConversationOpensAndItsWritesReachTheWorld) {
    using core_guilds::ChannelId;
    using core_guilds::MessageId;
    using core_guilds::NewMessage;
    using core_guilds::ServerId;
    const ServerId book("g-book");
    const ChannelId general("general");
    ASSERT_TRUE(source->snapshot());
    const auto opened = source->messages(book, general);
    ASSERT_TRUE(opened) << opened.error().display();
    EXPECT_EQ(ids_of(*opened), (std::vector<std::string>{"m1", "m2", "m4", "m5", "m6", "m7", "m8"}))
        << "oldest first, the deleted one gone, thread replies under their root";
    // With m3 gone, positions and ids part after the second message: m[2] is m4, and m[6] is m8.
    const auto& m = *opened;
    EXPECT_EQ(m[0].text, "Oi @Lia e @Ana Souza, começamos?");
    EXPECT_EQ(m[0].time, "23:30");
    EXPECT_TRUE(m[0].mentions_me);
    EXPECT_EQ(m[1].author, core_guilds::PersonId("own"));
    EXPECT_FALSE(m[1].mentions_me) << "the person's own message mentioning everyone";
    EXPECT_EQ(m[1].time, "07:00");
    // A message with no author to show keeps its place in the list, with an empty id and no name.
    EXPECT_EQ(m[2].author, core_guilds::PersonId(""));
    EXPECT_EQ(m[2].author_name, std::nullopt);
    // Only a closed token that names a known member turns into a name. a1g and b3 differ by one
    // character from the real a1f and b2, so a loose match would show here.
    EXPECT_EQ(m[3].text, "Tokens que ficam: <@a1g> <@> <@a1f sem fim <@b3>");
    EXPECT_EQ(m[3].time, "");
    // The second count is capped at the 32-bit maximum, in the same way as a channel's unread
    // count.
    EXPECT_EQ(m[4].reactions,
              (std::vector<core_guilds::MessageReaction>{{"👍", 2, true}, {"🔥", 4294967295u, false}}));
    EXPECT_EQ(ids_of(m[5].replies), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(m[5].replies.at(1).text, "Concordo com @Lia");
    EXPECT_EQ(m[6].reply_to, MessageId("m1"));
    EXPECT_TRUE(m[6].edited);
    std::vector<std::string> unread;
    for (const auto& message : m) {
        if (message.unread) unread.push_back(message.id.text());
    }
    EXPECT_EQ(unread, (std::vector<std::string>{"m6", "m7", "m8"})) << "the channel's three newest";

    // One member is called Lia and another Lia Reis, so the longer name must win. Matching the
    // shorter one first would send <@a1f> followed by a stray surname instead of <@b2>.
    const auto sent = source->send_message(book, general,
                                           NewMessage{"Até @Lia Reis amanhã", MessageId("m1"), std::nullopt});
    ASSERT_TRUE(sent) << sent.error().display();
    EXPECT_EQ(sent->author, core_guilds::PersonId("own"));
    EXPECT_EQ(sent->text, "Até @Lia Reis amanhã");
    // The last field puts a message in a thread, while the middle one above only marks it as an
    // answer within the channel.
    const auto reply =
        source->send_message(book, general, NewMessage{"e o epílogo?", std::nullopt, MessageId("m7")});
    ASSERT_TRUE(reply) << reply.error().display();
    ASSERT_TRUE(source->react(book, general, MessageId("m6"), "🎉", true));
    // Takes no message id: the source picks the newest in the channel. That is the message sent
    // above, not the later reply, which lives in m7's thread.
    ASSERT_TRUE(source->mark_read(book, general));

    // One copy taken after the writes, kept in a local so that the reference below stays valid.
    const auto data = world.data();
    const auto& messages = data.guilds.at(0).messages;
    const auto written = [&](const std::string& id) {
        return *std::ranges::find(messages, id, &loopback_world::Message::id);
    };
    EXPECT_EQ(written(sent->id.text()).content, "Até <@b2> amanhã") << "the name became its member's token";
    EXPECT_EQ(written(sent->id.text()).reply_to, "m1");
    EXPECT_EQ(written(reply->id.text()).thread_root, "m7");
    EXPECT_EQ(written("m6").reactions.at(1).key, "🎉");
    EXPECT_TRUE(written("m6").reactions.at(1).me);
    EXPECT_EQ(data.guilds.at(0).last_read.at("general"), sent->id.text()) << "read up to the newest";
    EXPECT_EQ(data.guilds.at(0).channels.at(0).unread, 0);

    const auto again = source->messages(book, general);
    ASSERT_TRUE(again) << again.error().display();
    EXPECT_EQ(again->back().id, sent->id);
    // Index 5 is still m7, because the sent message went to the end. The model lists replies
    // oldest first, the reverse of the wire, so the new one is last.
    EXPECT_EQ(ids_of(again->at(5).replies), (std::vector<std::string>{"t1", "t2", reply->id.text()}))
        << "the changed thread is read again";
}

TEST_F(WorldSourceTest, ASendAnsweredMalformedIsAnUnexpectedAnswerAndReachesTheWorldOnce) {
    ASSERT_TRUE(source->snapshot());
    // The answer is replaced by a page that isn't JSON, so the client fails while decoding and the
    // source can't tell from it what became of the message.
    world.fault("POST", "/v1/storefront/guilds/g-book/channels/general/messages",
                {.body = "<html>busy</html>", .content_type = "text/html"});
    const core_guilds::NewMessage text{"uma vez só", std::nullopt, std::nullopt};
    const auto failed =
        source->send_message(core_guilds::ServerId("g-book"), core_guilds::ChannelId("general"), text);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().display().find("unexpected answer"), std::string::npos)
        << failed.error().display();
    world.clear_fault("POST", "/v1/storefront/guilds/g-book/channels/general/messages");
    ASSERT_TRUE(
        source->send_message(core_guilds::ServerId("g-book"), core_guilds::ChannelId("general"), text));
    const auto messages = world.data().guilds.at(0).messages;
    // Two sends were made and one message is stored, so the faulted one left nothing behind.
    EXPECT_EQ(std::ranges::count(messages, std::string("uma vez só"), &loopback_world::Message::content), 1);
}

TEST_F(WorldSourceTest, TheRefreshSeesAChangeAndTheEndOfTheLoginOnce) {
    ASSERT_TRUE(source->snapshot());
    const auto subscription = listen();
    // Edited while the refresh thread waits, after the snapshot above, so its next reading is the
    // first to see the change.
    world.edit([](loopback_world::Data& data) {
        data.guilds.at(0).name = "Book Club 2";
        data.guilds.at(0).channels.at(1).unread = 4;
    });
    refresh_until(1);
    const auto first = event(0);
    // Points into first, which is why the event is held in a local and not taken straight from
    // event(0).
    const auto* changed = std::get_if<SourceEvent::Snapshot>(&first.value);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->snapshot.servers.at(0).name, "Book Club 2");
    EXPECT_EQ(changed->snapshot.servers.at(0).channels.at(1).unread, 4u);

    // The next refresh meets a 401, which must end the session as an event of its own and not as
    // another snapshot. A direct read afterwards gives the same verdict as an error.
    world.end_access_tokens();
    refresh_until(2);
    EXPECT_TRUE(std::holds_alternative<SourceEvent::SessionEnded>(event(1).value));
    const auto snapshot = source->snapshot();
    ASSERT_FALSE(snapshot);
    EXPECT_EQ(snapshot.error(), SourceError::not_signed_in());
}

TEST_F(WorldSourceTest, AnApiThatNoLongerServesThisVersionIsAnEvent) {
    // No snapshot is taken beforehand, so the refresh thread's own reading is the first to meet
    // the 426.
    const auto subscription = listen();
    world.fault(
        "GET", "/v1/storefront/guilds",
        {.status = 426, .body = R"({"error":{"code":"upgrade_required","message":"update the app"}})"});
    refresh_until(1);
    EXPECT_TRUE(std::holds_alternative<SourceEvent::VersionUnsupported>(event(0).value));
    EXPECT_EQ(source->snapshot().error().kind(), SourceError::Kind::Outdated);
}

TEST_F(WorldSourceTest, EveryMalformedAnswerIsAnUnexpectedAnswer) {
    using Body = loopback_server::Answer::Body;
    // Planted in the bodies so the test can prove that nothing of a bad answer's content ends up
    // in the error text.
    const std::string marker = "MARKER-51c9";
    const std::string whole =
        R"({"id":"g-book","name":")" + marker + R"(","currentMemberId":"c0","members":[],"channels":[]})";
    // The first two rows send a well-formed guild, so only its delivery can fail: the stall of
    // 5000 ms outlasts the 500 ms body timeout. The last row holds 262144 filler characters, which
    // already equals the cap, so the JSON around them takes it over. It has no marker, so the run
    // of x is searched for instead.
    const struct {
        const char* what;
        loopback_server::Answer answer;
    } cases[] = {
        {"cut short", {.body = whole, .body_fault = Body::CutShort}},
        {"stalled", {.body = whole, .body_fault = Body::Stalled, .stall = 5000ms}},
        {"html", {.body = "<html><body>" + marker + "</body></html>", .content_type = "text/html"}},
        {"wrong shape", {.body = R"({"id":["g-book"],"name":")" + marker + R"("})"}},
        {"oversized",
         {.body = R"({"id":"g-book","name":")" + std::string(kLimits.max_body_bytes, 'x') + R"("})"}},
    };
    for (const auto& c : cases) {
        world.fault("GET", "/v1/storefront/guilds/g-book", c.answer);
        const auto snapshot = source->snapshot();
        ASSERT_FALSE(snapshot) << c.what;
        EXPECT_EQ(snapshot.error().kind(), SourceError::Kind::Unreachable) << c.what;
        EXPECT_NE(snapshot.error().display().find("unexpected answer"), std::string::npos)
            << c.what << ": " << snapshot.error().display();
        EXPECT_EQ(snapshot.error().display().find(marker), std::string::npos) << c.what;
        EXPECT_EQ(snapshot.error().display().find("xxxx"), std::string::npos) << c.what;
    }
    world.clear_fault("GET", "/v1/storefront/guilds/g-book");
    // A failed read leaves nothing behind in the source that would block a later one.
    EXPECT_TRUE(source->snapshot()) << "the next whole answer reads again";
}

}  // namespace
}  // namespace core_guilds_api
