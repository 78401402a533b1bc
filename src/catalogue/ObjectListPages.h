#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DataGrid;
class Dataset;
class DefinitionPane;
class MemDataset;
class ObjectListMenus;
class QAction;
class QLabel;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;
class SqlHighlighter;
class TAbaDados;
class TableStructurePanel;
class ViewStructurePanel;
struct SqlFileDialogState;

// Follows a list dataset's current row: every change notice of the dataset (its current row
// moved, its rows reloaded or filtered) runs OnDataChange when a handler is attached. The
// handler is a plain member so that bulk work through the list can detach it (HandlerDetach)
// and call it once afterwards. A notice sent while the dataset's controls are disabled is
// not lost: re-enabling them sends one for the row the work ended on.
class ListDataSource : public QObject
{
    Q_OBJECT

public:
    ListDataSource(Dataset *dataset, QObject *parent);

    std::function<void()> OnDataChange;
};

// Whether a server of this version text (`VersaoDoServidor`: the version comment, " - ",
// the version) has scheduled events, which came with 5.1.6. A text without any version
// number counts as a server that has them.
bool serverHasEvents(const QString &versionText);

// The filter expression that keeps the rows whose column begins with the typed text
// (case-sensitive); the empty text for an empty one. E.g. ("nome", "O'B") gives
// "nome = 'O''B*'".
QString listFilterExpression(const QString &column, const QString &typed);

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
// The pages are inserted into the page control as they are created, after whatever it
// holds already; the never-shown pages of the other engines keep the page indexes.
class ObjectListPages : public QObject
{
    Q_OBJECT

public:
    // highlighter: the shared settings of the definition panes' highlighting (nullptr: the
    // data module's, when there is one).
    ObjectListPages(QTabWidget *pageControl, TAbaDados *dataTab, QObject *parent = nullptr,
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

    // Filter boxes: the list shows the rows whose name begins with the box's text.
    void edFiltrar5Change();
    void edFiltrar4Change();
    void edFiltrar3Change();
    void edFiltrar6Change();
    void edFiltrar7Change();
    void edFiltrar8Change();

    // Selection handlers: they keep the lower structure and definition panes on the list's
    // current row and read nothing while no such pane shows.
    void dsTabelasDataChange();
    void dsVisoesDataChange();
    void dsRotinasDataChange();
    void dsGatilhosDataChange();
    void dsEventosDataChange();

    // After close: a closed list has no selected rows.
    void mTabelasAfterClose();
    void mVisoesAfterClose();
    void mRotinasAfterClose();
    void mGatilhosAfterClose();
    void mEventosAfterClose();
    void mUsuariosAfterClose();

    // The menu buttons: a click on the button's body drops its menu down as the arrow does.
    void btMenuTabelasClick();
    void btMenuVisoesClick();
    void btMenuRotinasClick();
    void btMenuGatilhosClick();
    void btMenuEventosClick();
    void btMenuUsuariosClick();

    void AbaTabelasShow();
    void AbaGatilhosShow();

    // Show/hide the lower panes. Showing loads the pane for the current row (a server error
    // is reported and the pane shown with what was loaded); hiding empties it. While shown,
    // the button is pressed and its pop-up action checked and bold.
    void btVerOcultPropClick();
    void btVerOcultPropVisoesClick();
    void btVerOcultRotinaDDLClick();
    void btVerOcultGatilhoDDLClick();
    void btVerOcultEventoDDLClick();

    // Definition loaders of the routine, trigger and event panes: the current row's
    // definition (an event's wrapped at 70 columns where a break cannot change its
    // meaning); the empty text for an empty list; nothing for engines other than "mysql".
    void AtualizaDDLRotina();
    void AtualizaDDLGatilho();
    void AtualizaDDLEvento();

    // Pages in page-control order.
    QWidget *AbaTabelas = nullptr;
    QWidget *AbaVisoes = nullptr;
    QWidget *AbaRotinas = nullptr;
    QWidget *AbaGatilhos = nullptr;
    QWidget *AbaEventos = nullptr;
    QWidget *AbaOutrosPG = nullptr;
    QWidget *AbaOutrosFB = nullptr;
    QWidget *AbaUsuarios = nullptr;

    QToolBar *ToolBar11 = nullptr;
    QToolBar *ToolBar14 = nullptr;
    QToolBar *ToolBar10 = nullptr;
    QToolBar *triggersToolBar = nullptr;
    QToolBar *ToolBar16 = nullptr;
    QToolBar *ToolBar17 = nullptr;

    QToolButton *btAtualizaTabelas = nullptr;
    QToolButton *btAtualizaVisoes = nullptr;
    QToolButton *btAtualizaRotinas = nullptr;
    QToolButton *btAtualizarGatilhos = nullptr;
    QToolButton *btAtualizarEventos = nullptr;
    QToolButton *btAtualizarUsuarios = nullptr;

    // Edit and drop buttons of each kind: their actions come with the schema editing and
    // the users editor, and the buttons stay disabled until then. A double click on a row
    // presses the page's edit button.
    QToolButton *btEditarOpcoesTabela = nullptr;
    QToolButton *btExcluirTabela = nullptr;
    QToolButton *ToolButton29 = nullptr; // views
    QToolButton *ToolButton32 = nullptr;
    QToolButton *ToolButton24 = nullptr; // routines
    QToolButton *ToolButton25 = nullptr;
    QToolButton *ToolButton33 = nullptr; // triggers
    QToolButton *ToolButton35 = nullptr;
    QToolButton *ToolButton38 = nullptr; // events
    QToolButton *ToolButton39 = nullptr;
    QToolButton *ToolButton42 = nullptr; // users
    QToolButton *ToolButton43 = nullptr;

    // Show/hide buttons of the lower panes and the same actions for the lists' pop-up
    // menus.
    QToolButton *btVerOcultProp = nullptr;
    QToolButton *btVerOcultPropVisoes = nullptr;
    QToolButton *btVerOcultRotinaDDL = nullptr;
    QToolButton *btVerOcultGatilhoDDL = nullptr;
    QToolButton *btVerOcultEventoDDL = nullptr;
    QToolButton *btMenuTabelas = nullptr;
    QToolButton *btMenuVisoes = nullptr;
    QToolButton *btMenuRotinas = nullptr;
    QToolButton *btMenuGatilhos = nullptr;
    QToolButton *btMenuEventos = nullptr;
    QToolButton *btMenuUsuarios = nullptr;
    // The lists' pop-up menus, which the menu buttons drop down.
    ObjectListMenus *menus = nullptr;

    QAction *MenuItem42 = nullptr;
    QAction *MenuItem123 = nullptr;
    QAction *MenuItem144 = nullptr;
    QAction *MenuItem162 = nullptr;
    QAction *MenuItem179 = nullptr;

    // The lower panes and the splitters between them and the lists.
    QSplitter *DivideTabelaProp = nullptr;
    QSplitter *DivideVisoesProp = nullptr;
    QSplitter *DivideRotinaDDL = nullptr;
    QSplitter *DivideGatilhoDDL = nullptr;
    QSplitter *DivideEventoDDL = nullptr;
    TableStructurePanel *pgcPropTabela = nullptr;
    ViewStructurePanel *pgVisoesProp = nullptr;
    DefinitionPane *Panel19 = nullptr; // routines
    DefinitionPane *Panel22 = nullptr; // triggers
    DefinitionPane *Panel26 = nullptr; // events

    QLabel *Label21 = nullptr;
    QLabel *Label20 = nullptr;
    QLabel *Label19 = nullptr;
    QLabel *Label22 = nullptr;
    QLabel *Label23 = nullptr;
    QLabel *Label24 = nullptr;
    QLineEdit *edFiltrar5 = nullptr; // tables
    QLineEdit *edFiltrar4 = nullptr; // views
    QLineEdit *edFiltrar3 = nullptr; // routines
    QLineEdit *edFiltrar6 = nullptr; // triggers
    QLineEdit *edFiltrar7 = nullptr; // events
    QLineEdit *edFiltrar8 = nullptr; // users

    DataGrid *GridTabelas = nullptr;
    DataGrid *GridVisoes = nullptr;
    DataGrid *GridRotinas = nullptr;
    DataGrid *GridGatilhos = nullptr;
    DataGrid *GridEventos = nullptr;
    DataGrid *GridUsuarios = nullptr;

    // The data tab that "show data" and "empty table" act on.
    TAbaDados *dataTab() const { return m_dataTab; }

    std::unique_ptr<MemDataset> mTabelas;
    std::unique_ptr<MemDataset> mVisoes;
    std::unique_ptr<MemDataset> mRotinas;
    std::unique_ptr<MemDataset> mGatilhos;
    std::unique_ptr<MemDataset> mEventos;
    std::unique_ptr<MemDataset> mUsuarios;

    // The users list has a data source but nothing follows its row.
    ListDataSource *dsTabelas = nullptr;
    ListDataSource *dsVisoes = nullptr;
    ListDataSource *dsRotinas = nullptr;
    ListDataSource *dsGatilhos = nullptr;
    ListDataSource *dsEventos = nullptr;
    ListDataSource *dsUsuarios = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PageParts
    {
        QWidget *&page;
        QToolBar *&toolBar;
        QToolButton *&refresh;
        QLabel *&filterLabel;
        QLineEdit *&filterBox;
        DataGrid *&grid;
        std::unique_ptr<MemDataset> &list;
        ListDataSource *&source;
        QToolButton *&edit;
        QToolButton *&drop;
        QToolButton **showHide; // none on the users page
        QSplitter **splitter;
        QToolButton *&menuButton;
    };
    struct PageNames
    {
        const char *page, *toolBar, *refresh, *label, *box, *grid, *list, *source, *edit, *drop,
            *showHide, *splitter, *menuButton;
    };
    void buildPage(const PageParts &parts, const PageNames &names);
    QWidget *addEmptyPage(const char *pageName);
    void buildLowerPanes();
    QAction *toggleAction(const char *name, void (ObjectListPages::*handler)());
    void refreshWithRowKept(MemDataset &list, ListDataSource &source,
        void (ObjectListPages::*load)(), void (ObjectListPages::*loadPanes)(), bool views);
    void refreshDefinitionList(ListDataSource &source, void (ObjectListPages::*load)(),
        void (ObjectListPages::*loadPane)());
    void resetDataTab();
    void loadTableStructure();
    void loadViewStructure();
    void showTableProperties();
    void showViewProperties();
    void togglePane(QToolButton *button, QAction *item, QWidget *pane, QSplitter *splitter,
        int height, const std::function<void()> &load, const std::function<void()> &empty);

    std::unique_ptr<SqlFileDialogState> m_saveDialog;
    SqlHighlighter *m_highlighter;

    QTabWidget *m_pageControl;
    TAbaDados *m_dataTab;

public:
    // The connection is going: the six lists and the lower panes' definitions are emptied,
    // and a shown pane is hidden through its own button.
    void clearForDisconnect();
};
