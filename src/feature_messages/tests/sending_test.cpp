// Pending rows, sends, failures and retries, and the faults around them.
#include "feature_messages/tests/view_fixture.h"

namespace feature_messages::testing {
namespace {

using core_guilds::ChannelId;
using core_guilds::MessageId;
using core_guilds::SendState;
using core_guilds::ServerId;

using SendingTest = ViewTest;

// Whitespace alone counts as no message: no call is posted and the draft stays as typed.
TEST_F(SendingTest, BlankTextStaysInTheComposerAndATrimmedWordLeavesAtOnce) {
    open_loaded("geral", msgs({"a"}));
    act([&] { view->set_channel_draft(" \n\t "); });
    act([&] { view->submitChannel(); });
    EXPECT_EQ(view->channel_draft().toStdString(), " \n\t ");
    EXPECT_EQ(calls->pending(), 0u);

    act([&] { view->set_channel_draft("  oi  "); });
    act([&] { view->submitChannel(); });
    EXPECT_TRUE(view->channel_draft().isEmpty());
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "local-1"}));
    EXPECT_EQ(row("local-1").text, "oi");
    EXPECT_EQ(row("local-1").author, core_guilds::PersonId("me"));
    EXPECT_EQ(row("local-1").send_state, SendState::Sending);

    // FakeSource answers with id s1, and that stored row takes the place of local-1 instead of
    // joining it.
    calls->complete();
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "s1"}));
    EXPECT_EQ(source->sent.at(0).text, "oi");
}

// The counter behind the local ids runs on across channels: "um" took local-1 in geral, so "dois"
// gets local-2. Starting again per channel would give two unsent messages the same id.
TEST_F(SendingTest, PendingIdsCountOnAcrossChannels) {
    open_loaded("geral", {});
    act([&] { view->submit("um"); });
    open_loaded("outro", {});
    act([&] { view->submit("dois"); });
    EXPECT_EQ(shown(), (std::vector<std::string>{"local-2"}));
}

TEST_F(SendingTest, AReplyTakesTheTargetOnceAndWritingReadsTheChannel) {
    auto page = msgs({"a", "b"});
    page[0].unread = page[1].unread = true;
    // r hangs under b and is not a row of the channel, so it stays unread when submitting marks a
    // and b read.
    page[1].replies = {msg("r")};
    page[1].replies[0].unread = true;
    open_loaded("geral", page);
    act([&] { view->start_reply(MessageId("a")); });
    EXPECT_EQ(view->replying_text().toStdString(), "Replying to Ana");
    act([&] { view->submit("concordo"); });
    act([&] { view->submit("e mais"); });
    EXPECT_EQ(row("local-1").reply_to, MessageId("a"));
    EXPECT_FALSE(row("local-2").reply_to);
    EXPECT_FALSE(view->replying());
    EXPECT_FALSE(row("a").unread);
    EXPECT_FALSE(row("b").unread);
    EXPECT_TRUE(row("r").unread);
    EXPECT_FALSE(view->last_read());
}

TEST_F(SendingTest, AFailedSendOffersRetryAndEachFailureIsReported) {
    open_loaded("geral", {});
    source->fail_sends = true;
    act([&] { view->submit("!falha aqui"); });
    calls->complete();
    EXPECT_EQ(row("local-1").send_state, SendState::Failed);
    EXPECT_EQ(events, (std::vector<MessagesEvent>{MessagesEvent::SendFailed}));

    act([&] { view->retry(MessageId("local-1")); });
    EXPECT_EQ(row("local-1").send_state, SendState::Sending);
    act([&] { view->retry(MessageId("local-1")); });  // not failed: nothing
    // One call means the retry made while the row was Sending posted nothing; otherwise the
    // message could go out twice.
    EXPECT_EQ(calls->pending(), 1u);
    calls->complete();
    EXPECT_EQ(row("local-1").send_state, SendState::Failed);
    EXPECT_EQ(events.size(), 2u);
    // FakeSource records a message before it decides to fail, so both failed attempts are listed,
    // and a retry has to carry the same content.
    ASSERT_EQ(source->sent.size(), 2u);
    EXPECT_EQ(source->sent[1], source->sent[0]);

    source->fail_sends = false;
    act([&] { view->retry(MessageId("local-1")); });
    calls->complete();
    EXPECT_EQ(shown(), (std::vector<std::string>{"s1"}));
}

