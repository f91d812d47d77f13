// The view's life: opening channels, the first load, generations, refreshes and the poll timeline.
#include <QSignalSpy>

#include "feature_messages/tests/view_fixture.h"

namespace feature_messages::testing {
namespace {

using core_guilds::ChannelId;
using core_guilds::MessageId;
using core_guilds::ServerId;
using core_guilds::SourceError;
using std::chrono::milliseconds;
using std::chrono::seconds;

using LoadingTest = ViewTest;

// Until a channel is opened the view asks nothing of the source, yet it already has a name to show
// and placeholders built for the composers.
TEST_F(LoadingTest, AFreshViewShowsTheDefaultChannelAndNothingLoaded) {
    EXPECT_EQ(view->channel_name().toStdString(), "general");
    EXPECT_EQ(view->channel_placeholder().toStdString(), "Message #general");
    EXPECT_EQ(view->thread_placeholder().toStdString(), "Reply in the thread");
    EXPECT_EQ(view->load_state(), LoadState::NotLoaded);
    EXPECT_TRUE(view->rows().empty());
    EXPECT_TRUE(view->following());
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(calls->pending(), 0u);
}

TEST_F(LoadingTest, OpeningTakesNameAndTopicFromGuildsOrTheIdForAnUnknownChannel) {
    open_loaded("geral", msgs({"a"}));
    EXPECT_EQ(view->channel_name().toStdString(), "geral");
    EXPECT_EQ(view->topic().toStdString(), "Conversa livre");
    EXPECT_EQ(view->channel_placeholder().toStdString(), "Message #geral");
    EXPECT_EQ(view->load_state(), LoadState::Loaded);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a"}));

    // "sumido" is not among the guilds' channels, so its id stands in for the name and the topic
    // is empty. A page without rows is still a successful load, which is what tells an empty
    // channel from a failed one.
    open_loaded("sumido", {});
    EXPECT_EQ(view->channel_name().toStdString(), "sumido");
    EXPECT_TRUE(view->topic().isEmpty());
    EXPECT_TRUE(view->empty_channel());
}

TEST_F(LoadingTest, AFailedLoadOffersReloadAndOpeningTheSameChannelDoesNotLoadAgain) {
    source->pages["geral"] = std::unexpected(SourceError::unreachable("down"));
    act([&] { view->open_channel(ServerId("s1"), ChannelId("geral")); });
    calls->complete();
    EXPECT_TRUE(view->load_failed());
    EXPECT_TRUE(view->rows().empty());

    // Opening the channel that is already open is not a retry, even after a failure: no call is
    // queued, and it takes reload() to ask again.
    act([&] { view->open_channel(ServerId("s1"), ChannelId("geral")); });
    EXPECT_EQ(calls->pending(), 0u);

    source->pages["geral"] = msgs({"a", "b"});
    view->reload();
    // Between the reload and its answer the view is blank: it has no rows to show and the old
    // failure no longer counts.
    EXPECT_TRUE(view->blank());
    calls->complete();
    EXPECT_EQ(view->load_state(), LoadState::Loaded);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(LoadingTest, LateResultsOfAnEarlierChannelOrAClearedViewAreDropped) {
    source->pages["geral"] = msgs({"g"});
    source->pages["outro"] = msgs({"o"});
    act([&] { view->open_channel(ServerId("s1"), ChannelId("geral")); });
    // Two calls now wait, geral's at index 0 and outro's at index 1.
    act([&] { view->open_channel(ServerId("s1"), ChannelId("outro")); });
    calls->complete(0);  // geral answers after outro was opened
    EXPECT_TRUE(view->rows().empty());
    // The late answer must not mark outro as loaded either, as its own call is still waiting.
    EXPECT_EQ(view->load_state(), LoadState::NotLoaded);
    // The finished call has left the queue, so outro's call has moved to index 0.
    calls->complete(0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"o"}));

