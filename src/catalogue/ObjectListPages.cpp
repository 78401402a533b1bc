/*
 * Builds the main window's six object lists (tables, views, routines, triggers, events, users),
 * each an ObjectListPage, and exposes their parts under the form's field names. The constructor
 * adds the pages to the page control with two empty pages before users, hides all but tables,
 * builds the lower panes and wires refresh buttons, filter-box key presses and each list's
 * row-change handler. A refresh goes through refreshWithRowKept (tables, views) or
 * refreshDefinitionList (routines, triggers, events): it remembers the current row and name,
 * detaches the row handler, reloads through an Atualiza loader, lands on the same object and
 * reloads the pane. Loaders and definitions act only when TipoBanco is mysqlFamily, and row
 * handlers reload a pane only while it is shown.
 */
#include "ObjectListPages.h"

#include "CatalogueGrids.h"
#include "DefinitionPane.h"
#include "ObjectListMenus.h"
#include "TableStructurePanel.h"
#include "ViewStructurePanel.h"
#include "uMetadadosMariaDB.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/DataTabLink.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlError.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/LongStep.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

namespace {

// The list's row has no definition to show while the list is empty.
void showDefinition(
    DefinitionPane *pane, const MemDataset &list, const std::function<QString()> &fetch)
{
    // An empty list clears the pane for any engine; other engines keep what the pane shows, and
    // fetch never reads a row of an empty list.
    if (list.isEmpty()) {
        pane->clear();
        return;
    }
    if (TipoBanco != mysqlFamily)
        return;
    pane->setText(fetch());
}

ObjectListPage *makePage(QTabWidget *pageControl, const ObjectListPage::Names &names,
    const char *nameColumn, QObject *parent)
{
    return new ObjectListPage(pageControl, names, QString::fromLatin1(nameColumn), parent);
}

} // namespace

