// The channel composer: keys, growth and the hint bars above it.
#include <map>

#include "page_fixture.h"

namespace feature_messages::ui::testing {
namespace {

class ComposerTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        open_fixture();
        load();
        input_ = item("composer");
        ASSERT_NE(input_, nullptr);
        input_->forceActiveFocus();
        settle();
        ASSERT_TRUE(input_->hasActiveFocus());
    }
    void type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) QTest::keyClick(fixture_.window(), *c);
        drawn();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(fixture_.window(), key, modifiers);
        drawn();
    }
    // As the program's window gets there: only by drawing frames, no polish run by hand, which would
    // lay out what the window itself leaves as it was.
    void drawn() {
        ASSERT_TRUE(framework::run_until_idle(1000));
        for (int frame = 0; frame < 3; ++frame) fixture_.grab();
    }
    std::vector<std::string> sent_texts() const {
        std::vector<std::string> texts;
        for (const auto& message : source->sent) texts.push_back(message.text);
        return texts;
    }

    void expect_bar_drawn(const char* name);

    QQuickItem* input_ = nullptr;
};

TEST_F(ComposerTest, EnterAndCtrlEnterSendShiftEnterStartsALine) {
    type("oi");
    EXPECT_EQ(view->channel_draft(), "oi");
    key(Qt::Key_Return, Qt::ShiftModifier);
    type("tudo bem");
    EXPECT_EQ(view->channel_draft(), "oi\ntudo bem");
    EXPECT_TRUE(source->sent.empty());
    key(Qt::Key_Return);
    calls->complete_all();
    EXPECT_EQ(sent_texts(), std::vector<std::string>{"oi\ntudo bem"});
    EXPECT_EQ(input_->property("text").toString(), "");

    type("segunda");
    key(Qt::Key_Enter, Qt::ControlModifier);
    calls->complete_all();
    EXPECT_EQ(sent_texts(), (std::vector<std::string>{"oi\ntudo bem", "segunda"}));

    // Blank text stays where it is and sends nothing, by key or by button.
    type("   ");
    key(Qt::Key_Return);
    press(item("send"));
    calls->complete_all();
    EXPECT_EQ(source->sent.size(), 2u);
    EXPECT_EQ(input_->property("text").toString(), "   ");
}

// What the page draws of the composer: the box, the input's part of it that shows, the send button,
// and where the list above it ends.
struct ComposerShape {
    QRectF box;
    QRectF shown;  // the input's visible part
    QRectF send;
    qreal list_bottom = 0;
    int lines = 0;
    bool scrolls = false;
    QRectF caret;  // in the scene
};