    act([&] { view->open_channel(ServerId("s1"), ChannelId("geral")); });
    // The view is cleared while the call is still out, so its answer comes back to a view with no
    // channel and must not bring rows with it.
    act([&] { view->clear(); });
    calls->complete();
    EXPECT_TRUE(view->rows().empty());
    EXPECT_FALSE(view->channel().has_value());
    EXPECT_EQ(view->channel_name().toStdString(), "geral");  // the header keeps the last name
}

// An in-memory source is read while the channel opens, not on the pool, so the frame that shows the
// channel shows its rows. A failed read shows no rows of the channel open before.
TEST_F(LoadingTest, ASourceThatAnswersAtOnceIsReadWhileTheChannelOpens) {
    make_view(nullptr, true);
    source->pages["geral"] = msgs({"a", "b"});
    act([&] { view->open_channel(ServerId("s1"), ChannelId("geral")); });
    // Nothing was queued and complete() was not called, so the rows can only come from the read
    // made during open_channel.
    EXPECT_EQ(calls->pending(), 0u);
    EXPECT_EQ(view->load_state(), LoadState::Loaded);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b"}));

    // This failure also arrives during the opening, while geral's rows are still at hand, so the
    // test shows that they are removed and not left under the new channel.
    source->pages["outro"] = std::unexpected(SourceError::unreachable("down"));
    act([&] { view->open_channel(ServerId("s1"), ChannelId("outro")); });
    EXPECT_TRUE(view->load_failed());
    EXPECT_TRUE(view->rows().empty());

    source->pages["outro"] = msgs({"o"});
    // A reload takes the same direct path: the rows are there without a queued call.
    view->reload();
    EXPECT_EQ(calls->pending(), 0u);
    EXPECT_EQ(shown(), (std::vector<std::string>{"o"}));
}

// Each concern announces its own change: a keystroke re-evaluates the drafts' bindings and nothing else.
TEST_F(LoadingTest, EachConcernAnnouncesOnlyItsOwnChange) {
    // The channel is loaded before the spies exist, so the signals of that load are not counted.
    open_loaded("geral", msgs({"a"}));
    QSignalSpy channel(view, &MessagesView::channelChanged);
    QSignalSpy load(view, &MessagesView::loadChanged);
    QSignalSpy panel(view, &MessagesView::panelChanged);
    QSignalSpy narrow(view, &MessagesView::narrowChanged);
    QSignalSpy drafts(view, &MessagesView::draftsChanged);
    QSignalSpy reply(view, &MessagesView::replyChanged);
    // The two arrays run in parallel: names[i] is printed when spies[i] has the wrong count, so
    // their order must match.
    QSignalSpy* const spies[] = {&channel, &load, &panel, &narrow, &drafts, &reply};
    const char* const names[] = {"channel", "load", "panel", "narrow", "drafts", "reply"};
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<QSignalSpy*> announced;
    };
    // The cases run in order on one view and build on each other. "nothing changes" needs the
    // window already narrow, and "the same draft again" needs "+1" left from before. The last case
    // announces the panel and the reply because earlier cases left the members panel open and a
    // reply started, and a new channel drops both.
    const Case cases[] = {
        {"a keystroke", [&] { view->set_channel_draft("o"); }, {&drafts}},
        {"a keystroke in the thread", [&] { view->set_thread_draft("x"); }, {&drafts}},
        {"a draft that is a reaction", [&] { view->set_channel_draft("+1"); }, {&drafts}},
        {"the window narrows", [&] { view->set_narrow(true); }, {&narrow}},
        {"the members panel", [&] { view->toggle_members(); }, {&panel}},
        {"following", [&] { view->toggle_following(); }, {&panel}},
        {"a reply", [&] { view->start_reply(MessageId("a")); }, {&reply}},
        {"nothing changes", [&] { view->set_narrow(true); }, {}},
        {"the same draft again", [&] { view->set_channel_draft("+1"); }, {}},
        {"the same reply again", [&] { view->start_reply(MessageId("a")); }, {}},
        {"the members panel again",
         [&] {
             // Two toggles in one update end where they began. No signal is expected, so
             // announcements depend on the state before and after the update, not on each call.
             view->toggle_members();
             view->toggle_members();
         },
         {}},
        {"a reload", [&] { view->load_first_page(); }, {&load, &drafts}},
        // A key and another change in one update: the key must not hide the other's announcement.
        {"a key, then the window widens",
         [&] {
             view->set_channel_draft("oi");
             view->set_narrow(false);
         },
         {&narrow, &drafts}},
        {"a thread option, then a key",
         [&] {
             // The option to post in the channel too is announced with the panel, not with the
             // drafts, so this update must raise both signals.
             view->set_also_in_channel(true);
             view->set_thread_draft("xy");
         },
         {&panel, &drafts}},
        {"another channel",
         [&] { view->open_channel(ServerId("s1"), ChannelId("outro")); },
         {&channel, &panel, &reply}},
    };
    for (const auto& c : cases) {
        // Counts start afresh for each case, while the view's state carries over.
        for (auto* spy : spies) spy->clear();
        act([&] { c.change(); });
        for (std::size_t i = 0; i < std::size(spies); ++i) {
            // A listed signal must come exactly once, even where the change makes several calls,
            // and an unlisted one not at all.
            const bool expected = std::ranges::find(c.announced, spies[i]) != c.announced.end();
            EXPECT_EQ(spies[i]->count(), expected ? 1 : 0) << c.what << ": " << names[i];
        }
    }
}

