#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class DataGrid;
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

    // Puts the tab into its no-table state after tbDados has been closed: its tool buttons
    // disabled, the picture and memo panels released, the grid's options back to the
    // design's. Raises nothing.
    void DepoisDeFecharTabelaDados();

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

    // Row counter and paging.
    QWidget *PainelLimite = nullptr;
    QLabel *LabelLT = nullptr;
    QLabel *lbLinhasTotal = nullptr;
    QCheckBox *cbLimitarRegistros = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *edLimiteReg = nullptr; // rows per page
    QLineEdit *edPaginaGridDados = nullptr; // page number

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *addToolButton(QToolBar *bar, const char *name, bool checkable = false);
};
