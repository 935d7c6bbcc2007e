#include "toolkit/colour.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

QColor toQColor(Colour colour) {
    return QColor(static_cast<int>(colour & 0xFFU), static_cast<int>((colour >> 8) & 0xFFU),
                  static_cast<int>((colour >> 16) & 0xFFU));
}

Colour fromQColor(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return static_cast<Colour>(rgb.red()) | (static_cast<Colour>(rgb.green()) << 8) |
           (static_cast<Colour>(rgb.blue()) << 16);
}

namespace {

double luminance(const QColor& colour) {
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor c = colour.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The layouts were drawn on the old desktop's light grey face, so their black
// (and their window-text colour, which was black there) means "the text colour
// of a light face", not the colour black. On a light face it stays exactly as
// laid out. On a face where it would not read, a dark or high-contrast one,
// the ink takes the colour the desktop itself uses on that face: whichever of
// the two stands out more from the face wins, the layout's on a tie.
QColor inkOn(const QColor& face, const QColor& layout, const QColor& desktop) {
    return contrastRatio(desktop, face) > contrastRatio(layout, face) ? desktop : layout;
}

}  // namespace toolkit
