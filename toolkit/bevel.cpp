/*
 * Paints one-pixel 3-D edges: paintFrame fills four one-pixel strips, and Bevel takes the
 * palette's Light and Dark in an order set by its style and draws either a framed box or two
 * stacked lines at its top.
 */
#include "toolkit/bevel.h"

#include <QPainter>

namespace toolkit {

void paintFrame(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    // bottom() and right() lie inside r, and these strips are drawn last, so the top-right and
    // bottom-left corner pixels take bottomRight.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

Bevel::Bevel(QWidget* parent) : QWidget(parent) {
    // A frame only: clicks and hints belong to what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::setShape(Shape shape) {
    shape_ = shape;
    update();
}

void Bevel::setStyle(Style style) {
    style_ = style;
    update();
}

void Bevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor first = style_ == Raised ? light : dark;
    const QColor second = style_ == Raised ? dark : light;
    const QRect r = rect();
    if (shape_ == TopLine) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), first);
        // Only the top two rows are used; a bevel one pixel high shows only the first line.
        p.fillRect(QRect(r.left(), r.top() + 1, r.width(), 1), second);
        return;
    }
    paintFrame(p, r, first, second);
}

}  // namespace toolkit
