#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

namespace feature_messages {

// An application-wide filter for a bare Tab press. An application filter sees
// one press several times (the window, then the focused item), so it decides
// once per press and gives every later delivery of that press the same answer.
class TabInterceptor final : public QObject {
    Q_OBJECT
public:
    // `on_tab` answers whether the press is used up (not handed on).
    explicit TabInterceptor(std::function<bool()> on_tab, QObject* parent = nullptr);
    ~TabInterceptor() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool decide(const QKeyEvent& press);

    std::function<bool()> on_tab_;
    const QKeyEvent* last_press_ = nullptr;
    quint64 last_timestamp_ = 0;
    bool last_answer_ = false;
};

}  // namespace feature_messages