// A key recomputes the drafts' values alone: the reply's text, which searches the rows and names its author,
// and the channel's texts stay as published. None of these drafts is a reaction, whose hint names one.
TEST_F(LoadingTest, AKeyNamesNobodyWhileAReplyIsUnderWay) {
    open_loaded("geral", msgs({"a", "b"}));
    act([&] { view->start_reply(MessageId("a")); });
    // Taken after the reply has started, because building its text looks up the author and would
    // otherwise count against the keystrokes.
    const std::size_t before = view->people().lookups();
    // The last draft is empty, so clearing the field is covered as well as typing.
    for (const char* draft : {"Bom dia", "Bom dia, ", "Bom dia, Ana", ""}) {
        act([&] { view->set_channel_draft(draft); });
        act([&] { view->set_thread_draft(draft); });
    }
    EXPECT_EQ(view->people().lookups() - before, 0u);
    // The reply must still be under way, or the zero above would only show that there was nobody
    // left to name.
    EXPECT_EQ(view->replying_text().toStdString(), "Replying to Ana");
}

TEST_F(LoadingTest, AThreadAskedForDuringTheLoadOpensOnceItSucceeds) {
    auto page = msgs({"a", "b"});
    page[1].replies = {msg("r")};
    source->pages["geral"] = std::unexpected(SourceError::unreachable("down"));
    // The first load is set to fail, to show that the waiting request outlives a failure and is
    // met by a later reload.
    act([&] { view->open_channel(ServerId("s1"), ChannelId("geral")); });
    act([&] { view->show_thread(MessageId("a")); });
    act([&] { view->show_thread(MessageId("b")); });  // replaces the first
    calls->complete();
    EXPECT_EQ(view->side_panel().kind, SidePanel::Kind::None);
    // Only the latest request is held, so b has taken the place of a and no panel is open yet.
    EXPECT_EQ(view->pending_thread(), MessageId("b"));

    source->pages["geral"] = page;
    view->reload();
    calls->complete();
    EXPECT_EQ(view->side_panel(), (SidePanel{SidePanel::Kind::Thread, MessageId("b")}));
    EXPECT_FALSE(view->pending_thread());
    // The thread's model holds the root and its one reply: 1 + 1 = 2 rows.
    EXPECT_EQ(view->thread_model()->rowCount(), 2);

    act([&] { view->close_side_panel(); });
    // With the channel loaded, ids are looked up among its rows: r exists only inside b's replies
    // and zz nowhere, so neither opens a panel.
    act([&] { view->show_thread(MessageId("r")); });  // a reply is no thread root
    act([&] { view->show_thread(MessageId("zz")); });
    EXPECT_EQ(view->side_panel().kind, SidePanel::Kind::None);
}

TEST_F(LoadingTest, SidePanelTransitionsAndFocusRequests) {
    open_loaded("geral", msgs({"a"}));
    QSignalSpy focus(view, &MessagesView::focusRequested);
    act([&] { view->open_thread_panel(MessageId("a")); });
    // The side holds one panel at a time: the members take the place of the open thread instead of
    // closing it first.
    act([&] { view->toggle_members(); });
    EXPECT_EQ(view->side_panel().kind, SidePanel::Kind::Members);
    act([&] { view->toggle_members(); });  // the header's button keeps the keys
    EXPECT_EQ(view->side_panel().kind, SidePanel::Kind::None);
    act([&] { view->close_side_panel(); });  // already closed: no focus request
    // The one request so far came from opening the thread. Switching to the members, hiding them
    // with the same button and closing a closed panel asked for none.
    ASSERT_EQ(focus.count(), 1);
    act([&] { view->toggle_members(); });
    act([&] { view->close_side_panel(); });  // the panel's own ×
    EXPECT_EQ(view->side_panel().kind, SidePanel::Kind::None);
    ASSERT_EQ(focus.count(), 2);
    EXPECT_EQ(focus.at(0).at(0).toString().toStdString(), "thread-composer");
    // Closing an open panel by its own control sends the keys back to the channel's composer, as
    // the control that had them is gone.
    EXPECT_EQ(focus.at(1).at(0).toString().toStdString(), "composer");
}

