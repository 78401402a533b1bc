/*
 * Grabs exactly one cell's rectangle from the viewport, as drawn at that moment, and counts
 * matching pixels over every row and column of that image.
 */
#include "GridPixels.h"

#include <QAbstractItemView>
#include <QImage>

int redPixelsOfCell(QAbstractItemView &view, const QModelIndex &cell)
{
    const QImage image = view.viewport()->grab(view.visualRect(cell)).toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // A loose threshold lets softened text edges still count. For example (200, 40, 40)
            // counts, while (200, 100, 40) fails on green.
            count += colour.red() > 180 && colour.green() < 90 && colour.blue() < 90;
        }
    }
    return count;
}

int pixelsOfCellIn(QAbstractItemView &view, const QModelIndex &cell, const QColor &colour)
{
    const QImage image = view.viewport()->grab(view.visualRect(cell)).toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    }
    return count;
}
