#pragma once

#include <QString>

#include <span>

class Connection;
class DataGrid;
class Dataset;

// The saved connections of the settings database ("hosts") as both their grids use them: the
// main window's list and the connection manager's. Nothing here shows a window.

// A column of a saved-connections grid and its width.
struct SavedColumn
{
    const char16_t *field;
    int width;
};

// What a saved password is kept under: the row's name and connection type.
struct SavedConnection
{
    QString name;
    QString type;
};

// Leaves only `columns` visible in a saved-connections dataset (the password column above
// all stays out), whatever else the table holds.
void showOnlySavedColumns(Dataset &saved, std::span<const SavedColumn> columns);

// Puts the grid's columns in the order and the widths of `columns` once the grid has taken
// its dataset's new fields (after the events queued now).
void arrangeSavedColumnsLater(DataGrid *grid, std::span<const SavedColumn> columns);

// How many rows of "hosts" carry this name and type.
int savedRowsOf(Connection &settings, const SavedConnection &identity);

// Deletes the row of "hosts" that `saved`'s current row shows: the table has no key, so the
// first row equal to it in every column goes. Returns its name and type.
SavedConnection removeSavedConnection(Connection &settings, const Dataset &saved);

// The stored password of a name and type is shared by the rows that carry both and goes with
// the last of them. `rowsWithout`: rows of that name and type that no longer use it (one just
// saved without its password).
void forgetPasswordOfLastRow(
    Connection &settings, const SavedConnection &identity, int rowsWithout = 0);
