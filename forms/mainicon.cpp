/*
 * Builds the icon as a square 8-bit indexed image from compiled-in pixels and palette, then a
 * pixmap.
 */
#include "forms/mainicon.h"

#include "resources/icons/mainicon.h"

#include <QImage>
#include <QList>

QPixmap mainIcon() {
    QImage picture(mainicon::pixels, mainicon::size, mainicon::size, mainicon::size, QImage::Format_Indexed8);
    picture.setColorTable(QList<QRgb>(std::begin(mainicon::palette), std::end(mainicon::palette)));
    return QPixmap::fromImage(picture);
}
