#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

// What the Initials widget draws for a person's display name. Both work on Unicode scalar values,
// never on bytes or UTF-16 halves.
namespace ui_kit::initials {

// The first character of the first two words, or the first two characters of a one-word name,
// upper-cased by the full Unicode rules ("ß" gives "SS"); empty for an empty or blank name.
QString letters(QStringView name);

// Which of the four avatar colour pairs (0 for "avatar-1" … 3 for "avatar-4") the whole name picks:
// h = (h × 31 + code point) mod 9973 over every character, then h mod 4.
std::uint32_t avatar_pair(QStringView name);

}  // namespace ui_kit::initials