// Example: "build 8.0 - 5.1.5" uses "5.1.5", (5,1,5) < (5,1,6), false; "10.3" gives (10,3,0),
// true. A text without " - " is taken whole.
bool serverHasEvents(const QString &versionText)
{
    // The version follows the comment; the comment itself may hold numbers.
    const qsizetype separator = versionText.lastIndexOf(QStringLiteral(" - "));
    const QString version = separator < 0 ? versionText : versionText.mid(separator + 3);
    static const QRegularExpression number(QStringLiteral("(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = number.match(version);
    // A text with no version number counts as a server with events.
    if (!match.hasMatch())
        return true;
    // A missing third part counts as 0; the tuples compare part by part.
    const auto found = std::make_tuple(match.captured(1).toInt(), match.captured(2).toInt(),
        match.captured(3).isEmpty() ? 0 : match.captured(3).toInt());
    return found >= std::make_tuple(5, 1, 6);
}

// The aliases read the pages' parts, so the page members must be initialised before them; the
// users page passes no pane, splitter or item names. Without a given highlighter, dm's is used, or
// none when dm is null.
ObjectListPages::ObjectListPages(
    QTabWidget *pageControl, DataTabLink *dataTab, QObject *parent, SqlHighlighter *highlighter)
    : QObject(parent)
    , tablesPage(makePage(pageControl,
          { "AbaTabelas", "ToolBar11", "btAtualizaTabelas", "Label21", "edFiltrar5", "GridTabelas",
              "mTabelas", "dsTabelas", "btEditarOpcoesTabela", "btExcluirTabela", "btVerOcultProp",
              "DivideTabelaProp", "MenuItem42", "btMenuTabelas" },
          "nome_tabela", this))
    , viewsPage(makePage(pageControl,
          { "AbaVisoes", "ToolBar14", "btAtualizaVisoes", "Label20", "edFiltrar4", "GridVisoes",
              "mVisoes", "dsVisoes", "ToolButton29", "ToolButton32", "btVerOcultPropVisoes",
              "DivideVisoesProp", "MenuItem123", "btMenuVisoes" },
          "nome_tabela", this))
    , routinesPage(makePage(pageControl,
          { "AbaRotinas", "ToolBar10", "btAtualizaRotinas", "Label19", "edFiltrar3", "GridRotinas",
              "mRotinas", "dsRotinas", "ToolButton24", "ToolButton25", "btVerOcultRotinaDDL",
              "DivideRotinaDDL", "MenuItem144", "btMenuRotinas" },
          "nome", this))
    , triggersPage(makePage(pageControl,
          { "AbaGatilhos", "triggersToolBar", "btAtualizarGatilhos", "Label22", "edFiltrar6",
              "GridGatilhos", "mGatilhos", "dsGatilhos", "ToolButton33", "ToolButton35",
              "btVerOcultGatilhoDDL", "DivideGatilhoDDL", "MenuItem162", "btMenuGatilhos" },
          "nome", this))
    , eventsPage(makePage(pageControl,
          { "AbaEventos", "ToolBar16", "btAtualizarEventos", "Label23", "edFiltrar7", "GridEventos",
              "mEventos", "dsEventos", "ToolButton38", "ToolButton39", "btVerOcultEventoDDL",
              "DivideEventoDDL", "MenuItem179", "btMenuEventos" },
          "nome", this))
    , usersPage(makePage(pageControl,
          { "AbaUsuarios", "ToolBar17", "btAtualizarUsuarios", "Label24", "edFiltrar8",
              "GridUsuarios", "mUsuarios", "dsUsuarios", "ToolButton42", "ToolButton43", nullptr,
              nullptr, nullptr, "btMenuUsuarios" },
          "nome", this))
    , AbaTabelas(tablesPage->page)
    , AbaVisoes(viewsPage->page)
    , AbaRotinas(routinesPage->page)
    , AbaGatilhos(triggersPage->page)
    , AbaEventos(eventsPage->page)
    , AbaUsuarios(usersPage->page)
    , ToolBar11(tablesPage->toolBar)
    , ToolBar14(viewsPage->toolBar)
    , ToolBar10(routinesPage->toolBar)
    , triggersToolBar(triggersPage->toolBar)
    , ToolBar16(eventsPage->toolBar)
    , ToolBar17(usersPage->toolBar)
    , btAtualizaTabelas(tablesPage->refreshButton)
    , btAtualizaVisoes(viewsPage->refreshButton)
    , btAtualizaRotinas(routinesPage->refreshButton)
    , btAtualizarGatilhos(triggersPage->refreshButton)
    , btAtualizarEventos(eventsPage->refreshButton)
    , btAtualizarUsuarios(usersPage->refreshButton)
    , btEditarOpcoesTabela(tablesPage->editButton)
    , btExcluirTabela(tablesPage->dropButton)
    , ToolButton29(viewsPage->editButton)
    , ToolButton32(viewsPage->dropButton)
    , ToolButton24(routinesPage->editButton)
    , ToolButton25(routinesPage->dropButton)
    , ToolButton33(triggersPage->editButton)
    , ToolButton35(triggersPage->dropButton)
    , ToolButton38(eventsPage->editButton)
    , ToolButton39(eventsPage->dropButton)
    , ToolButton42(usersPage->editButton)
    , ToolButton43(usersPage->dropButton)
    , btVerOcultProp(tablesPage->paneButton)
    , btVerOcultPropVisoes(viewsPage->paneButton)
    , btVerOcultRotinaDDL(routinesPage->paneButton)
    , btVerOcultGatilhoDDL(triggersPage->paneButton)
    , btVerOcultEventoDDL(eventsPage->paneButton)
    , btMenuTabelas(tablesPage->menuButton)
    , btMenuVisoes(viewsPage->menuButton)
    , btMenuRotinas(routinesPage->menuButton)
    , btMenuGatilhos(triggersPage->menuButton)
    , btMenuEventos(eventsPage->menuButton)
    , btMenuUsuarios(usersPage->menuButton)
    , MenuItem42(tablesPage->paneItem)
    , MenuItem123(viewsPage->paneItem)
    , MenuItem144(routinesPage->paneItem)
    , MenuItem162(triggersPage->paneItem)
    , MenuItem179(eventsPage->paneItem)
    , DivideTabelaProp(tablesPage->splitter)
    , DivideVisoesProp(viewsPage->splitter)
    , DivideRotinaDDL(routinesPage->splitter)
    , DivideGatilhoDDL(triggersPage->splitter)
    , DivideEventoDDL(eventsPage->splitter)
    , Label21(tablesPage->filterLabel)
    , Label20(viewsPage->filterLabel)
    , Label19(routinesPage->filterLabel)
    , Label22(triggersPage->filterLabel)
    , Label23(eventsPage->filterLabel)
    , Label24(usersPage->filterLabel)
    , edFiltrar5(tablesPage->filterBox)
    , edFiltrar4(viewsPage->filterBox)
    , edFiltrar3(routinesPage->filterBox)
    , edFiltrar6(triggersPage->filterBox)
    , edFiltrar7(eventsPage->filterBox)
    , edFiltrar8(usersPage->filterBox)
    , GridTabelas(tablesPage->grid)
    , GridVisoes(viewsPage->grid)
    , GridRotinas(routinesPage->grid)
    , GridGatilhos(triggersPage->grid)
    , GridEventos(eventsPage->grid)
    , GridUsuarios(usersPage->grid)
    , mTabelas(tablesPage->list)
    , mVisoes(viewsPage->list)
    , mRotinas(routinesPage->list)
    , mGatilhos(triggersPage->list)
    , mEventos(eventsPage->list)
    , mUsuarios(usersPage->list)
    , dsTabelas(tablesPage->source)
    , dsVisoes(viewsPage->source)
    , dsRotinas(routinesPage->source)
    , dsGatilhos(triggersPage->source)
    , dsEventos(eventsPage->source)
    , dsUsuarios(usersPage->source)
    , m_saveDialog(std::make_unique<SqlFileDialogState>())
    , m_highlighter(highlighter ? highlighter : (dm ? dm->SynSQLSyn1.get() : nullptr))
    , m_pageControl(pageControl)
    , m_dataTab(dataTab)
{
    setObjectName(QStringLiteral("objectLists"));
    // The tables list filters whether or not it is open; the others only while open.
    tablesPage->filtersClosedList = true;

    // Tabs are found by indexOf later, so no code here depends on their positions.
    for (ObjectListPage *list : { tablesPage, viewsPage, routinesPage, triggersPage, eventsPage })
        m_pageControl->addTab(list->page, QString());
    AbaOutrosPG = addEmptyPage("AbaOutrosPG");
    AbaOutrosFB = addEmptyPage("AbaOutrosFB");
    m_pageControl->addTab(AbaUsuarios, QString());
    // The panes go into splitters the pages have just made.
    buildLowerPanes();

    // Shown once the server's data is loaded; the other engines' pages never show.
    for (QWidget *page :
        { AbaVisoes, AbaRotinas, AbaGatilhos, AbaEventos, AbaOutrosPG, AbaOutrosFB, AbaUsuarios })
        m_pageControl->setTabVisible(m_pageControl->indexOf(page), false);

    // Each page's refresh slot; the loop also filters every filter box through this object, so
    // eventFilter sees its key presses.
    const std::pair<ObjectListPage *, void (ObjectListPages::*)()> refreshes[] = {
        { tablesPage, &ObjectListPages::btAtualizaTabelasClick },
        { viewsPage, &ObjectListPages::btAtualizaVisoesClick },
        { routinesPage, &ObjectListPages::btAtualizaRotinasClick },
        { triggersPage, &ObjectListPages::btAtualizarGatilhosClick },
        { eventsPage, &ObjectListPages::btAtualizarEventosClick },
        { usersPage, &ObjectListPages::btAtualizarUsuariosClick },
    };
    for (const auto &[list, handler] : refreshes) {
        connect(list->refreshButton, &QToolButton::clicked, this, handler);
        list->filterBox->installEventFilter(this);
    }

    // The users list gets no handler: it has no lower pane to follow.
    dsTabelas->OnDataChange = [this] { dsTabelasDataChange(); };
    dsVisoes->OnDataChange = [this] { dsVisoesDataChange(); };
    dsRotinas->OnDataChange = [this] { dsRotinasDataChange(); };
    dsGatilhos->OnDataChange = [this] { dsGatilhosDataChange(); };
    dsEventos->OnDataChange = [this] { dsEventosDataChange(); };

    // The tables list and the structure lists draw nothing while empty; the other lists
    // draw whenever a name cell is painted.
    const QStringList tableName { QStringLiteral("nome_tabela") };
    const QStringList name { QStringLiteral("nome") };
    showRowIcons(GridTabelas, tableName, true, CatalogueIcon::Table);
    showRowIcons(GridVisoes, tableName, false, CatalogueIcon::View);
    showRowIcons(GridRotinas, name, false, CatalogueIcon::Routine);
    showRowIcons(GridGatilhos, name, false, CatalogueIcon::Trigger);
    showRowIcons(GridEventos, name, false, CatalogueIcon::Event);
    showRowIcons(GridUsuarios, name, false, CatalogueIcon::User);
    // The tables list's double click shows the table's data, as its pop-up item does.
    connect(GridTabelas, &QAbstractItemView::doubleClicked, this,
        [this] { m_dataTab->MenuItem41Click(*mTabelas); });
    // On these grids a double click presses the edit button, which does nothing while it is
    // disabled.
    for (ObjectListPage *list : { viewsPage, routinesPage, triggersPage, eventsPage, usersPage })
        doubleClickPresses(list->grid, list->editButton);

    // Built last: it takes the whole object and its pages.
    menus = new ObjectListMenus(*this);

    // Their Show events refit the grids' columns in eventFilter.
    AbaTabelas->installEventFilter(this);
    AbaGatilhos->installEventFilter(this);
}

// The grids belong to the page control and may go before or after this object; a grid
// lets go of its dataset by itself when the dataset goes first.
ObjectListPages::~ObjectListPages() = default;

void ObjectListPages::buildLowerPanes()
{
    // Table and view panes take 259 pixels when shown, definition panes 280; each pane is created
    // in its page's splitter.
    pgcPropTabela = new TableStructurePanel(
        mTabelas.get(), m_saveDialog.get(), m_highlighter, DivideTabelaProp);
    tablesPage->setPane(
        pgcPropTabela, 259, [this] { showTableProperties(); },
        [this] { pgcPropTabela->clearContents(); });
    pgVisoesProp = new ViewStructurePanel(
        mVisoes.get(), m_saveDialog.get(), m_highlighter, DivideVisoesProp);
    viewsPage->setPane(
        pgVisoesProp, 259, [this] { showViewProperties(); },
        [this] { pgVisoesProp->clearContents(); });
    Panel19 = new DefinitionPane(
        { "ToolBar7", "ToolButton14", "ToolButton15", "ToolButton16", "SynMemoDDLRotinas",
            "PopupRotinasDDL", "MenuItem7", "MenuItem22", "MenuItem23" },
        m_saveDialog.get(), m_highlighter, DivideRotinaDDL);
    Panel19->setObjectName(QStringLiteral("Panel19"));
    routinesPage->setPane(
        Panel19, 280, [this] { AtualizaDDLRotina(); }, [this] { Panel19->clear(); });
    Panel22 = new DefinitionPane(
        { "ToolBar8", "ToolButton17", "ToolButton18", "ToolButton19", "SynMemoDDLGatilhos",
            "PopupGatilhosDDL", "MenuItem102", "MenuItem104", "MenuItem105" },
        m_saveDialog.get(), m_highlighter, DivideGatilhoDDL);
    Panel22->setObjectName(QStringLiteral("Panel22"));
    triggersPage->setPane(
        Panel22, 280, [this] { AtualizaDDLGatilho(); }, [this] { Panel22->clear(); });
    Panel26 = new DefinitionPane(
        { "ToolBar9", "ToolButton20", "ToolButton21", "ToolButton22", "SynMemoDDLEventos",
            "PopupEventosDDL", "MenuItem106", "MenuItem118", "MenuItem119" },
        m_saveDialog.get(), m_highlighter, DivideEventoDDL);
    Panel26->setObjectName(QStringLiteral("Panel26"));
    eventsPage->setPane(
        Panel26, 280, [this] { AtualizaDDLEvento(); }, [this] { Panel26->clear(); });
}

QWidget *ObjectListPages::addEmptyPage(const char *pageName)
{
    auto *page = new QWidget(m_pageControl);
    page->setObjectName(QString::fromLatin1(pageName));
    m_pageControl->addTab(page, QString());
    return page;
}

void ObjectListPages::applyTexts()
{
    // Text keys per page; a null pane key marks the users page, which has no pane button or item.
    struct PageTexts
    {
        ObjectListPage *list;
        const char16_t *tab, *edit, *drop, *pane;
    };
    const PageTexts pages[] = {
        { tablesPage, u"tabelas", u"editar_opcoes", u"excluir_tabelas", u"vo_propriedades" },
        { viewsPage, u"visoes", u"editar_visao", u"excluir_visao", u"vo_propriedades" },
        { routinesPage, u"rotinas", u"editar_rotina", u"excluir_rotinas", u"vo_ddl" },
        { triggersPage, u"gatilhos", u"editar_gatilho", u"excluir_gatilhos", u"vo_ddl" },
        { eventsPage, u"eventos", u"editar_evento", u"excluir_eventos", u"vo_ddl" },
        { usersPage, u"usuarios", u"editar_usuario", u"excluir_usuarios", nullptr },
    };
    for (const PageTexts &texts : pages) {
        ObjectListPage &list = *texts.list;
        m_pageControl->setTabText(
            m_pageControl->indexOf(list.page), textOf(QStringView(texts.tab)));
        list.refreshButton->setText(textOf(u"refrescar"));
        list.filterLabel->setText(textOf(u"filtrar"));
        list.editButton->setText(textOf(QStringView(texts.edit)));
        list.dropButton->setText(textOf(QStringView(texts.drop)));
        list.menuButton->setText(textOf(u"menu"));
        if (texts.pane) {
            list.paneButton->setText(textOf(QStringView(texts.pane)));
            list.paneItem->setText(textOf(QStringView(texts.pane)));
        }
    }
    // The menus and panes translate their own parts.
    menus->applyTexts();
    pgcPropTabela->applyTexts();
    pgVisoesProp->applyTexts();
    for (DefinitionPane *pane : { Panel19, Panel22, Panel26 })
        pane->applyTexts();
}

// ---------------------------------------------------------------- loaders

void ObjectListPages::AtualizaTabelas()
{
    // The filter is cleared before loading so old text does not hide new rows; for other engines
    // only this and the column fit happen.
    tablesPage->clearFilter();
    if (TipoBanco == mysqlFamily) {
        CarregaTabelas(Conexao->database(), GridTabelas, mTabelas.get());
        // The reader has just fitted the columns: the window repaints before the second
        // fitting, so that two fittings of a long list are not one long step.
        repaintNow();
    }
    fitColumnsWithIconRoom(GridTabelas);
}

void ObjectListPages::AtualizaVisoes()
{
    viewsPage->clearFilter();
    if (TipoBanco == mysqlFamily)
        CarregaVisoes(Conexao->database(), GridVisoes, mVisoes.get());
}

void ObjectListPages::AtualizaRotinas()
{
    routinesPage->clearFilter();
    if (TipoBanco == mysqlFamily)
        CarregaRotinas(Conexao->database(), GridRotinas, mRotinas.get());
}

void ObjectListPages::AtualizaGatilhos()
{
    triggersPage->clearFilter();
    if (TipoBanco == mysqlFamily) {
        CarregaGatilhos(Conexao->database(), GridGatilhos, mGatilhos.get());
        repaintNow(); // as for the tables
    }
    fitColumnsWithIconRoom(GridGatilhos);
}

void ObjectListPages::AtualizaEventos()
{
    // On a server older than 5.1.6 nothing happens, not even clearing the filter.
    if (!serverHasEvents(VersaoDoServidor))
        return;
    eventsPage->clearFilter();
    if (TipoBanco == mysqlFamily)
        CarregaEventos(Conexao->database(), GridEventos, mEventos.get());
}

void ObjectListPages::AtualizaUsuarios()
{
    usersPage->clearFilter();
    if (TipoBanco != mysqlFamily)
        return;
    // A server error here closes the list instead of reaching the caller.
    try {
        CarregaUsuarios(GridUsuarios, mUsuarios.get());
    } catch (const SqlError &) {
        // An account without rights on the user table simply sees no users.
        mUsuarios->close();
    }
}

// ---------------------------------------------------------------- refresh actions

void ObjectListPages::refreshWithRowKept(ObjectListPage &page, void (ObjectListPages::*load)(),
    void (ObjectListPages::*loadPanes)(), bool views, bool keepDataTab)
{
    MemDataset &list = *page.list;
    WaitCursor wait;
    // A negative row number skips the reselection below.
    const int remembered = list.recNo();
    // The object itself, else (renamed) its new name.
    const QStringList names
        = { page.currentName(), std::exchange(page.nameAfterReload, QString()) };
    // No repaint of the list until its row is back; the views keep the shape they were
    // told meanwhile.
    std::optional<ControlsDisabled> frozen(std::in_place, list);
    // Without detaching, the handler would reload the pane for each row the load passes through.
    HandlerDetach detach(page.source->OnDataChange);
    try {
        (this->*load)();
        // keepDataTab, used when tables were written elsewhere, only refills the data tab's table
        // box; other refreshes reset the data tab.
        if (keepDataTab)
            m_dataTab->refillTableBox();
        else
            resetDataTab();
        (this->*loadPanes)();
    } catch (const SqlError &error) {
        // Only the views refresh gives back the wait cursor before the box.
        if (views)
            wait.restore();
        showListServerError(error);
    }
    // The list is put back on its object even after a failed load.
    if (remembered >= 0)
        page.selectByName(names, remembered);
    // Attached before the controls come back: their one change notice runs it once, for
    // the row kept.
    detach.reattach();
    // Re-enabling sends one change notice, which runs the reattached handler for the row kept.
    frozen.reset();
    repaintNow();
}

void ObjectListPages::resetDataTab()
{
    m_dataTab->resetForLists();
}

void ObjectListPages::refreshDefinitionList(
    ObjectListPage &page, void (ObjectListPages::*load)(), void (ObjectListPages::*loadPane)())
{
    WaitCursor wait;
    HandlerDetach detach(page.source->OnDataChange);
    const int remembered = page.list->recNo();
    // The object itself, else (renamed) its new name.
    const QStringList names
        = { page.currentName(), std::exchange(page.nameAfterReload, QString()) };
    // Here the controls stay enabled; the pane is filled directly by loadPane once the list has
    // landed.
    try {
        (this->*load)();
        // The definition shown below is that of the object the list lands on.
        if (remembered >= 0)
            page.selectByName(names, remembered);
        (this->*loadPane)();
    } catch (const SqlError &error) {
        wait.restore();
        showListServerError(error);
    }
    // Given back on both paths before the repaint.
    wait.restore();
    repaintNow();
}

void ObjectListPages::loadTableStructure()
{
    // Runs after every table reload, shown pane or not, and loads indexes and validators for all
    // engines; unlike showTableProperties it leaves the grids' setup alone.
    pgcPropTabela->AtualizaCamposTabela();
    pgcPropTabela->AtualizaChavesTabela();
    pgcPropTabela->AtualizaChavesEstrangeirasTabela();
    pgcPropTabela->AtualizaIndices();
    pgcPropTabela->AtualizaValidadores();
    pgcPropTabela->AtualizaDDLTabela();
}

void ObjectListPages::loadViewStructure()
{
    // A hidden views pane is not loaded.
    if (pgVisoesProp->isHidden())
        return;
    showViewProperties();
}

void ObjectListPages::showTableProperties()
{
    pgcPropTabela->AtualizaCamposTabela();
    pgcPropTabela->AtualizaChavesTabela();
    pgcPropTabela->AtualizaChavesEstrangeirasTabela();
    // Validators load only for engines other than mysqlFamily; indexes are not loaded here.
    if (TipoBanco != mysqlFamily)
        pgcPropTabela->AtualizaValidadores();
    pgcPropTabela->AtualizaDDLTabela();
    pgcPropTabela->ConfGridsTabela();
}

void ObjectListPages::showViewProperties()
{
    pgVisoesProp->AtualizaCamposVisao();
    pgVisoesProp->AtualizaDDLView();
}

void ObjectListPages::btAtualizaTabelasClick()
{
    // The refresh closes the data tab's query: its cached edits are never dropped unasked.
    if (!m_dataTab->confirmPendingEdits()) {
        // A declined refresh drops the rename's name so it cannot steer a later reload.
        tablesPage->nameAfterReload.clear();
        return;
    }
    refreshWithRowKept(*tablesPage, &ObjectListPages::AtualizaTabelas,
        &ObjectListPages::loadTableStructure, false);
}

void ObjectListPages::tablesWrittenElsewhere()
{
    // The same reload without asking about pending edits, keeping the data tab.
    refreshWithRowKept(*tablesPage, &ObjectListPages::AtualizaTabelas,
        &ObjectListPages::loadTableStructure, false, true);
}

void ObjectListPages::btAtualizaVisoesClick()
{
    if (!m_dataTab->confirmPendingEdits()) {
        viewsPage->nameAfterReload.clear();
        return;
    }
    refreshWithRowKept(
        *viewsPage, &ObjectListPages::AtualizaVisoes, &ObjectListPages::loadViewStructure, true);
}

void ObjectListPages::btAtualizaRotinasClick()
{
    refreshDefinitionList(
        *routinesPage, &ObjectListPages::AtualizaRotinas, &ObjectListPages::AtualizaDDLRotina);
}

void ObjectListPages::btAtualizarGatilhosClick()
{
    refreshDefinitionList(
        *triggersPage, &ObjectListPages::AtualizaGatilhos, &ObjectListPages::AtualizaDDLGatilho);
}

void ObjectListPages::btAtualizarEventosClick()
{
    refreshDefinitionList(
        *eventsPage, &ObjectListPages::AtualizaEventos, &ObjectListPages::AtualizaDDLEvento);
}

void ObjectListPages::btAtualizarUsuariosClick()
{
    // The users list keeps no row and has no pane.
    WaitCursor wait;
    try {
        AtualizaUsuarios();
    } catch (const SqlError &error) {
        wait.restore();
        showListServerError(error);
    }
}

// ---------------------------------------------------------------- selection handlers

void ObjectListPages::dsTabelasDataChange()
{
    // While the pane is hidden, row moves cost no server round trip.
    if (pgcPropTabela->isHidden())
        return;
    WaitCursor wait;
    try {
        showTableProperties();
    } catch (const SqlError &error) {
        wait.restore();
        showListServerError(error);
    }
}

void ObjectListPages::dsVisoesDataChange()
{
    if (pgVisoesProp->isHidden())
        return;
    WaitCursor wait;
    try {
        showViewProperties();
    } catch (const SqlError &error) {
        wait.restore();
        showListServerError(error);
    }
}

void ObjectListPages::dsRotinasDataChange()
{
    if (!Panel19->isHidden())
        AtualizaDDLRotina();
}

void ObjectListPages::dsGatilhosDataChange()
{
    if (!Panel22->isHidden())
        AtualizaDDLGatilho();
}

void ObjectListPages::dsEventosDataChange()
{
    if (!Panel26->isHidden())
        AtualizaDDLEvento();
}

// ---------------------------------------------------------------- definition loaders

void ObjectListPages::AtualizaDDLRotina()
{
    showDefinition(Panel19, *mRotinas, [this] {
        // The routine's tipo column goes with its name.
        return ObtemDDLRotina(mRotinas->asString(u"nome"), mRotinas->asString(u"tipo"));
    });
}

void ObjectListPages::AtualizaDDLGatilho()
{
    showDefinition(
        Panel22, *mGatilhos, [this] { return ObtemDDLGatilho(mGatilhos->asString(u"nome")); });
}

void ObjectListPages::AtualizaDDLEvento()
{
    // Only the event's definition goes through wrapDefinitionText.
    showDefinition(Panel26, *mEventos,
        [this] { return wrapDefinitionText(ObtemDDLEvento(mEventos->asString(u"nome"))); });
}

// ---------------------------------------------------------------- show/hide panes

void ObjectListPages::btVerOcultPropClick()
{
    // The same toggle the pane button and pop-up item run.
    tablesPage->togglePane();
}

// ---------------------------------------------------------------- pages shown

void ObjectListPages::AbaTabelasShow()
{
    fitColumnsWithIconRoom(GridTabelas);
}

void ObjectListPages::AbaGatilhosShow()
{
    fitColumnsWithIconRoom(GridGatilhos);
}

bool ObjectListPages::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        // Refits the columns each time the page is shown.
        if (watched == AbaTabelas)
            AbaTabelasShow();
        else if (watched == AbaGatilhos)
            AbaGatilhosShow();
    } else if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        // Enter in a list's filter box re-applies the data tab's own filter; the list's
        // filter follows every keystroke and has no apply step.
        m_dataTab->edFiltrarKeyDown(static_cast<QKeyEvent *>(event));
    }
    return QObject::eventFilter(watched, event);
}

void ObjectListPages::clearForDisconnect()
{
    // The lists are emptied before the panes, so nothing reloads them from old rows.
    for (MemDataset *list : { mVisoes.get(), mTabelas.get(), mRotinas.get(), mGatilhos.get(),
             mEventos.get(), mUsuarios.get() })
        list->clear();
    // TabSheet2 and TabSheet8 are the definition panes inside the view and table structure panels.
    for (DefinitionPane *pane :
        { Panel19, Panel22, pgVisoesProp->TabSheet2, Panel26, pgcPropTabela->TabSheet8 })
        pane->clear();
    for (QToolButton *toggle : { btVerOcultProp, btVerOcultPropVisoes, btVerOcultRotinaDDL,
             btVerOcultGatilhoDDL, btVerOcultEventoDDL }) {
        // Only a shown pane is toggled; a click on an unpressed button would show and load the
        // pane.
        if (toggle->isCheckable() && toggle->isChecked()) {
            toggle->click();
            // Left unpressed whatever the click did.
            toggle->setChecked(false);
        }
    }
}
