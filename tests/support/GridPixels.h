#pragma once

class QAbstractItemView;
class QColor;
class QModelIndex;

// How many pixels of a cell, as the view draws it now, are a strong red: the colour of the
// text a NULL cell shows.
int redPixelsOfCell(QAbstractItemView &view, const QModelIndex &cell);

// How many pixels of a cell, as the view draws it now, have exactly this colour.
int pixelsOfCellIn(QAbstractItemView &view, const QModelIndex &cell, const QColor &colour);
