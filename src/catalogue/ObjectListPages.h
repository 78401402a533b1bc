#pragma once

#include "ObjectListPage.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DefinitionPane;
class ObjectListMenus;
class SqlHighlighter;
class DataTabLink;
class TableStructurePanel;
class ViewStructurePanel;
struct SqlFileDialogState;

// Whether a server of this version text (`VersaoDoServidor`: the version comment, " - ",
// the version) has scheduled events, which came with 5.1.6. A text without any version
// number counts as a server that has them.
bool serverHasEvents(const QString &versionText);

// The main window's six object lists: the current database's tables, views, routines,
// triggers and events, and the server's users, one page each in the page control, with
// their tool bars, filter boxes, grids and list datasets, the loaders that fill them
// through the catalogue readers, and the refresh actions that other windows click in code
// after they have changed the schema or the users.
//
// Below the lists of tables and views a structure panel, below those of routines, triggers
// and events a definition pane, each hidden until its show/hide button (or the same
// action in the list's pop-up menu) shows it. While shown it follows the list's current
// row, reading the server once per row chosen; hidden, it reads nothing and holds nothing.
//
// Each list is an ObjectListPage; the members named after the components reach into them.
// The pages are inserted into the page control as they are created, after whatever it
// holds already; the never-shown pages of the other engines keep the page indexes.
class ObjectListPages : public QObject
{
    Q_OBJECT

public:
    // highlighter: the shared settings of the definition panes' highlighting (nullptr: the
    // data module's, when there is one).
    ObjectListPages(QTabWidget *pageControl, DataTabLink *dataTab, QObject *parent = nullptr,
        SqlHighlighter *highlighter = nullptr);
    ~ObjectListPages() override;

    // Puts the current language's texts on the pages.
    void applyTexts();

    // Loaders: each empties its list's filter and filter box, then reads the list from the
    // server when the engine family is "mysql" (other families keep the rows they had).
    void AtualizaTabelas();
    void AtualizaVisoes();
    void AtualizaRotinas();
    void AtualizaGatilhos();
    // Touches nothing on a server older than 5.1.6, which has no events.
    void AtualizaEventos();
    // A server error of its reader leaves the users list closed, without a message.
    void AtualizaUsuarios();

    // Refresh actions: the list is reloaded, the current row kept (or the last row taken
    // when the list got shorter) and the row's handler runs once afterwards; the table and
    // view refreshes also rebuild the data tab's table box. A server error shows the error
    // box and leaves the list as the reader left it.
    void btAtualizaTabelasClick();
    void btAtualizaVisoesClick();
    void btAtualizaRotinasClick();
    void btAtualizarGatilhosClick();
    void btAtualizarEventosClick();
    void btAtualizarUsuariosClick();
    // Tables written outside the lists (the multi-table window): the tables list and the data
    // tab's table box read them like the refresh does, but the object open in the data tab
    // stays open with its edits.
    void tablesWrittenElsewhere();

    // The filter boxes, the menu buttons, the show/hide buttons of the lower panes and a
    // closed list's selection are each list's own (ObjectListPage).

    // Shows or hides the tables list's structure panel, as its button does. Showing loads the
    // pane for the current row (a server error is reported and the pane shown with what was
    // loaded); hiding empties it. While shown, the button is pressed and its pop-up action
    // checked and bold.
    void btVerOcultPropClick();

    // The six lists in page-control order, each owning its page's components; the members
    // below are the names the program knows those components by.
    ObjectListPage *const tablesPage;
    ObjectListPage *const viewsPage;
    ObjectListPage *const routinesPage;
    ObjectListPage *const triggersPage;
    ObjectListPage *const eventsPage;
    ObjectListPage *const usersPage;

    // Pages in page-control order.
    QWidget *&AbaTabelas;
    QWidget *&AbaVisoes;
    QWidget *&AbaRotinas;
    QWidget *&AbaGatilhos;
    QWidget *&AbaEventos;
    QWidget *AbaOutrosPG = nullptr;
    QWidget *AbaOutrosFB = nullptr;
    QWidget *&AbaUsuarios;

    QToolBar *&ToolBar11;
    QToolBar *&ToolBar14;
    QToolBar *&ToolBar10;
    QToolBar *&triggersToolBar;
    QToolBar *&ToolBar16;
    QToolBar *&ToolBar17;

    QToolButton *&btAtualizaTabelas;
    QToolButton *&btAtualizaVisoes;
    QToolButton *&btAtualizaRotinas;
    QToolButton *&btAtualizarGatilhos;
    QToolButton *&btAtualizarEventos;
    QToolButton *&btAtualizarUsuarios;

    // Edit and drop buttons of each kind: disabled until the frame attaches the dialog
    // behind one (the table options). A double click on a row presses the page's edit
    // button.
    QToolButton *&btEditarOpcoesTabela;
    QToolButton *&btExcluirTabela;
    QToolButton *&ToolButton29; // views
    QToolButton *&ToolButton32;
    QToolButton *&ToolButton24; // routines
    QToolButton *&ToolButton25;
    QToolButton *&ToolButton33; // triggers
    QToolButton *&ToolButton35;
    QToolButton *&ToolButton38; // events
    QToolButton *&ToolButton39;
    QToolButton *&ToolButton42; // users
    QToolButton *&ToolButton43;

