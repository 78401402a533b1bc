/*
 * Keeps the builder's grid of query columns, a table whose first column holds bold row titles and
 * whose further columns each describe one output column: a field and its table, with its show,
 * sort, function and group cells. Columns arrive through AddColumn, for example from a field
 * dropped out of a table box, and leave through RemoveColumn or RemoveTableColumns. NoColumns
 * marks the state in which column 1 stays on screen but empty, and the add, find and list methods
 * treat that state as no column at all. Clicks on cells that may carry a menu are passed on
 * through cellMenuRequested, and fieldColumns hands the cells on in grid order.
 */
#include "QBDiagram.h"

#include "core/LanguageTexts.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>

TOQBGrid::TOQBGrid(QWidget *parent)
    : QTableWidget(6, 2, parent)
{
    setObjectName(QStringLiteral("QBColumns"));
    setAcceptDrops(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setAlternatingRowColors(true);
    QPalette colours = palette();
    colours.setColor(QPalette::AlternateBase, QColor(0xef, 0xf5, 0xfc));
    setPalette(colours);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(100);
    verticalHeader()->setDefaultSectionSize(22);
    // One language key per row, read in row order; the array must have at least rowCount()
    // entries.
    const char *titles[] = { "dqb_12", "dqb_13", "dqb_14", "dqb_15", "dqb_16", "dqb_17" };
    for (int row = 0; row < rowCount(); ++row) {
        auto *title = new QTableWidgetItem(textOf(titles[row]));
        QFont bold = font();
        bold.setBold(true);
        title->setFont(bold);
        title->setForeground(QColor(0x00, 0x00, 0x80));
        setItem(row, 0, title);
    }
}

// A cell that was never filled reads as an empty string, so callers need not check for an item.
QString TOQBGrid::cell(int row, int column) const
{
    const QTableWidgetItem *entry = item(row, column);
    return entry ? entry->text() : QString();
}

void TOQBGrid::setCell(int row, int column, const QString &text)
{
    QTableWidgetItem *entry = item(row, column);
    // Items are made on first write, and only the field row gets the bold font.
    if (!entry) {
        entry = new QTableWidgetItem;
        if (row == FieldRow) {
            QFont bold = font();
            bold.setBold(true);
            entry->setFont(bold);
        }
        setItem(row, column, entry);
    }
    entry->setText(text);
}

// A fresh column is shown and has no sort, function or group; the field and table cells are left
// to the caller.
void TOQBGrid::InitColumnCells(int column)
{
    setCell(ShowRow, column, ShowWord);
    setCell(SortRow, column, QString());
    setCell(FunctionRow, column, QString());
    setCell(GroupRow, column, QString());
}

// Both texts are measured in the bold font, so the wider of the two decides the width, even though
// only the field row is drawn bold.
int TOQBGrid::ColumnTextWidth(const QString &text1, const QString &text2) const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return std::max(metrics.horizontalAdvance(text1), metrics.horizontalAdvance(text2));
}

// The width is the wider text plus 8 pixels, never under 60: texts of 30 and 45 pixels give 60,
// and a 100-pixel field gives 108.
void TOQBGrid::fitColumn(int column)
{
    setColumnWidth(
        column, std::max(ColumnTextWidth(cell(FieldRow, column), cell(TableRow, column)) + 8, 60));
}

// The first column added after the grid was emptied reuses the blank column 1, whatever position
// is asked. A position of -1 or one past the end appends. Any other position inserts there, but
// never before column 1, so the titles stay first: with columns 0 to 3, position 2 inserts a new
// column 2 and the old one moves to 3.
void TOQBGrid::AddColumn(int position, const QString &field, const QString &table)
{
    if (NoColumns) {
        NoColumns = false;
        position = 1;
    } else if (position == -1 || position >= columnCount()) {
        insertColumn(columnCount());
        position = columnCount() - 1;
    } else {
        insertColumn(std::max(position, 1));
        position = std::max(position, 1);
    }
    setCell(FieldRow, position, field);
    setCell(TableRow, position, table);
    InitColumnCells(position);
    // The neighbours on both sides are refitted to their own texts, then the new column is fitted
    // to its field and table.
    if (position > 1)
        fitColumn(position - 1);
    if (position < columnCount() - 1)
        fitColumn(position + 1);
    fitColumn(position);
}

