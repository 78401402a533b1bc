#pragma once

#include <QItemSelectionModel>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>

class DataGrid;
class Connection;
class Dataset;
class Query;
struct WrittenRows;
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
// and the commit. Each grid's form builds its controls under its own
// member and object names and hands them, by their role, to the GridEditor it owns.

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

// The ellipsis button over the current long-text or binary cell ("GridDadosEditButton"),
// hidden until placed.
QToolButton *createCellEditButton(DataGrid *grid);

// The record navigator ("navegaGridDados"): first, prior, next and last over the dataset.
QWidget *createGridNavigator(QWidget *parent, Dataset &dataset);

// Gives the grid forms' buttons whose style pictures read as disabled or tell nothing (pale
// grey pages, alike grey circles) pictures of the program's own, by the button's object name.
void setGridPictures(std::initializer_list<QToolButton *> buttons);

// The whole file; throws std::runtime_error naming it when it cannot be read.
QByteArray readFileBytes(const QString &path);

// Column widths after an open: every column 100 wide in the equal-widths mode, else fitted
// to the contents (of a sample of rows) and at most 400.
inline constexpr int equalColumnWidth = 100;
inline constexpr int maxFittedColumnWidth = 400;

// The editing controls a grid form has, by their role; each form keeps them under its own
// member and object names. A role left null is not switched: a form leaves out the controls
// whose action it does not offer yet, and they stay off.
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
    QToolButton *cellEditor = nullptr; // the ellipsis
    CellPanels panels;

    QMenu *popup = nullptr;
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

// The grid, the navigator, the tool buttons, the filter's label and box, the ellipsis, the
// side panels and the pop-up's items: the data tab and the script pages name them alike.
// The close item and their own controls the form fills in.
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
    controls.cellEditor = form.GridDadosEditButton;
    controls.panels = { form.Panel11, form.mmCampoMemo, form.PainelImagem, form.imgCampoImagem };
    controls.popup = form.PopupDados;
    controls.copyItem = form.MenuItem29;
    controls.pasteItem = form.MenuItem210;
    controls.nullItem = form.MenuItem211;
    controls.refreshItem = form.MenuItem209;
    controls.insertItem = form.MenuItem30;
    controls.editItem = form.MenuItem85;
    controls.postItem = form.MenuItem84;
    controls.cancelItem = form.MenuItem88;
    controls.removeItem = form.MenuItem108;
    controls.commitItem = form.MenuItem87;
    controls.rollbackItem = form.MenuItem113;
    controls.picturePanelItem = form.MenuItem111;
    controls.memoPanelItem = form.MenuItem112;
    controls.sortAscItem = form.MenuItem115;
    controls.sortDescItem = form.MenuItem116;
    controls.exportItem = form.MenuItem207;
    controls.printItem = form.MenuItem208;
    return controls;
}

// The handlers a grid form's controls run, by their role; both forms have them under the
// same names. What differs between the forms stays in their handlers: the refresh, the
// filter, the sort and the closing are theirs alone, and the commit first does its own part.
struct GridEditingHandlers
{
    std::function<void()> refresh;
    std::function<void()> insert;
    std::function<void()> edit;
    std::function<void()> post;
    std::function<void()> cancel;
    std::function<void()> remove;
    std::function<void()> commit;
    std::function<void()> rollback;
    std::function<void()> memoPanel;
    std::function<void()> picturePanel;
    std::function<void()> sortAsc;
    std::function<void()> sortDesc;
    std::function<void()> applyFilter;
    std::function<void()> removeFilter;
    std::function<void()> closeResult;
    std::function<void()> copy;
    std::function<void()> paste;
    std::function<void()> setNull;
    std::function<void()> afterPost;
    std::function<void()> afterDelete;
    std::function<void()> stateChange;
    std::function<void()> dataChange;
    std::function<void(int)> editCell;
    std::function<void(int)> titleClick;
};