// The rows are named against one copy of the people, taken again only when the people change: a server
// may list tens of thousands, and panels, drafts and polls come far more often than new people.
TEST_F(LoadingTest, PanelsDraftsAndAnUnchangedSnapshotShareTheCopyOfThePeople) {
    open_loaded("geral", msgs({"a"}));
    // Taken from the model's inputs after the load, as the copy that the later steps must leave in
    // place.
    const People taken = view->messages_model()->inputs().people;
    act([&] { view->toggle_members(); });
    act([&] { view->set_channel_draft("oi"); });
    act([&] { view->open_thread_panel(MessageId("a")); });
    // A snapshot with the same people arrives as a full event, so the event alone must not cause a
    // new copy.
    act([&] { guilds->apply(core_guilds::SourceEvent::Snapshot{people_snapshot()}); });
    EXPECT_EQ(view->messages_model()->inputs().people, taken);
    EXPECT_EQ(view->thread_model()->inputs().people, taken);

    auto renamed = people_snapshot();
    // Entry 1 is the author of the row on show, so the rename must reach a row that is already
    // loaded, without a new page being fetched.
    renamed.people.edit()[1] = {"ana", "Ana Lima"};
    act([&] { guilds->apply(core_guilds::SourceEvent::Snapshot{renamed}); });
    EXPECT_NE(view->messages_model()->inputs().people, taken);
    EXPECT_EQ(view->messages_model()->index(0).data(AuthorNameRole).toString().toStdString(), "Ana Lima");
}

TEST_F(LoadingTest, AnotherChannelKeepsDraftsAndFlagsButNotThePanelOrTheReply) {
    open_loaded("geral", msgs({"a"}));
    // All of this happens in one update, so the view holds both drafts, the changed flag, a reply
    // and an open thread when the channel changes.
    act([&] {
        view->set_channel_draft("meio escrito");
        view->set_thread_draft("resposta");
        view->toggle_following();
        view->start_reply(MessageId("a"));
        view->open_thread_panel(MessageId("a"));
    });
    open_loaded("outro", msgs({"b"}));
    // What the user has typed or set outlives the change of channel. The reply and the thread
    // panel point at a message of the old channel, so they go.
    EXPECT_EQ(view->channel_draft().toStdString(), "meio escrito");
    EXPECT_EQ(view->thread_draft().toStdString(), "resposta");
    EXPECT_FALSE(view->following());
    EXPECT_FALSE(view->reply_target());
    EXPECT_EQ(view->side_panel().kind, SidePanel::Kind::None);
}

TEST_F(LoadingTest, TheStoppedHereMarkerComesFromTheFirstPageOnly) {
    auto page = msgs({"a", "b", "c"});
    // The first unread row is b, and last_read() returns that row's id, not the id of the read row
    // before it.
    page[1].unread = page[2].unread = true;
    source->interval = seconds(10);
    open_loaded("geral", page);
    EXPECT_EQ(view->last_read(), MessageId("b"));

    auto later = page;
    // The later page claims that a is unread. Were the marker worked out again from it, it would
    // jump from b up to a.
    later[0].unread = true;
    later.push_back(msg("d"));
    source->pages["geral"] = later;
    time.advance(seconds(10));
    calls->complete();
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(view->last_read(), MessageId("b"));
    EXPECT_FALSE(view->rows()[0].unread);  // the shown read state wins

    // Sending a message takes the marker away.
    act([&] { view->submit("li tudo"); });
    EXPECT_FALSE(view->last_read());
}

