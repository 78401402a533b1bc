#pragma once

#include <QIcon>
#include <QStyle>
#include <QStringList>

#include <functional>

class DataGrid;
class Dataset;
class QAbstractButton;
class QToolBar;
class QToolButton;
class QWidget;

// The pictures of the catalogue grids' rows, drawn by the program itself so that they look
// the same on every desktop.
enum class CatalogueIcon {
    Table,
    View,
    Routine,
    Trigger,
    Event,
    User,
    Column,
    PrimaryKeyColumn,
    PrimaryKey,
    ForeignKey,
    Index,
    UniqueIndex,
    Validator,
};
QIcon catalogueIcon(CatalogueIcon kind);

// Which picture a row of a grid's dataset shows in front of its name; a null icon draws
// none (the name is still moved right, so the names stay in one column).
using RowIconPicker = std::function<QIcon(const Dataset &dataset, int row)>;

// Puts a 16×16 picture in front of the name column of every row: the column whose field
// name, lower-cased, is one of nameColumns. With skipWhenEmpty an empty list draws nothing
// (its grid may still show a blank row while it is being loaded).
void showRowIcons(
    DataGrid *grid, const QStringList &nameColumns, bool skipWhenEmpty, RowIconPicker picker);
void showRowIcons(
    DataGrid *grid, const QStringList &nameColumns, bool skipWhenEmpty, CatalogueIcon icon);

// Sizes the columns to their contents (measured on a sample of the rows, so long lists stay
// quick) and widens the name column by the room its row picture takes.
void fitColumnsWithIconRoom(DataGrid *grid, int nameColumn = 0);

// A double click on a row presses the button, exactly as a click on it would: nothing
// happens while the button is disabled.
void doubleClickPresses(DataGrid *grid, QAbstractButton *button);

// The tool bar over a catalogue list or pane: small pictures with their texts beside them.
QToolBar *createCatalogueToolBar(QWidget *parent, const char *objectName);
// A flat button of such a tool bar, with one of the style's standard pictures.
QToolButton *addCatalogueToolButton(
    QToolBar *toolBar, const char *objectName, QStyle::StandardPixmap picture);
