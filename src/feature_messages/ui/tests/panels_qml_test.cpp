// The thread and members panels beside the conversation, wide and narrow, in both languages.
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <set>

#include "page_fixture.h"
#include "stepped_animations.h"
#include "test_support/drawn_parts.h"

namespace feature_messages::ui::testing {
namespace {

TEST_F(PageTest, ThreadPanelShowsRootRepliesAndFooter) {
    open_fixture();
    load();
    press(inside("m1", "thread-link"));
    settle();
    for (const char* id : {"thread", "follow", "close-side", "thread-scroll", "also-in-channel",
                           "thread-composer", "thread-send"}) {
        EXPECT_TRUE(item(QString::fromLatin1(id))) << id;
    }
    EXPECT_EQ(item("thread")->width(), 340);
    EXPECT_EQ(text_of(item("follow")), "Following");
    EXPECT_TRUE(item("follow")->property("selected").toBool());
    EXPECT_EQ(text_of(item("also-in-channel")), "Also send in #geral");
    // Root, then the replies; the second reply by the same author is grouped; no thread link in here.
    QQuickItem* panel = item("thread");
    EXPECT_FALSE(find_below(find_below(panel, "m1"), "thread-link"));
    EXPECT_TRUE(find_below(find_below(panel, "r1"), "header")->isVisible());
    EXPECT_FALSE(find_below(find_below(panel, "r2"), "header")->isVisible());
    EXPECT_TRUE(item("thread-composer")->hasActiveFocus());

    press(item("follow"));
    EXPECT_FALSE(view->following());
    settle();
    EXPECT_EQ(text_of(item("follow")), "Follow");
    QMetaObject::invokeMethod(item("also-in-channel"), "toggle");
    QMetaObject::invokeMethod(item("also-in-channel"), "toggled");
    settle();
    EXPECT_TRUE(view->also_in_channel());
}

// Mended: "open thread" on a row of the panel keeps this thread open; it used to ask for the row's own
// thread, which is no top-level row, and the panel vanished.
TEST_F(PageTest, OpenThreadInsideThePanelKeepsTheThread) {
    open_fixture();
    load();
    act([&] { view->open_thread_panel(core_guilds::MessageId("m1")); });
    settle();
    QQuickItem* reply = find_below(item("thread"), "r2");
    ASSERT_NE(reply, nullptr);
    QTest::mouseMove(fixture_.window(), reply->mapToScene({40, reply->height() / 2}).toPoint());
    settle();
    press(find_below(reply, "open-thread"));
    settle();
    EXPECT_EQ(view->side_panel().kind, SidePanel::Kind::Thread);
    EXPECT_EQ(view->side_panel().root, core_guilds::MessageId("m1"));
    EXPECT_TRUE(item("thread"));
}

TEST_F(PageTest, MembersPanelListsRoomsThenMembers) {
    open_fixture();
    load();
    press(item("open-members"));
    settle();
    EXPECT_TRUE(item("members"));
    EXPECT_TRUE(item("open-members")->property("selected").toBool());
    QQuickItem* panel = item("members");
    // Ana is live in the room, the person is in it too (as "You"), the rest are members.
    EXPECT_TRUE(find_below(find_below(panel, "members-ana"), "live")->isVisible());
    QQuickItem* me = find_below(panel, "members-me");
    EXPECT_EQ(text_of(find_below(me, "member-label")), "You");
    EXPECT_EQ(text_of(find_below(me, "member-room")), "Sala de estar");
    EXPECT_EQ(text_of(find_below(find_below(panel, "members-ghost"), "member-label")), "Someone");
    EXPECT_LT(me->mapToScene({0, 0}).y(), find_below(panel, "members-bruno")->mapToScene({0, 0}).y());
    press(item("close-side"));
    EXPECT_EQ(view->side_panel().kind, SidePanel::Kind::None);
}

// A name too long for its row is cut a gap before what follows it: the live badge, the room's name, or
// for a member in no room the row's end. The row places its parts itself, so a badge or a room that
// came late must still push the name back.
TEST_F(PageTest, AMembersLongNameIsCutBeforeItsBadgeOrRoom) {
    auto snapshot = fixture_snapshot();
    const std::string long_tail(60, 'x');
    for (core_guilds::Person& person : snapshot.people.edit())
        person = {person.id.text(), person.name + " " + long_tail};
    snapshot.servers.front().rooms.front().people.push_back({core_guilds::PersonId("bruno"), true, false});
    act([&] { guilds->apply(core_guilds::SourceEvent::Snapshot{snapshot}); });
    open_fixture();
    load();
    press(item("open-members"));
    settle();
    const struct {
        const char* row;
        const char* after;  // the part after the name; none for the row's end
    } cases[] = {{"members-ana", "live"}, {"members-bruno", "member-room"}, {"members-carla", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        QQuickItem* row = inside("members", c.row);
        QQuickItem* label = find_below(row, "member-label");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->property("truncated").toBool());
        const qreal label_end = label->mapToScene(QPointF(label->width(), 0)).x();
        if (c.after == nullptr) {
            EXPECT_NEAR(label_end, row->mapToScene(QPointF(row->width(), 0)).x(), 1);
            continue;
        }
        QQuickItem* after = find_below(row, c.after);
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE(after->isVisible());
        EXPECT_GT(after->width(), 0);
        EXPECT_NEAR(after->mapToScene(QPointF(0, 0)).x() - label_end, 10, 1);
        // Ends a margin short of the row's end.
        EXPECT_NEAR(
            row->mapToScene(QPointF(row->width(), 0)).x() - after->mapToScene(QPointF(after->width(), 0)).x(),
            8, 1);
    }
}

// Where a text's letters are drawn, in scene pixels, after the page settled.
class DirectionTest : public PageTest {
protected:
    test_support::InkedColumns inked_columns(QQuickItem* text) {
        settle();
        return test_support::drawn_columns(fixture_, text);
    }
};

// A name or a text written right to left starts beside what comes before it (its avatar, a quote's name,
// the channel's name before its topic), as the interface reads (left to right here), not at the far edge
// its own direction would align it to.
TEST_F(DirectionTest, RightToLeftNamesAndTextsStartBesideTheirAvatar) {
    auto snapshot = fixture_snapshot();
    snapshot.people.emplace_back("layla", "ليلى حسن");
    core_guilds::Server& server = snapshot.servers.front();
    server = std::move(server).with_members({"me", "ana", "bruno", "carla", "ghost", "layla"});
    server.channels.front().topic = "שיחה חופשית";
    act([&] { guilds->apply(core_guilds::SourceEvent::Snapshot{snapshot}); });
    auto rows = fixture_rows();
    rows.emplace_back("m4", "layla", "10:06", "مرحبا بالجميع، أراكم الليلة");
    // A reply quoting her: the quoted text is hers.
    rows.emplace_back("m5", "ana", "10:07", "Também vou");
    rows.back().reply_to = core_guilds::MessageId("m4");
    open_loaded("geral", rows);
    load();
    press(item("open-members"));
    settle();
    const struct {
        const char* what;
        QQuickItem* text;
        QQuickItem* before;  // what the text starts beside
        qreal gap;
    } cases[] = {
        {"members panel", inside("members-layla", "member-label"), inside("members-layla", "member-avatar"),
         10},
        {"message author", inside("m4", "author"), inside("m4", "avatar"), 12},
        {"message text", inside("m4", "message-text"), inside("m4", "avatar"), 12},
        {"quoted text", inside("m5", "quote-text"), inside("m5", "quote-name"), 6},
        {"channel topic", item("center-header-subtitle"), item("center-header-title"), 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.text, nullptr);
        ASSERT_NE(c.before, nullptr);
        EXPECT_EQ(c.text->property("effectiveHorizontalAlignment").toInt(), Qt::AlignLeft);
        const auto [left, right] = inked_columns(c.text);
        ASSERT_GE(left, 0) << "nothing drawn";
        const qreal before_right = c.before->mapToScene(QPointF(c.before->width(), 0)).x();
        // The layout's gap, then at most a pixel or two of the first letter's side bearing.
        EXPECT_LE(left - before_right, c.gap + 3)
            << "drawn from " << left << " to " << right << ", what comes before ends at " << before_right;
        EXPECT_GE(left - before_right, c.gap - 1);
        EXPECT_LE(right - left, c.text->implicitWidth() + 1) << "one short line";
    }
}

// The members panel closed by the header's button leaves the keys on that button, ringed when it was
// pressed by keys and not when clicked; closed by its own ×, which goes with it, the keys go to the
// composer.
TEST_F(PageTest, ClosingTheMembersPanelLeavesTheKeysWhereThePersonSeesThem) {
    open_fixture();
    load();
    QQuickItem* button = item("open-members");
    const auto members_shown = [&] { return view->side_panel().kind == SidePanel::Kind::Members; };
    for (const bool by_keys : {true, false}) {
        SCOPED_TRACE(by_keys ? "by keys" : "clicked");
        item("composer")->forceActiveFocus();
        for (int toggle = 0; toggle < 2; ++toggle) {
            if (by_keys) {
                button->forceActiveFocus(Qt::TabFocusReason);
                QTest::keyClick(fixture_.window(), Qt::Key_Space);
            } else {
                click(button);
            }
            settle();
        }
        EXPECT_FALSE(members_shown());
        EXPECT_TRUE(button->hasActiveFocus()) << "the header's button let go of the keys";
        EXPECT_EQ(ring_shown(button), by_keys);
    }

    click(button);
    settle();
    ASSERT_TRUE(members_shown());
    click(find_below(item("members"), "close-side"));
    settle();
    EXPECT_FALSE(members_shown());
    EXPECT_TRUE(item("composer")->hasActiveFocus()) << "the panel's × left the keys nowhere";
}

// An action on a row that hands the keys to a composer (the replies link, with the thread closed or open;
// the reply button) rings that composer when a key pressed it, and leaves it unringed when clicked; a letter
// typed next lands there.
TEST_F(PageTest, ARowsActionGivesTheKeysToAComposerRingedWhenAKeyPressedIt) {
    open_fixture();
    load();
    const struct {
        const char* what;
        const char* row;
        const char* button;
        const char* composer;
        bool thread_open;
    } cases[] = {
        {"replies link, thread closed", "m1", "thread-link", "thread-composer", false},
        {"replies link, thread open", "m1", "thread-link", "thread-composer", true},
        {"reply button", "m2", "reply", "composer", false},
    };
    for (const auto& c : cases) {
        for (const bool by_keys : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (by_keys ? ", by keys" : ", clicked"));
            act([&] {
                view->cancel_reply();
                if (c.thread_open)
                    view->open_thread_panel(core_guilds::MessageId("m1"));
                else
                    view->close_side_panel();
            });
            fixture_.root()->forceActiveFocus();
            settle();
            // The row's toolbar shows under the pointer.
            hover(c.row);
            QQuickItem* button = inside(c.row, c.button);
            ASSERT_NE(button, nullptr);
            if (by_keys) {
                button->forceActiveFocus(Qt::TabFocusReason);
                settle();
                QTest::keyClick(fixture_.window(), Qt::Key_Return);
            } else {
                click(button);
            }
            settle();
            QQuickItem* input = item(c.composer);
            ASSERT_NE(input, nullptr);
            EXPECT_TRUE(input->hasActiveFocus()) << "the keys are not in " << c.composer;
            EXPECT_EQ(ring_shown(item(QString::fromLatin1(c.composer) + "-frame")), by_keys);
            const QString before = input->property("text").toString();
            QTest::keyClick(fixture_.window(), 'x');
            EXPECT_EQ(input->property("text").toString(), before + "x");
        }
    }
}

// A switch of language redraws the page in place.
TEST_F(PageTest, ScreenshotsWithEachPanelInBothLanguages) {
    open_fixture();
    load();
    for (const auto& [language, tag] : {std::pair{ui_kit::i18n::Language::EnUs, std::string("en-US")},
                                        std::pair{ui_kit::i18n::Language::PtBr, std::string("pt-BR")}}) {
        act([&] {
            ui_kit::i18n::translations().set_language(language);
            view->refresh_placeholders();
        });
        act([&] { view->open_thread_panel(core_guilds::MessageId("m1")); });
        screenshot(("thread-" + tag + ".png").c_str());
        act([&] { view->toggle_members(); });
        screenshot(("members-" + tag + ".png").c_str());
        act([&] { view->set_narrow(true); });
        screenshot(("members-narrow-" + tag + ".png").c_str());
        act([&] { view->set_narrow(false); });
        act([&] { view->close_side_panel(); });
    }
    EXPECT_EQ(item("open-members")->property("tooltip").toString(), "Membros de Praça");
    EXPECT_EQ(item("composer")->property("placeholderText").toString(), "Escreva em #geral");
}

// A thread longer than its panel: m1 and its replies r0, r1, …, each reply with a "+1" chip.
class ThreadTest : public PageTest {
protected:
    void open_long_thread(int replies, QSize window) {
        Message root("m1", "ana", "09:58", "Quem vem hoje à noite?");
        for (int i = 0; i < replies; ++i) {
            Message reply("r" + std::to_string(i), i % 2 == 0 ? "bruno" : "carla", "10:01",
                          "Eu vou, levo o violão");
            reply.reactions = {{"+1", 1, false}};
            root.replies.push_back(reply);
        }
        open_loaded("geral", {root});
        load(window);
    }
    void open_thread() {
        act([&] { view->open_thread_panel(core_guilds::MessageId("m1")); });
        settle();
    }
    // A reply from someone else, which the next refresh brings.
    void reply_arrives(const std::string& id) {
        source->pages["geral"]->front().replies.emplace_back(id, "carla", "10:30", "Cheguei agora");
        act([&] { view->refresh(); });
        calls->complete_all();
        settle();
    }
    QQuickItem* scroll() const { return item("thread-scroll"); }
    qreal scrolled() const { return scroll()->property("contentY").toReal(); }
    bool at_end() const {
        return scrolled() >= scroll()->property("contentHeight").toReal() - scroll()->height() - 1;
    }
    // The row of the message `id` in the thread (the row itself, its first Tab stop).
    QQuickItem* thread_row(const std::string& id) const {
        QQuickItem* found = find_below(item("thread"), QString::fromStdString(id));
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    QQuickItem* chip_of(const std::string& id) const { return find_below(thread_row(id), "reaction-+1"); }
    // Whether all of `at` lies where the thread's scroll draws (it cuts off what lies beyond it).
    bool in_sight(QQuickItem* at) const {
        if (at == nullptr || !at->isVisible()) return false;
        const QRectF box = at->mapRectToItem(scroll(), QRectF(0, 0, at->width(), at->height()));
        return box.top() >= -0.5 && box.bottom() <= scroll()->height() + 0.5;
    }
    QQuickItem* focused() const { return fixture_.window()->activeFocusItem(); }
    bool in_rows(QQuickItem* at) const { return at != nullptr && scroll()->isAncestorOf(at); }
    // Where the keys are, if in the rows, is in sight and ringed; `rows_keep` says they must still be there.
    void expect_keys_seen(const std::string& step, bool rows_keep = false) const {
        QQuickItem* at = focused();
        ASSERT_NE(at, nullptr) << step;
        if (rows_keep) {
            EXPECT_TRUE(in_rows(at)) << step << ": the keys left the rows for "
                                     << at->objectName().toStdString();
        }
        if (!in_rows(at)) return;
        EXPECT_TRUE(in_sight(at)) << step << ": " << at->objectName().toStdString() << " out of sight";
        EXPECT_TRUE(ring_shown(at)) << step << ": no ring on " << at->objectName().toStdString();
    }
    // One notch of a mouse's wheel over the middle of the thread (towards the older replies when `up`),
    // waited on until the page moved and rests.
    void wheel(bool up) {
        const qreal before = scrolled();
        wheel_notch(up);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return scrolled() != before && !scroll()->property("moving").toBool(); }, 5000))
            << "the wheel moved nothing";
        settle();
    }

    // The notch alone, its flick left to the page, which reads the wheel's speed from the time since the
    // last notch.
    void wheel_notch(bool up, int ms_apart = 1000) {
        const QPointF middle = scroll()->mapToScene({scroll()->width() / 2, scroll()->height() / 2});
        const QPoint notch(0, up ? 120 : -120);
        QWheelEvent event(middle, middle, QPoint(), notch, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        wheel_time_ += ms_apart;
        event.setTimestamp(wheel_time_);
        QCoreApplication::sendEvent(fixture_.window(), &event);
    }

    // The id of the message whose row holds `at`, empty outside the rows.
    static std::string row_of(QQuickItem* at) {
        for (QQuickItem* up = at; up != nullptr; up = up->parentItem()) {
            if (up->property("messageId").isValid())
                return up->property("messageId").toString().toStdString();
        }
        return {};
    }
    // Tab (Shift+Tab, backwards) until the keys are in the lower (upper) half of the thread.
    void tab_past_the_middle(bool forward) {
        const auto past = [&] {
            QQuickItem* held = focused();
            const qreal at = held->mapToItem(scroll(), QPointF(0, held->height() / 2)).y();
            return forward ? at > scroll()->height() / 2 : at < scroll()->height() / 2;
        };
        for (int step = 0; step < 100 && !past(); ++step) {
            if (forward)
                QTest::keyClick(fixture_.window(), Qt::Key_Tab);
            else
                QTest::keyClick(fixture_.window(), Qt::Key_Backtab, Qt::ShiftModifier);
            settle();
        }
        ASSERT_TRUE(past());
    }
    // Notches of the wheel until the control that holds the keys has left sight and they went on; it must
    // have stayed in sight after the first, moving under them.
    void wheel_until_the_keys_move(bool up) {
        QQuickItem* held = focused();
        const qreal at = held->mapToItem(scroll(), QPointF(0, held->height() / 2)).y();
        wheel(up);
        ASSERT_EQ(focused(), held) << "the first notch took the keys away";
        qreal seen_at = held->mapToItem(scroll(), QPointF(0, held->height() / 2)).y();
        ASSERT_NE(seen_at, at);
        for (int turn = 0; turn < 40 && focused() == held; ++turn) {
            seen_at = held->mapToItem(scroll(), QPointF(0, held->height() / 2)).y();
            wheel(up);
        }
        ASSERT_NE(focused(), held) << "the keys never left their row";
        // Where the eye last saw them, not where they were before the wheel moved them.
        QQuickItem* now = focused();
        const qreal now_at = now->mapToItem(scroll(), QPointF(0, now->height() / 2)).y();
        EXPECT_LT(std::abs(now_at - seen_at), scroll()->height() / 3)
            << "the keys went on at " << now_at << ", last seen at " << seen_at << ", at " << at << " before";
    }

private:
    quint64 wheel_time_ = 0;
};

