// The channel composer: keys, growth and the hint bars above it.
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
        settle();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(fixture_.window(), key, modifiers);
        settle();
    }
    std::vector<std::string> sent_texts() const {
        std::vector<std::string> texts;
        for (const auto& message : source->sent) texts.push_back(message.text);
        return texts;
    }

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

TEST_F(ComposerTest, GrowsToFiveLinesThenScrolls) {
    QQuickItem* box = item("composer-box");
    ASSERT_NE(box, nullptr);
    QQuickItem* send = item("send");
    const qreal one_line = box->height();
    std::vector<qreal> heights;
    for (int line = 2; line <= 7; ++line) {
        key(Qt::Key_Return, Qt::ShiftModifier);
        type("x");
        heights.push_back(box->height());
    }
    EXPECT_GT(heights[0], one_line);
    EXPECT_GT(heights[3], heights[2]);  // five lines
    EXPECT_EQ(heights[4], heights[3]);  // six: it scrolls now
    EXPECT_EQ(heights[5], heights[3]);
    // The send button keeps to the bottom of the box.
    const qreal box_bottom = box->mapToScene({0, box->height()}).y();
    EXPECT_NEAR(send->mapToScene({0, send->height()}).y(), box_bottom, 1.0);
}

TEST_F(ComposerTest, TabMovesTheFocusFromAnEmptyComposer) {
    key(Qt::Key_Tab);
    EXPECT_FALSE(input_->hasActiveFocus());
    EXPECT_EQ(input_->property("text").toString(), "");
}

TEST_F(ComposerTest, TabTurnsAShortTextIntoAReaction) {
    type("boa");
    EXPECT_TRUE(item("react-instead")->isVisible());
    EXPECT_EQ(text_of(item("react-instead-text")), "Turn into a reaction to Bruno's message: boa");
    key(Qt::Key_Tab);
    calls->complete_all();
    EXPECT_TRUE(input_->hasActiveFocus());
    EXPECT_EQ(input_->property("text").toString(), "");
    ASSERT_EQ(source->reacts.size(), 1u);
    EXPECT_EQ(source->reacts[0], (std::pair<std::string, bool>{"m3/boa", true}));
    EXPECT_TRUE(source->sent.empty());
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

}  // namespace
}  // namespace feature_messages::ui::testing
