/*
 * Lets QString callers use core_i18n's isolate functions by converting to UTF-8 and back on each
 * call.
 */
#include "ui_kit/i18n/isolates.h"

#include "core_i18n/bidi_isolation.h"

namespace ui_kit::i18n {

QString isolated(const QString& value) {
    return QString::fromStdString(core_i18n::isolated(value.toStdString()));
}

QString without_isolates(const QString& text) {
    return QString::fromStdString(core_i18n::without_isolates(text.toStdString()));
}

}  // namespace ui_kit::i18n
