#pragma once

#include <QTabWidget>

#include <memory>

class DataGrid;
class DefinitionPane;
class MemDataset;
class SqlHighlighter;
struct SqlFileDialogState;

// The structure panel below the views list: the selected view's columns and its
// definition text. Only the "mysql" engine family loads anything.
class ViewStructurePanel : public QTabWidget
{
    Q_OBJECT

public:
    // views: the list whose current row is the view shown.
    ViewStructurePanel(MemDataset *views, SqlFileDialogState *dialogState,
        SqlHighlighter *highlighter, QWidget *parent = nullptr);
    ~ViewStructurePanel() override;

    void applyTexts();

    // The current view's columns into mCampVisoes. Errors pass on.
    void AtualizaCamposVisao();
    // The current view's definition into the "DDL" page; emptied when there is no view.
    void AtualizaDDLView();
    // Empties the panel: the column list closed without fields, the text cleared.
    void clearContents();

    QWidget *TabSheet1 = nullptr;
    DefinitionPane *TabSheet2 = nullptr;
    DataGrid *GridCamposVisoes = nullptr;
    std::unique_ptr<MemDataset> mCampVisoes;

private:
    MemDataset *m_views;
};
