#pragma once

#include "core/DataTabLink.h"

#include "platform/ui/Guards.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

struct GridEditingControls;
class CellPictureLabel;
class ColorButton;
class DataGrid;
class GridEditor;
class Dataset;
class Query;
class Connection;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QShowEvent;
class QToolBar;
class QToolButton;
class TextListModel;

// The data tab of the main window: browses and edits the rows of one table or view of the
// current database. The catalogue lists and the connection code close and reset it whenever
// the connection, the database or a list changes, and rebuild its table box.
class TAbaDados : public QWidget, public DataTabLink
{
    Q_OBJECT

public:
    explicit TAbaDados(QWidget *parent = nullptr);
    ~TAbaDados() override;

    // Puts the current language's texts on the tab.
    void applyTexts();

    // Arranges the tab after tbDados has been opened: the table's tool buttons enabled, the
    // grid's row indicator and lines shown, long-text, blob and (for Firebird and
    // PostgreSQL) float columns given their cell texts, column widths fitted up to 400.
    void DepoisDeAbrirTabelaDados();

    // Puts the tab into its no-table state after tbDados has been closed: its tool buttons
    // disabled, the picture and memo panels released, the grid's options back to the
    // design's. Raises nothing.
    void DepoisDeFecharTabelaDados();

    // Closes tbDados and clears its filter, putting the tab into its no-table state; the
    // table box keeps its entries. For whoever must close the tab before its connection or
    // its lists change.
    void closeTable();

    // After the current database's lists were read (ListaTabelas, ListaVisoes): closes the
    // tab as closeTable() does, with GridDadosOnColEnter detached meanwhile, fills cbTabelas
    // with the tables then the views (UltimoIndiceTabela on the last table) and puts the row
    // counter back to "000000".
    void resetForLists() override;

    // The current database's lists were read again while an object stays open: fills
    // cbTabelas as resetForLists() does, still naming the object shown, and leaves the tab
    // as it is.
    void refillTableBox() override;

    // Gives tbDados the first statement of the object named in cbTabelas ("mysql" only;
    // other engines keep the statement they have).
    void GeraCruds();

    // Opens the object named in cbTabelas afresh: counts its rows, shows its first page and
    // arranges the tab. A failure shows the data access error box and leaves the tab closed.
    // Bound to the user's choice in the box; also the reload, the filter removal and the
    // lists' "show data".
    void cbTabelasChange();

    // Paging switched on (back to page 1) or off (every row) from the check box.
    void cbLimitarRegistrosChange();

    // Page moves; each rereads the rows-per-page box first ("1" when it holds no whole
    // number of at least 1) and does nothing without an open table.
    void btPaginaPrimeiraClick();
    void btPaginaAnteriorClick();
    void btPaginaProximaClick();
    void btPaginaUltimaClick();
    void btIrParaPaginaClick();

    // Key-press handlers of the rows-per-page and page boxes: they let only digits and the
    // editing keys through, and Enter goes to the page while no row is being edited.
    // True when the key was swallowed.
    bool edLimiteRegKeyPress(QKeyEvent *event);
    bool edPaginaGridDadosKeyPress(QKeyEvent *event);

    // Quick filter over every column that can hold the text; the page and the total stay.
    void btAplicaFiltroClick();
    void btRemoveFiltroClick();
    void btAtualizaGridDadosClick();

    // Sort by the grid's current column, or by a clicked title (toggling asc and desc).
    void btOrdemAscClick();
    void btOrdemDescClick();
    void GridDadosTitleClick(int column);

    void btFechaConsultaClick();

    // "Show data" of the tables and views lists: opens the row's "nome_tabela" and brings
    // the tab to the front. Nothing happens for a closed or empty list. A name the table box
    // has no entry for closes the table shown (asking first about pending edits) and says
    // why ("objeto_nao_selecionavel").
    void MenuItem41Click(Dataset &mTabelas) override;
    void MenuItem124Click(Dataset &mVisoes) override;

    // Before an action that rebuilds tbDados: with cached edits pending (or a changed row
    // still open), asks whether to commit them (Yes), drop them (No) or stay (Cancel). True
    // when the action may go on.
    bool confirmPendingEdits() override;

    // Follows the entered column with the side panels while one of them shows. Attached
    // to the grid as GridDadosOnColEnter; whoever reloads or resets the tab detaches it
    // meanwhile.
    void GridDadosColEnter();

    // Key handler of the filter box, also bound to the object lists' filter boxes: Enter
    // clicks btAplicaFiltro, which does nothing while no table is open; other keys do
    // nothing.
    void edFiltrarKeyDown(QKeyEvent *event) override;

