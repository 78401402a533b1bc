#pragma once

#include "core/Icons.h"

class QPainter;

namespace Icons {

// Draws our own version of the picture on a square of 16 units (the painter scaled to the
// size wanted), in the colours of the desktop theme's pictures.
void drawPicture(Picture picture, QPainter &painter);

} // namespace Icons