// A long thread opens at its newest replies: wide, as the narrow overlay, and when a narrowing window
// rebuilds it as the overlay. At its end, a reply from someone else is drawn there too, and a composer grown
// by its draft covers none of them; scrolled up by the wheel, a reply that comes in leaves the thread where
// the person left it; wheeled back to the end, the next one shows again.
TEST_F(ThreadTest, ALongThreadOpensAtItsNewestRepliesAndFollowsThemWhileAtItsEnd) {
    constexpr int kReplies = 62;
    open_long_thread(kReplies, {1100, 720});
    const struct {
        const char* what;
        bool narrow_at_open;
        bool narrowed_after;
    } cases[] = {{"wide", false, false}, {"narrow", true, false}, {"rebuilt as the overlay", false, true}};
    int replies = kReplies;
    const auto newest = [&] { return thread_row("r" + std::to_string(replies - 1)); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        act([&] {
            view->close_side_panel();
            view->set_narrow(c.narrow_at_open);
        });
        settle();
        open_thread();
        if (c.narrowed_after) {
            act([&] { view->set_narrow(true); });
            settle();
        }
        ASSERT_NE(scroll(), nullptr);
        EXPECT_EQ(find_below(item("side-overlay"), "thread") != nullptr, view->narrow());
        EXPECT_TRUE(in_sight(newest()))
            << "opened at " << scrolled() << " of its " << scroll()->property("contentHeight").toReal();

        reply_arrives("r" + std::to_string(replies++));
        EXPECT_TRUE(in_sight(newest())) << "someone else's reply came in below the fold";
        // A draft of a few lines grows the composer under the replies.
        const qreal tall = scroll()->height();
        act([&] { view->set_thread_draft(QStringLiteral("chego às nove\nlevo o violão\ne o pão")); });
        settle();
        EXPECT_LT(scroll()->height(), tall) << "the composer did not grow";
        EXPECT_TRUE(in_sight(newest())) << "the grown composer covers the newest reply";
        act([&] { view->set_thread_draft({}); });
        settle();

        wheel(true);
        wheel(true);
        const qreal left_at = scrolled();
        reply_arrives("r" + std::to_string(replies++));
        EXPECT_EQ(scrolled(), left_at) << "a reply moved the thread scrolled up";
        EXPECT_FALSE(in_sight(newest()));

        for (int turn = 0; turn < 10 && !at_end(); ++turn) wheel(false);
        ASSERT_TRUE(at_end());
        reply_arrives("r" + std::to_string(replies++));
        EXPECT_TRUE(in_sight(newest())) << "back at its end by the wheel, a reply came in below the fold";
    }
}

