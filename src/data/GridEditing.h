#pragma once

#include "platform/db/FieldType.h"

#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QString>

class Connection;
class DataGrid;
class Dataset;
class Query;
class QAction;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QToolButton;
class QWidget;

// What the data tab and the result grids of the script pages share: an editable grid over a
// query with cached updates, the side panels that show the current cell's long text and
// picture, the ellipsis editor of those cells, the clipboard commands, the asked delete of
// one or several rows, the column widths, the enabling of the controls by the edit state,
// and the commit with its reconnect.

// Long texts get the memo editor and the memo panel; binary values the picture panel and a
// picture file.
bool isMemoField(FieldType type);
bool isBlobField(FieldType type);

// The open dialog's filter for a picture file: every format this build reads, then all files.
QString pictureFileFilter();

// A picture shown whole and centred, scaled to the label's size with its proportions kept,
// again whenever the label is resized.
class CellPictureLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CellPictureLabel(QWidget *parent = nullptr);

    // False (and the label left empty) when the bytes hold no picture this build can read.
    bool setPictureData(const QByteArray &bytes);
    void clearPicture();
    const QPixmap &picture() const { return m_picture; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showScaled();

    QPixmap m_picture;
};

// The panel under a grid: Panel11 holding the read-only memo mmCampoMemo and the picture
// panel PainelImagem with imgCampoImagem (a CellPictureLabel). Everything starts hidden.
struct CellPanels
{
    QWidget *Panel11 = nullptr;
    QPlainTextEdit *mmCampoMemo = nullptr;
    QWidget *PainelImagem = nullptr;
    QLabel *imgCampoImagem = nullptr;
};
CellPanels createCellPanels(QWidget *parent);

// Shows or hides the memo and the picture: the picture takes the left part beside a visible
// memo and the whole panel otherwise; Panel11 shows while either does.
void showCellPanels(const CellPanels &panels, bool memo, bool picture);

// Puts the dataset's cell of the current row into the panels, both cleared first: a long
// text into the memo, a binary value as a picture (left empty, silently, when the bytes are
// no picture). Does nothing while the dataset is closed or a row is being edited.
void refreshCellPanels(const CellPanels &panels, const Dataset &dataset, int column);

// The ellipsis button over the current long-text or binary cell ("GridDadosEditButton"),
// hidden until placed.
QToolButton *createCellEditButton(DataGrid *grid);
// Puts the ellipsis at the right end of the current cell when that cell is a long text or
// a binary value; in a dataset without rows, over the first row of the first such column,
// where a new row appears. Hidden otherwise. The button remembers the column it serves in
// its "column" property.
void placeCellEditButton(QToolButton *button, DataGrid &grid, const Dataset &dataset);

// The ellipsis' command on a column of the current row: an insert when the dataset has no
// row, else an edit; then for a long text the memo editor, whose text goes into the field
// whatever the answer (after Cancel it is the text handed in); for a binary value a picture
// file chosen through the open dialog (nothing when cancelled). Throws when the file
// cannot be read.
void editCellWithEditor(Dataset &dataset, int column);

// The grid column the cell commands act on: the current cell's, else the first.
int selectedGridColumn(const DataGrid &grid);

// The clipboard commands on the current row's field of a column; each does nothing while
// the dataset is closed or has no field. Paste and NULL start an edit of the row.
void copyCellText(const Dataset &dataset, int column);
void pasteCellText(Dataset &dataset, int column);
void setCellNull(Dataset &dataset, int column);

// The grid's pop-up menu at a position of its viewport. The grid already made the
// right-clicked row current (unless in multi-select, where the selection stays as it is);
// here the clicked column becomes current too, and the grid takes the focus, while no row is
// being edited.
void showGridPopup(DataGrid &grid, const Dataset &dataset, QMenu &menu, const QPoint &position);

// Asks before deleting: with rows chosen in multi-select "excluir" + count + "regs_select"
// + "?", else "excluir_reg_select" (caption "confirmacao", Yes/No). On Yes deletes the
// chosen rows (from the bottom up) or the current one with the bound views suspended, and
// switches multi-select off. Returns whether rows were deleted.
bool deleteRowsAsked(Dataset &dataset, DataGrid &grid);

// Column widths after an open: every column 100 wide when equalWidths is set, else fitted to
// the contents (of a sample of rows) and at most 400.
inline constexpr int equalColumnWidth = 100;
inline constexpr int maxFittedColumnWidth = 400;
void arrangeColumnWidths(DataGrid &grid, bool equalWidths);

// Gives the grid's long-text and binary columns the cell texts of the data tab (a prefix,
// never megabytes), and float columns the corrected display when the connection's protocol
// is Firebird's or PostgreSQL's. Replaces the delegates set by the previous call, whose
// columns `columns` holds, and stores the new ones there.
void setCellDelegates(DataGrid &grid, const Dataset &dataset, QList<int> &columns);

// The controls that follow the edit state of a query.
struct EditStateControls
{
    QList<QWidget *> editWidgets; // post, cancel: enabled only while a row is edited
    QList<QAction *> editActions;
    QList<QWidget *> browseWidgets; // disabled while a row is edited
    QList<QAction *> browseActions;
    QList<QWidget *> commitWidgets; // commit, rollback: off while editing, on with pending edits
    QList<QAction *> commitActions;
    QList<QWidget *> rowWidgets; // edit, delete: also off while there is no row
    QList<QAction *> rowActions;
};
// While a row is edited: the edit controls on, the browse and commit controls off. Else the
// reverse, the commit controls switched on when updates are pending (left as they are
// otherwise), and the row controls off when the query is closed or empty.
void applyEditState(const EditStateControls &controls, const Query &query);
void setControlsEnabled(const QList<QWidget *> &widgets, const QList<QAction *> &actions, bool on);

// Posts a row still being edited (it belongs to what the user commits) and writes the
// query's cache to the server in one transaction (applyUpdates): on failure the transaction
// is rolled back, the cache kept, and the error thrown.
void commitCachedEdits(Query &query, Connection &connection);

// The session's reconnect after a commit, keeping the database the main window chose rather
// than the one the connection began in.
void reconnectKeepingDatabase(Connection &connection);
