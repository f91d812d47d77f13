#pragma once

#include <QAnimationDriver>

namespace feature_messages::ui::testing {

// The clock of every animation, turned by the test: a wheel's flick runs frame by frame, as fast as the
// test steps it, however busy the machine.
class SteppedAnimations final : public QAnimationDriver {
public:
    void step(int ms) {
        now_ += ms;
        advance();
    }
    [[nodiscard]] qint64 elapsed() const override { return now_; }

private:
    qint64 now_ = 0;
};

}  // namespace feature_messages::ui::testing
