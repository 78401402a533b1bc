#include "StandardIcons.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace {

struct SharedIcon
{
    QPointer<QStyle> style;
    QIcon icon;
};

} // namespace

QIcon sharedStandardIcon(const QWidget *widget, QStyle::StandardPixmap picture)
{
    // Only the user interface's thread makes controls.
    static QHash<quint64, SharedIcon> shared;
    QStyle *style = widget->style();
    // Some pictures point the other way right to left.
    const quint64 key = (quint64(widget->layoutDirection()) << 32) | quint32(picture);
    SharedIcon &entry = shared[key];
    if (entry.style != style || entry.icon.isNull()) {
        entry.style = style;
        entry.icon = style->standardIcon(picture, nullptr, widget);
    }
    return entry.icon;
}
