// The person's reactions: at once on screen, to the source in order, undone quietly on refusal.
#include <QCoreApplication>
#include <QKeyEvent>

#include "feature_messages/reactions.h"

#include <QWindow>
#include "feature_messages/tab_interceptor.h"
#include "feature_messages/tests/view_fixture.h"

namespace feature_messages::testing {
namespace {

using core_guilds::MessageId;
using core_guilds::MessageReaction;
using core_guilds::SendState;

using ReactionsTest = ViewTest;

// The screen is checked while the calls are still held back in the queue, and what the source
// received is checked only after they complete. This separates the immediate change from the
// delivery.
TEST_F(ReactionsTest, AChipTogglesAtOnceAndTheSourceHearsEachChangeInOrder) {
    auto page = msgs({"a"});
    page[0].reactions = {{"boa", 2, false}, {"+1", 1, false}};
    open_loaded("geral", page);
    act([&] { view->toggle_reaction(MessageId("a"), "boa"); });
    // Switching a chip on adds one to its count and marks it as mine, so 2 becomes 3. The second
    // toggle takes exactly that back.
    EXPECT_EQ(row("a").reactions[0], (MessageReaction{"boa", 3, true}));
    act([&] { view->toggle_reaction(MessageId("a"), "boa"); });
    act([&] { view->toggle_reaction(MessageId("a"), "😂"); });
    EXPECT_EQ(row("a").reactions[0], (MessageReaction{"boa", 2, false}));
    EXPECT_EQ(row("a").reactions[2], (MessageReaction{"😂", 1, true}));
    // One call per chip at a time: the "off" for boa waits for its "on".
    EXPECT_EQ(calls->pending(), 2u);
    // Completing the "on" for boa releases its waiting "off", which runs in this same pass. That
    // is why the source sees it last, after the call for the other chip.
    calls->complete_all();
    using Call = std::pair<std::string, bool>;
    EXPECT_EQ(source->reacts, (std::vector<Call>{{"a/boa", true}, {"a/😂", true}, {"a/boa", false}}));
}

TEST_F(ReactionsTest, ARefusalRestoresTheChipAndLeavesOtherChangesAlone) {
    auto page = msgs({"a", "b"});
    // The count of 1 is the person's own reaction, so switching it off reaches zero and the chip
    // is dropped rather than shown with 0.
    page[0].reactions = {{"+1", 1, true}, {"boa", 1, false}};
    open_loaded("geral", page);
    act([&] { view->toggle_reaction(MessageId("a"), "+1"); });  // the chip disappears
    act([&] { view->toggle_reaction(MessageId("b"), "boa"); });
    EXPECT_EQ(row("a").reactions, (std::vector<MessageReaction>{{"boa", 1, false}}));
    // The flag is set after the toggles and still decides the outcome, so a call succeeds or fails
    // when it is completed, not when it is started.
    source->fail_reacts = true;
    calls->complete(0);
    // The restored chip has its old count and mark but returns at the end of the list, behind boa.
    // The comparison is order sensitive.
    EXPECT_EQ(row("a").reactions, (std::vector<MessageReaction>{{"boa", 1, false}, {"+1", 1, true}}));
    source->fail_reacts = false;
    // The refused call has left the queue, so index 0 now means the call for message b. Its chip
    // stayed on throughout and is kept on success.
    calls->complete(0);
    EXPECT_EQ(row("b").reactions, (std::vector<MessageReaction>{{"boa", 1, true}}));
}

TEST_F(ReactionsTest, APageReadWhileACallRunsDoesNotUndoTheChip) {
    source->interval = std::chrono::seconds(10);
    open_loaded("geral", msgs({"a"}));
    act([&] { view->toggle_reaction(MessageId("a"), "+1"); });
    // Moving the clock by the full interval starts the next page read. The reaction call is still
    // at index 0, so the page is at index 1.
    time.advance(std::chrono::seconds(10));
    calls->complete(1);  // the page still lacks the reaction
    EXPECT_EQ(row("a").reactions, (std::vector<MessageReaction>{{"+1", 1, true}}));
}

TEST_F(ReactionsTest, APageReadBeforeTheCallWasStoredDoesNotUndoTheChip) {
    source->interval = std::chrono::seconds(10);
    open_loaded("geral", msgs({"a"}));
    // The page read starts while this call is still open, so its content predates the stored
    // reaction. The chip has to survive even though the call is finished by the time the page
    // arrives.
    act([&] { view->toggle_reaction(MessageId("a"), "+1"); });
    time.advance(std::chrono::seconds(10));
    calls->complete(0);  // the source stores the reaction, then the older page arrives
    calls->complete(0);
    EXPECT_EQ(row("a").reactions, (std::vector<MessageReaction>{{"+1", 1, true}}));

    // This read starts after the reaction was stored, so nothing local protects the chip any more.
    // A page without the reaction removes it.
    source->pages["geral"] = msgs({"a"});  // a later page is the source's word
    time.advance(std::chrono::seconds(10));
    calls->complete(0);
    EXPECT_TRUE(row("a").reactions.empty());
}

TEST_F(ReactionsTest, NobodySignedInOrAnUnknownMessageDoesNothing) {
    open_loaded("geral", msgs({"a"}));
    // No row has this id, so there is no chip to change and no call to start.
    act([&] { view->toggle_reaction(MessageId("zz"), "+1"); });
    auto snapshot = people_snapshot();
    // Taking the signed-in person out of the snapshot leaves nobody to react as. The message
    // exists this time, so it is the missing person that stops the toggle.
    snapshot.me.reset();
    act([&] { guilds->apply(core_guilds::SourceEvent::Snapshot{snapshot}); });
    act([&] { view->toggle_reaction(MessageId("a"), "+1"); });
    EXPECT_TRUE(row("a").reactions.empty());
    EXPECT_EQ(calls->pending(), 0u);
}

// Each case sets who is signed in, opens the page and then types the draft. The suggestion needs
// both a draft that is a reaction key and a sent row by someone other than the signed-in person.
TEST_F(ReactionsTest, TheSuggestionTargetsTheNewestSentMessageOfSomeoneElse) {
    struct Case {
        const char* name;
        std::vector<core_guilds::Message> rows;
        const char* text;
        bool me_known;
        std::optional<std::string> target;
    };
    const std::vector<Case> cases = {
        {"skips my own", {msg("a", "ana"), msg("b", "me")}, "ok", true, "a"},
        {"unknown me: newest sent", {msg("a", "ana"), msg("b", "me")}, "ok", false, "b"},
        {"no rows", {}, "ok", true, std::nullopt},
        {"only my rows", {msg("b", "me")}, "ok", true, std::nullopt},
        {"not a key", {msg("a", "ana")}, "isso não", true, std::nullopt},
    };
    for (const auto& c : cases) {
        auto snapshot = people_snapshot();
        // "ghost" wrote none of the rows, so no row counts as the person's own and the newest sent
        // one, "b", becomes the target.
        if (!c.me_known) snapshot.me = core_guilds::PersonId("ghost");
        act([&] { guilds->apply(core_guilds::SourceEvent::Snapshot{snapshot}); });
        open_loaded(c.rows.empty() ? "outro" : "geral", c.rows);
        // The submitted row is newer than the rest, so a search that ignored the send state would
        // pick it. This matters most in the "ghost" case, where "b" must still win.
        act([&] { view->submit("x"); });  // a pending row is never the target
        act([&] { view->set_channel_draft(c.text); });
        const auto suggestion = view->reaction_suggestion();
        if (!c.target) {
            EXPECT_FALSE(suggestion) << c.name;
            // The hint text and the suggestion must agree, so that the page offers no hint when
            // there is nothing to react to.
            EXPECT_TRUE(view->react_instead_text().isEmpty()) << c.name;
        } else {
            ASSERT_TRUE(suggestion) << c.name;
            EXPECT_EQ(suggestion->target.text(), *c.target) << c.name;
            EXPECT_EQ(suggestion->key, "ok") << c.name;
        }
        act([&] { view->clear(); });
    }
}

TEST_F(ReactionsTest, ReactInsteadOnlyAddsAndEmptiesTheComposer) {
    auto page = msgs({"a"});
    // The person already has this reaction. A toggle would take it off and leave 3, whereas
    // react_instead() must leave 4 and start no call, yet still use up the Tab and empty the
    // draft.
    page[0].reactions = {{"+1", 4, true}};
    open_loaded("geral", page);
    act([&] { view->set_channel_draft("+1"); });
    EXPECT_EQ(view->react_instead_text().toStdString(), "Turn into a reaction to Ana's message: +1");
    // Starts as the opposite of the expected answer, so the check also fails if the action does
    // not run.
    bool used = true;
    act([&] { used = view->react_instead(); });  // the composer has no focus
    EXPECT_FALSE(used);

    act([&] { view->set_composer_focused(true); });
    act([&] { used = view->react_instead(); });  // the page does not show the hint: a plain Tab
    EXPECT_FALSE(used);
    EXPECT_EQ(view->channel_draft().toStdString(), "+1");

    act([&] { view->set_react_hint_shown(true); });
    act([&] { used = view->react_instead(); });
    EXPECT_TRUE(used);
    EXPECT_TRUE(view->channel_draft().isEmpty());
    EXPECT_EQ(row("a").reactions, (std::vector<MessageReaction>{{"+1", 4, true}}));
    EXPECT_EQ(calls->pending(), 0u);

    // The draft is matched without regard to case: "Boa" gives the key "boa", which is added as a
    // new chip with count 1.
    act([&] { view->set_channel_draft("Boa"); });
    act([&] { used = view->react_instead(); });
    EXPECT_EQ(row("a").reactions.back(), (MessageReaction{"boa", 1, true}));
    act([&] { used = view->react_instead(); });  // empty composer: Tab moves the focus as usual
    EXPECT_FALSE(used);
    // The drafts turned into reactions, so none of them may also go out as a message.
    EXPECT_TRUE(source->sent.empty());
}

// A window whose focused item the test picks.
class FocusWindow final : public QWindow {
public:
    [[nodiscard]] QObject* focusObject() const override { return focused; }
    // Not owned. A test that destroys the item has to clear this pointer itself, as the last
    // refused step does.
    QObject* focused = nullptr;
};

// Tab answers for the composer item that reported the focus, only while that item still holds it
// on the shown page: a report that never came (the page went away) leaves nothing behind.
TEST_F(ReactionsTest, TabActsOnlyWhileTheReportedComposerItemHoldsTheFocus) {
    FocusWindow window;
    make_view(&window);
    open_loaded("geral", msgs({"a"}));
    // Held by a unique_ptr so that a step can destroy the item in the middle of the test, while
    // the view still has its report of the focus.
    auto input = std::make_unique<QObject>();
    QObject elsewhere;
    // Set before set_composer_focused(), because the report is tied to the item that holds the
    // window's focus at that moment.
    window.focused = input.get();
    act([&] {
        view->set_channel_draft("+1");
        view->set_composer_focused(true);
        view->set_react_hint_shown(true);
    });
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps run in order and share state, so they can't be rearranged: the second gives the
    // focus back before it hides the page, and the third shows the page again before it destroys
    // the item.
    const Step refused[] = {
        {"the focus moved on unreported", [&] { window.focused = &elsewhere; }},
        {"the page is hidden",
         [&] {
             window.focused = input.get();
             view->set_visible(false);
         }},
        {"the composer item is gone",
         [&] {
             view->set_visible(true);
             input.reset();
             window.focused = nullptr;
         }},
    };
    for (const auto& step : refused) {
        act([&] { step.change(); });
        bool used = true;
        act([&] { used = view->react_instead(); });
        EXPECT_FALSE(used) << step.what;
        // A refused Tab must leave the draft alone. The later steps and the final success also
        // need that "+1" still in place.
        EXPECT_EQ(view->channel_draft().toStdString(), "+1") << step.what;
    }
    EXPECT_TRUE(source->reacts.empty());

    QObject next_input;
    window.focused = &next_input;
    // Only the focus is reported anew. The draft and the shown hint still stand from the start, so
    // the lost focus report was all that held the reaction back.
    act([&] { view->set_composer_focused(true); });
    bool used = false;
    act([&] { used = view->react_instead(); });
    EXPECT_TRUE(used) << "a composer that reports the focus again";
    EXPECT_TRUE(view->channel_draft().isEmpty());
}

// An application filter sees one press at the window and again at the focused item.
TEST(TabInterceptorTest, DecidesOncePerPress) {
    int asked = 0;
    // Says yes to the first question only. If the filter asked again for the same press, the
    // answer would turn to no, and the second delivery below would return false.
    TabInterceptor interceptor([&] { return ++asked == 1; });
    QObject window, item;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    press.setTimestamp(1);
    EXPECT_TRUE(interceptor.eventFilter(&window, &press));
    EXPECT_TRUE(interceptor.eventFilter(&item, &press));
    EXPECT_EQ(asked, 1);

    QKeyEvent next(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // A different timestamp makes this a new press, so the filter has to ask again instead of
    // reusing its last answer.
    next.setTimestamp(2);
    EXPECT_FALSE(interceptor.eventFilter(&window, &next));
    EXPECT_EQ(asked, 2);

    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Tab, Qt::ShiftModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    // Shift+Tab, another key and the release of Tab all pass through without the question being
    // asked, so the counter stays at 2.
    EXPECT_FALSE(interceptor.eventFilter(&window, &shifted));
    EXPECT_FALSE(interceptor.eventFilter(&window, &other));
    EXPECT_FALSE(interceptor.eventFilter(&window, &release));
    EXPECT_EQ(asked, 2);
}

TEST(ReactionKeysTest, WordKeysAndLabels) {
    ui_kit::i18n::install(ui_kit::i18n::Language::EnUs);
    // A word key may hold a sign, a digit or accented letters, and the empty string counts as one
    // too. A space rules a text out, as "a b" shows below.
    for (const auto key : {"+1", "boa", "kkkk", "ação", ""}) EXPECT_TRUE(is_word_key(key)) << key;
    // From index 3 on the quick reactions are not word keys. What holds for the first three
    // entries is not checked here.
    for (std::size_t i = 3; i < kQuickReactions.size(); ++i)
        EXPECT_FALSE(is_word_key(kQuickReactions[i])) << i;
    EXPECT_FALSE(is_word_key("a b"));
    EXPECT_EQ(reaction_label("+1", 1).toStdString(), "+1: 1 reaction");
    // The label formats its count for the language as well as choosing the plural: 1000 is written
    // with a comma in English.
    EXPECT_EQ(reaction_label("+1", 1000).toStdString(), "+1: 1,000 reactions");
    ui_kit::i18n::install(ui_kit::i18n::Language::PtBr);
    // Portuguese uses the singular for zero as well as for one, so 0 gives "reação" where English
    // would use the plural.
    EXPECT_EQ(reaction_label("boa", 0).toStdString(), "boa: 0 reação");
    EXPECT_EQ(reaction_label("boa", 2).toStdString(), "boa: 2 reações");
}

}  // namespace
}  // namespace feature_messages::testing