TEST_F(ComposerTest, GrowsFromOneToFiveLinesThenScrollsInsideWithTheButtonInTheBox) {
    const auto scene_rect = [](QQuickItem* item) {
        return QRectF(item->mapToScene({0, 0}), QSizeF(item->width(), item->height()));
    };
    const auto shape = [&] {
        QQuickItem* shown = item("composer-box");
        ComposerShape out{scene_rect(item("composer-frame")),
                          scene_rect(shown),
                          scene_rect(item("send")),
                          scene_rect(item("message-list")).bottom(),
                          input_->property("lineCount").toInt(),
                          shown->property("interactive").toBool()};
        const QRectF caret = input_->property("cursorRectangle").toRectF();
        out.caret = QRectF(input_->mapToScene(caret.topLeft()), caret.size());
        return out;
    };
    const qreal page_bottom = fixture_.root()->height();
    const auto expect_drawn_inside = [&](const ComposerShape& now, const std::string& what) {
        SCOPED_TRACE(what);
        // The box sits on the area's bottom padding, as tall as what it shows; the list ends above it.
        EXPECT_NEAR(now.box.bottom(), page_bottom - 16, 0.5);
        EXPECT_NEAR(now.box.height(), std::max(32.0, now.shown.height()) + 16, 0.5);
        EXPECT_LE(now.list_bottom, now.box.top() + 0.5);
        // The text shows inside the box's border, the button too, at its bottom right.
        EXPECT_GE(now.shown.top(), now.box.top() + 1);
        EXPECT_LE(now.shown.bottom(), now.box.bottom() - 1);
        EXPECT_GE(now.shown.left(), now.box.left() + 1);
        EXPECT_LE(now.shown.right(), now.send.left());
        EXPECT_NEAR(now.send.bottom(), now.box.bottom() - 8, 0.5);
        EXPECT_NEAR(now.send.right(), now.box.right() - 8, 0.5);
        // The caret's line is in sight.
        EXPECT_GE(now.caret.top(), now.shown.top() - 0.5);
        EXPECT_LE(now.caret.bottom(), now.shown.bottom() + 0.5);
    };
    const ComposerShape empty = shape();
    expect_drawn_inside(empty, "empty");
    EXPECT_EQ(empty.lines, 1);
    EXPECT_FALSE(empty.scrolls);

    std::map<int, ComposerShape> at;
    // Words of no reaction: no hint bar comes and goes above the box.
    int typed = 1;
    type("uma linha");
    at[1] = shape();
    for (int lines : {3, 5, 8}) {
        for (; typed < lines; ++typed) {
            key(Qt::Key_Return, Qt::ShiftModifier);
            type("uma linha");
        }
        at[lines] = shape();
        EXPECT_FALSE(item("react-instead")->isVisible());
        expect_drawn_inside(at[lines], std::to_string(lines) + " lines");
        EXPECT_EQ(at[lines].lines, lines);
    }
    const qreal line = (at[3].shown.height() - at[1].shown.height()) / 2;
    EXPECT_GT(line, 12);
    EXPECT_NEAR(at[5].shown.height() - at[3].shown.height(), 2 * line, 0.5);
    EXPECT_NEAR(at[8].shown.height(), at[5].shown.height(), 0.5) << "past five lines it scrolls";
    EXPECT_FALSE(at[5].scrolls);
    EXPECT_TRUE(at[8].scrolls);
    // The list gives up what the box takes.
    EXPECT_NEAR(at[1].list_bottom - at[5].list_bottom, at[5].box.height() - at[1].box.height(), 0.5);

    // Emptied by a send, the box is one line again.
    key(Qt::Key_Return);
    calls->complete_all();
    settle();
    EXPECT_NEAR(shape().box.height(), empty.box.height(), 0.5);

    // A word longer than the box breaks inside it, and past five lines scrolls.
    fixture_.root()->setWidth(700);
    settle();
    type(std::string(400, 'a').c_str());
    const ComposerShape word = shape();
    expect_drawn_inside(word, "400 letters");
    EXPECT_GT(word.lines, 5);
    EXPECT_NEAR(word.shown.height(), at[5].shown.height(), 0.5);
    EXPECT_TRUE(word.scrolls);
    EXPECT_LE(input_->property("contentWidth").toReal(), input_->width());
    EXPECT_NEAR(input_->width(), word.shown.width(), 0.5);
}

// A bar drawn above the composer: on the page, with its height, between the list and the box.
void ComposerTest::expect_bar_drawn(const char* name) {
    SCOPED_TRACE(name);
    QQuickItem* bar = item(QString::fromLatin1(name));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    const QRectF drawn(bar->mapToScene({0, 0}), QSizeF(bar->width(), bar->height()));
    EXPECT_GT(drawn.height(), 20);
    EXPECT_LE(drawn.bottom(), item("composer-frame")->mapToScene({0, 0}).y());
    QQuickItem* list = item("message-list");
    EXPECT_GE(drawn.top(), list->mapToScene({0, list->height()}).y());
    EXPECT_NE(text_of(item(QString::fromLatin1(name) + "-text")), "");
}

TEST_F(ComposerTest, TheReplyingBarShowsOnReplyAndGoesOnCancelAndOnSend) {
    const qreal box_top = item("composer-frame")->mapToScene({0, 0}).y();
    hover("m1");
    press(inside("m1", "reply"));
    settle();
    expect_bar_drawn("replying-to");
    EXPECT_EQ(text_of(item("replying-to-text")), "Replying to Ana");
    EXPECT_TRUE(input_->hasActiveFocus());
    QQuickItem* cancel = item("cancel-reply");
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_NEAR(cancel->mapToScene({cancel->width(), 0}).x(),
                item("replying-to")->mapToScene({item("replying-to")->width(), 0}).x() - 10, 0.5);

    press(cancel);
    settle();
    EXPECT_FALSE(item("replying-to")->isVisible());
    EXPECT_FALSE(view->reply_target());
    EXPECT_NEAR(item("composer-frame")->mapToScene({0, 0}).y(), box_top, 0.5);

    hover("m1");
    press(inside("m1", "reply"));
    settle();
    expect_bar_drawn("replying-to");
    type("eu vou");
    key(Qt::Key_Return);
    calls->complete_all();
    settle();
    ASSERT_EQ(source->sent.size(), 1u);
    EXPECT_EQ(source->sent[0].reply_to, core_guilds::MessageId("m1"));
    EXPECT_FALSE(item("replying-to")->isVisible());
    EXPECT_NEAR(item("composer-frame")->mapToScene({0, 0}).y(), box_top, 0.5);
}

