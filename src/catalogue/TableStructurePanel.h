#pragma once

#include <QTabWidget>

#include <memory>

class DataGrid;
class DefinitionPane;
class MemDataset;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class SqlHighlighter;
struct SqlFileDialogState;

// The structure panel below the tables list: the selected table's columns, keys and
// foreign keys, all parsed from its CREATE TABLE text, and that text on the "DDL" page.
// The indexes, unique constraints and check constraints pages exist for the other
// engines and are never shown.
//
// Only the "mysql" engine family loads anything; for the others the loaders do nothing.
class TableStructurePanel : public QTabWidget
{
    Q_OBJECT

public:
    // tables: the list whose current row is the table shown.
    TableStructurePanel(MemDataset *tables, SqlFileDialogState *dialogState,
        SqlHighlighter *highlighter, QWidget *parent = nullptr);
    ~TableStructurePanel() override;

    void applyTexts();

    // Reads the current table's CREATE TABLE text into the "DDL" page and parses its
    // columns, keys and foreign keys into mCampos, mChaves and mChavesEstr. With no table
    // the text is emptied and the lists keep what they hold. Throws what the readers throw.
    void AtualizaDDLTabela();
    // Builds the three structure grids' columns anew from their lists and sizes them.
    void ConfGridsTabela();
    // Refresh entry points of the single structure lists: the whole structure comes from
    // AtualizaDDLTabela, which callers run after these, so they have nothing to do.
    void AtualizaCamposTabela() { }
    void AtualizaChavesTabela() { }
    void AtualizaChavesEstrangeirasTabela() { }
    void AtualizaValidadores() { }
    void AtualizaIndices() { }

    // Empties the panel: the structure lists closed without fields, the text cleared.
    void clearContents();

    // The pages' "refresh" buttons: read the whole structure again. Errors pass on.
    void btAtualizarCamposClick();
    void btAtualizarChavesClick();
    void ToolButton1Click();
    // Swap the current column of mCampos with the one above or below it, in the list only.
    void ToolButton41Click();
    void ToolButton49Click();
    // The "DDL" page came to the front: the shared highlighter takes the dialect of the
    // current engine family.
    void TabSheet8Show();

    QWidget *TabSheet4 = nullptr;
    QWidget *TabSheet5 = nullptr;
    QWidget *TabSheet6 = nullptr;
    QWidget *AbaIndices = nullptr;
    QWidget *AbaUnicos = nullptr;
    QWidget *AbaValidadores = nullptr;
    DefinitionPane *TabSheet8 = nullptr;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *btAtualizarCampos = nullptr;
    QToolButton *btNovoCampo = nullptr;
    QToolButton *btEditarCampo = nullptr;
    QToolButton *btExcluirCampos = nullptr;
    QToolButton *ToolButton41 = nullptr;
    QToolButton *ToolButton49 = nullptr;
    QToolBar *ToolBar3 = nullptr;
    QToolButton *btAtualizarChaves = nullptr;
    QToolButton *ToolButton2 = nullptr;
    QToolButton *ToolButton3 = nullptr;
    QToolButton *ToolButton4 = nullptr;
    QToolBar *ToolBar4 = nullptr;
    QToolButton *ToolButton1 = nullptr;
    QToolButton *ToolButton5 = nullptr;
    QToolButton *ToolButton6 = nullptr;
    QToolButton *ToolButton7 = nullptr;

    // The structure grids' pop-ups: new, refresh, edit and drop of the page.
    QMenu *PopupCampos = nullptr;
    QAction *MenuItem213 = nullptr;
    QAction *MenuItem241 = nullptr;
    QAction *MenuItem250 = nullptr;
    QAction *MenuItem251 = nullptr;
    QMenu *PopupChaves = nullptr;
    QAction *MenuItem252 = nullptr;
    QAction *MenuItem269 = nullptr;
    QAction *MenuItem271 = nullptr;
    QAction *MenuItem272 = nullptr;
    QMenu *PopupChavesEstr = nullptr;
    QAction *MenuItem273 = nullptr;
    QAction *MenuItem275 = nullptr;
    QAction *MenuItem277 = nullptr;
    QAction *MenuItem278 = nullptr;

    DataGrid *GridCamposTabela = nullptr;
    DataGrid *GridChaves = nullptr;
    DataGrid *GridChavesEstr = nullptr;
    DataGrid *GridIndices = nullptr;
    DataGrid *GridValidadores = nullptr;
    DataGrid *GridValidadores1 = nullptr;

    std::unique_ptr<MemDataset> mCampos;
    std::unique_ptr<MemDataset> mChaves;
    std::unique_ptr<MemDataset> mChavesEstr;
    std::unique_ptr<MemDataset> mIndices;
    std::unique_ptr<MemDataset> mValidadores;

private:
    void moveColumn(int step);

    MemDataset *m_tables;
};
