// Colours as the window layer stores them: 32 bits, $00BBGGRR, red in the
// low byte. The layer keeps the value exactly; QColor is only for painting.
#pragma once

#include <QColor>

#include <cstdint>

namespace toolkit {

using Colour = std::uint32_t;

QColor toQColor(Colour colour);
Colour fromQColor(const QColor& colour);

// WCAG 2.1 contrast ratio of two colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// The colour in which ink the layout gives as `layout` is drawn on `face`,
// where the desktop would draw the same kind of ink in `desktop`.
QColor inkOn(const QColor& face, const QColor& layout, const QColor& desktop);

}  // namespace toolkit