// The last check covers both halves: a call posted by the first submit would still be waiting, as
// open_loaded completes just the newest one.
TEST_F(SendingTest, NobodySignedInOrNoChannelSendsNothing) {
    act([&] { view->submit("sem canal"); });
    open_loaded("geral", {});
    auto snapshot = people_snapshot();
    snapshot.me.reset();
    act([&] { guilds->apply(core_guilds::SourceEvent::Snapshot{snapshot}); });
    act([&] { view->set_channel_draft("oi"); });
    act([&] { view->submitChannel(); });
    EXPECT_EQ(view->channel_draft().toStdString(), "oi");
    EXPECT_TRUE(view->rows().empty());
    EXPECT_EQ(calls->pending(), 0u);
}

// One submitThread makes two messages here, a reply under root and a channel copy that replies to
// root. The copy must not use up the channel's own draft or its reply target, a.
TEST_F(SendingTest, AThreadReplyAlsoInTheChannelLeavesTheChannelComposerAlone) {
    open_loaded("geral", msgs({"a", "root"}));
    act([&] {
        view->set_channel_draft("rascunho do canal");
        view->start_reply(MessageId("a"));
        view->open_thread_panel(MessageId("root"));
        view->set_also_in_channel(true);
        view->set_thread_draft(" na conversa ");
    });
    act([&] { view->submitThread(); });
    // The thread reply is made first and takes local-1, the channel copy local-2; their calls wait
    // in the same order, at 0 and 1.
    EXPECT_EQ(ids_of(row("root").replies), (std::vector<std::string>{"local-1"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "root", "local-2"}));
    EXPECT_EQ(row("local-2").reply_to, MessageId("root"));
    EXPECT_TRUE(view->thread_draft().isEmpty());
    EXPECT_EQ(view->channel_draft().toStdString(), "rascunho do canal");
    EXPECT_EQ(view->reply_target(), MessageId("a"));
    EXPECT_EQ(view->thread_model()->rowCount(), 2);

    source->fail_sends = true;
    calls->complete(1);  // the channel copy fails on its own
    source->fail_sends = false;
    calls->complete(0);
    EXPECT_EQ(ids_of(row("root").replies), (std::vector<std::string>{"s1"}));
    EXPECT_EQ(row("local-2").send_state, SendState::Failed);
    ASSERT_EQ(source->sent.size(), 2u);
    // sent follows the order of completion, not of submission: entry 0 is the channel copy, entry
    // 1 the thread reply.
    EXPECT_EQ(source->sent[1].thread_root, MessageId("root"));
    EXPECT_FALSE(source->sent[0].thread_root);
}

TEST_F(SendingTest, AThreadReplyWhoseRootIsGoneStaysInItsComposer) {
    source->interval = std::chrono::seconds(10);
    open_loaded("geral", msgs({"root"}));
    act([&] { view->open_thread_panel(MessageId("root")); });
    // The refresh due after ten seconds no longer brings root, so the reply has no row to hang
    // under and its text must stay in the draft.
    source->pages["geral"] = msgs({"x"});
    time.advance(std::chrono::seconds(10));
    calls->complete();
    act([&] { view->set_thread_draft("oi"); });
    act([&] { view->submitThread(); });
    EXPECT_EQ(view->thread_draft().toStdString(), "oi");
    EXPECT_FALSE(view->thread_shown());
}

// A message the person wrote is never lost: it comes back, pending or failed, with its channel.
TEST_F(SendingTest, UnsentRowsSurviveReloadsAndASwitchAwayAndBack) {
    auto page = msgs({"a", "root"});
    open_loaded("geral", page);
    act([&] {
        view->open_thread_panel(MessageId("root"));
        view->submit_thread_reply("na conversa");
        view->submit("no canal");
    });
    view->reload();  // both still sending
    // The sends wait at 0 and 1 and the reload was posted last, at 2, so this answers the reload
    // while both messages are still Sending.
    calls->complete(calls->pending() - 1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "root", "local-2"}));
    EXPECT_EQ(ids_of(row("root").replies), (std::vector<std::string>{"local-1"}));

    open_loaded("outro", msgs({"o"}));
    source->fail_sends = true;
    // open_loaded completed the newest call, the load of outro, so the sends of geral are still
    // first; the second moves to 0 once the first has run.
    calls->complete(0);
    calls->complete(0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"o"}));  // nothing lands in the other channel
    EXPECT_EQ(events.size(), 2u);

    // This page lacks both messages, so the rows found below were kept by the view, the reply
    // under root included.
    open_loaded("geral", page);
    EXPECT_EQ(row("local-2").send_state, SendState::Failed);
    EXPECT_EQ(row("local-1").send_state, SendState::Failed);
    source->fail_sends = false;
    act([&] { view->retry(MessageId("local-2")); });
    calls->complete();
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "root", "s1"}));
}

