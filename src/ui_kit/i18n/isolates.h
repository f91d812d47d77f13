#pragma once

#include <QString>

// The isolates a filled text puts round a name written right to left (core_i18n/bidi_isolation.h), for
// views that split or read such a text.
namespace ui_kit::i18n {

// `value` as a filled text holds it.
QString isolated(const QString& value);

// `text` without isolates: what a search compares and a screen reader is given.
QString without_isolates(const QString& text);

}  // namespace ui_kit::i18n
