#pragma once

#include <QString>

class DataGrid;
class Query;
class QWidget;
class TfrmInicial;

// Edits made the way a user makes them, left cached (pending) in a grid, on a table whose
// rows hold the ids 1, 2, ... and a text column "name".

// Edits the name of a row (from 0) through the form's edit and save buttons
// ("btEditarGridDados", "btSalvarGridDados").
void editNameCell(DataGrid *grid, Query *query, QWidget *form, int row, const QString &name);

// Opens the table in the main window's data tab and edits the name of its first row.
void editInDataTab(TfrmInicial &window, const QString &table, const QString &name);
