#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickItem>
#include <QString>

#include <cstdint>
#include <optional>

#include "framework/subscription.h"
#include "ui_kit/mascot/mascot_motion.h"
#include "ui_kit/mascot/screens_state.h"

namespace ui_kit::mascot {

// The drawing under QML's Mascot: the bust picture of `variant`, the two screen eyes over its screens
// (a cached picture drawn again only when what it shows changes) and the antenna light while live. It
// asks for frames only while a glide or the blink runs.
class MascotItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(MascotDrawing)
    Q_PROPERTY(QString elementId READ element_id WRITE set_element_id NOTIFY elementIdChanged)
    Q_PROPERTY(int mascotState READ mascot_state WRITE set_mascot_state NOTIFY mascotStateChanged)
    Q_PROPERTY(int countdown READ countdown WRITE set_countdown NOTIFY countdownChanged)  // -1: none
    Q_PROPERTY(QString variant READ variant WRITE set_variant NOTIFY variantChanged)
    Q_PROPERTY(double blink READ blink WRITE set_blink NOTIFY blinkChanged)
public:
    explicit MascotItem(QQuickItem* parent = nullptr);
    ~MascotItem() override;

    [[nodiscard]] QString element_id() const { return element_id_; }
    void set_element_id(const QString& id);
    [[nodiscard]] int mascot_state() const { return targets_.state.index(); }
    void set_mascot_state(int state);
    [[nodiscard]] int countdown() const { return targets_.countdown ? *targets_.countdown : -1; }
    void set_countdown(int countdown);
    [[nodiscard]] QString variant() const { return variant_; }
    void set_variant(const QString& variant);
    [[nodiscard]] double blink() const { return static_cast<double>(targets_.blink); }
    void set_blink(double blink);

    // For tests: the frame on show, the bust in use, frames run and scene updates so far, the
    // screens' cache.
    [[nodiscard]] const MascotFrame& shown() const { return frame_; }
    [[nodiscard]] std::size_t bust() const { return bust_; }
    [[nodiscard]] std::uint64_t frames() const { return frames_; }
    [[nodiscard]] const ScreensState& screens() const { return screens_; }
    [[nodiscard]] std::uint64_t paints() const { return paints_; }

signals:
    void elementIdChanged();
    void mascotStateChanged();
    void countdownChanged();
    void variantChanged();
    void blinkChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void componentComplete() override;
    void geometryChange(const QRectF& next, const QRectF& previous) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void advance();
    ScreensColors screens_colors() const;

    QString element_id_;
    QString variant_;
    MascotTargets targets_;
    std::size_t bust_ = 0;
    MascotMotion motion_;
    MascotFrame frame_;
    ScreensState screens_;
    motion::FrameRequest next_frame_;
    framework::Subscriptions palette_;
    std::uint64_t frames_ = 0;
    std::uint64_t paints_ = 0;
};

}  // namespace ui_kit::mascot
