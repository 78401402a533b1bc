/*
 * Keeps a tool button's icon a framed swatch of m_color, offers a colour dialog on click, and
 * unpacks Windows colour numbers.
 */
#include "ColorButton.h"

#include "Dialogs.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

ColorButton::ColorButton(QWidget *parent)
    : QToolButton(parent)
{
    connect(this, &QToolButton::clicked, this, &ColorButton::chooseColor);
    // Draws the swatch of the default black at once.
    showColor();
}

void ColorButton::setColor(const QColor &color)
{
    // Setting the same colour repaints nothing and emits nothing.
    if (color == m_color)
        return;
    m_color = color;
    showColor();
    emit colorChanged(m_color);
}

void ColorButton::chooseColor()
{
    QColorDialog dialog(m_color, this);
    dialog.setObjectName(QStringLiteral("colorDialog"));
    // A cancelled dialog or an invalid choice leaves the colour as it was.
    if (Dialogs::execDialog(dialog) == QDialog::Accepted && dialog.selectedColor().isValid())
        setColor(dialog.selectedColor());
}

void ColorButton::showColor()
{
    // A swatch of the colour with a dark frame, so that a light colour still shows.
    const QSize size = iconSize().isValid() ? iconSize() : QSize(16, 16);
    QPixmap swatch(size);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(m_color);
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(1, 1, -2, -2));
    painter.end();
    setIcon(QIcon(swatch));
}

QColor colorFromWindowsNumber(int number)
{
    // 0x0000FF gives pure red and 0xFF0000 gives pure blue.
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}