template<typename Form> GridEditingHandlers gridEditingHandlersOf(Form &form)
{
    GridEditingHandlers on;
    on.refresh = [&form] { form.btAtualizaGridDadosClick(); };
    on.insert = [&form] { form.btNovoGridDadosClick(); };
    on.edit = [&form] { form.btEditarGridDadosClick(); };
    on.post = [&form] { form.btSalvarGridDadosClick(); };
    on.cancel = [&form] { form.btCancelarGridDadosClick(); };
    on.remove = [&form] { form.btExcluirGridDadosClick(); };
    on.commit = [&form] { form.btCommitGridDadosClick(); };
    on.rollback = [&form] { form.btRollbackGridDadosClick(); };
    on.memoPanel = [&form] { form.btCampoMemoClick(); };
    on.picturePanel = [&form] { form.btCampoImagemClick(); };
    on.sortAsc = [&form] { form.btOrdemAscClick(); };
    on.sortDesc = [&form] { form.btOrdemDescClick(); };
    on.applyFilter = [&form] { form.btAplicaFiltroClick(); };
    on.removeFilter = [&form] { form.btRemoveFiltroClick(); };
    on.closeResult = [&form] { form.btFechaConsultaClick(); };
    on.copy = [&form] { form.MenuItem29Click(); };
    on.paste = [&form] { form.MenuItem210Click(); };
    on.setNull = [&form] { form.MenuItem211Click(); };
    on.afterPost = [&form] { form.tbDadosAfterPost(); };
    on.afterDelete = [&form] { form.tbDadosAfterDelete(); };
    on.stateChange = [&form] { form.dsDadosStateChange(); };
    on.dataChange = [&form] { form.dsDadosDataChange(); };
    on.editCell = [&form](int column) { form.GridDadosEditButtonClick(column); };
    on.titleClick = [&form](int column) { form.GridDadosTitleClick(column); };
    return on;
}

// The editing of one grid over one query with cached updates: the form that owns the grid
// builds its controls and creates this with them, after which the controls run the form's
// handlers and those call the operations here. Whatever of the grid's editing lasts between
// two calls is kept here, but for what the form keeps under a name of its own: its
// column-enter handler (which whoever reloads the grid detaches meanwhile) and its
// equal-widths mode.
class GridEditor : public QObject
{
    Q_OBJECT

public:
    GridEditor(const GridEditingControls &controls, const GridEditingHandlers &handlers,
        Query &query, std::function<void()> &onColEnter, bool &equalWidths);

    const GridEditingControls &controls() const { return m_controls; }

    // The grid column the cell commands act on: the current cell's, else the first.
    int selectedColumn() const;

    // Row commands into the cache; each does nothing while the query is closed. Post first
    // puts the text of a cell editor still open into the row, and stops when the dataset
    // refuses it (the grid's failure box, the editor left open); cancel drops that text.
    void insert();
    void edit();
    void post();
    void cancel();

    // Asks first ("regs_select" with the count in place when rows are chosen in multi-select,
    // else "excluir_reg_select"); on Yes deletes the chosen rows or the current one and
    // switches multi-select off. Returns whether rows were deleted.
    bool deleteRows();

    // The clipboard commands on the selected cell of the current row; each does nothing while
    // the query is closed or has no field. Paste and NULL start an edit of the row.
    void copyCell();
    void pasteCell();
    void setCellNull();

    // The ellipsis' command on a column of the current row: an insert when the query has no
    // row, else an edit; then for a long text the memo editor, whose text goes into the field
    // when it differs from the cell's (never after Cancel); for a binary value a
    // picture file chosen through the open dialog (nothing when cancelled). Throws when the
    // file cannot be read.
    void editCell(int column);

    // Puts the ellipsis at the right end of the current cell when that cell is a long text
    // or a binary value; in a query without rows, over the first row of the first such
    // column, where a new row appears. Hidden otherwise.
    void placeEditButton();

    // The widths fitted to the contents, or every column 100 wide; the mode stays for the
    // next openings.
    void fitColumnWidths();
    void equalizeColumnWidths();

    // Puts the selected cell of the current row into the side panels, both cleared first: a
    // long text into the memo, a binary value as a picture (left empty, silently, when the
    // bytes are no picture). Does nothing while the query is closed or a row is edited.
    void refreshCellPanels();
    // Shows the current row's value of the column in the memo or picture panel.
    void showInCellPanels(int column);
    // The query's row changed: the panels follow while the column-enter handler is attached.
    void followRow();
    // Shows the memo and the picture as their toggles are checked, the pop-up's items checked
    // alike: beside a visible memo the picture takes the left part, alone the whole panel;
    // Panel11 shows while either does.
    void showCellPanels();