    // --- editing: row commands into the cache, then one commit or rollback
    void btNovoGridDadosClick();
    void btEditarGridDadosClick();
    void btSalvarGridDadosClick();
    void btCancelarGridDadosClick();
    // Asks first; with rows chosen in multi-select deletes all of them, else the current.
    void btExcluirGridDadosClick();
    // Writes the cached edits in one transaction and recounts the rows. A failure rolls the
    // transaction back, keeps the cache and shows the data access error box.
    void btCommitGridDadosClick();
    void btRollbackGridDadosClick();
    void tbDadosAfterPost();
    void tbDadosAfterDelete();
    // Enables the controls for browsing or for a row being edited.
    void dsDadosStateChange();
    void dsDadosDataChange();
    void btCampoMemoClick();
    void btCampoImagemClick();
    // The ellipsis of a long-text or binary column: the memo editor or a picture file.
    void GridDadosEditButtonClick(int column);
    void MenuItem29Click(); // copy the selected cell's text
    void MenuItem210Click(); // paste into the selected cell
    void MenuItem211Click(); // set the selected cell to NULL
    void MenuItem37Click(); // fit the column widths to their contents
    void MenuItem38Click(); // every column 100 wide
    // The alternate row colour: the tab shows the grid's in its button, and a colour chosen
    // there goes to the grid.
    void AbaDadosShow();
    void btCorAternaLinhaColorChanged();
    // "Excluir Dados" of the tables list: empties the table at the list's current row. Inside
    // a transaction open on the session the rows go inside it, and the message says that only
    // its COMMIT makes that final.
    void MenuItem44Click(Dataset &mTabelas) override;

    // --- export and print of the rows
    // The rows the tab shows (the current page, the rows the filter lets through) to a file.
    void btExportarDadosClick();
    // Every row of the table at the tables list's current row, streamed from the server to
    // the file behind a progress window; an empty table does nothing.
    void MenuItem52Click(Dataset &mTabelas) override;
    // The grid's rows through the grid template, the table's name as the caption.
    void btImprimirDadosClick();

    // The grid column the cell commands act on (the current cell's, else the first).
    int selectedColumn() const;

    // The open table's rows, on `Conexao` (attached again after every connect).
    std::unique_ptr<Query> tbDados;

    // Runs when the grid's current column changes; empty while detached.
    std::function<void()> GridDadosOnColEnter;

    // The index in cbTabelas of its last table: every entry after it is a view (-1: no
    // table, every entry is a view).
    int UltimoIndiceTabela = -1;

    // Every column 100 wide instead of fitted to its contents.
    bool LargurasIguais = false;

    QToolBar *ToolBar13 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cbTabelas = nullptr; // tables, then views
    QLabel *Label3 = nullptr;
    QLineEdit *edFiltrar = nullptr;
    QToolButton *btAplicaFiltro = nullptr;
    QToolButton *btRemoveFiltro = nullptr;
    QToolButton *btExportarDados = nullptr;
    QToolButton *btImprimirDados = nullptr;

    QToolBar *ToolBar12 = nullptr;
    QToolButton *btAtualizaGridDados = nullptr;
    QToolButton *btNovoGridDados = nullptr;
    QToolButton *btEditarGridDados = nullptr;
    QToolButton *btSalvarGridDados = nullptr;
    QToolButton *btCancelarGridDados = nullptr;
    QToolButton *btExcluirGridDados = nullptr;
    QToolButton *btCommitGridDados = nullptr;
    QToolButton *btRollbackGridDados = nullptr;
    QToolButton *btCampoImagem = nullptr; // shows the picture side panel
    QToolButton *btCampoMemo = nullptr; // shows the long-text side panel
    QToolButton *btOrdemAsc = nullptr;
    QToolButton *btOrdemDesc = nullptr;
    QToolButton *btFechaConsulta = nullptr;
    ColorButton *btCorAternaLinha = nullptr; // the grid's alternate row colour

    DataGrid *GridDados = nullptr;

    // Row counter and paging; PainelLimite holds the controls that paging switches.
    QWidget *Panel20 = nullptr;
    QWidget *PainelLimite = nullptr;
    QLabel *LabelLT = nullptr;
    QLabel *lbLinhasTotal = nullptr;
    // Shown after a commit that wrote inside the transaction the user has open on the session,
    // for as long as that transaction stays open and the tab shows that table.
    QLabel *lbUserTransaction = nullptr;
    QCheckBox *cbLimitarRegistros = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *edLimiteReg = nullptr; // rows per page
    QLineEdit *edPaginaGridDados = nullptr; // page number
    QToolButton *btPaginaPrimeira = nullptr;
    QToolButton *btPaginaAnterior = nullptr;
    QToolButton *btPaginaProxima = nullptr;
    QToolButton *btPaginaUltima = nullptr;
    QToolButton *btIrParaPagina = nullptr;

