// The program icon MAINICON: the window icon, and the About box's picture.
#pragma once

#include <QPixmap>

// Built from pixel data compiled in: decoding a picture file would first make
// Qt scan its image plug-ins, a good part of the start-up.
QPixmap mainIcon();