// Only the field text is compared, so the first column with that field is found whatever its
// table; -1 when none matches.
int TOQBGrid::FindFieldColumn(const QString &field) const
{
    if (NoColumns)
        return -1;
    for (int column = 1; column < columnCount(); ++column) {
        if (cell(FieldRow, column) == field)
            return column;
    }
    return -1;
}

// Searches every other data column, whatever its table, for the same field text as this column.
bool TOQBGrid::FieldInOtherColumn(int column) const
{
    const QString field = cell(FieldRow, column);
    for (int other = 1; other < columnCount(); ++other) {
        if (other != column && cell(FieldRow, other) == field)
            return true;
    }
    return false;
}

void TOQBGrid::RemoveColumn(int column)
{
    // With one data column left, that column is emptied instead of removed, so column 1 always
    // exists. Its width goes back to 100 and NoColumns is set. In this case the column argument is
    // not used.
    if (columnCount() < 3) {
        for (int row = 0; row < rowCount(); ++row)
            delete takeItem(row, 1);
        setColumnWidth(1, 100);
        NoColumns = true;
    } else {
        removeColumn(column);
    }
}

void TOQBGrid::RemoveTableColumns(const QString &table)
{
    if (NoColumns)
        return;
    // Counting down keeps the indexes of the columns still to visit valid after each removal.
    for (int column = columnCount() - 1; column >= 1; --column) {
        if (!NoColumns && cell(TableRow, column) == table)
            RemoveColumn(column);
    }
}

// One entry per data column from left to right, with cells in the order field, table, show, sort,
// function, group.
QList<QBColumnItem> TOQBGrid::fieldColumns() const
{
    QList<QBColumnItem> columns;
    if (NoColumns)
        return columns;
    for (int column = 1; column < columnCount(); ++column) {
        columns.append({ cell(FieldRow, column), cell(TableRow, column), cell(ShowRow, column),
            cell(SortRow, column), cell(FunctionRow, column), cell(GroupRow, column) });
    }
    return columns;
}

// MenuColumn is stored before any check. After a click outside any cell it is -1, and after a
// refused click it still names the clicked column. No menu is offered on the title column, on the
// table row or in an empty grid, and a "*" column offers one on its field row only.
void TOQBGrid::ShowCellMenu(int X, int Y)
{
    const QModelIndex index = indexAt(QPoint(X, Y));
    MenuColumn = index.isValid() ? index.column() : -1;
    if (!index.isValid() || NoColumns || MenuColumn == 0 || index.row() == TableRow)
        return;
    if (cell(FieldRow, MenuColumn) == u"*" && index.row() != FieldRow)
        return;
    // The point is in viewport coordinates, so it is mapped from the viewport to place the menu on
    // the screen.
    emit cellMenuRequested(index.row(), viewport()->mapToGlobal(QPoint(X, Y)));
}

// The menu check runs before the base class handles the press, for left and right clicks alike.
void TOQBGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        const QPoint point = event->position().toPoint();
        ShowCellMenu(point.x(), point.y());
    }
    QTableWidget::mousePressEvent(event);
}

// Both enter and move must accept the drag, or the drop is never delivered.
void TOQBGrid::dragEnterEvent(QDragEnterEvent *event)
{
    if (TOQBArea::acceptsDrag(event->mimeData()))
        event->acceptProposedAction();
}

void TOQBGrid::dragMoveEvent(QDragMoveEvent *event)
{
    if (TOQBArea::acceptsDrag(event->mimeData()))
        event->acceptProposedAction();
}

// A drop is taken only when the area can name the dragged list and row; that item is ticked, then
// a column is added where the drop landed.
void TOQBGrid::dropEvent(QDropEvent *event)
{
    if (!m_area)
        return;
    const TOQBArea::DraggedField dragged = m_area->draggedField(event->mimeData());
    TOQBLbx *source = dragged.list;
    if (!source)
        return;
    event->acceptProposedAction();
    const int row = dragged.row;
    source->setTicked(row, true);
    // columnAt gives -1 to the right of the last column, which AddColumn turns into an append; a
    // drop on the title column adds no column.
    const int column = columnAt(event->position().toPoint().x());
    if (column != 0)
        AddColumn(column, source->item(row)->text(), source->box()->TableName);
}