    QWidget *navegaGridDados = nullptr; // first, prior, next, last
    QToolButton *GridDadosEditButton = nullptr; // the ellipsis over a long-text or blob cell
    QWidget *Panel11 = nullptr;
    QPlainTextEdit *mmCampoMemo = nullptr;
    QWidget *PainelImagem = nullptr;
    CellPictureLabel *imgCampoImagem = nullptr;

    QMenu *PopupDados = nullptr;
    QAction *MenuItem29 = nullptr; // Copiar
    QAction *MenuItem210 = nullptr; // Colar
    QAction *MenuItem211 = nullptr; // Definir Valor como NULL
    QAction *MenuItem209 = nullptr; // Atualizar
    QAction *MenuItem30 = nullptr; // Inserir
    QAction *MenuItem85 = nullptr; // Editar
    QAction *MenuItem84 = nullptr; // Salvar
    QAction *MenuItem88 = nullptr; // Cancelar
    QAction *MenuItem108 = nullptr; // Excluir
    QAction *MenuItem87 = nullptr; // Gravar Transação (Commit)
    QAction *MenuItem113 = nullptr; // Anular Transação (Rollback)
    QAction *MenuItem111 = nullptr; // Ver/Ocultar Campos Blob (Imagem)
    QAction *MenuItem112 = nullptr; // Ver/Ocultar Campos Memorando
    QAction *MenuItem115 = nullptr; // Ordem Assendente
    QAction *MenuItem116 = nullptr; // Ordem Descendente
    QAction *MenuItem207 = nullptr; // Exportar
    QAction *MenuItem208 = nullptr; // Imprimir
    QAction *MenuItem33 = nullptr; // Close Query
    QAction *MenuItem37 = nullptr; // Fit Columns Width
    QAction *MenuItem38 = nullptr; // Equal Width Columns

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *addToolButton(QToolBar *bar, const char *name, bool checkable = false);
    // Writes the cached edits to the server; false when they are still pending.
    bool commitPendingEdits();
    void buildEditing();
    // The tab's editing controls by their role, for the editing shared with the script pages.
    GridEditingControls editingControls() const;
    void applyEditingTexts();
    void openChosenObject();
    void setPaging(bool on);
    int rowsPerPage();
    int pageInEdit() const;
    void goToPage(int page);
    void sortBy(int column, const QString &direction);
    // Marks the grid title of the column the data query sorts by.
    void showSortIndicator();
    // Gives tbDados the object's first statement: Firebird's own for a table of a Firebird
    // database, GeraCruds()'s otherwise.
    void giveFirstStatement(const QString &object);
    // Closes tbDados, gives it sql and opens it again, the tab arranged around it.
    void reopenWith(const QString &sql);
    bool pagingKeyPress(QKeyEvent *event);
    void showTab();

    // Shows lbUserTransaction while it says the truth: the tab shows the object of the
    // database whose edits went into the user's transaction, and that transaction is still
    // open on the same session. Watched for as long as it is open, since the user ends it
    // elsewhere (a script page's COMMIT or ROLLBACK). When it ended by a rollback (or with the
    // session), the note says instead that the rows shown as written were undone, until the
    // tab reads the object again.
    void showUserTransactionNote();

    TextListModel *m_tableBoxEntries = nullptr; // cbTabelas's entries
    QString m_openObject; // the object tbDados shows; empty while closed
    // Where the last commit wrote inside the transaction the user had open.
    struct WrittenInsideTransaction
    {
        const Connection *connection = nullptr;
        quint64 transactionEnds = 0; // Connection::transactionEnds() right after the write
        quint64 transactionRollbacks = 0; // Connection::transactionRollbacks() then
        QString object;
        QString database;
    };
    std::optional<WrittenInsideTransaction> m_writtenInside;
    // Where the tab wrote inside a transaction that was rolled back since: the grid still
    // shows those rows as written until it reads them again, and says so.
    std::optional<WrittenInsideTransaction> m_rolledBackInside;
    // The grid's editing, over tbDados with the tab's controls; made last, gone first.
    std::unique_ptr<GridEditor> m_editor;

public:
    // Keeps GridDadosColEnter off while the returned guard lives; when it goes, the tab's own
    // handler is attached again, also after a disconnect meanwhile left it off.
    [[nodiscard]] ScopedUndo pauseColumnEnter();
    // The connection is going: the pressed side panels close through their buttons, the
    // filter, paging and counter go back to their first state, tbDados lets go of `Conexao`
    // and GridDadosOnColEnter stays off until a connect attaches it again.
    void resetForDisconnect();
    // The current database is about to change: the table closes and the box shows no choice.
    void resetForDatabaseChange();
    // The lists of a new connection or database were read: resetForLists(), then tbDados on
    // the current `Conexao`.
    void resetForLoadedLists();
};
