#pragma once

// The query builder's diagram: table boxes with the check lists of their columns, links
// drawn between two columns, and the grid of the chosen columns.

#include "QBuilder.h"

#include <QFrame>
#include <QListWidget>
#include <QPointer>
#include <QRegion>
#include <QScrollArea>
#include <QTableWidget>

class QMenu;
class QMimeData;
class QRubberBand;
class QToolButton;
class TOQBGrid;
class TOQBLbx;
class TOQBLink;
class TOQBTable;

// What a drag from the builder's table list carries: the table's name as UTF-8.
inline constexpr char tableListMimeType[] = "application/x-vexa-querybuilder-table";
// What a drag from a box's column list carries: fieldDragData of its table and row.
inline constexpr char fieldMimeType[] = "application/x-vexa-querybuilder-field";
inline QByteArray fieldDragData(const QString &table, int row)
{
    return (table + u'\n' + QString::number(row)).toUtf8();
}

// The diagram. Its boxes and links are the children of its canvas in the order they were
// made (a pressed box comes to the end), which is the order the statement walks them in.
class TOQBArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit TOQBArea(QWidget *parent = nullptr);

    void setEngine(TOQBEngine *engine) { m_engine = engine; }
    TOQBEngine *engine() const { return m_engine; }
    void setGrid(TOQBGrid *grid) { m_grid = grid; }
    TOQBGrid *grid() const { return m_grid; }
    QWidget *canvas() const { return m_canvas; }

    // Places a box for the table at (X, Y) on the canvas; none when the table is on the
    // diagram already ("dqb_10") or its columns cannot be read (the error is shown).
    TOQBTable *AddTableBox(const QString &name, int X, int Y);
    // Links a column of one box to a column of another (or the same) box; none when the two
    // ends are linked already ("dqb_11").
    TOQBLink *AddLink(TOQBTable *Table1, TOQBTable *Table2, int FieldIndex1, int FieldIndex2);
    TOQBTable *FindTableBox(const QString &name) const;
    bool LinkExists(const TOQBLink *link) const;
    void FitLink(TOQBLink *link);
    void FitLinksOf(TOQBTable *box);
    void RemoveLinksOf(TOQBTable *box);
    void RemoveLink(TOQBLink *link);
    // Removes the box's links and grid columns and takes it off the diagram; it is freed
    // once the event that asked for it has been handled.
    void CloseTable(TOQBTable *box);

    QList<TOQBTable *> tables() const;
    QList<TOQBLink *> links() const;
    // The diagram and the grid as the statement sees them.
    QBModel model() const;

    // Every drag the builder starts is welcome on the diagram, a column list and the grid;
    // the drop decides what it means.
    static bool acceptsDrag(const QMimeData *data);
    // The column list and the row a column drag started from, as the drag carries them.
    struct DraggedField
    {
        TOQBLbx *list = nullptr;
        int row = -1;
    };
    DraggedField draggedField(const QMimeData *data) const;

    // Lets the canvas grow to hold every box.
    void fitCanvas();

private:
    friend class QBCanvas;
    void dropOnCanvas(QDropEvent *event, QPoint canvasPoint);
    bool pressOnLink(QMouseEvent *event);

    QWidget *m_canvas = nullptr;
    QPointer<TOQBEngine> m_engine;
    QPointer<TOQBGrid> m_grid;
};

// The check list of a box's columns; item 0 is "*".
class TOQBLbx : public QListWidget
{
    Q_OBJECT

public:
    explicit TOQBLbx(TOQBTable *box);

    bool Loading = false; // set while ticks are restored, which then add no grid column
    TOQBTable *box() const { return m_box; }
    bool isTicked(int row) const;
    // Ticks or unticks an item without the grid following.
    void setTicked(int row, bool ticked);
    int rowHeight() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void itemTicked(QListWidgetItem *item);

    TOQBTable *m_box;
    QPoint m_pressPoint;
    bool m_dragArmed = false;
    bool m_quiet = false;
};

class TOQBTable : public QFrame
{
    Q_OBJECT

public:
    explicit TOQBTable(TOQBArea *area);

    QString TableName;
    QString TableAlias;
    QToolButton *CloseButton = nullptr;
    QToolButton *UnlinkButton = nullptr;
    TOQBLbx *FieldBox = nullptr;
    QMenu *mnu = nullptr;

    TOQBArea *area() const { return m_area; }
    // Reads the table's columns and sizes the box at (X, Y); false, after showing the
    // database's message, when the columns cannot be read.
    bool PlaceTable(const QString &name, int X, int Y);
    // The canvas y of the middle of a column's row.
    int FieldRowY(int index) const;
    QString title() const;

    void mnuSelectAllClick();
    void mnuUnSelectAllClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TOQBArea *m_area;
    QRubberBand *m_outline = nullptr;
    QPoint m_pressPoint;
    bool m_moving = false;
};

class TOQBLink : public QWidget
{
    Q_OBJECT

public:
    explicit TOQBLink(TOQBArea *area);

    TOQBTable *Table1 = nullptr;
    TOQBTable *Table2 = nullptr;
    int FieldIndex1 = 0;
    int FieldIndex2 = 0;
    QString FieldName1;
    QString FieldName2;
    int LinkOperator = 0;
    int JoinType = 0;
    int HorzArrangement = 1;
    int VertArrangement = 1;
    QRegion HitRegion; // in the link's own coordinates
    QMenu *mnu = nullptr;
    QAction *mnuLinkName = nullptr;

    // The four points of the line in the link's own coordinates.
    QPolygon linePoints() const;
    // Opens the link's properties; true when the user confirmed them.
    bool mnuOptionsClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateHitRegion();
    TOQBArea *m_area;
};

// The chosen columns: grid column 0 holds the row titles, each further column one field with
// the rows field, table, show, sort, function and group.
class TOQBGrid : public QTableWidget
{
    Q_OBJECT

public:
    enum Row { FieldRow, TableRow, ShowRow, SortRow, FunctionRow, GroupRow };

    explicit TOQBGrid(QWidget *parent = nullptr);

    bool NoColumns = true;
    int MenuColumn = -1;
    TOQBArea *area() const { return m_area; }
    void setArea(TOQBArea *area) { m_area = area; }

    // position -1 appends; the first column always goes to grid column 1.
    void AddColumn(int position, const QString &field, const QString &table);
    int FindFieldColumn(const QString &field) const;
    bool FieldInOtherColumn(int column) const;
    void RemoveColumn(int column);
    void RemoveTableColumns(const QString &table);
    void InitColumnCells(int column);
    // Picks the cell menu for the cell under the point; see cellMenuRequested.
    void ShowCellMenu(int X, int Y);
    int ColumnTextWidth(const QString &text1, const QString &text2) const;

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    QList<QBColumnItem> fieldColumns() const;

signals:
    // A cell of MenuColumn asks for its menu (the row picks which) at a screen point.
    void cellMenuRequested(int row, QPoint globalPoint);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void fitColumn(int column);
    QPointer<TOQBArea> m_area;
};
