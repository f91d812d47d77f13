#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace ui_kit {

// QML's door to the Initials helpers: `Avatars.letters(name)` and `Avatars.pair(name)` (0 to 3).
class AvatarsSingleton final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Avatars)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString letters(const QString& name) const;
    Q_INVOKABLE int pair(const QString& name) const;
};

}  // namespace ui_kit
