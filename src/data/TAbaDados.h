#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class DataGrid;
class Dataset;
class Query;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;

// The data tab of the main window: browses and edits the rows of one table or view of the
// current database. The catalogue lists and the connection code close and reset it whenever
// the connection, the database or a list changes, and rebuild its table box.
class TAbaDados : public QWidget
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
    // the tab to the front. Nothing happens for a closed or empty list.
    void MenuItem41Click(Dataset &mTabelas);
    void MenuItem124Click(Dataset &mVisoes);

    // Before an action that rebuilds tbDados: with cached edits pending, asks whether to
    // commit them (Yes), drop them (No) or stay (Cancel). True when the action may go on.
    bool confirmPendingEdits();

    // Follows the entered column with the side panels while one of them shows. Attached
    // to the grid as GridDadosOnColEnter; whoever reloads or resets the tab detaches it
    // meanwhile.
    void GridDadosColEnter();

    // Key handler of the filter box, also bound to the object lists' filter boxes: Enter
    // clicks btAplicaFiltro, which does nothing while no table is open; other keys do
    // nothing.
    void edFiltrarKeyDown(QKeyEvent *event);

    // The open table's rows, on `Conexao` (attached again after every connect).
    std::unique_ptr<Query> tbDados;

    // Runs when the grid's current column changes; empty while detached.
    std::function<void()> GridDadosOnColEnter;

    // The index in cbTabelas of its last table: every entry after it is a view (-1: no
    // table, every entry is a view).
    int UltimoIndiceTabela = -1;

    // Raised by the column editor after it added a column: the next opening then connects
    // the server connection afresh once instead of its usual reconnect.
    bool schemaChanged = false;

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

    DataGrid *GridDados = nullptr;

    // Row counter and paging; PainelLimite holds the controls that paging switches.
    QWidget *Panel20 = nullptr;
    QWidget *PainelLimite = nullptr;
    QLabel *LabelLT = nullptr;
    QLabel *lbLinhasTotal = nullptr;
    QCheckBox *cbLimitarRegistros = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *edLimiteReg = nullptr; // rows per page
    QLineEdit *edPaginaGridDados = nullptr; // page number
    QToolButton *btPaginaPrimeira = nullptr;
    QToolButton *btPaginaAnterior = nullptr;
    QToolButton *btPaginaProxima = nullptr;
    QToolButton *btPaginaUltima = nullptr;
    QToolButton *btIrParaPagina = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *addToolButton(QToolBar *bar, const char *name, bool checkable = false);
    // Writes the cached edits to the server; false when they are still pending.
    bool commitPendingEdits();
    void openChosenObject();
    void setPaging(bool on);
    int rowsPerPage();
    int pageInEdit() const;
    void goToPage(int page);
    void sortBy(int column, const QString &direction);
    // Closes tbDados, gives it sql and opens it again, the tab arranged around it.
    void reopenWith(const QString &sql);
    bool pagingKeyPress(QKeyEvent *event);
    void showTab();

    QString m_openObject; // the object tbDados shows; empty while closed
    QList<int> m_cellDelegateColumns; // the grid columns with a cell delegate of the tab
};
