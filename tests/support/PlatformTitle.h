#pragma once

#include <QString>

class QWidget;

// The title the desktop shows for a window: what the X11 platform makes of the window's
// title with the application's display name, which the offscreen platform of the tests does
// not do by itself.
QString platformTitle(const QWidget &window);
