#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "ui_kit/mascot/mascot_state.h"

// The mascot's states by name for QML (`MascotState.Asleep`), each the value of its `MascotState`, so a
// drawing never passes a bare number that a reordering would turn into another picture.
namespace ui_kit::mascot::mascot_states {
Q_NAMESPACE
QML_NAMED_ELEMENT(MascotState)

enum Value {
    Neutral = MascotState::Neutral,
    Sleepy = MascotState::Sleepy,
    Asleep = MascotState::Asleep,
    Listening = MascotState::Listening,
    Muted = MascotState::Muted,
    Live = MascotState::Live,
    Reconnecting = MascotState::Reconnecting,
    Countdown = MascotState::Countdown,
    Joy = MascotState::Joy,
    Mention = MascotState::Mention,
    LookHere = MascotState::LookHere,
    PoweringDown = MascotState::PoweringDown,
};
Q_ENUM_NS(Value)
static_assert(PoweringDown + 1 == MascotState::kCount, "every state has its name here");

}  // namespace ui_kit::mascot::mascot_states
