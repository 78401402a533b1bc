#pragma once

#include <QColor>
#include <QToolButton>

// A tool button that shows a colour and, when clicked, lets the user choose another in a
// colour dialog (run through the dialog seam). colorChanged follows every change of the
// colour, by the user or by setColor().
class ColorButton : public QToolButton
{
    Q_OBJECT

public:
    explicit ColorButton(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

signals:
    void colorChanged(const QColor &color);

private:
    void chooseColor();
    void showColor();

    QColor m_color = Qt::black;
};

// A colour given as a Windows colour number: red in the lowest byte, then green, then blue
// (0x00BBGGRR).
QColor colorFromWindowsNumber(int number);
