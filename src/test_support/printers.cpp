/*
 * Writes a colour as text for assertion messages, adding only what differs from an opaque RGB one.
 */
#include "test_support/printers.h"

void PrintTo(const QColor& color, std::ostream* out) {
    // Handled first because name() gives an invalid colour the same "#000000" as black.
    if (!color.isValid()) {
        *out << "an invalid colour";
        return;
    }
    *out << color.name(QColor::HexRgb).toStdString();
    if (color.alpha() != 255) *out << " alpha " << color.alpha();
    switch (color.spec()) {
        case QColor::Rgb:
        case QColor::Invalid:
            break;
        case QColor::Hsv:
            *out << " (HSV)";
            break;
        case QColor::Cmyk:
            *out << " (CMYK)";
            break;
        case QColor::Hsl:
            *out << " (HSL)";
            break;
        case QColor::ExtendedRgb:
            *out << " (extended RGB)";
            break;
    }
}