    // While a row is edited: post and cancel on, the browse and commit controls off. Else the
    // reverse, commit and rollback switched on when updates are pending (left as they are
    // otherwise), and edit and delete off when the query is closed or empty.
    void applyEditState();
    // Commit and rollback, as buttons and menu items.
    void setCommitControls(bool enabled);

    // The query opened: its controls on, but for commit and rollback, which the edit state
    // decides. Once the grid shows the query: its row indicator and lines shown, long-text,
    // blob and (for Firebird and PostgreSQL) float columns given their cell texts, the
    // columns their widths, the ellipsis placed.
    void resultOpened();
    // The columns their widths again, as on opening: for a result whose rows kept coming after
    // it opened, once they have all come (a number column must fit its largest value).
    void fitColumns();
    // The query closed: every control off, the picture and memo panels released through
    // their toggles (a disabled button ignores click()), the grid's options back to the
    // design's, the ellipsis hidden.
    void resultClosed();

    // Whether the query's edits can go to the server or be dropped: it is open and the
    // session connected, or lost (the commit renews it).
    bool canWriteBack() const;

    // Drops the text of an open cell editor, the row being edited and the cached edits; commit
    // and rollback go off.
    void rollback();

    // The commit the user asks for on the session's connection: the text of a cell editor
    // still open first (refused: the grid's failure box, the editor left open, false), a
    // session the server ended renewed (reconnectKeepingDatabase), the cached edits in one
    // transaction (a failure shows "erro_acesso_dados", keeps the cache and returns false;
    // a commit that would release the user's table locks shows "dados_bloqueios_tabela_usuario"
    // instead, with nothing written),
    // then commit and rollback off, `reopen` for "sqlite" and "firebird", else the written
    // rows read back so that they show what the server stored (readBackWrittenRows), then
    // `afterwards`.
    // The session stays as it is: a script page may still have its own work open in it. A
    // failure there shows "commit_ok_falha_reconexao": the rows are on the
    // server, and true is returned.
    bool commit(const std::function<void()> &reopen, const std::function<void()> &afterwards = {});
    // Whether the last commit that reached the server wrote inside a transaction the user had
    // open on the session (WrittenRows::insideUserTransaction): the user's COMMIT keeps it.
    bool committedInsideUserTransaction() const { return m_insideUserTransaction; }

    // Before the query's result goes away: the text of an open cell editor is put into the
    // row first (refused: false, the editor left open); with cached edits or a changed row
    // not yet posted, asks "dados_pendentes" (caption "confirmacao", Yes/No/Cancel). Yes runs
    // `commit` and returns its result; No drops the edits (commit and rollback go off) and
    // returns true; Cancel returns false. Without such edits, or with the query closed,
    // returns true unasked.
    bool confirmPendingEdits(const std::function<bool()> &commit);

private:
    void writeCell(int column, const QVariant &value);
    // The grid's open cell editor, while the grid shows this query (DataGrid).
    bool commitOpenEditor();
    void discardOpenEditor();
    // After a commit: the written rows show the server's values (readBackWrittenRows).
    void showServerValues(const WrittenRows &written, Connection &connection);
    void connectControls(const GridEditingHandlers &handlers);
    // Binding a dataset gives the grid a new selection model: followed again after every
    // opening.
    void watchGridSelection();
    void showPopup(const QPoint &position);
    // Gives the long-text and binary columns the cell texts of a grid form (a prefix, never
    // megabytes), and float columns the corrected display when the connection's protocol is
    // Firebird's or PostgreSQL's, in place of the delegates of the previous opening.
    void setCellDelegates();

    DataGrid &grid() const { return *m_controls.grid; }

    const GridEditingControls m_controls;
    Query &m_query;
    std::function<void()> &m_onColEnter;
    bool &m_equalWidths;
    // The grid columns given a cell delegate at the last opening; the next one takes them
    // back.
    QList<int> m_cellDelegateColumns;
    // The selection model whose current cell is followed already.
    QPointer<QItemSelectionModel> m_watchedSelection;
    bool m_insideUserTransaction = false;
};
