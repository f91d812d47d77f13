/*
 * Stands between QML and the eyes' motion. Setters collect the inputs in input_, advance() passes
 * them with the current time to motion_, and the result lands whole in frame_, which the output
 * getters read without computing any motion. Reads between two frames therefore agree with each
 * other. Until componentComplete() the outputs are the defaults of EyesFrame.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>

#include "framework/subscription.h"
#include "ui_kit/eyes.h"

namespace ui_kit::eyes {

// What QML's Eyes draws, frame by frame: the inputs go in as properties, the resolved frame comes out as
// read-only ones (lengths in eye units), all announced by `frameChanged`. Frames run only while something
// glides, blinks or opens, and at most 30 a second while a loop runs.
class EyesController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(EyesController)
    Q_PROPERTY(QString elementId READ element_id WRITE set_element_id NOTIFY inputChanged)
    Q_PROPERTY(int mode READ mode WRITE set_mode NOTIFY inputChanged)
    Q_PROPERTY(qreal gazeX READ gaze_x WRITE set_gaze_x NOTIFY inputChanged)
    Q_PROPERTY(qreal gazeY READ gaze_y WRITE set_gaze_y NOTIFY inputChanged)
    Q_PROPERTY(qreal size READ size WRITE set_size NOTIFY inputChanged)
    Q_PROPERTY(bool stage READ on_stage WRITE set_on_stage NOTIFY inputChanged)
    Q_PROPERTY(bool large READ large WRITE set_large NOTIFY inputChanged)
    Q_PROPERTY(double blink READ blink WRITE set_blink NOTIFY inputChanged)
    Q_PROPERTY(double opening READ opening WRITE set_opening NOTIFY inputChanged)

    Q_PROPERTY(qreal gap READ gap NOTIFY frameChanged)
    Q_PROPERTY(qreal eyeWidth READ eye_width NOTIFY frameChanged)
    Q_PROPERTY(qreal eyeHeight READ eye_height NOTIFY frameChanged)
    Q_PROPERTY(qreal eyeRadius READ eye_radius NOTIFY frameChanged)
    Q_PROPERTY(qreal pupilSize READ pupil_size NOTIFY frameChanged)
    Q_PROPERTY(qreal pupilRadius READ pupil_radius NOTIFY frameChanged)
    Q_PROPERTY(qreal pupilTop READ pupil_top NOTIFY frameChanged)
    Q_PROPERTY(QColor screenColor READ screen_color NOTIFY frameChanged)
    Q_PROPERTY(QColor pupilColor READ pupil_color NOTIFY frameChanged)
    Q_PROPERTY(QColor lidColor READ lid_color NOTIFY frameChanged)
    Q_PROPERTY(qreal lid READ lid NOTIFY frameChanged)
    Q_PROPERTY(qreal pupilAlpha READ pupil_alpha NOTIFY frameChanged)
    // Per eye: the height factor, the opacity and the pupil's left edge.
    Q_PROPERTY(qreal squash0 READ squash0 NOTIFY frameChanged)
    Q_PROPERTY(qreal squash1 READ squash1 NOTIFY frameChanged)
    Q_PROPERTY(qreal opacity0 READ opacity0 NOTIFY frameChanged)
    Q_PROPERTY(qreal opacity1 READ opacity1 NOTIFY frameChanged)
    Q_PROPERTY(qreal pupilX0 READ pupil_x0 NOTIFY frameChanged)
    Q_PROPERTY(qreal pupilX1 READ pupil_x1 NOTIFY frameChanged)
public:
    // Subscribes to the tokens and to KitTheme, so both must be set up before QML creates a
    // controller.
    explicit EyesController(QObject* parent = nullptr);

    [[nodiscard]] QString element_id() const { return element_id_; }
    // A new id means other eyes: the motion is replaced, so no glide carries over from the former
    // ones. The same id changes nothing.
    void set_element_id(const QString& id);
    [[nodiscard]] int mode() const { return static_cast<int>(input_.mode); }
    // Values outside 0..6 become 0, which is Open.
    void set_mode(int mode);
    [[nodiscard]] qreal gaze_x() const { return input_.gaze_x; }
    // Stored as float, so the getter may return a slightly different number than the one set; 0.1
    // comes back as about 0.1000000015.
    void set_gaze_x(qreal x);
    [[nodiscard]] qreal gaze_y() const { return input_.gaze_y; }
    void set_gaze_y(qreal y);
    [[nodiscard]] qreal size() const { return input_.size; }
    // In rem. It just decides between the small and the large geometry; the lengths given out stay
    // in eye units whatever the size.
    void set_size(qreal size);
    [[nodiscard]] bool on_stage() const { return input_.on_stage; }
    void set_on_stage(bool on);
    [[nodiscard]] bool large() const { return input_.large; }
    // Forces the large geometry even at a small size.
    void set_large(bool large);
    [[nodiscard]] double blink() const { return static_cast<double>(input_.blink); }
    // Repeating the current number does nothing, so a view counts up, 1 then 2, to blink twice.
    void set_blink(double blink);
    [[nodiscard]] double opening() const { return static_cast<double>(input_.opening); }
    // Keep the number while the opening plays: going back to 0 drops the opening at once and the
    // eyes take their gliding height.
    void set_opening(double opening);

    // The geometry getters change together, as a frame holds either kSmallEyes or kLargeEyes.
    [[nodiscard]] qreal gap() const { return frame_.geometry.gap; }
    [[nodiscard]] qreal eye_width() const { return frame_.geometry.eye_width; }
    [[nodiscard]] qreal eye_height() const { return frame_.geometry.eye_height; }
    [[nodiscard]] qreal eye_radius() const { return frame_.geometry.eye_radius; }
    [[nodiscard]] qreal pupil_size() const { return frame_.geometry.pupil_size; }
    [[nodiscard]] qreal pupil_radius() const { return frame_.geometry.pupil_radius; }
    // The vertical gaze is added here, while pupil_x0 and pupil_x1 already contain theirs. Large
    // eyes with a gaze of 2 give 8 + 2 = 10.
    [[nodiscard]] qreal pupil_top() const { return frame_.geometry.pupil_top + frame_.gaze_y; }
    [[nodiscard]] QColor screen_color() const { return frame_.screen_color; }
    [[nodiscard]] QColor pupil_color() const { return frame_.pupil_color; }
    [[nodiscard]] QColor lid_color() const { return frame_.lid_color; }
    [[nodiscard]] qreal lid() const { return frame_.lid; }
    [[nodiscard]] qreal pupil_alpha() const { return frame_.pupil_alpha; }
    // The two heights differ just while the opening or the pulse runs, since both stagger the
    // second eye.
    [[nodiscard]] qreal squash0() const { return frame_.eyes[0].squash; }
    [[nodiscard]] qreal squash1() const { return frame_.eyes[1].squash; }
    [[nodiscard]] qreal opacity0() const { return frame_.eyes[0].opacity; }
    [[nodiscard]] qreal opacity1() const { return frame_.eyes[1].opacity; }
    [[nodiscard]] qreal pupil_x0() const { return frame_.eyes[0].pupil_x; }
    [[nodiscard]] qreal pupil_x1() const { return frame_.eyes[1].pupil_x; }

    // Required by QQmlParserStatus; there is nothing to prepare before the properties are set.
    void classBegin() override {}
    void componentComplete() override;

    // Refers to the controller's own frame, which the next advance() overwrites.
    [[nodiscard]] const EyesFrame& shown() const { return frame_; }
    [[nodiscard]] std::uint64_t frames() const { return frames_; }

signals:
    // Shared by all inputs, so a change of one makes bindings on the others read again. It follows
    // the frameChanged of the same change.
    void inputChanged();
    void frameChanged();

private:
    // Resolves the frame for now, announces it and asks for the next one according to its need.
    void advance();

    QString element_id_;
    // Holds converted values: the mode is in range and the triggers are whole numbers.
    EyesInput input_;
    EyesMotion motion_;
    EyesFrame frame_;
    motion::FrameRequest next_frame_;
    framework::Subscriptions palette_;
    std::uint64_t frames_ = 0;
    // Set once by componentComplete(); advance() returns early before that.
    bool complete_ = false;
};

}  // namespace ui_kit::eyes
