#pragma once

#include <QString>

namespace ui_kit {

// Whether `text` is made of emoji only (a reaction, a quick-reaction entry): a code point drawn as a
// picture by default, or any symbol followed by the emoji variation selector, with their joiners,
// skin tones, keycaps and tags. Such a text is drawn from the colour emoji font first: the interface
// font has flat glyphs for some of them (U+2764, the heart), and a font that has the glyph wins.
bool is_emoji_text(const QString& text);

}  // namespace ui_kit
