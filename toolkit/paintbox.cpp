/*
 * Implements the canvas a paint box hands to its owner. Horizontal and vertical lines and
 * rectangle outlines become filled bands of the pen colour, fills use the brush colour, and only
 * slanted lines go through a QPainter pen, which is saved and restored around the draw. Each paint
 * event builds a fresh canvas from the palette and emits it, so pen width and brush changes last
 * for that repaint only.
 */
#include "toolkit/paintbox.h"

#include "toolkit/colour.h"

#include <QPainter>

#include <algorithm>

namespace toolkit {

Canvas::Canvas(QPainter& painter, const QColor& brush, const QColor& pen)
    : painter_(painter), brush_(brush), pen_(pen) {}

// Widths below 1, zero and negative included, draw as 1.
void Canvas::setPenWidth(int width) { penWidth_ = std::max(width, 1); }

void Canvas::setBrushColour(const QColor& colour) { brush_ = colour; }

void Canvas::band(int left, int top, int right, int bottom) {
    if (right > left && bottom > top) painter_.fillRect(QRect(left, top, right - left, bottom - top), pen_);
}

void Canvas::line(QPoint from, QPoint to) {
    // A width of 3 gives before 1 and after 2, so a horizontal line at y=10 covers rows 9 to 11.
    const int before = penWidth_ / 2;
    const int after = penWidth_ - before;
    if (from.y() == to.y()) {
        // Leaving out the end point: [from, to) going right, (to, from] going left.
        const int left = from.x() <= to.x() ? from.x() : to.x() + 1;
        const int right = from.x() <= to.x() ? to.x() : from.x() + 1;
        band(left, from.y() - before, right, from.y() + after);
    } else if (from.x() == to.x()) {
        const int top = from.y() <= to.y() ? from.y() : to.y() + 1;
        const int bottom = from.y() <= to.y() ? to.y() : from.y() + 1;
        band(from.x() - before, top, from.x() + after, bottom);
    } else {
        QPen pen(pen_, penWidth_, Qt::SolidLine, Qt::FlatCap);
        painter_.save();
        painter_.setPen(pen);
        painter_.drawLine(from, to);
        painter_.restore();
    }
}

void Canvas::rectangle(int left, int top, int right, int bottom) {
    // The fill goes first so that the outline bands land on top of it.
    fillRect(left, top, right, bottom);
    const int before = penWidth_ / 2;
    const int after = penWidth_ - before;
    // The outline runs along the first and the last pixel row and column.
    band(left - before, top - before, right - 1 + after, top + after);
    // With width 1, a rectangle from left 0 to right 10 gets its right column at x=9, inside the
    // exclusive edge.
    band(left - before, bottom - 1 - before, right - 1 + after, bottom - 1 + after);
    band(left - before, top - before, left + after, bottom - 1 + after);
    band(right - 1 - before, top - before, right - 1 + after, bottom - 1 + after);
}

void Canvas::fillRect(int left, int top, int right, int bottom) {
    if (right > left && bottom > top) painter_.fillRect(QRect(left, top, right - left, bottom - top), brush_);
}

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {}

void PaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Window);
    Canvas canvas(painter, face, inkOn(face, Qt::black, palette().color(QPalette::WindowText)));
    emit paint(canvas);
}

}  // namespace toolkit