TEST_F(SendingTest, ASendThatSucceedsAfterASwitchAddsNothingAndIsNotRestored) {
    open_loaded("geral", {});
    act([&] { view->submit("oi"); });
    open_loaded("outro", {});
    calls->complete();
    EXPECT_TRUE(view->rows().empty());
    // The fake page stays empty although the send succeeded, so a row here could only be a
    // leftover unsent one.
    open_loaded("geral", {});
    EXPECT_TRUE(view->rows().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(SendingTest, ARefreshThatBringsTheStoredMessageFirstLeavesOneRow) {
    source->interval = std::chrono::seconds(10);
    open_loaded("geral", msgs({"a"}));
    act([&] { view->submit("oi"); });
    // Has the id FakeSource gives its first successful send, so the refresh and the send's answer
    // describe the same message.
    core_guilds::Message stored("s1", "me", "10:05", "oi");
    source->pages["geral"] = {msg("a"), stored};
    time.advance(std::chrono::seconds(10));
    calls->complete(1);  // the refresh answers before the send
    // Until the send answers, nothing ties s1 to local-1 and both are shown. The answer brings an
    // id already in the rows, so local-1 goes and s1 is not added again.
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "s1", "local-1"}));
    calls->complete(0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "s1"}));
}

TEST_F(SendingTest, UnsentRowsStayInSightThroughAReloadThatFails) {
    open_loaded("geral", msgs({"a"}));
    source->fail_sends = true;
    act([&] { view->submit("oi"); });
    calls->complete();
    source->pages["geral"] = std::unexpected(core_guilds::SourceError::unreachable("down"));
    view->reload();
    // a can be fetched again and leaves with the reload; local-1 exists only in the view and has
    // to stay.
    EXPECT_EQ(shown(), (std::vector<std::string>{"local-1"})) << "while the page loads";
    calls->complete();
    EXPECT_TRUE(view->load_failed());
    EXPECT_EQ(shown(), (std::vector<std::string>{"local-1"})) << "once the load failed";
    EXPECT_EQ(row("local-1").send_state, SendState::Failed);
    EXPECT_FALSE(view->blank());
}

// A source swap clears the view; what the person wrote comes back to them, and only to them.
TEST_F(SendingTest, UnsentMessagesOutliveAClearForTheirAuthorUntilDiscarded) {
    open_loaded("geral", {});
    source->fail_sends = true;
    act([&] { view->submit("oi"); });
    calls->complete();
    act([&] { view->clear(); });
    EXPECT_TRUE(view->rows().empty());
    struct Case {
        const char* what;
        const char* me;
        bool discard;
        bool back;
    };
    const Case cases[] = {
        {"the same person", "me", false, true},
        {"someone else", "ana", false, false},
        {"the same person after a discard", "me", true, false},
    };
    // The cases share one view and one unsent message, so their order matters: the discard comes
    // last because the message does not come back after it.
    for (const auto& c : cases) {
        auto snapshot = people_snapshot();
        snapshot.me = core_guilds::PersonId(c.me);
        act([&] { guilds->apply(core_guilds::SourceEvent::Snapshot{snapshot}); });
        if (c.discard) act([&] { view->discard_unsent(); });
        open_loaded("geral", {});
        EXPECT_EQ(shown(), c.back ? std::vector<std::string>{"local-1"} : std::vector<std::string>{})
            << c.what;
        if (c.back) {
            EXPECT_EQ(row("local-1").send_state, SendState::Failed) << c.what;
        }
        act([&] { view->clear(); });
    }
}

// The reply target that leaves the rows is still named, and can still be cancelled.
TEST_F(SendingTest, AReplyTargetThatLeavesTheRowsStaysShownAndCancellable) {
    source->interval = std::chrono::seconds(10);
    open_loaded("geral", msgs({"a"}));
    act([&] { view->start_reply(MessageId("a")); });
    // The view needs the author's name for a after the refresh has removed its row, so it cannot
    // look the target up among the rows alone.
    source->pages["geral"] = msgs({"x"});
    time.advance(std::chrono::seconds(10));
    calls->complete();
    EXPECT_EQ(shown(), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(view->replying());
    EXPECT_EQ(view->replying_text().toStdString(), "Replying to Ana");
    act([&] { view->cancelReply(); });
    EXPECT_FALSE(view->replying());
}

TEST_F(SendingTest, MarkupInATextReachesTheModelUnchanged) {
    open_loaded("geral", {});
    act([&] { view->submit("<b>x</b>"); });
    const auto index = view->messages_model()->index(0);
    EXPECT_EQ(index.data(TextRole).toString().toStdString(), "<b>x</b>");
    // The send is never completed, so these are the time text and delivery value of a row still
    // Sending.
    EXPECT_EQ(index.data(TimeRole).toString().toStdString(), "now");
    EXPECT_EQ(index.data(DeliveryRole).toInt(), 1);
}

}  // namespace
}  // namespace feature_messages::testing