// After an action whose button goes away, the keys go on to the composer, and a letter typed next lands
// there: "×" on the replying bar, pressed by keys (the composer ringed) or clicked, and a clicked retry,
// which leaves no ring on its row. A retry pressed by keys leaves them in the row, ringed.
TEST_F(ComposerTest, AfterTheReplyIsCancelledOrARetryClickedTheNextLetterLandsInTheComposer) {
    const auto expect_letter_in_composer = [&](const char* letter) {
        EXPECT_TRUE(input_->hasActiveFocus());
        const QString before = input_->property("text").toString();
        type(letter);
        EXPECT_EQ(input_->property("text").toString(), before + QString::fromLatin1(letter));
    };
    for (const bool by_keys : {true, false}) {
        SCOPED_TRACE(by_keys ? "× by keys" : "× clicked");
        act([&] { view->start_reply(core_guilds::MessageId("m1")); });
        drawn();
        QQuickItem* cancel = item("cancel-reply");
        ASSERT_TRUE(cancel->isVisible());
        if (by_keys) {
            cancel->forceActiveFocus(Qt::TabFocusReason);
            key(Qt::Key_Space);
        } else {
            click(cancel);
            drawn();
        }
        ASSERT_FALSE(view->reply_target());
        EXPECT_EQ(ring_shown(item("composer-frame")), by_keys);
        expect_letter_in_composer("x");
    }

    source->fail_sends = true;
    act([&] { view->submit(QStringLiteral("primeira")); });
    calls->complete_all();
    drawn();
    ASSERT_TRUE(inside("local-1", "failed")->isVisible());
    click(inside("local-1", "retry"));
    drawn();
    EXPECT_FALSE(ring_shown(item("local-1"))) << "a ring stays on the retried row";
    expect_letter_in_composer("y");

    calls->complete_all();
    drawn();
    ASSERT_TRUE(inside("local-1", "failed")->isVisible());
    QQuickItem* retry = inside("local-1", "retry");
    retry->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(retry->hasActiveFocus());
    key(Qt::Key_Space);
    EXPECT_TRUE(inside("local-1", "sending")->isVisible()) << "not retried";
    EXPECT_TRUE(item("local-1")->hasActiveFocus()) << "the keys left the row retried by keys";
    EXPECT_TRUE(ring_shown(item("local-1")));
}

TEST_F(ComposerTest, TabTurnsAShortTextIntoAReactionOnlyWhileItsHintIsOnScreen) {
    type("boa");
    expect_bar_drawn("react-instead");
    EXPECT_EQ(text_of(item("react-instead-text")), "Turn into a reaction to Bruno's message: boa");
    EXPECT_EQ(text_of(item("key-hint-tab")->findChildren<QQuickItem*>().value(0)), "Tab");
    key(Qt::Key_Tab);
    calls->complete_all();
    EXPECT_TRUE(input_->hasActiveFocus());
    EXPECT_EQ(input_->property("text").toString(), "");
    ASSERT_EQ(source->reacts.size(), 1u);
    EXPECT_EQ(source->reacts[0], (std::pair<std::string, bool>{"m3/boa", true}));
    EXPECT_TRUE(source->sent.empty());
    EXPECT_FALSE(item("react-instead")->isVisible());

    // A text that is no reaction shows no hint, and Tab moves on, the text kept.
    type("boa noite a todos");
    EXPECT_FALSE(item("react-instead")->isVisible());
    key(Qt::Key_Tab);
    EXPECT_FALSE(input_->hasActiveFocus());
    EXPECT_EQ(view->channel_draft(), "boa noite a todos");

    // A suggestion whose hint is not on screen: Tab is a plain Tab.
    input_->forceActiveFocus();
    act([&] { view->set_channel_draft("kkkk"); });
    settle();
    QQuickItem* hint = item("react-instead");
    ASSERT_TRUE(hint->isVisible());
    hint->setVisible(false);
    settle();
    key(Qt::Key_Tab);
    calls->complete_all();
    EXPECT_FALSE(input_->hasActiveFocus());
    EXPECT_EQ(view->channel_draft(), "kkkk");
    EXPECT_EQ(source->reacts.size(), 1u);
}

TEST_F(ComposerTest, BarsStackAboveTheComposer) {
    act([&] { view->start_reply(core_guilds::MessageId("m1")); });
    type("+1");
    QQuickItem* reply = item("replying-to");
    QQuickItem* react = item("react-instead");
    ASSERT_TRUE(reply->isVisible() && react->isVisible());
    EXPECT_LT(reply->mapToScene({0, 0}).y(), react->mapToScene({0, 0}).y());
    EXPECT_LT(react->mapToScene({0, 0}).y(), input_->mapToScene({0, 0}).y());
    EXPECT_EQ(reply->property("color").value<QColor>(), ui_kit::tokens::Tokens::colors().surface_1);
    EXPECT_EQ(react->property("color").value<QColor>(), ui_kit::tokens::Tokens::colors().brand_soft);
}

