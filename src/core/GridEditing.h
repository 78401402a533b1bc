#pragma once

#include "platform/db/FieldType.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>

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
// and the commit.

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
    CellPictureLabel *imgCampoImagem = nullptr;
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

// The whole file; throws std::runtime_error naming it when it cannot be read.
QByteArray readFileBytes(const QString &path);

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

// Runs a row or move command on the dataset while it is open; nothing happens otherwise.
void runIfActive(Dataset &dataset, void (Dataset::*command)());

// The record navigator ("navegaGridDados"): first, prior, next and last over the dataset.
QWidget *createGridNavigator(QWidget *parent, Dataset &dataset);

// Keeps the ellipsis over its cell while the grid scrolls or a column is resized (`place`),
// and hands its column to `click`.
void connectCellEditButton(QToolButton *button, DataGrid &grid, QObject *context,
    const std::function<void()> &place, const std::function<void(int)> &click);

// Follows the grid's current cell: a new column runs `onColEnter` (while attached), a new
// cell `place`. Binding a dataset gives the grid a new selection model, so this runs again
// after every opening; `watched` remembers the model already followed.
void watchGridSelection(DataGrid &grid, QObject *context, QPointer<QItemSelectionModel> &watched,
    std::function<void()> &onColEnter, const std::function<void()> &place);

// The editing controls a grid form has, by their role; each form keeps them under its own
// member and object names.
struct GridEditingControls
{
    DataGrid *grid = nullptr;
    QWidget *navigator = nullptr;
    QToolButton *refresh = nullptr;
    QToolButton *insert = nullptr;
    QToolButton *edit = nullptr;
    QToolButton *post = nullptr;
    QToolButton *cancel = nullptr;
    QToolButton *remove = nullptr;
    QToolButton *commit = nullptr;
    QToolButton *rollback = nullptr;
    QToolButton *picturePanel = nullptr;
    QToolButton *memoPanel = nullptr;
    QToolButton *sortAsc = nullptr;
    QToolButton *sortDesc = nullptr;
    QWidget *filterLabel = nullptr;
    QWidget *filter = nullptr;
    QToolButton *applyFilter = nullptr;
    QToolButton *removeFilter = nullptr;
    QToolButton *print = nullptr;
    QToolButton *closeResult = nullptr;

    QAction *copyItem = nullptr;
    QAction *pasteItem = nullptr;
    QAction *nullItem = nullptr;
    QAction *refreshItem = nullptr;
    QAction *insertItem = nullptr;
    QAction *editItem = nullptr;
    QAction *postItem = nullptr;
    QAction *cancelItem = nullptr;
    QAction *removeItem = nullptr;
    QAction *commitItem = nullptr;
    QAction *rollbackItem = nullptr;
    QAction *picturePanelItem = nullptr;
    QAction *memoPanelItem = nullptr;
    QAction *sortAscItem = nullptr;
    QAction *sortDescItem = nullptr;
    QAction *exportItem = nullptr;
    QAction *printItem = nullptr;
    QAction *closeItem = nullptr;

    // The form's own controls that are on only while a result is open.
    QList<QWidget *> resultWidgets;
    // The form's own controls that are off while a row is edited.
    QList<QWidget *> browseWidgets;
};

// The grid, the navigator, the tool buttons, the filter's label and box: the data tab and the
// script pages name them alike. Their menu items and their own controls the form fills in.
template<typename Form> GridEditingControls gridEditingControlsOf(const Form &form)
{
    GridEditingControls controls;
    controls.grid = form.GridDados;
    controls.navigator = form.navegaGridDados;
    controls.refresh = form.btAtualizaGridDados;
    controls.insert = form.btNovoGridDados;
    controls.edit = form.btEditarGridDados;
    controls.post = form.btSalvarGridDados;
    controls.cancel = form.btCancelarGridDados;
    controls.remove = form.btExcluirGridDados;
    controls.commit = form.btCommitGridDados;
    controls.rollback = form.btRollbackGridDados;
    controls.picturePanel = form.btCampoImagem;
    controls.memoPanel = form.btCampoMemo;
    controls.sortAsc = form.btOrdemAsc;
    controls.sortDesc = form.btOrdemDesc;
    controls.filterLabel = form.Label3;
    controls.filter = form.edFiltrar;
    controls.applyFilter = form.btAplicaFiltro;
    controls.removeFilter = form.btRemoveFiltro;
    controls.print = form.btImprimirDados;
    controls.closeResult = form.btFechaConsulta;
    controls.copyItem = form.MenuItem29;
    controls.pasteItem = form.MenuItem210;
    controls.nullItem = form.MenuItem211;
    return controls;
}

void setControlsEnabled(const QList<QWidget *> &widgets, const QList<QAction *> &actions, bool on);

// Commit and rollback, as buttons and menu items.
void setCommitControls(const GridEditingControls &controls, bool enabled);

// While a row is edited: post and cancel on, the browse and commit controls off. Else the
// reverse, commit and rollback switched on when updates are pending (left as they are
// otherwise), and edit and delete off when the query is closed or empty.
void applyEditState(const GridEditingControls &controls, const Query &query);

// A result opened: its controls on, but for commit and rollback, which the edit state
// decides.
void resultOpened(const GridEditingControls &controls);
// The grid over an opened result: its row indicator and lines shown, long-text, blob and
// float columns given their cell texts (see setCellDelegates), the columns their widths.
void arrangeOpenedGrid(
    DataGrid &grid, const Dataset &dataset, QList<int> &delegateColumns, bool equalWidths);
// A result closed: every control off, the picture and memo panels released through their
// toggles (a disabled button ignores click()), the grid's options back to the design's.
void resultClosed(const GridEditingControls &controls);

// Posts a row still being edited (it belongs to what the user commits) and writes the
// query's cache to the server in one transaction (applyUpdates): on failure the transaction
// is rolled back, the cache kept, and the error thrown.
void commitCachedEdits(Query &query, Connection &connection);

// Whether the query's edits can go to the server or be dropped: it is open and the session
// connected.
bool canWriteBack(const Query &query);

// Drops the row being edited and the cached edits; commit and rollback go off.
void rollbackGridEdits(Query &query, const GridEditingControls &controls);

// Before the query's result goes away: with cached edits or a changed row not yet posted,
// asks "dados_pendentes" (caption "confirmacao", Yes/No/Cancel). Yes runs `commit` and
// returns its result; No drops the edits (commit and rollback go off) and returns true;
// Cancel returns false. Without such edits, or with the query closed, returns true unasked.
bool confirmPendingEdits(
    Query &query, const GridEditingControls &controls, const std::function<bool()> &commit);

// The commit the user asks for on the session's connection: the cached edits in one
// transaction (a failure shows "erro_acesso_dados", keeps the cache and returns false), then
// commit and rollback off, `reopen` for "sqlite" and "firebird", then `afterwards`. A failure
// there shows "commit_ok_falha_reconexao": the rows are on the server, and true is returned.
// The session itself is kept (no reconnect): it may hold a script page's open work.
bool commitGridEdits(Query &query, const GridEditingControls &controls,
    const std::function<void()> &reopen, const std::function<void()> &afterwards = {});

// A fresh session that keeps the database the session was using rather than the one the
// connection began in.
void reconnectKeepingDatabase(Connection &connection);
