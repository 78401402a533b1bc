#pragma once

// The query builder's window: the database's tables, the diagram, and the pages of the chosen
// columns, the generated statement and its result.

#include <QDialog>
#include <QPointer>
#include <QRect>

#include "QueryModelFile.h"

class DataGrid;
class QAction;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TOQBArea;
class TOQBGrid;
class TOQBuilderDialog;
class TOQBEngine;

class TOQBForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOQBForm(TOQBuilderDialog *builderDialog, QWidget *parent = nullptr);

    TOQBuilderDialog *BuilderDialog = nullptr;
    TOQBArea *QBDiagram = nullptr;
    TOQBGrid *QBColumns = nullptr;

    QToolBar *QBBar = nullptr;
    QToolButton *btnDB = nullptr;
    QToolButton *btnNew = nullptr;
    QToolButton *btnOpen = nullptr;
    QToolButton *btnSave = nullptr;
    QToolButton *btnPages = nullptr;
    QToolButton *btnTables = nullptr;
    QToolButton *btnSQL = nullptr;
    QToolButton *btnResults = nullptr;
    QToolButton *btnSaveResults = nullptr;
    QToolButton *btnAbout = nullptr;
    QToolButton *btnOK = nullptr;
    QToolButton *btnCancel = nullptr;
    QListWidget *QBTables = nullptr;
    QSplitter *VSplitter = nullptr;
    QSplitter *HSplitter = nullptr;
    QTabWidget *Pages = nullptr;
    QWidget *TabColumns = nullptr;
    QWidget *TabSQL = nullptr;
    QWidget *TabResults = nullptr;
    QPlainTextEdit *MemoSQL = nullptr;
    DataGrid *ResDBGrid = nullptr;

    QMenu *mnuTbl = nullptr;
    QMenu *mnuFunc = nullptr;
    QMenu *mnuGroup = nullptr;
    QMenu *mnuSort = nullptr;
    QMenu *mnuShow = nullptr;
    QAction *Remove1 = nullptr;
    QAction *Nofunction1 = nullptr;
    QAction *Average1 = nullptr;
    QAction *Count1 = nullptr;
    QAction *Minimum1 = nullptr;
    QAction *Maximum1 = nullptr;
    QAction *Sum1 = nullptr;
    QAction *Group1 = nullptr;
    QAction *Sort1 = nullptr;
    QAction *Ascending1 = nullptr;
    QAction *Descending1 = nullptr;
    QAction *Show1 = nullptr;

    TOQBEngine *engine() const;

    void ShowDatabase();
    void ChangeDatabase();
    void ClearModel();
    // Generates the statement of the diagram and the grid into MemoSQL.
    void btnSQLClick();
    void btnResultsClick();
    void btnOKClick();
    void btnNewClick() { ClearModel(); }
    void btnTablesClick();
    void btnPagesClick();
    void btnAboutClick();
    // Writes the model to a file the user picks; reads one back in its place.
    void btnSaveClick();
    void btnOpenClick();

    // The menu a cell of the columns grid asks for, checked as the cell stands.
    QMenu *cellMenu(int row);

private:
    void FormCreate();
    void buildMenus();
    void showCellMenu(int row, QPoint globalPoint);
    void mnuFunctionClick(QAction *item);
    void mnuSortClick(QAction *item);
    void mnuGroupClick();
    void mnuShowClick();
    void mnuRemoveClick();
    bool statementMissing();
    QBModelFile modelFile() const;
    void applyModelFile(const QBModelFile &model);
    QRect onScreen(const QRect &saved) const;
};