// A thread longer than its panel in a short window: Shift+Tab from its composer walks up over every row's
// stops, and Tab back down, each ringed and in sight in the panel; Page Up, Page Down, Home and End leave the
// keys on a stop in sight as well. A reply sent shows in sight, at the thread's end.
TEST_F(ThreadTest, TheKeysInALongThreadStayInSight) {
    open_long_thread(24, {1440, 520});
    open_thread();
    item("thread-composer")->forceActiveFocus(Qt::TabFocusReason);
    settle();
    int steps = 0;
    for (; steps < 200 && !(in_rows(focused()) && focused()->objectName() == "m1"); ++steps) {
        QTest::keyClick(fixture_.window(), Qt::Key_Backtab, Qt::ShiftModifier);
        settle();
        expect_keys_seen("Shift+Tab " + std::to_string(steps + 1));
    }
    ASSERT_EQ(focused()->objectName(), "m1") << "Shift+Tab never reached the root";
    for (int step = 0; step < steps && in_rows(focused()); ++step) {
        QTest::keyClick(fixture_.window(), Qt::Key_Tab);
        settle();
        expect_keys_seen("Tab " + std::to_string(step + 1));
    }
    find_below(item("thread"), "r20")->forceActiveFocus(Qt::TabFocusReason);
    settle();
    for (const auto& [name, key] :
         {std::pair{"Page Up", Qt::Key_PageUp}, std::pair{"Home", Qt::Key_Home},
          std::pair{"Page Down", Qt::Key_PageDown}, std::pair{"End", Qt::Key_End}}) {
        QTest::keyClick(fixture_.window(), key);
        settle();
        expect_keys_seen(name, true);
    }

    // Two replies, each in sight while it is sent and once it is.
    item("thread-composer")->forceActiveFocus(Qt::TabFocusReason);
    for (const QString& text : {QStringLiteral("chego às nove"), QStringLiteral("e levo o violão")}) {
        SCOPED_TRACE(text.toStdString());
        act([&] { view->set_thread_draft(text); });
        act([&] { view->submitThread(); });
        settle();
        QQuickItem* sent = nullptr;
        const std::function<void(QQuickItem*)> find_sent = [&](QQuickItem* from) {
            if (from->property("messageId").isValid() && from->property("text").toString() == text)
                sent = from;
            for (QQuickItem* child : from->childItems()) find_sent(child);
        };
        find_sent(item("thread"));
        ASSERT_NE(sent, nullptr) << "the reply is not in the thread";
        EXPECT_TRUE(in_sight(sent)) << "the reply being sent is out of sight";
        calls->complete_all();
        settle();
        EXPECT_TRUE(in_sight(sent)) << "the reply sent is out of sight";
    }
}

