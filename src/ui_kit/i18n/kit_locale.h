#pragma once

#include "core_i18n/language.h"

namespace ui_kit::i18n {

// Puts the texts of Qt's own controls and dialogs in `language`: the default locale, and Qt's Portuguese
// translations (embedded at build time) installed or removed.
void apply_kit_locale(core_i18n::Language language);

}  // namespace ui_kit::i18n
