// Channels, threads, sending, reactions, read marks and the home page's activity over a scripted API.
#include "core_guilds_api/conversations.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core_guilds/tests/script_test_support.h"
#include "core_guilds_api/api_source.h"
#include "core_guilds_api/tests/source_fixture.h"

namespace core_guilds_api::testing {
namespace {

using core_guilds::ChannelId;
using core_guilds::Message;
using core_guilds::MessageId;
using core_guilds::NewMessage;
using core_guilds::ServerId;
using core_guilds::SourceError;
using core_guilds::SourceEvent;
using core_guilds::ThreadActivity;
using core_guilds::ThreadActivityKind;
using core_guilds::testing::EventRecorder;

// These two ids are also the "s" and "c" in the script keys below, such as "messages s c".
// Changing one means changing the keys with it.
const ServerId kServer("s");
const ChannelId kChannel("c");

// What a test wants the server to report for one text channel. Both counts default to zero, so
// {"c", 2} means two unread messages and no mentions.
struct ChannelCounts {
    std::string id;
    std::int64_t unread = 0;
    std::int64_t mentions = 0;
};

// Server "s": the person is member "c0", "a1" is Ana; text channels as given.
Guild text_server(const std::vector<ChannelCounts>& channels) {
    // current_member_id decides which messages count as the person's own: those by "c0" come back
    // with the author "own" and are never marked unread.
    Guild guild{.id = "s", .name = "Server", .current_member_id = "c0", .members = {}, .channels = {}};
    guild.members.push_back({.id = "c0", .name = "Me", .username = "me"});
    guild.members.push_back({.id = "a1", .name = "Ana", .username = "ana"});
    for (const auto& c : channels) {
        guild.channels.push_back({.id = c.id,
                                  .kind = "TEXT",
                                  .name = c.id,
                                  .unread_count = c.unread,
                                  .mention_count = c.mentions});
    }
    return guild;
}

// The default author is Ana, so a message counts as somebody else's unless the test passes "c0".
// The channel is fixed to "c"; tests using other channels in the activity list have to overwrite
// it.
WireMessage wire(std::string id, std::string content = "text", std::string author = "a1") {
    WireMessage m;
    m.id = std::move(id);
    m.channel_id = "c";
    m.content = std::move(content);
    m.author = Author{.member_id = std::move(author), .name = std::nullopt, .username = "user"};
    m.created_at = "2024-03-01T12:00:00Z";
    return m;
}

// The summary is what makes a message the root of a thread. Opening a channel compares its count
// and time with the cached ones to decide whether the thread must be read.
WireMessage root(std::string id, std::int64_t replies, std::string last_reply_at) {
    auto m = wire(std::move(id));
    m.thread = ThreadSummary{.reply_count = replies, .last_reply_at = std::move(last_reply_at)};
    return m;
}

// No next cursor, so the scripted page is the whole channel. Items go in newest first, as the API
// delivers them.
MessagePage page(std::vector<WireMessage> items) {
    return {.items = std::move(items), .next_cursor = std::nullopt};
}

std::vector<std::string> ids(const std::vector<Message>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.id.text());
    return out;
}

// Matches by prefix, so "thread s c r" would count the calls for a root named "r1" as well. Tests
// that use it keep their root names apart.
std::size_t count_calls(const std::vector<std::string>& calls, std::string_view prefix) {
    return std::ranges::count_if(calls, [&](const std::string& call) { return call.starts_with(prefix); });
}

class ConversationsTest : public SourceFixture {
protected:
    // Reads the server once, so the snapshot and the directory are cached, and forgets those calls.
    void read_server(const Guild& guild) {
        // An ASSERT inside a helper leaves only the helper, not the test that called it. If the
        // first read fails the failure is recorded, but the test body still goes on.
        serve({{guild, VoiceStates{}}});
        ASSERT_TRUE(source->snapshot().has_value());
        backend->clear_calls();
    }

    // Copies the root ids out while holding the state's lock, so the result stays valid
    // afterwards. The order is that of the cache; sort before comparing more than one id.
    [[nodiscard]] std::vector<std::string> cached_roots() const {
        std::vector<std::string> roots;
        const auto held = state->lock();
        for (const auto& [key, thread] : state->cache.threads) roots.push_back(key.root);
        return roots;
    }

