// The carets' rest: the blink stops after a wait without input and comes back with the next key or click.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

#include "app/shell/caret_rest.h"
#include "test_support/fake_time.h"

namespace app::shell {
namespace {

using namespace std::chrono_literals;

// The flash time belongs to the whole application, so the fixture saves it, sets a known 1000 ms
// and puts the old value back; otherwise a platform whose carets do not blink would upset the
// tests, and the tests each other. The wait runs on the fake clock.
class CaretRestTest : public ::testing::Test {
protected:
    void SetUp() override {
        blink_ = hints().cursorFlashTime();
        hints().setCursorFlashTime(1000);
    }
    void TearDown() override { hints().setCursorFlashTime(blink_); }

    static QStyleHints& hints() { return *QGuiApplication::styleHints(); }
    // sendEvent delivers before it returns, so the effect can be checked at once. CaretRest is
    // never told of receiver_: it has to notice input sent to any object.
    void key() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&receiver_, &press);
    }
    void click() {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&receiver_, &press);
    }

    test_support::FakeTime time_;
    QObject receiver_;
    int blink_ = 0;
};

TEST_F(CaretRestTest, TheBlinkStopsAfterTheWaitAndEachKeyOrClickBringsItBackAndWaitsAgain) {
    CaretRest rest(hints(), time_);
    // The key comes 100 ms before the wait ends. Without a restart the second advance would run
    // past that end; with it, 100 ms are still left, and the next 200 ms use them up.
    time_.advance(CaretRest::kIdle - 100ms);
    EXPECT_EQ(hints().cursorFlashTime(), 1000);
    key();
    time_.advance(CaretRest::kIdle - 100ms);
    EXPECT_EQ(hints().cursorFlashTime(), 1000) << "a key did not start the wait again";
    time_.advance(200ms);
    EXPECT_EQ(hints().cursorFlashTime(), 0);
    EXPECT_TRUE(rest.resting());

    // Input that is no key or click leaves it resting.
    QEvent move(QEvent::HoverMove);
    QCoreApplication::sendEvent(&receiver_, &move);
    EXPECT_EQ(hints().cursorFlashTime(), 0);

    click();
    EXPECT_EQ(hints().cursorFlashTime(), 1000);
    EXPECT_FALSE(rest.resting());
    // Exactly kIdle is enough: the blink stops at the end of the wait, not after it.
    time_.advance(CaretRest::kIdle);
    EXPECT_EQ(hints().cursorFlashTime(), 0);
    key();
    EXPECT_EQ(hints().cursorFlashTime(), 1000);
}

TEST_F(CaretRestTest, ACaretThatNeverBlinksStaysSoAndTheBlinkIsBackOnceTheWatcherGoes) {
    {
        CaretRest rest(hints(), time_);
        time_.advance(CaretRest::kIdle);
        EXPECT_EQ(hints().cursorFlashTime(), 0);
    }
    EXPECT_EQ(hints().cursorFlashTime(), 1000);

    // Zero is Qt's value for a caret that does not blink. It is set before the watcher is made, so
    // the watcher meets it as the value to keep, and a key must not replace it with a blink.
    hints().setCursorFlashTime(0);
    CaretRest rest(hints(), time_);
    time_.advance(CaretRest::kIdle);
    key();
    EXPECT_EQ(hints().cursorFlashTime(), 0) << "a key made a caret blink that never did";
}

}  // namespace
}  // namespace app::shell
