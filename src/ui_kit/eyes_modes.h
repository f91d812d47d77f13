#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "ui_kit/eyes.h"

// The eyes' modes by name for QML (`EyesMode.Closed`), each the value of its `ui_kit::eyes::EyesMode`, so a
// drawing never passes a bare number that a reordering would turn into another picture.
namespace ui_kit::eyes_modes {
Q_NAMESPACE
QML_NAMED_ELEMENT(EyesMode)

enum Value {
    Open = static_cast<int>(eyes::EyesMode::Open),
    Closed = static_cast<int>(eyes::EyesMode::Closed),
    Search = static_cast<int>(eyes::EyesMode::Search),
    Drowsy = static_cast<int>(eyes::EyesMode::Drowsy),
    Live = static_cast<int>(eyes::EyesMode::Live),
    Pulse = static_cast<int>(eyes::EyesMode::Pulse),
    Downcast = static_cast<int>(eyes::EyesMode::Downcast),
};
Q_ENUM_NS(Value)
static_assert(Downcast + 1 == eyes::kModeCount, "every mode has its name here");

}  // namespace ui_kit::eyes_modes
