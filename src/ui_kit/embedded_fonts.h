#pragma once

#include <QString>
#include <vector>

#include "base/error.h"

namespace ui_kit {

struct EmbeddedFont {
    QString file;
    QString family;  // as Qt's font loader reports it
};

// Registers the eight embedded font files (Inter Regular, Medium, SemiBold and Bold; Bricolage
// Grotesque Bold and ExtraBold; JetBrains Mono Medium and Bold) with Qt, once at start-up. Where the
// loader reports a family other than the design tokens' name, that name becomes a substitute for it,
// so `Tokens.fonts` and `Kit.fontFamily` reach the embedded files. Fails when a file does not load.
base::Result<std::vector<EmbeddedFont>> register_embedded_fonts();

// The colour emoji font's family (a system font), first for texts of emoji only.
QString emoji_font_family();

}  // namespace ui_kit
