#pragma once

#include <QKeySequence>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include "ui_kit/open_palette.h"

namespace ui_kit {

// The key binding of the "Go to" palette as the person's system writes it, for the search tooltips.
class PaletteShortcut final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text CONSTANT)
public:
    using QObject::QObject;
    [[nodiscard]] static QString text() {
        const auto& keys = tavix::OpenPalette::kKeySequence;
        return QKeySequence(QString::fromLatin1(keys.data(), static_cast<qsizetype>(keys.size())))
            .toString(QKeySequence::NativeText);
    }
};

}  // namespace ui_kit
