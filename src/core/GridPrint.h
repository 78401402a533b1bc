#pragma once

#include <QString>

class QTableView;
class QWidget;

// Prints a grid's rows under the grid template ("relatorios/templategrid.lrf" beside the
// program): cells in Arial 8, black, the column titles bold, the caption as the report's
// title; the print preview opens over `parent`.
void printGrid(const QTableView &grid, const QString &caption, QWidget *parent);