    // Show/hide buttons of the lower panes and the same actions for the lists' pop-up
    // menus.
    QToolButton *&btVerOcultProp;
    QToolButton *&btVerOcultPropVisoes;
    QToolButton *&btVerOcultRotinaDDL;
    QToolButton *&btVerOcultGatilhoDDL;
    QToolButton *&btVerOcultEventoDDL;
    QToolButton *&btMenuTabelas;
    QToolButton *&btMenuVisoes;
    QToolButton *&btMenuRotinas;
    QToolButton *&btMenuGatilhos;
    QToolButton *&btMenuEventos;
    QToolButton *&btMenuUsuarios;
    // The lists' pop-up menus, which the menu buttons drop down.
    ObjectListMenus *menus = nullptr;

    QAction *&MenuItem42;
    QAction *&MenuItem123;
    QAction *&MenuItem144;
    QAction *&MenuItem162;
    QAction *&MenuItem179;

    // The lower panes and the splitters between them and the lists.
    QSplitter *&DivideTabelaProp;
    QSplitter *&DivideVisoesProp;
    QSplitter *&DivideRotinaDDL;
    QSplitter *&DivideGatilhoDDL;
    QSplitter *&DivideEventoDDL;
    TableStructurePanel *pgcPropTabela = nullptr;
    ViewStructurePanel *pgVisoesProp = nullptr;
    DefinitionPane *Panel19 = nullptr; // routines
    DefinitionPane *Panel22 = nullptr; // triggers
    DefinitionPane *Panel26 = nullptr; // events

    QLabel *&Label21;
    QLabel *&Label20;
    QLabel *&Label19;
    QLabel *&Label22;
    QLabel *&Label23;
    QLabel *&Label24;
    QLineEdit *&edFiltrar5; // tables
    QLineEdit *&edFiltrar4; // views
    QLineEdit *&edFiltrar3; // routines
    QLineEdit *&edFiltrar6; // triggers
    QLineEdit *&edFiltrar7; // events
    QLineEdit *&edFiltrar8; // users

    DataGrid *&GridTabelas;
    DataGrid *&GridVisoes;
    DataGrid *&GridRotinas;
    DataGrid *&GridGatilhos;
    DataGrid *&GridEventos;
    DataGrid *&GridUsuarios;

    // The data tab that "show data" and "empty table" act on.
    DataTabLink *dataTab() const { return m_dataTab; }

    std::unique_ptr<MemDataset> &mTabelas;
    std::unique_ptr<MemDataset> &mVisoes;
    std::unique_ptr<MemDataset> &mRotinas;
    std::unique_ptr<MemDataset> &mGatilhos;
    std::unique_ptr<MemDataset> &mEventos;
    std::unique_ptr<MemDataset> &mUsuarios;

    // The users list has a data source but nothing follows its row.
    ListDataSource *&dsTabelas;
    ListDataSource *&dsVisoes;
    ListDataSource *&dsRotinas;
    ListDataSource *&dsGatilhos;
    ListDataSource *&dsEventos;
    ListDataSource *&dsUsuarios;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Selection handlers: they keep the lower structure and definition panes on the list's
    // current row and read nothing while no such pane shows.
    void dsTabelasDataChange();
    void dsVisoesDataChange();
    void dsRotinasDataChange();
    void dsGatilhosDataChange();
    void dsEventosDataChange();

    // Definition loaders of the routine, trigger and event panes: the current row's
    // definition (an event's wrapped at 70 columns where a break cannot change its
    // meaning); the empty text for an empty list; nothing for engines other than "mysql".
    void AtualizaDDLRotina();
    void AtualizaDDLGatilho();
    void AtualizaDDLEvento();

    // The columns of the tables and triggers lists are fitted again whenever their page shows.
    void AbaTabelasShow();
    void AbaGatilhosShow();

    QWidget *addEmptyPage(const char *pageName);
    void buildLowerPanes();
    void refreshWithRowKept(ObjectListPage &list, void (ObjectListPages::*load)(),
        void (ObjectListPages::*loadPanes)(), bool views, bool keepDataTab = false);
    void refreshDefinitionList(
        ObjectListPage &list, void (ObjectListPages::*load)(), void (ObjectListPages::*loadPane)());
    void resetDataTab();
    void loadTableStructure();
    void loadViewStructure();
    void showTableProperties();
    void showViewProperties();

    std::unique_ptr<SqlFileDialogState> m_saveDialog;
    SqlHighlighter *m_highlighter;

    QTabWidget *m_pageControl;
    DataTabLink *m_dataTab;

public:
    // The connection is going: the six lists and the lower panes' definitions are emptied,
    // and a shown pane is hidden through its own button.
    void clearForDisconnect();
};
