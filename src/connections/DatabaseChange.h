#pragma once

#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>

class Connection;
class DataGrid;
class Dataset;
class MemDataset;
class QModelIndex;
class QLabel;
class QWidget;

// The pieces of a change of the current database that do not need the main window.

// The statement that reads a database's default character set and collation, the name as a
// literal for the connection it runs on (a name may hold quotes, backslashes, semicolons).
QString schemataQuery(const Connection &connection, const QString &database);

// Moves the "MARCADO" flag of the database list from the 1-based record `flaggedRecord` to
// the 0-based row `newRow`, leaving the list on `newRow`. A record outside the list is not
// touched. Returns the new 1-based record number of the flagged row.
int moveDatabaseFlag(MemDataset &list, int flaggedRecord, int newRow);

// Whether a row of a grid's dataset is its marked one; nullopt draws the row plain (as the
// grid's own delegate does).
using RowMarkOf = std::function<std::optional<bool>(const Dataset &list, int row)>;
// The picture of one cell; nullopt when the cell has no picture square (its text is not
// indented either), a null pixmap for an empty square.
using CellPictureOf = std::function<std::optional<QPixmap>(
    const Dataset &list, const QModelIndex &cell, bool marked)>;

// Draws the rows of a grid over a dataset with one of them marked: the marked row bold on a
// light background, the selected row grey on near white, and each cell that has a picture
// with it in a 16 by 16 square left of the text. Rows of a model that is no dataset are drawn
// plain.
void drawMarkedRows(DataGrid *grid, RowMarkOf markOf, CellPictureOf pictureOf);

// Draws the rows of a database or schema list from their "MARCADO" column: the flagged row
// bold on a light background with the `current` picture, the others with the `other`
// picture, each picture in a 16 by 16 square left of the text.
void drawFlaggedRows(DataGrid *grid, QLabel *current, QLabel *other);
