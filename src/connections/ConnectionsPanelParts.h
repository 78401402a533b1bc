#pragma once

#include <QString>

class QTableWidget;

// What the files of the connections panel share (ConnectionsPanel.cpp builds the panel and
// connects; ConnectionsPanelDatabases.cpp keeps the database list and creates and drops
// databases). Not for use outside the panel.
namespace ConnectionsPanelParts {

// Sets a cell's text, making its item first when it has none.
void setCell(QTableWidget *grid, int row, int column, const QString &text);

// Labels in column 0, column 0 as wide as the row-1 label and a space.
void labelInfoGrid(QTableWidget *grid, const char *key0, const char *key1, const char *key2);

// What stands between a label of an information grid and its value.
extern const QString valuePrefix;

} // namespace ConnectionsPanelParts