// Reached by Tab or Shift+Tab, the composer's box draws the keyboard's ring; given the keys otherwise
// (a click, the page itself) it draws none.
TEST_F(ComposerTest, TheBoxDrawsTheRingWhenTabReachesIt) {
    QQuickItem* frame = item("composer-frame");
    ASSERT_NE(frame, nullptr);
    const QColor ring = ui_kit::KitTheme::get().applied().colors.at("ring");
    // The ring's 2 px band, 3 to 1 px outside the box's left edge, halfway down.
    const QPointF band = frame->mapToScene({-2, frame->height() / 2});
    const auto ring_drawn = [&] {
        drawn();
        const QImage shot = fixture_.grab();
        const QColor seen = shot.pixelColor((band * shot.devicePixelRatio()).toPoint());
        return seen.rgb() == ring.rgb();
    };
    EXPECT_FALSE(ring_drawn()) << "focused by the page";
    press(input_);
    EXPECT_TRUE(input_->hasActiveFocus());
    EXPECT_FALSE(ring_drawn()) << "focused by a click";

    key(Qt::Key_Tab);
    ASSERT_TRUE(item("send")->hasActiveFocus());
    EXPECT_FALSE(ring_drawn()) << "the keys left the input";
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(input_->hasActiveFocus());
    EXPECT_TRUE(ring_drawn()) << "reached by Shift+Tab";

    // By Tab from the newest row above it.
    QQuickItem* last = item("m3");
    ASSERT_NE(last, nullptr);
    last->forceActiveFocus(Qt::TabFocusReason);
    drawn();
    for (int step = 0; step < 10 && !input_->hasActiveFocus(); ++step) key(Qt::Key_Tab);
    ASSERT_TRUE(input_->hasActiveFocus());
    EXPECT_TRUE(ring_drawn()) << "reached by Tab";
}

// Every stop of a Tab walk shows the kit's focus ring, and one inside the list is brought into view.
TEST_F(PageTest, TabStopsShowTheirRingAndComeIntoView) {
    std::vector<Message> rows;
    for (int i = 0; i < 60; ++i) {
        Message row("r" + std::to_string(i), i % 2 == 0 ? "ana" : "bruno", "10:00",
                    "linha " + std::to_string(i));
        row.reactions = {{"+1", 1, false}};
        rows.push_back(row);
    }
    open_loaded("geral", rows);
    load();
    QQuickItem* input = item("composer");
    input->forceActiveFocus();
    settle();
    QTest::keyClick(fixture_.window(), Qt::Key_Tab);
    settle();
    QQuickItem* send = item("send");
    ASSERT_TRUE(send->hasActiveFocus()) << "Tab from the composer reaches the send button";
    EXPECT_TRUE(ring_shown(send));

    // The list: the keyboard's way in hands the keys on to the row in sight, which draws the one ring;
    // a click draws none.
    QQuickItem* list = item("message-list");
    QQuickItem* list_ring = item("message-list-focus");
    list->forceActiveFocus(Qt::TabFocusReason);
    settle();
    QQuickItem* row = fixture_.window()->activeFocusItem();
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row, list);
    EXPECT_TRUE(list->isAncestorOf(row)) << "the keys left the list";
    EXPECT_TRUE(ring_shown(row));
    EXPECT_FALSE(list_ring->isVisible()) << "two rings";
    input->forceActiveFocus();
    settle();
    EXPECT_FALSE(list_ring->isVisible());
    press(list);
    EXPECT_TRUE(list->hasActiveFocus());
    EXPECT_FALSE(list_ring->isVisible());

    // A chip built above the viewport, reached by Tab, scrolls into it.
    QQuickItem* above = nullptr;
    auto* content = list->property("contentItem").value<QQuickItem*>();
    const qreal top = list->property("contentY").toReal();
    for (QQuickItem* entry : content->childItems()) {
        if (!entry->isVisible() || entry->y() + entry->height() > top) continue;
        if (QQuickItem* chip = find_below(entry, "reaction-+1")) above = chip;
    }
    ASSERT_NE(above, nullptr) << "no row built above the viewport";
    above->forceActiveFocus(Qt::TabFocusReason);
    settle();
    const qreal chip_top = above->mapToItem(list, {0, 0}).y();
    EXPECT_GE(chip_top, 0);
    EXPECT_LE(chip_top + above->height(), list->height());
    EXPECT_TRUE(ring_shown(above));
}

}  // namespace
}  // namespace feature_messages::ui::testing