    // Needs a snapshot in the cache, so call read_server first, and looks only at the first
    // server. The lock ends on return: use the pointer at once and don't keep it across another
    // operation on the source, which may replace the snapshot.
    [[nodiscard]] const core_guilds::Channel* cached_channel(std::string_view id) const {
        const auto held = state->lock();
        for (const auto& channel : state->cache.snapshot->servers.front().channels) {
            if (channel.id.text() == id) return &channel;
        }
        return nullptr;
    }

    // Opens channel c with a root "r" whose thread holds one reply "r1", so the thread is cached.
    void cache_thread_r() {
        // The summary and the reply belong together: the root announces one reply, and opening the
        // channel then reads the thread and caches it under "r". The check that "r" is the only
        // cached root catches leftovers from an earlier case, and clearing the calls lets the test
        // compare just its own.
        backend->answer("messages s c", page({root("r", 1, "t1")}));
        backend->answer("thread s c r", Thread{.items = {wire("r1")}});
        ASSERT_TRUE(source->messages(kServer, kChannel).has_value());
        ASSERT_EQ(cached_roots(), std::vector<std::string>{"r"});
        backend->clear_calls();
    }
};

TEST_F(ConversationsTest, AThreadIsReadAgainExactlyWhenItsSummaryChanged) {
    read_server(text_server({{"c", 0}}));
    // The thread is scripted newest first, r2 before r1, while the source hands out replies oldest
    // first. The same reversal puts the root "r" ahead of "m2" below.
    backend->answer("thread s c r", Thread{.items = {wire("r2", "second"), wire("r1", "first", "c0")}});
    // Each step is compared with the one before it, so their order matters. Going from 2 to 3
    // replies forces a read, and so does a later time with the count still at 3. The step with
    // ".000Z" names the same instant but is read again too: the time is compared as text, not as a
    // point in time.
    const struct {
        const char* name;
        std::int64_t replies;
        const char* last_reply_at;
        bool read;
    } steps[] = {
        {"first open", 2, "2024-03-01T12:05:00Z", true},
        {"unchanged", 2, "2024-03-01T12:05:00Z", false},
        {"a reply more", 3, "2024-03-01T12:05:00Z", true},
        {"same count, a later reply", 3, "2024-03-01T12:06:00Z", true},
        {"same instant written otherwise", 3, "2024-03-01T12:06:00.000Z", true},
        {"unchanged again", 3, "2024-03-01T12:06:00.000Z", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        backend->answer("messages s c", page({wire("m2"), root("r", step.replies, step.last_reply_at)}));
        // Only the calls made by this opening may be left for the comparison, since the cached
        // thread is carried over from step to step on purpose.
        backend->clear_calls();
        const auto messages = source->messages(kServer, kChannel);
        ASSERT_TRUE(messages.has_value()) << messages.error();
        std::vector<std::string> expected_calls{"messages s c size=100"};
        if (step.read) expected_calls.push_back("thread s c r size=100");
        EXPECT_EQ(backend->calls(), expected_calls);
        ASSERT_EQ(ids(*messages), (std::vector<std::string>{"r", "m2"}));
        EXPECT_EQ(ids(messages->front().replies), (std::vector<std::string>{"r1", "r2"}));
        // r1 was written by "c0", the current member, and so comes back under the author id "own".
        EXPECT_EQ(messages->front().replies.front().author.text(), "own");
        EXPECT_TRUE(messages->back().replies.empty());
    }
}

TEST_F(ConversationsTest, AThreadThatIsGoneHasNoRepliesAndAFailingOneFailsTheChannel) {
    // The second thread's answer varies while the first one always succeeds. This shows what a
    // failure halfway leaves behind.
    const struct {
        const char* name;
        FakeBackend::Answer second;
        std::optional<SourceError::Kind> error;
        std::vector<std::string> cached;
    } cases[] = {
        {"gone", status_error(404), std::nullopt, {"r1", "r2"}},
        {"failing", status_error(500), SourceError::Kind::Unreachable, {"r1"}},
        {"refused", status_error(403), SourceError::Kind::Refused, {"r1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Without this the r1 thread cached by the previous case would match its unchanged
            // summary and not be read. The inner block gives the lock back before the source is
            // used again.
            const auto held = state->lock();
            state->cache.threads.clear();
        }
        read_server(text_server({{"c", 0}}));
        // Newest first: r1's thread is read before r2's.
        backend->answer("messages s c", page({root("r1", 1, "t"), root("r2", 1, "t")}));
        backend->answer("thread s c r1", Thread{.items = {wire("x")}});
        backend->answer("thread s c r2", c.second);
        const auto messages = source->messages(kServer, kChannel);
        if (c.error) {
            ASSERT_FALSE(messages.has_value());
            // A status other than 404 fails the whole channel, yet r1's thread, read before it,
            // stays cached and need not be fetched on the next try.
            EXPECT_EQ(messages.error().kind(), *c.error);
        } else {
            ASSERT_TRUE(messages.has_value()) << messages.error();
            ASSERT_EQ(ids(*messages), (std::vector<std::string>{"r2", "r1"}));
            // The front is r2, the older root. Its 404 counts as a thread without replies, while
            // r1 keeps the reply it was given.
            EXPECT_TRUE(messages->front().replies.empty());
            EXPECT_EQ(ids(messages->back().replies), std::vector<std::string>{"x"});
        }
        auto cached = cached_roots();
        std::ranges::sort(cached);
        EXPECT_EQ(cached, c.cached);
    }
    // The thread that was gone is remembered as empty while its summary stays.
    backend->answer("thread s c r2", status_error(404));
    // The last case left r2 uncached, so this opening still asks for it and stores the empty
    // result. The second opening then sees an unchanged summary and makes just the one call for
    // the messages.
    ASSERT_TRUE(source->messages(kServer, kChannel).has_value());
    backend->clear_calls();
    ASSERT_TRUE(source->messages(kServer, kChannel).has_value());
    EXPECT_EQ(backend->calls(), std::vector<std::string>{"messages s c size=100"});
}

TEST_F(ConversationsTest, AChannelShowsItsUnreadCountOnTheNewestMessagesOfOthersAndNoDeletedOnes) {
    // Two unread messages are to be placed. Going from the newest, m5 is the person's own and is
    // passed over, m4 takes the first, m3 is deleted and dropped, m2 takes the second, and m1
    // stays read. Oldest first this gives false, true, true, false.
    read_server(text_server({{"c", 2}}));
    // A deleted root that still announces four replies. No thread call is expected for it, so
    // deleted messages have to be dropped before threads are looked up.
    auto gone = root("m3", 4, "t");
    gone.deleted = true;
    backend->answer("messages s c",
                    page({wire("m5", "newest", "c0"), wire("m4"), gone, wire("m2"), wire("m1")}));
    const auto messages = source->messages(kServer, kChannel);
    ASSERT_TRUE(messages.has_value()) << messages.error();
    EXPECT_EQ(backend->calls(), std::vector<std::string>{"messages s c size=100"});
    ASSERT_EQ(ids(*messages), (std::vector<std::string>{"m1", "m2", "m4", "m5"}));
    std::vector<bool> unread;
    for (const auto& m : *messages) unread.push_back(m.unread);
    EXPECT_EQ(unread, (std::vector<bool>{false, true, true, false}));

    // A channel the snapshot doesn't know has no unread messages; an empty one has no messages.
    backend->answer("messages s elsewhere", page({wire("m1")}));
    EXPECT_FALSE(source->messages(kServer, ChannelId("elsewhere"))->front().unread);
    backend->answer("messages s c", page({}));
    EXPECT_TRUE(source->messages(kServer, kChannel)->empty());
}

TEST_F(ConversationsTest, SendingEncodesMentionsAndAThreadReplyForgetsItsThreadWhateverTheAnswer) {
    read_server(text_server({{"c", 0}}));
    // Serves as the answer to a send: the API accepts the message but reports it as already
    // deleted. The source must turn that into an error, as there is no message left to show.
    auto deleted = wire("n1");
    deleted.deleted = true;
    // Every case starts with thread "r" cached. The key names the scripted answer and the call is
    // the exact request expected, including the encoded text: "@Ana" has to leave as "<@a1>".
    const struct {
        const char* name;
        NewMessage message;
        std::string key;
        FakeBackend::Answer answer;
        std::string call;
        std::optional<std::string> error;
        // Empty for both replies into the thread, also for the one answered with 500: a failed
        // answer doesn't prove that the reply wasn't stored, so the cached thread can't be relied
        // on. Messages sent to the channel itself, quoted replies included, leave the thread
        // alone.
        std::vector<std::string> cached_after;
    } cases[] = {
        {"a message",
         {"hi @Ana", std::nullopt, std::nullopt},
         "send_message s c",
         wire("n1", "hi <@a1>", "c0"),
         "send_message s c \"hi <@a1>\"",
         std::nullopt,
         {"r"}},
        {"a quoted reply",
         {"yes", MessageId("m1"), std::nullopt},
         "send_message s c",
         wire("n1", "yes", "c0"),
         "send_message s c \"yes\" reply_to=m1",
         std::nullopt,
         {"r"}},
        {"into the thread",
         {"@Ana ok", std::nullopt, MessageId("r")},
         "reply_in_thread s c r",
         wire("n1", "<@a1> ok", "c0"),
         "reply_in_thread s c r \"<@a1> ok\"",
         std::nullopt,
         {}},
        {"into the thread, failing",
         {"ok", MessageId("r1"), MessageId("r")},
         "reply_in_thread s c r",
         status_error(500),
         "reply_in_thread s c r \"ok\" reply_to=r1",
         "the source is unreachable: 500 E500: status 500",
         {}},
        {"failing",
         {"ok", std::nullopt, std::nullopt},
         "send_message s c",
         status_error(429),
         "send_message s c \"ok\"",
         "too soon: 429 E429: status 429",
         {"r"}},
        {"deleted at once",
         {"ok", std::nullopt, std::nullopt},
         "send_message s c",
         deleted,
         "send_message s c \"ok\"",
         "the source refused this: the message was deleted at once",
         {"r"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round, as the thread cases empty the cache. It also clears the calls, so
        // the send must be the only one recorded.
        cache_thread_r();
        backend->answer(c.key, c.answer);
        const auto sent = source->send_message(kServer, kChannel, c.message);
        EXPECT_EQ(backend->calls(), std::vector<std::string>{c.call});
        if (c.error) {
            ASSERT_FALSE(sent.has_value());
            EXPECT_EQ(sent.error().display(), *c.error);
        } else {
            ASSERT_TRUE(sent.has_value()) << sent.error();
            EXPECT_EQ(sent->id.text(), "n1");
            EXPECT_EQ(sent->author.text(), "own");
            // The answer holds the encoded form, "hi <@a1>", and the source turns it back into "hi
            // @Ana", the text as it was typed.
            EXPECT_EQ(sent->text, c.message.text);
        }
        EXPECT_EQ(cached_roots(), c.cached_after);
    }
}

TEST_F(ConversationsTest, AReactionForgetsTheThreadItTouchesOnlyWhenItWasSet) {
    read_server(text_server({{"c", 0}}));
    // "r1" is a reply held in the cached thread and "r" is its root; touching either one drops the
    // thread. "m7" is in no cached thread, so nothing is forgotten. A refused reaction changed
    // nothing on the server, and the cached copy stays good.
    const struct {
        const char* name;
        const char* message;
        bool on;
        FakeBackend::Answer answer;
        std::string call;
        bool ok;
        std::vector<std::string> cached_after;
    } cases[] = {
        {"on a reply", "r1", true, FakeBackend::Ok{}, "set_reaction s c r1 👍 on", true, {}},
        {"off the root", "r", false, FakeBackend::Ok{}, "set_reaction s c r 👍 off", true, {}},
        {"elsewhere", "m7", true, FakeBackend::Ok{}, "set_reaction s c m7 👍 on", true, {"r"}},
        {"refused", "r1", true, status_error(403), "set_reaction s c r1 👍 on", false, {"r"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cache_thread_r();
        // The script key stops at the message id, whereas the recorded call also carries the emoji
        // and "on" or "off". That is how the direction gets checked.
        backend->answer(std::string("set_reaction s c ") + c.message, c.answer);
        const auto reacted = source->react(kServer, kChannel, MessageId(c.message), "👍", c.on);
        EXPECT_EQ(reacted.has_value(), c.ok);
        EXPECT_EQ(backend->calls(), std::vector<std::string>{c.call});
        EXPECT_EQ(cached_roots(), c.cached_after);
    }
    // The next opening reads the thread again.
    backend->answer("set_reaction s c r1", FakeBackend::Ok{});
    ASSERT_TRUE(source->react(kServer, kChannel, MessageId("r1"), "👍", true).has_value());
    backend->clear_calls();
    ASSERT_TRUE(source->messages(kServer, kChannel).has_value());
    // The messages scripted by cache_thread_r still stand and their summary hasn't changed. Only
    // the forgotten entry can cause this read.
    EXPECT_EQ(count_calls(backend->calls(), "thread s c r"), 1U);
}

TEST_F(ConversationsTest, ThreadReadsHoldNoLockSoOtherOperationsGoOnMeanwhile) {
    read_server(text_server({{"c", 0}}));
    backend->answer("messages s c", page({root("r", 1, "t1")}));
    backend->answer("thread s c r", Thread{.items = {wire("r1")}});
    backend->answer("set_reaction s c r", FakeBackend::Ok{});
    // Stops the thread read midway, which gives the test a moment when one opening is surely
    // unfinished.
    const auto held = backend->hold("thread s c r");
    // The initial value is a placeholder that the other thread overwrites. It may only be looked
    // at after the join, which orders the write before the read.
    core_guilds::SourceResult<std::vector<Message>> opened = std::vector<Message>{};
    std::thread opening([&] { opened = source->messages(kServer, kChannel); });
    // Without this wait the calls below could run before the other thread reaches its read, and
    // the test would then prove nothing about locking.
    ASSERT_TRUE(held->wait_entered());
    // While the thread is being read: another opening, a reaction that forgets it, a read of the cache.
    EXPECT_TRUE(source->react(kServer, kChannel, MessageId("r"), "x", true).has_value());
    // This has to return before the release, so it can't wait for the held read and fetches the
    // thread itself. That makes the two thread reads counted below. If the source kept its lock
    // during a read, the test would hang here.
    const auto beside = source->messages(kServer, kChannel);
    held->release();
    opening.join();
    ASSERT_TRUE(opened.has_value()) << opened.error();
    ASSERT_TRUE(beside.has_value()) << beside.error();
    EXPECT_EQ(ids(opened->front().replies), std::vector<std::string>{"r1"});
    EXPECT_EQ(ids(beside->front().replies), std::vector<std::string>{"r1"});
    // Both stored the thread; its summary still holds, so the next opening reads no thread.
    EXPECT_EQ(cached_roots(), std::vector<std::string>{"r"});
    EXPECT_EQ(count_calls(backend->calls(), "thread s c r"), 2U);
    backend->clear_calls();
    ASSERT_TRUE(source->messages(kServer, kChannel).has_value());
    EXPECT_EQ(backend->calls(), std::vector<std::string>{"messages s c size=100"});
}

TEST_F(ConversationsTest, MarkingReadSendsTheNewestIdAndClearsTheCountsOnce) {
    // A deleted message can still be the newest one. Its id has to be sent, for the read mark
    // covers everything up to it.
    auto deleted_newest = wire("m9");
    deleted_newest.deleted = true;
    // Marking starts with a page of one message to learn the newest id. An empty channel has no id
    // to send, so the work ends after this probe.
    const std::vector<std::string> probed{"messages s c size=1"};
    const std::vector<std::string> marked{"messages s c size=1", "mark_read s c m9"};
    const FakeBackend::Answer ok = FakeBackend::Ok{};
    // An event is due only when a cached count really changes. With 3 unread or just 1 mention
    // there is one event; with both at zero the API is still told but nobody is notified. A
    // refusal, an empty channel or a channel outside the snapshot leaves "c" at its 2 unread
    // messages.
    const struct {
        const char* name;
        ChannelCounts counts;
        const char* channel;
        std::vector<WireMessage> newest;
        FakeBackend::Answer mark;
        std::vector<std::string> calls;
        bool ok;
        std::size_t events;
        std::uint32_t unread_after;
    } cases[] = {
        {"three unread", {"c", 3, 1}, "c", {wire("m9")}, ok, marked, true, 1, 0},
        {"mentions alone", {"c", 0, 1}, "c", {wire("m9")}, ok, marked, true, 1, 0},
        {"already read", {"c", 0, 0}, "c", {wire("m9")}, ok, marked, true, 0, 0},
        {"the newest is deleted", {"c", 2, 0}, "c", {deleted_newest}, ok, marked, true, 1, 0},
        {"an empty channel", {"c", 2, 0}, "c", {}, ok, probed, true, 0, 2},
        {"refused", {"c", 2, 0}, "c", {wire("m9")}, status_error(403), marked, false, 0, 2},
        {"not in the snapshot",
         {"c", 2, 0},
         "x",
         {wire("m9")},
         ok,
         {"messages s x size=1", "mark_read s x m9"},
         true,
         0,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reads the server anew so each case starts from its own counts. It has to come before the
        // subscription, or the snapshot event of this read would be counted as well. "other" sits
        // first in the list to catch counts being cleared on the wrong channel.
        read_server(text_server({{"other", 4, 4}, c.counts}));
        EventRecorder recorder;
        auto subscription = source->subscribe(recorder.listener());
        backend->answer(std::string("messages s ") + c.channel, page(c.newest));
        backend->answer(std::string("mark_read s ") + c.channel, c.mark);
        const auto marked = source->mark_read(kServer, ChannelId(c.channel));
        EXPECT_EQ(marked.has_value(), c.ok);
        EXPECT_EQ(backend->calls(), c.calls);
        EXPECT_EQ(recorder.count(), c.events);
        EXPECT_EQ(cached_channel("c")->unread, c.unread_after);
        EXPECT_EQ(cached_channel("other")->unread, 4U);
        if (c.events == 1) {
            const auto events = recorder.events();
            const auto* published = events.front().get_if<SourceEvent::Snapshot>();
            ASSERT_NE(published, nullptr);
            // The event carries the snapshot as it is in the cache, so a listener and a later
            // reader see the same counts.
            EXPECT_EQ(published->snapshot, cached_snapshot());
            EXPECT_EQ(cached_channel("c")->mentions, 0U);
        }
        // Ends the subscription before the recorder goes out of scope and before the next case
        // reads the server again.
        std::move(subscription).cancel();
    }
}

// The activity entries in a comparable form.
std::vector<std::string> entries(const std::vector<ThreadActivity>& activity) {
    std::vector<std::string> out;
    for (const auto& a : activity) {
        // Each entry becomes one line of channel, kind, details and quoted preview, for example:
        // seven unread 7 "newest of seven". Tests can then compare order and content in one go.
        std::string line = a.channel.text() + " ";
        if (const auto* mention = std::get_if<ThreadActivityKind::Mention>(&a.kind.value)) {
            line += "mention " + mention->message.text() + " by " + (a.author ? a.author->text() : "-");
        } else if (const auto* thread = std::get_if<ThreadActivityKind::Thread>(&a.kind.value)) {
            line += "thread " + thread->root.text() + " " + std::to_string(thread->replies);
        } else {
            // Mentions and threads are ruled out by now. std::get throws if the entry holds
            // anything but an unread count, so another kind can't slip through unnoticed.
            line +=
                "unread " + std::to_string(std::get<ThreadActivityKind::UnreadChannel>(a.kind.value).count);
        }
        out.push_back(line + " \"" + a.text + "\"");
    }
    return out;
}

// The number is how many replies the viewer hasn't read, not how many there are; the latter comes
// from the root's summary.
Followed followed(WireMessage root_message, std::int64_t unread) {
    return {.root = std::move(root_message), .viewer = {.unread_count = unread}};
}

TEST_F(ConversationsTest, ActivityListsMentionsThenFollowedThreadsThenUnreadCountsPerChannel) {
    // The counts pick which channels are read and how far: 3 gives 13 messages, 7 gives 17, 500 is
    // cut to 100, and "quiet" with 0 isn't read at all.
    read_server(text_server({{"mentioned", 3}, {"seven", 7}, {"flood", 500}, {"quiet", 0}}));
    // n2 names the viewer both in its text and in its mentions. The channel then lists this
    // mention in place of its count of 3 unread messages, and the preview shows the viewer as
    // "@Viewer", not under the member name "Me".
    auto mention = wire("n2", "hey <@c0>");
    mention.mentions = {"c0"};
    backend->answer("messages s mentioned", page({wire("n3", "later"), mention, wire("n1")}));
    backend->answer("messages s seven", page({wire("s7", "newest of seven"), wire("s6")}));
    backend->answer("messages s flood", page({wire("f1", "flood")}));

    // Takes the message by value, so the caller's copy keeps its channel.
    const auto in = [](std::string channel, WireMessage m) {
        m.channel_id = std::move(channel);
        return m;
    };
    auto gone_root = in("quiet", root("q2", 2, "t"));
    gone_root.deleted = true;
    auto bare_root = in("quiet", wire("q3", "no summary"));
    // The followed threads cover the edge cases: t0 has nothing unread and z lies in a channel the
    // snapshot doesn't have, so both are left out. q1 with -3 replies shows 0, the deleted q2
    // keeps its count of 2 but loses its text, and q3 and t5 have no summary and show 0.
    backend->answer("threads s", FollowedPage{.items = {
                                                  followed(in("seven", root("t1", 4, "t")), 2),
                                                  followed(in("seven", root("t0", 9, "t")), 0),
                                                  followed(in("quiet", root("q1", -3, "t")), 1),
                                                  followed(gone_root, 1),
                                                  followed(bare_root, 5),
                                                  followed(in("nowhere", root("z", 1, "t")), 1),
                                                  followed(in("mentioned", wire("t5", "<@a1> look")), 1),
                                              }});

    const auto activity = source->threads();
    ASSERT_TRUE(activity.has_value()) << activity.error();
    // Channels follow the snapshot's order and not that of the followed page, where "mentioned"
    // comes last. Within a channel the mention comes first, then the threads, then the unread
    // count. "quiet" appears through its threads although its messages were never read.
    EXPECT_EQ(entries(*activity), (std::vector<std::string>{
                                      "mentioned mention n2 by a1 \"hey @Viewer\"",
                                      "mentioned thread t5 0 \"@Ana look\"",
                                      "seven thread t1 4 \"text\"",
                                      "seven unread 7 \"newest of seven\"",
                                      "flood unread 500 \"flood\"",
                                      "quiet thread q1 0 \"text\"",
                                      "quiet thread q2 2 \"\"",
                                      "quiet thread q3 0 \"no summary\"",
                                  }));
    EXPECT_EQ(backend->calls(),
              (std::vector<std::string>{"threads s", "messages s mentioned size=13",
                                        "messages s seven size=17", "messages s flood size=100"}));
}

TEST(ActivityPageSizeTest, TheUnreadMessagesUpToNinetyAndTenMore) {
    // The cases sit around the limit: 89 gives 99, 90 gives 100, and from 91 on it stays at 100.
    // The largest 32-bit value guards against overflow, as adding 10 to it in 32 bits would wrap
    // round to 9.
    const std::pair<std::uint32_t, std::int64_t> cases[] = {
        {1, 11}, {3, 13}, {7, 17}, {89, 99}, {90, 100}, {91, 100}, {500, 100}, {4'294'967'295U, 100}};
    for (const auto& [unread, size] : cases) EXPECT_EQ(activity_page_size(unread), size) << unread;
}

TEST_F(ConversationsTest, ActivityReadsAtMostTwentyChannels) {
    std::vector<ChannelCounts> channels;
    for (int i = 0; i < 25; ++i) channels.push_back({"c" + std::to_string(i), 1});
    read_server(text_server(channels));
    // All 25 channels have an answer ready, so the limit of 20 seen below comes from the source
    // and not from a gap in the script.
    for (const auto& c : channels) backend->answer("messages s " + c.id, page({wire("m", "in " + c.id)}));
    // A 404 on the followed threads counts as an empty list, and the activity as a whole still
    // succeeds.
    backend->answer("threads s", status_error(404));  // follows nothing

    const auto activity = source->threads();
    ASSERT_TRUE(activity.has_value()) << activity.error();
    EXPECT_EQ(count_calls(backend->calls(), "messages "), 20U);
    ASSERT_EQ(activity->size(), 25U);
    for (std::size_t i = 0; i < 25; ++i) {
        // The five channels past the limit aren't dropped. They keep their entry and count, c20 to
        // c24, but have an empty preview because no message was read for them.
        const std::string preview = i < 20 ? "in c" + std::to_string(i) : "";
        EXPECT_EQ(entries(*activity)[i], "c" + std::to_string(i) + " unread 1 \"" + preview + "\"");
    }
}

TEST_F(ConversationsTest, ActivityReadsTheServersFirstWhenNothingIsCachedAndFailsWhole) {
    // Scripts the server without reading it, unlike read_server, so the call to threads finds no
    // snapshot and has to fetch one itself.
    serve({{text_server({{"c", 1}}), VoiceStates{}}});
    backend->answer("threads s", FollowedPage{});
    backend->answer("messages s c", page({wire("m1", "hello")}));
    EventRecorder recorder;
    // Subscribed before the first read, so the snapshot stored on the way must arrive as exactly
    // one event.
    auto subscription = source->subscribe(recorder.listener());
    const auto activity = source->threads();
    ASSERT_TRUE(activity.has_value()) << activity.error();
    EXPECT_EQ(entries(*activity), std::vector<std::string>{"c unread 1 \"hello\""});
    ASSERT_TRUE(cached_snapshot().has_value());
    ASSERT_EQ(recorder.count(), 1U) << "what is stored has reached the listener";
    EXPECT_EQ(recorder.events()[0].get_if<SourceEvent::Snapshot>()->snapshot, *cached_snapshot());
    EXPECT_EQ(count_calls(backend->calls(), "list_guilds"), 1U);

    // By now the snapshot is cached and each failure hits one of the two later reads. A channel
    // answering 404 fails the whole list, whereas the same status on the followed threads would
    // just mean there are none.
    const struct {
        const char* name;
        std::string key;
        FakeBackend::Answer answer;
        SourceError::Kind kind;
    } failures[] = {
        {"followed threads fail", "threads s", status_error(500), SourceError::Kind::Unreachable},
        {"a channel is gone", "messages s c", status_error(404), SourceError::Kind::NotFound},
        {"signed out", "messages s c", status_error(401), SourceError::Kind::NotSignedIn},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        backend->answer("threads s", FollowedPage{});
        backend->answer("messages s c", page({wire("m1")}));
        // Overwrites one of the two good answers set just above. Setting both anew each round
        // keeps the failure of one case out of the next.
        backend->answer(f.key, f.answer);
        const auto failed = source->threads();
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(failed.error().kind(), f.kind);
    }
}

TEST_F(ConversationsTest, NoOperationCallsTheApiWithoutABackend) {
    // With the snapshot cached and the calls cleared, any call found at the end must come from one
    // of the operations below.
    read_server(text_server({{"c", 1}}));
    const std::function<bool()> operations[] = {
        [&] { return source->messages(kServer, kChannel).has_value(); },
        [&] {
            return source->send_message(kServer, kChannel, {"hi", std::nullopt, std::nullopt}).has_value();
        },
        [&] { return source->react(kServer, kChannel, MessageId("m1"), "x", true).has_value(); },
        [&] { return source->mark_read(kServer, kChannel).has_value(); },
        [&] { return source->threads().has_value(); },
    };
    for (const auto& operation : operations) {
        // Covers a single failure, so it is armed again for every operation.
        provider.fail_once(SourceError::not_signed_in());
        EXPECT_FALSE(operation());
    }
    EXPECT_TRUE(backend->calls().empty());
    // The failed attempts leave the polling interval at ten seconds.
    EXPECT_EQ(source->poll_interval(), std::chrono::milliseconds(10'000));
}

TEST_F(ConversationsTest, AServerThatVanishedIsNotFound) {
    // Nothing is cached in this test, so each operation first has to read the guild, and that read
    // is the one that fails.
    backend->answer("guild gone", status_error(404));
    const auto messages = source->messages(ServerId("gone"), kChannel);
    ASSERT_FALSE(messages.has_value());
    EXPECT_EQ(messages.error().kind(), SourceError::Kind::NotFound);
    const auto sent = source->send_message(ServerId("gone"), kChannel, {"hi", std::nullopt, std::nullopt});
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error().kind(), SourceError::Kind::NotFound);
    // Neither the messages were requested nor the text sent once the guild was gone. The guild is
    // asked for twice because the first 404 isn't remembered.
    EXPECT_EQ(backend->calls(), (std::vector<std::string>{"guild gone", "guild gone"}));
}

}  // namespace
}  // namespace core_guilds_api::testing
