#pragma once

#include <QObject>
#include <chrono>

#include "framework/timers.h"

class QStyleHints;

namespace app::shell {

// Stops every text caret of the program blinking once no key or click has come for `idle`, as desktops
// do, so that a window left with a focused input draws nothing; the caret stays shown. The next key or
// click brings the blink back. It works through the style hints' flash time, which every input reads.
class CaretRest final : public QObject {
public:
    static constexpr std::chrono::seconds kIdle{10};

    CaretRest(QStyleHints& hints, framework::Timers& timers, std::chrono::nanoseconds idle = kIdle,
              QObject* parent = nullptr);
    ~CaretRest() override;
    // The program's, on its style hints.
    static CaretRest* of_program(framework::Timers& timers, QObject* parent);

    [[nodiscard]] bool resting() const { return resting_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wake();
    void rest();

    QStyleHints& hints_;
    framework::Timers& timers_;
    std::chrono::nanoseconds idle_;
    int blink_ms_;  // the flash time in force before the caret rested
    bool resting_ = false;
    framework::Timer timer_;
};

}  // namespace app::shell