// Scrolled by no key away from the reply's chip that holds the keys (the wheel either way, replies coming
// in at the thread's end), the thread hands them to the same control of a row in sight, ringed: the page,
// which takes them from a control out of sight, would hold them unringed.
TEST_F(ThreadTest, ScrolledAwayByNoKeyTheKeysGoOnToAControlInSight) {
    constexpr int kReplies = 30;
    open_long_thread(kReplies, {1440, 520});
    open_thread();
    int replies = kReplies;
    const struct {
        const char* what;
        bool from_top;    // where the thread stands before, at its top or at its end
        bool top_leaves;  // the chip is on the side that leaves sight first
        std::function<void()> scroll_once;
    } cases[] = {
        {"the wheel, up", false, false, [&] { wheel(true); }},
        {"the wheel, down", true, true, [&] { wheel(false); }},
        {"replies at its end", false, true, [&] { reply_arrives("r" + std::to_string(replies++)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qreal end = scroll()->property("contentHeight").toReal() - scroll()->height();
        scroll()->setProperty("contentY", c.from_top ? 0 : end);
        settle();
        QQuickItem* chip = nullptr;
        for (int i = 0; i < replies; ++i) {
            QQuickItem* candidate = chip_of("r" + std::to_string(i));
            if (!in_sight(candidate)) continue;
            chip = candidate;
            if (c.top_leaves) break;
        }
        ASSERT_NE(chip, nullptr) << "no reply's chip in sight";
        chip->forceActiveFocus(Qt::TabFocusReason);
        settle();
        ASSERT_TRUE(ring_shown(chip));
        for (int turn = 0; turn < 40 && focused() == chip; ++turn) c.scroll_once();
        EXPECT_FALSE(in_sight(chip)) << "the chip never left sight";
        expect_keys_seen(c.what, true);
        EXPECT_EQ(focused()->objectName().toStdString(), "reaction-+1") << "the keys went to another control";
    }
}

// The keys on the newest reply's react button in a thread longer than its panel: Page Up, Page Down, then
// Home ring the root, the thread's first control; End rings the newest reply, its last. Moved by the wheel
// while they stay in sight, the keys are followed: once the wheel takes their row out of sight they go on to
// a row where they were last seen, and Home and End from there still reach the ends. Each stop is in sight,
// ringed, and drawn so.
TEST_F(ThreadTest, HomeAndEndRingTheThreadsFirstAndLastControlInSight) {
    constexpr int kReplies = 30;
    const std::string newest = "r" + std::to_string(kReplies - 1);
    open_long_thread(kReplies, {1440, 520});
    open_thread();
    ASSERT_TRUE(at_end());
    // From the composer below, Shift+Tab reaches the newest reply's last stop, then walks back to react.
    item("thread-composer")->forceActiveFocus(Qt::TabFocusReason);
    for (int step = 0; step < 10 && focused()->objectName() != "react"; ++step) {
        QTest::keyClick(fixture_.window(), Qt::Key_Backtab, Qt::ShiftModifier);
        settle();
    }
    ASSERT_EQ(focused()->objectName(), "react");
    ASSERT_EQ(row_of(focused()), newest);
    const auto press_key = [&](Qt::Key key) {
        QTest::keyClick(fixture_.window(), key);
        settle();
    };
    const struct {
        const char* name;
        std::function<void()> move;
        const char* row;  // the row that must hold the keys, when known
    } steps[] = {
        {"Page Up", [&] { press_key(Qt::Key_PageUp); }, nullptr},
        {"Page Down", [&] { press_key(Qt::Key_PageDown); }, nullptr},
        {"Home", [&] { press_key(Qt::Key_Home); }, "m1"},
        {"End", [&] { press_key(Qt::Key_End); }, newest.c_str()},
        {"End again", [&] { press_key(Qt::Key_End); }, newest.c_str()},
        {"Home again", [&] { press_key(Qt::Key_Home); }, "m1"},
        {"Tab past the middle", [&] { tab_past_the_middle(true); }, nullptr},
        {"the wheel, down", [&] { wheel_until_the_keys_move(false); }, nullptr},
        {"End after the wheel", [&] { press_key(Qt::Key_End); }, newest.c_str()},
        {"Shift+Tab past the middle", [&] { tab_past_the_middle(false); }, nullptr},
        {"the wheel, up", [&] { wheel_until_the_keys_move(true); }, nullptr},
        {"Home after the wheel", [&] { press_key(Qt::Key_Home); }, "m1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.move();
        expect_keys_seen(step.name, true);
        if (step.row != nullptr) {
            EXPECT_EQ(row_of(focused()), step.row) << "the keys went elsewhere";
        }
    }
    screenshot("thread-home.png");
}

// Home and End with the keys on a stop of a reply go to the root and the newest reply, onto their stop of the
// same kind where they have one (the root has no chips: its row itself), ringed and in sight.
TEST_F(ThreadTest, HomeAndEndLandOnTheStopOfTheKindTheKeysWereOn) {
    constexpr int kReplies = 30;
    const std::string newest = "r" + std::to_string(kReplies - 1);
    open_long_thread(kReplies, {1440, 520});
    open_thread();
    const struct {
        const char* stop;  // the stop of the first reply in sight from the other end that holds the keys
        Qt::Key key;
        const char* lands;  // the stop the keys land on
    } cases[] = {
        {"react", Qt::Key_Home, "react"},
        {"reply", Qt::Key_Home, "reply"},
        {"open-thread", Qt::Key_End, "open-thread"},
        {"reaction-+1", Qt::Key_End, "reaction-+1"},
        {"add-reaction", Qt::Key_End, "add-reaction"},
        {"reaction-+1", Qt::Key_Home, "m1"},
    };
    for (const auto& c : cases) {
        const bool home = c.key == Qt::Key_Home;
        SCOPED_TRACE(std::string(home ? "Home" : "End") + " from " + c.stop);
        // From the other end, the reply nearest to it, reached by Tab from its row; the keys come from above,
        // so they stay on the row itself.
        item("follow")->forceActiveFocus(Qt::TabFocusReason);
        const qreal end = scroll()->property("contentHeight").toReal() - scroll()->height();
        scroll()->setProperty("contentY", home ? end : 0);
        settle();
        const std::string from = home ? newest : "r0";
        thread_row(from)->forceActiveFocus(Qt::TabFocusReason);
        settle();
        for (int step = 0; step < 10 && focused()->objectName() != c.stop; ++step) {
            QTest::keyClick(fixture_.window(), Qt::Key_Tab);
            settle();
        }
        ASSERT_EQ(focused()->objectName().toStdString(), c.stop);
        ASSERT_EQ(row_of(focused()), from);
        QTest::keyClick(fixture_.window(), c.key);
        settle();
        EXPECT_EQ(row_of(focused()), home ? "m1" : newest);
        EXPECT_EQ(focused()->objectName().toStdString(), c.lands)
            << "the keys left the kind of stop they were on";
        expect_keys_seen(home ? "Home" : "End", true);
    }
}

// The thread on the test's own clock of animations: a wheel's flick moves it only as the test steps it.
class SteppedThreadTest : public ThreadTest {
protected:
    void SetUp() override {
        ThreadTest::SetUp();
        animations_.install();
    }
    void TearDown() override {
        animations_.uninstall();
        ThreadTest::TearDown();
    }
    // One frame of 16 ms, drawn; whether the thread still moves after it.
    bool frame() {
        animations_.step(16);
        fixture_.polish();
        fixture_.settle();
        return scroll()->property("moving").toBool();
    }
    void run_until_still() {
        for (int frames = 0; frames < 600 && frame(); ++frames) {
        }
        settle();
        ASSERT_FALSE(scroll()->property("moving").toBool());
    }
    // The toolbars drawn in the thread, by the id of the row that holds each, and the rows drawn in the
    // fill of a hovered one (the keys are in none of them).
    std::vector<std::string> hover_drawn() const {
        std::vector<std::string> drawn;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->objectName() == "toolbar" && at->isVisible()) drawn.push_back("toolbar of " + row_of(at));
            if (at->property("messageId").isValid()) {
                QQuickItem* row = find_below(at, at->property("messageId").toString());
                if (row != nullptr && row->property("color").value<QColor>().alpha() > 0)
                    drawn.push_back("fill of " + row_of(row));
            }
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        walk(scroll());
        return drawn;
    }

    SteppedAnimations animations_;
};

// Wheeled away from a stop that no row in sight offers (the row itself; a toolbar's button, which the
// other rows hide), the keys go on to a row that was wholly in sight where the wheel left the thread, never
// to one its edge cut: the page would bring that one back, against the wheel. A toolbar stands out above
// its row, so the wheel down takes its button out of sight while the top of its row is cut.
TEST_F(SteppedThreadTest, WheeledAwayTheKeysGoOnToARowWhollyInSight) {
    open_long_thread(30, {1440, 520});
    open_thread();
    const struct {
        const char* stop;  // the kind of stop that holds the keys: nullptr for the row itself
        bool up;
    } cases[] = {{nullptr, false}, {nullptr, true}, {"react", false}, {"react", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stop != nullptr ? c.stop : "the row itself") +
                     (c.up ? ", the wheel up" : ", the wheel down"));
        // The keys on the reply wholly in sight that leaves first: the top one as the wheel goes down.
        item("follow")->forceActiveFocus(Qt::TabFocusReason);
        const qreal end = scroll()->property("contentHeight").toReal() - scroll()->height();
        scroll()->setProperty("contentY", c.up ? end : 0);
        settle();
        QQuickItem* start = nullptr;
        for (int i = 0; i < 30; ++i) {
            QQuickItem* row = thread_row("r" + std::to_string(i));
            if (!in_sight(row)) continue;
            start = row;
            if (!c.up) break;
        }
        ASSERT_NE(start, nullptr);
        start->forceActiveFocus(Qt::TabFocusReason);
        settle();
        for (int step = 0; step < 10 && c.stop != nullptr && focused()->objectName() != c.stop; ++step) {
            QTest::keyClick(fixture_.window(), Qt::Key_Tab);
            settle();
        }
        QQuickItem* held = focused();
        ASSERT_EQ(row_of(held), row_of(start));
        ASSERT_EQ(held->objectName().toStdString(), c.stop != nullptr ? c.stop : row_of(start));

        // Every place the thread passes, the wheel's and any it is moved back to.
        std::vector<qreal> passed{scrolled()};
        auto* content = scroll()->property("contentItem").value<QQuickItem*>();
        const QMetaObject::Connection watch =
            QObject::connect(content, &QQuickItem::yChanged, [&] { passed.push_back(scrolled()); });
        for (int notch = 0; notch < 20 && focused() == held; ++notch) {
            wheel_notch(c.up);
            for (int frames = 0; frames < 600 && focused() == held && frame(); ++frames) {
            }
        }
        QObject::disconnect(watch);
        ASSERT_NE(focused(), held) << "the keys never left their row";
        QQuickItem* now = focused();
        EXPECT_EQ(now->objectName().toStdString(), row_of(now)) << "not on a row itself";
        // Where the wheel left the thread: the farthest it went its way.
        const qreal left_at = c.up ? *std::ranges::min_element(passed) : *std::ranges::max_element(passed);
        const QRectF box = now->mapRectToItem(scroll(), QRectF(0, 0, now->width(), now->height()))
                               .translated(0, scrolled() - left_at);
        EXPECT_TRUE(box.top() >= -0.5 && box.bottom() <= scroll()->height() + 0.5)
            << row_of(now) << " took the keys, from " << box.top() << " to " << box.bottom()
            << " where the wheel left the thread, " << scroll()->height() << " high: the edge cut it";
        run_until_still();
        expect_keys_seen(row_of(now), true);
    }
}

// The wheel turns under a pointer resting on a reply: the replies passing under it draw neither a toolbar
// nor a hovered row's fill until the thread stops; then the one under the pointer does, as if the pointer
// had just come to it.
TEST_F(SteppedThreadTest, RepliesPassingUnderARestingPointerStayUnhoveredUntilTheThreadStops) {
    open_long_thread(30, {1440, 520});
    open_thread();
    item("thread-composer")->forceActiveFocus(Qt::TabFocusReason);
    settle();
    const QPoint pointer = scroll()->mapToScene({scroll()->width() / 2, scroll()->height() / 2}).toPoint();
    // The toolbar of the reply under the pointer, as `hover_drawn` names it; empty between replies.
    const auto toolbar_under_pointer = [&] {
        for (int i = 0; i < 30; ++i) {
            QQuickItem* row = thread_row("r" + std::to_string(i));
            if (row->contains(row->mapFromScene(pointer))) return "toolbar of r" + std::to_string(i);
        }
        return std::string();
    };
    QTest::mouseMove(fixture_.window(), {1, 1});
    QTest::mouseMove(fixture_.window(), pointer);
    settle();
    ASSERT_FALSE(toolbar_under_pointer().empty()) << "the pointer rests on no reply";
    const std::vector<std::string> before = hover_drawn();
    ASSERT_NE(std::ranges::find(before, toolbar_under_pointer()), before.end())
        << "the pointer hovers nothing";

    // A quick turn, as a hand gives it.
    for (int notch = 0; notch < 4; ++notch) wheel_notch(true, 40);
    const qreal from = scrolled();
    int moving_frames = 0;
    std::set<std::string> passed;
    for (int frames = 0; frames < 600 && frame(); ++frames) {
        ++moving_frames;
        passed.insert(toolbar_under_pointer());
        EXPECT_EQ(hover_drawn(), std::vector<std::string>{}) << "frame " << frames;
    }
    EXPECT_GT(moving_frames, 5);
    passed.erase(std::string());
    EXPECT_GE(passed.size(), 2u) << "the thread moved from " << from << " to " << scrolled();
    settle();
    ASSERT_FALSE(scroll()->property("moving").toBool());
    const std::vector<std::string> after = hover_drawn();
    ASSERT_FALSE(toolbar_under_pointer().empty());
    EXPECT_NE(std::ranges::find(after, toolbar_under_pointer()), after.end())
        << "the reply under the pointer is not hovered";
}

// In the conversation's list and in the thread: with the list's composer holding the keys, the pointer comes
// from a row onto its react button, on its middle or on its part that stands out above the row, rests there
// and clicks, three rounds of two. The toolbar stays drawn under the pointer; the first click of each round
// opens the menu beside the button, the toolbar still drawn while the menu is open; the second closes it and
// adds no reaction.
TEST_F(PageTest, TwoClicksOnAReactButtonOpenAndCloseItsMenuWhereverOnItThePointerRests) {
    open_fixture();
    load();
    act([&] { view->open_thread_panel(core_guilds::MessageId("m1")); });
    settle();
    const auto before = view->rows();
    const auto entries_drawn = [&] {
        int drawn = 0;
        const std::function<void(QQuickItem*)> count = [&](QQuickItem* from) {
            if (from->objectName().startsWith("quick-reaction-") && from->isVisible()) ++drawn;
            for (QQuickItem* child : from->childItems()) count(child);
        };
        count(fixture_.window()->contentItem());
        return drawn;
    };
    const struct {
        const char* list;
        const char* composer;
        const char* row;
        bool above_the_row;  // on the part of the button above the row's top, else on its middle
    } cases[] = {
        {"message-list", "composer", "m2", false},
        {"message-list", "composer", "m2", true},
        {"thread", "thread-composer", "r1", false},
        {"thread", "thread-composer", "r1", true},
    };
    for (const auto& c : cases) {
        const std::string name =
            std::string(c.list) + ", " + c.row + (c.above_the_row ? ", above the row" : ", the middle");
        SCOPED_TRACE(name);
        click(item(c.composer));
        QQuickItem* row = find_below(item(c.list), c.row);
        ASSERT_NE(row, nullptr);
        QTest::mouseMove(fixture_.window(), row->mapToScene({40, row->height() / 2}).toPoint());
        settle();
        QQuickItem* react = find_below(row, "react");
        ASSERT_NE(react, nullptr) << "the hovered row shows no toolbar";
        ASSERT_TRUE(react->isVisible());
        const QRectF button = react->mapRectToScene(QRectF(0, 0, react->width(), react->height()));
        const qreal row_top = row->mapToScene({0, 0}).y();
        ASSERT_LT(button.top() + 2, row_top) << "the toolbar does not stand out above the row";
        const QPoint at(qRound(button.center().x()),
                        qRound(c.above_the_row ? (button.top() + row_top) / 2 : button.center().y()));
        QTest::mouseMove(fixture_.window(), at);
        settle();
        if (!react->isVisible()) {
            ADD_FAILURE() << "the toolbar went as the pointer came onto it";
            continue;
        }
        const auto open_menu = [&]() -> QObject* {
            for (QObject* menu : react->findChildren<QObject*>()) {
                if (menu->objectName() == "dropdown-menu:react" && menu->property("visible").toBool())
                    return menu;
            }
            return nullptr;
        };
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            QTest::mouseClick(fixture_.window(), Qt::LeftButton, {}, at);
            settle();
            ASSERT_NE(open_menu(), nullptr) << "the first click opened no menu";
            EXPECT_GT(entries_drawn(), 0) << "the menu draws no entry";
            EXPECT_TRUE(react->isVisible()) << "the toolbar went as the menu opened";
            if (!c.above_the_row)
                screenshot((std::string(c.list) + "-react-menu-" + std::to_string(round) + ".png").c_str());
            QTest::mouseClick(fixture_.window(), Qt::LeftButton, {}, at);
            settle();
            calls->complete_all();
            settle();
            EXPECT_EQ(open_menu(), nullptr) << "the second click left the menu open";
            EXPECT_EQ(entries_drawn(), 0) << "a menu is drawn";
            EXPECT_TRUE(react->isVisible()) << "the toolbar went under the resting pointer";
        }
        QTest::mouseMove(fixture_.window(), {1, 1});
        settle();
    }
    EXPECT_TRUE(source->reacts.empty()) << "a click reacted";
    EXPECT_EQ(view->rows(), before);
}

// In the conversation's list and in the thread, the composer holding the keys: a click on a row's react
// button opens its menu, and the pointer goes on in small moves, as a hand's, onto the menu's entries one
// by one, or first onto another row beside the menu, in its list or the other. As long as the menu is
// open its row keeps the hover, wherever the pointer is: its toolbar and fill stay drawn, no other row's
// are (in either list), and the menu draws its entries. A click on an entry adds that reaction and closes
// the menu; the keys are back in the composer, and the hover goes to what is under the pointer then
// (another row, the menu's own, or none).
TEST_F(PageTest, AReactMenuKeepsItsRowHoveredWhereverThePointerGoesUntilItCloses) {
    open_fixture();
    load();
    act([&] { view->open_thread_panel(core_guilds::MessageId("m1")); });
    settle();
    const std::vector<const char*> lists{"message-list", "thread"};
    // The rows of `list` the window holds, by message id: the row proper, below its dividers.
    const auto rows_of = [&](const char* list) {
        std::vector<QQuickItem*> rows;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->property("messageId").isValid() && at->isVisible()) {
                if (QQuickItem* row = find_below(at, at->property("messageId").toString()))
                    rows.push_back(row);
                return;
            }
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        walk(item(list));
        return rows;
    };
    // What hover draws, in both lists: each toolbar, and the fill of each row (one that mentions the person
    // is filled whether hovered or not, and says nothing).
    const auto hover_drawn = [&] {
        std::vector<std::string> drawn;
        for (const char* list : lists) {
            for (QQuickItem* row : rows_of(list)) {
                const std::string id = row->objectName().toStdString();
                QQuickItem* toolbar = find_below(row, "toolbar");
                if (toolbar != nullptr && toolbar->isVisible())
                    drawn.push_back(std::string(list) + ": toolbar of " + id);
                if (!row->parentItem()->property("mentionsMe").toBool() &&
                    row->property("color").value<QColor>().alpha() > 0)
                    drawn.push_back(std::string(list) + ": fill of " + id);
            }
        }
        return drawn;
    };
    // The menu's entries drawn, top to bottom, wherever in the window.
    const auto entries_drawn = [&] {
        std::vector<QQuickItem*> drawn;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* from) {
            if (from->objectName().startsWith("quick-reaction-") && from->isVisible()) drawn.push_back(from);
            for (QQuickItem* child : from->childItems()) walk(child);
        };
        walk(fixture_.window()->contentItem());
        std::ranges::sort(drawn, {}, [](QQuickItem* e) { return e->mapToScene({0, 0}).y(); });
        return drawn;
    };
    // A hand's move from where the pointer is to `to`: a step every few pixels, each one drawn, then
    // checked; false where a check failed, at the step it failed.
    QPoint pointer;
    const auto glide = [&](QPoint to, const std::function<bool()>& check) {
        const int steps = std::max(1, qRound(QLineF(pointer, to).length() / 6));
        const QPoint from = pointer;
        for (int step = 1; step <= steps; ++step) {
            pointer = from + (to - from) * step / steps;
            QTest::mouseMove(fixture_.window(), pointer);
            settle();
            if (!check()) return false;
        }
        return true;
    };
    const auto anywhere = [] { return true; };
    const auto scene_rect = [](QQuickItem* of) {
        return of->mapRectToScene(QRectF(0, 0, of->width(), of->height()));
    };
    const struct {
        const char* list;
        const char* composer;
        const char* row;
        const char* beside;  // the row the pointer goes onto beside the menu before its entries, or nullptr
        const char* beside_in;           // the list that row is in
        bool pick_last;                  // the entry picked: the last, else the first
        bool in_its_middle;              // where on the entry the pick is: in its middle, else near its start
        std::vector<std::string> after;  // what hover draws once the pick closed the menu: the row under it
    } cases[] = {
        {"message-list", "composer", "m1", nullptr, nullptr, true, false, {"message-list: toolbar of m2"}},
        // The pick lands out of the list, over the thread, and the chip it adds leaves the row as tall.
        {"message-list", "composer", "m2", nullptr, nullptr, true, true, {}},
        {"message-list",
         "composer",
         "m1",
         "m2",
         "message-list",
         false,
         false,
         {"message-list: toolbar of m1", "message-list: fill of m1"}},
        {"thread", "thread-composer", "r1", nullptr, nullptr, true, false, {}},
        {"thread",
         "thread-composer",
         "r1",
         "r2",
         "thread",
         false,
         false,
         {"thread: toolbar of r1", "thread: fill of r1"}},
        // Out of the thread onto the conversation's row beside it.
        {"thread",
         "thread-composer",
         "r1",
         "m2",
         "message-list",
         false,
         false,
         {"thread: toolbar of r1", "thread: fill of r1"}},
    };
    // Each case in a call of its own: one that fails leaves the others to run.
    const auto run = [&](const auto& c) {
        click(item(c.composer));
        QQuickItem* row = find_below(item(c.list), c.row);
        ASSERT_NE(row, nullptr);
        pointer = QPoint(1, 1);
        QTest::mouseMove(fixture_.window(), pointer);
        settle();
        std::vector<std::string> held{std::string(c.list) + ": toolbar of " + c.row};
        if (!row->parentItem()->property("mentionsMe").toBool())
            held.push_back(std::string(c.list) + ": fill of " + c.row);
        glide(row->mapToScene({40, row->height() / 2}).toPoint(), anywhere);
        ASSERT_EQ(hover_drawn(), held) << "the pointer does not hover the row";
        QQuickItem* react = find_below(row, "react");
        ASSERT_NE(react, nullptr);
        glide(scene_rect(react).center().toPoint(), anywhere);
        QTest::mouseClick(fixture_.window(), Qt::LeftButton, {}, pointer);
        settle();
        const std::vector<QQuickItem*> entries = entries_drawn();
        const std::size_t count = view->property("quickReactions").toStringList().size();
        ASSERT_EQ(entries.size(), count) << "the click opened no menu";
        ASSERT_EQ(hover_drawn(), held) << "the row lost its hover as its menu opened";
        int step = 0;
        const auto still_held = [&] {
            ++step;
            EXPECT_EQ(hover_drawn(), held) << "the pointer at " << pointer.x() << "," << pointer.y()
                                           << ", step " << step << " of its way";
            EXPECT_EQ(entries_drawn().size(), count) << "the menu went";
            return hover_drawn() == held && entries_drawn().size() == count;
        };
        const QRectF menu = scene_rect(entries.front()).united(scene_rect(entries.back()));
        if (c.beside != nullptr) {
            // On the other row, left of the menu, where the two lie side by side: along the menu's row
            // first, then down onto the other, never over the menu.
            QQuickItem* other = find_below(item(c.beside_in), c.beside);
            ASSERT_NE(other, nullptr);
            const QRectF span = scene_rect(other).intersected(QRectF(0, menu.top(), 1e4, menu.height()));
            ASSERT_GT(span.height(), 10) << "the menu opens beside no part of " << c.beside;
            const QPoint on(qRound(std::min(menu.left(), scene_rect(other).right())) - 16,
                            qRound(span.center().y()));
            ASSERT_TRUE(other->contains(other->mapFromScene(on)));
            if (!glide(QPoint(on.x(), pointer.y()), still_held) || !glide(on, still_held)) return;
            screenshot((std::string(c.list) + "-menu-beside-" + c.beside + ".png").c_str());
        }
        for (QQuickItem* entry : entries) {
            if (!glide(scene_rect(entry).center().toPoint(), still_held)) return;
        }
        screenshot((std::string(c.list) + "-menu-last-entry.png").c_str());
        QQuickItem* picked = c.pick_last ? entries.back() : entries.front();
        const QPoint middle = scene_rect(picked).center().toPoint();
        if (!glide(c.in_its_middle ? middle : QPoint(qRound(scene_rect(picked).left()) + 12, middle.y()),
                   still_held))
            return;
        const std::string key = text_of(picked).toStdString();
        QTest::mouseClick(fixture_.window(), Qt::LeftButton, {}, pointer);
        settle();
        calls->complete_all();
        settle();
        EXPECT_NE(std::ranges::find(source->reacts, std::pair{std::string(c.row) + "/" + key, true}),
                  source->reacts.end())
            << "the pick did not add " << key;
        EXPECT_TRUE(entries_drawn().empty()) << "the menu stayed open";
        EXPECT_TRUE(item(c.composer)->hasActiveFocus()) << "the keys did not go back to the composer";
        EXPECT_EQ(hover_drawn(), c.after) << "the hover is not what the pointer rests on";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + ", " + c.row +
                     (c.beside != nullptr ? ", beside it " + std::string(c.beside_in) + " " + c.beside : ""));
        run(c);
        // A menu a failed case left open closes.
        QTest::keyClick(fixture_.window(), Qt::Key_Escape);
        QTest::mouseMove(fixture_.window(), {1, 1});
        settle();
    }
}

}  // namespace
}  // namespace feature_messages::ui::testing