// The poll timeline on the hand-turned clock: one interval after the first load, then every
// interval while the page is visible, at once when it is shown again, never while hidden.
TEST_F(LoadingTest, PollingFollowsTheIntervalWhileVisible) {
    // Set before the channel opens, because the first poll is timed from the first load.
    source->interval = seconds(10);
    open_loaded("geral", msgs({"a"}));
    // The first load is dropped from the record, so the totals below count refreshes alone.
    source->message_calls.clear();

    // One millisecond short of the interval nothing may be asked; the next millisecond completes
    // the 10 seconds and queues one call.
    time.advance(milliseconds(9999));
    EXPECT_EQ(calls->pending(), 0u);
    time.advance(milliseconds(1));
    EXPECT_EQ(calls->pending(), 1u);
    calls->complete();
    time.advance(seconds(10));
    calls->complete();
    EXPECT_EQ(source->message_calls.size(), 2u);

    act([&] { view->set_visible(false); });
    // Six intervals pass while the page is hidden, and none of them may queue a call.
    time.advance(seconds(60));
    EXPECT_EQ(calls->pending(), 0u);

    act([&] { view->set_visible(true); });
    act([&] { view->set_visible(true); });  // no change: no second refresh
    EXPECT_EQ(calls->pending(), 1u);
    calls->complete();
    // The refresh made on showing the page starts a new interval, so the next call is due 10
    // seconds after it.
    time.advance(seconds(10));
    EXPECT_EQ(calls->pending(), 1u);
    calls->complete();
    // Two polls before hiding, one refresh on showing and one poll an interval later make 4.
    EXPECT_EQ(source->message_calls.size(), 4u);
}

TEST_F(LoadingTest, ASourceWithoutIntervalIsLoadedOnceAndNeverPolled) {
    open_loaded("geral", msgs({"a"}));
    act([&] { view->set_visible(false); });
    // Without an interval, showing the page again does not refresh it either, so the one recorded
    // call is the first load.
    act([&] { view->set_visible(true); });
    time.advance(seconds(120));
    EXPECT_EQ(calls->pending(), 0u);
    EXPECT_EQ(source->message_calls.size(), 1u);
}

TEST_F(LoadingTest, NoPollingBeforeTheFirstLoadSucceeds) {
    source->interval = seconds(10);
    source->pages["geral"] = std::unexpected(SourceError::unreachable("down"));
    act([&] { view->open_channel(ServerId("s1"), ChannelId("geral")); });
    calls->complete();
    time.advance(seconds(60));
    act([&] { view->set_visible(false); });
    // Showing the page normally refreshes at once, but after a failed first load there are no rows
    // to refresh, so neither time nor visibility queues a call.
    act([&] { view->set_visible(true); });
    EXPECT_EQ(calls->pending(), 0u);
}

TEST_F(LoadingTest, AHungRefreshHoldsBackFurtherCallsUntilItAnswers) {
    source->interval = seconds(10);
    open_loaded("geral", msgs({"a"}));
    time.advance(seconds(10));
    ASSERT_EQ(calls->pending(), 1u);
    // Six more intervals pass and the page is hidden and shown again. Each would normally start a
    // refresh, but with one call out they must not pile up behind it.
    time.advance(seconds(60));
    act([&] { view->set_visible(false); });
    act([&] { view->set_visible(true); });
    EXPECT_EQ(calls->pending(), 1u);

    source->pages["geral"] = msgs({"a", "b"});
    calls->complete();  // the hung call answers; one catch-up refresh follows
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b"}));
    // However many refreshes were held back, one call makes up for them, since a single page
    // brings the rows up to date.
    EXPECT_EQ(calls->pending(), 1u);
}

TEST_F(LoadingTest, RefreshesSpliceOnlyWhatChangedAndIgnoreFailures) {
    source->interval = seconds(10);
    open_loaded("geral", msgs({"a", "b", "c"}));
    // The spies watch the model only after the first load, so its insertions are not counted.
    auto* model = view->messages_model();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    time.advance(seconds(10));
    calls->complete();  // the same rows
    // A refresh that brings equal rows must leave the model silent, or views would rebuild
    // delegates on every poll.
    EXPECT_EQ(inserted.count() + removed.count() + changed.count() + reset.count(), 0);

    // Unlike a failed first load, a failed refresh leaves the rows on show as they were.
    source->pages["geral"] = std::unexpected(SourceError::unreachable("down"));
    time.advance(seconds(10));
    calls->complete();
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c"}));

    source->pages["geral"] = msgs({"a", "b", "c", "d"});
    time.advance(seconds(10));
    calls->complete();
    ASSERT_EQ(inserted.count(), 1);
    // rowsInserted carries parent, first and last. Both being 3 means that one row was added after
    // the three present, and the rest were not replaced.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 3);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(reset.count(), 0);
}

}  // namespace
}  // namespace feature_messages::testing
