/*
 * Forwards both calls to the initials helpers, so QML gets the same answers as C++.
 */
#include "ui_kit/avatars_singleton.h"

#include "ui_kit/initials.h"

namespace ui_kit {

QString AvatarsSingleton::letters(const QString& name) const {
    return initials::letters(name);
}

int AvatarsSingleton::pair(const QString& name) const {
    return int(initials::avatar_pair(name));
}

}  // namespace ui_kit
