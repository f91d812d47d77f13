/*
 * Feeds the QML inputs to EyesMotion and keeps the frames coming. A setter that changes an input
 * resolves a frame at once, and each frame hands its need to next_frame_ with advance() as the
 * callback. Changes of the tokens or of the theme enter the same way.
 */
#include "ui_kit/eyes_controller.h"

#include <cmath>

#include "ui_kit/kit_theme.h"
#include "ui_kit/tokens.h"

namespace ui_kit::eyes {
namespace {

std::uint64_t trigger(double value) {
    return value > 0 && std::isfinite(value) ? static_cast<std::uint64_t>(value) : 0U;
}

}  // namespace

EyesController::EyesController(QObject* parent) : QObject(parent) {
    palette_ += framework::observe(tokens::Tokens::get(), [this] { advance(); });
    palette_ += framework::observe(KitTheme::get(), [this] { advance(); });
}

void EyesController::componentComplete() {
    // The first frame once QML has set every property, so it shows the targets at once.
    complete_ = true;
    advance();
}

void EyesController::set_element_id(const QString& id) {
    if (id == element_id_) return;
    element_id_ = id;
    motion_ = EyesMotion();  // other eyes: their glides start afresh
    advance();
    emit inputChanged();
}

#define TAVIX_EYES_SETTER(name, field, type, convert) \
    void EyesController::name(type value) {           \
        const auto next = convert;                    \
        if (next == input_.field) return;             \
        input_.field = next;                          \
        advance();                                    \
        emit inputChanged();                          \
    }

// The setters compare after converting, so an unknown mode such as 9 counts as Open and changes
// nothing while the eyes are Open.
TAVIX_EYES_SETTER(set_mode, mode, int, static_cast<EyesMode>(value >= 0 && value < kModeCount ? value : 0))
TAVIX_EYES_SETTER(set_gaze_x, gaze_x, qreal, static_cast<float>(value))
TAVIX_EYES_SETTER(set_gaze_y, gaze_y, qreal, static_cast<float>(value))
TAVIX_EYES_SETTER(set_size, size, qreal, static_cast<float>(value))
TAVIX_EYES_SETTER(set_on_stage, on_stage, bool, value)
TAVIX_EYES_SETTER(set_large, large, bool, value)
TAVIX_EYES_SETTER(set_blink, blink, double, trigger(value))
TAVIX_EYES_SETTER(set_opening, opening, double, trigger(value))
#undef TAVIX_EYES_SETTER

void EyesController::advance() {
    // Until QML has set the properties, setters just store their values.
    if (!complete_) return;
    frame_ = motion_.frame(input_, motion::time().clock->now());
    ++frames_;
    emit frameChanged();
    next_frame_.request(frame_.need, [this] { advance(); });
}

}  // namespace ui_kit::eyes
