#include "support/PlatformTitle.h"

#include <QWidget>
#include <qpa/qplatformwindow.h>

namespace {

// Reaches the platform's title rule, which QPlatformWindow keeps for its subclasses.
class TitleRule : public QPlatformWindow
{
public:
    using QPlatformWindow::formatWindowTitle;
};

} // namespace

QString platformTitle(const QWidget &window)
{
    // The separator the X11 platform puts between a title and the display name.
    return TitleRule::formatWindowTitle(window.windowTitle(), QStringLiteral(" \u2014 "));
}
