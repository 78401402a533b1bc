#pragma once

#include <QString>
#include <QStringView>

#include <functional>

class DataGrid;
class Dataset;

// The texts of one kind of drop, by language key.
struct DropTexts
{
    QStringView manyQuestion; // formatted with the number of selected rows
    QStringView oneQuestion; // formatted with the current row's name
    QStringView dropped; // the success box
};

// What a drop needs besides its list: the name the single question shows, the statement of
// the list's current row (empty where the engine family has none), what runs before the
// statements (false ends the drop unasked further) and after them.
struct DropSteps
{
    std::function<QString()> currentName;
    std::function<QString()> statement;
    std::function<bool()> beforeRun;
    std::function<void()> afterRun;
    // The name of the object in a row, for the question about several rows; read without
    // moving the list, so that a No leaves the selection as it was.
    std::function<QString(int row)> nameOfRow;
};

// Asks, then drops the selected rows of a grid in multi-select (or else the current row) in
// one script through the shared script processor: the list moves to each selected row in
// turn to write its statement, and the grid is back in single selection afterwards. A
// failing statement stops the script (the ones before it stay done) and shows the error box;
// the success box shows after afterRun. Nothing is run and nothing told when no row has a
// statement. True when the script ran to its end.
bool dropRows(Dataset &list, DataGrid &grid, const DropTexts &texts, const DropSteps &steps);
