#include "ObjectListPages.h"

#include "CatalogueGrids.h"
#include "DefinitionPane.h"
#include "ObjectListMenus.h"
#include "TableStructurePanel.h"
#include "ViewStructurePanel.h"
#include "uMetadadosMariaDB.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "data/TAbaDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

const QString mysqlFamily = QStringLiteral("mysql");

void showServerError(const SqlError &error)
{
    Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
}

void filterOpenList(MemDataset &list, const QString &column, const QLineEdit *box)
{
    if (list.isActive())
        list.setFilter(listFilterExpression(column, box->text()));
}

// The list's row has no definition to show while the list is empty.
void showDefinition(
    DefinitionPane *pane, const MemDataset &list, const std::function<QString()> &fetch)
{
    if (list.isEmpty()) {
        pane->clear();
        return;
    }
    if (TipoBanco != mysqlFamily)
        return;
    pane->setText(fetch());
}

} // namespace

ListDataSource::ListDataSource(Dataset *dataset, QObject *parent)
    : QObject(parent)
{
    connect(dataset, &Dataset::currentRowChanged, this, [this] {
        if (OnDataChange)
            OnDataChange();
    });
}

bool serverHasEvents(const QString &versionText)
{
    // The version follows the comment; the comment itself may hold numbers.
    const qsizetype separator = versionText.lastIndexOf(QStringLiteral(" - "));
    const QString version = separator < 0 ? versionText : versionText.mid(separator + 3);
    static const QRegularExpression number(QStringLiteral("(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = number.match(version);
    if (!match.hasMatch())
        return true;
    const auto found = std::make_tuple(match.captured(1).toInt(), match.captured(2).toInt(),
        match.captured(3).isEmpty() ? 0 : match.captured(3).toInt());
    return found >= std::make_tuple(5, 1, 6);
}

QString listFilterExpression(const QString &column, const QString &typed)
{
    if (typed.isEmpty())
        return {};
    QString pattern = typed + QLatin1Char('*');
    pattern.replace(QLatin1Char('\''), QStringLiteral("''"));
    return column + QStringLiteral(" = '") + pattern + QLatin1Char('\'');
}

ObjectListPages::ObjectListPages(
    QTabWidget *pageControl, TAbaDados *dataTab, QObject *parent, SqlHighlighter *highlighter)
    : QObject(parent)
    , m_saveDialog(std::make_unique<SqlFileDialogState>())
    , m_highlighter(highlighter ? highlighter : (dm ? dm->SynSQLSyn1.get() : nullptr))
    , m_pageControl(pageControl)
    , m_dataTab(dataTab)
{
    setObjectName(QStringLiteral("objectLists"));

    buildPage({ AbaTabelas, ToolBar11, btAtualizaTabelas, Label21, edFiltrar5, GridTabelas,
                  mTabelas, dsTabelas, btEditarOpcoesTabela, btExcluirTabela, &btVerOcultProp,
                  &DivideTabelaProp, btMenuTabelas },
        { "AbaTabelas", "ToolBar11", "btAtualizaTabelas", "Label21", "edFiltrar5", "GridTabelas",
            "mTabelas", "dsTabelas", "btEditarOpcoesTabela", "btExcluirTabela", "btVerOcultProp",
            "DivideTabelaProp", "btMenuTabelas" });
    buildPage({ AbaVisoes, ToolBar14, btAtualizaVisoes, Label20, edFiltrar4, GridVisoes, mVisoes,
                  dsVisoes, ToolButton29, ToolButton32, &btVerOcultPropVisoes, &DivideVisoesProp,
                  btMenuVisoes },
        { "AbaVisoes", "ToolBar14", "btAtualizaVisoes", "Label20", "edFiltrar4", "GridVisoes",
            "mVisoes", "dsVisoes", "ToolButton29", "ToolButton32", "btVerOcultPropVisoes",
            "DivideVisoesProp", "btMenuVisoes" });
    buildPage({ AbaRotinas, ToolBar10, btAtualizaRotinas, Label19, edFiltrar3, GridRotinas,
                  mRotinas, dsRotinas, ToolButton24, ToolButton25, &btVerOcultRotinaDDL,
                  &DivideRotinaDDL, btMenuRotinas },
        { "AbaRotinas", "ToolBar10", "btAtualizaRotinas", "Label19", "edFiltrar3", "GridRotinas",
            "mRotinas", "dsRotinas", "ToolButton24", "ToolButton25", "btVerOcultRotinaDDL",
            "DivideRotinaDDL", "btMenuRotinas" });
    buildPage({ AbaGatilhos, triggersToolBar, btAtualizarGatilhos, Label22, edFiltrar6,
                  GridGatilhos, mGatilhos, dsGatilhos, ToolButton33, ToolButton35,
                  &btVerOcultGatilhoDDL, &DivideGatilhoDDL, btMenuGatilhos },
        { "AbaGatilhos", "triggersToolBar", "btAtualizarGatilhos", "Label22", "edFiltrar6",
            "GridGatilhos", "mGatilhos", "dsGatilhos", "ToolButton33", "ToolButton35",
            "btVerOcultGatilhoDDL", "DivideGatilhoDDL", "btMenuGatilhos" });
    buildPage({ AbaEventos, ToolBar16, btAtualizarEventos, Label23, edFiltrar7, GridEventos,
                  mEventos, dsEventos, ToolButton38, ToolButton39, &btVerOcultEventoDDL,
                  &DivideEventoDDL, btMenuEventos },
        { "AbaEventos", "ToolBar16", "btAtualizarEventos", "Label23", "edFiltrar7", "GridEventos",
            "mEventos", "dsEventos", "ToolButton38", "ToolButton39", "btVerOcultEventoDDL",
            "DivideEventoDDL", "btMenuEventos" });
    AbaOutrosPG = addEmptyPage("AbaOutrosPG");
    AbaOutrosFB = addEmptyPage("AbaOutrosFB");
    buildPage(
        { AbaUsuarios, ToolBar17, btAtualizarUsuarios, Label24, edFiltrar8, GridUsuarios, mUsuarios,
            dsUsuarios, ToolButton42, ToolButton43, nullptr, nullptr, btMenuUsuarios },
        { "AbaUsuarios", "ToolBar17", "btAtualizarUsuarios", "Label24", "edFiltrar8",
            "GridUsuarios", "mUsuarios", "dsUsuarios", "ToolButton42", "ToolButton43", nullptr,
            nullptr, "btMenuUsuarios" });
    buildLowerPanes();

    // Shown once the server's data is loaded; the other engines' pages never show.
    for (QWidget *page :
        { AbaVisoes, AbaRotinas, AbaGatilhos, AbaEventos, AbaOutrosPG, AbaOutrosFB, AbaUsuarios })
        m_pageControl->setTabVisible(m_pageControl->indexOf(page), false);

    connect(
        btAtualizaTabelas, &QToolButton::clicked, this, &ObjectListPages::btAtualizaTabelasClick);
    connect(btAtualizaVisoes, &QToolButton::clicked, this, &ObjectListPages::btAtualizaVisoesClick);
    connect(
        btAtualizaRotinas, &QToolButton::clicked, this, &ObjectListPages::btAtualizaRotinasClick);
    connect(btAtualizarGatilhos, &QToolButton::clicked, this,
        &ObjectListPages::btAtualizarGatilhosClick);
    connect(
        btAtualizarEventos, &QToolButton::clicked, this, &ObjectListPages::btAtualizarEventosClick);
    connect(btAtualizarUsuarios, &QToolButton::clicked, this,
        &ObjectListPages::btAtualizarUsuariosClick);

    connect(btVerOcultProp, &QToolButton::clicked, this, &ObjectListPages::btVerOcultPropClick);
    connect(btVerOcultPropVisoes, &QToolButton::clicked, this,
        &ObjectListPages::btVerOcultPropVisoesClick);
    connect(btVerOcultRotinaDDL, &QToolButton::clicked, this,
        &ObjectListPages::btVerOcultRotinaDDLClick);
    connect(btVerOcultGatilhoDDL, &QToolButton::clicked, this,
        &ObjectListPages::btVerOcultGatilhoDDLClick);
    connect(btVerOcultEventoDDL, &QToolButton::clicked, this,
        &ObjectListPages::btVerOcultEventoDDLClick);
    MenuItem42 = toggleAction("MenuItem42", &ObjectListPages::btVerOcultPropClick);
    MenuItem123 = toggleAction("MenuItem123", &ObjectListPages::btVerOcultPropVisoesClick);
    MenuItem144 = toggleAction("MenuItem144", &ObjectListPages::btVerOcultRotinaDDLClick);
    MenuItem162 = toggleAction("MenuItem162", &ObjectListPages::btVerOcultGatilhoDDLClick);
    MenuItem179 = toggleAction("MenuItem179", &ObjectListPages::btVerOcultEventoDDLClick);

    connect(edFiltrar5, &QLineEdit::textChanged, this, &ObjectListPages::edFiltrar5Change);
    connect(edFiltrar4, &QLineEdit::textChanged, this, &ObjectListPages::edFiltrar4Change);
    connect(edFiltrar3, &QLineEdit::textChanged, this, &ObjectListPages::edFiltrar3Change);
    connect(edFiltrar6, &QLineEdit::textChanged, this, &ObjectListPages::edFiltrar6Change);
    connect(edFiltrar7, &QLineEdit::textChanged, this, &ObjectListPages::edFiltrar7Change);
    connect(edFiltrar8, &QLineEdit::textChanged, this, &ObjectListPages::edFiltrar8Change);

    dsTabelas->OnDataChange = [this] { dsTabelasDataChange(); };
    dsVisoes->OnDataChange = [this] { dsVisoesDataChange(); };
    dsRotinas->OnDataChange = [this] { dsRotinasDataChange(); };
    dsGatilhos->OnDataChange = [this] { dsGatilhosDataChange(); };
    dsEventos->OnDataChange = [this] { dsEventosDataChange(); };

    mTabelas->afterClose = [this](Dataset &) { mTabelasAfterClose(); };
    mVisoes->afterClose = [this](Dataset &) { mVisoesAfterClose(); };
    mRotinas->afterClose = [this](Dataset &) { mRotinasAfterClose(); };
    mGatilhos->afterClose = [this](Dataset &) { mGatilhosAfterClose(); };
    mEventos->afterClose = [this](Dataset &) { mEventosAfterClose(); };
    mUsuarios->afterClose = [this](Dataset &) { mUsuariosAfterClose(); };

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
    // The tables list's double click shows the table's data, which comes with the data tab.
    doubleClickPresses(GridVisoes, ToolButton29);
    doubleClickPresses(GridRotinas, ToolButton24);
    doubleClickPresses(GridGatilhos, ToolButton33);
    doubleClickPresses(GridEventos, ToolButton38);
    doubleClickPresses(GridUsuarios, ToolButton42);

    menus = new ObjectListMenus(*this);
    const std::pair<QToolButton *, void (ObjectListPages::*)()> menuButtons[] = {
        { btMenuTabelas, &ObjectListPages::btMenuTabelasClick },
        { btMenuVisoes, &ObjectListPages::btMenuVisoesClick },
        { btMenuRotinas, &ObjectListPages::btMenuRotinasClick },
        { btMenuGatilhos, &ObjectListPages::btMenuGatilhosClick },
        { btMenuEventos, &ObjectListPages::btMenuEventosClick },
        { btMenuUsuarios, &ObjectListPages::btMenuUsuariosClick },
    };
    for (const auto &[button, handler] : menuButtons)
        connect(button, &QToolButton::clicked, this, handler);

    AbaTabelas->installEventFilter(this);
    AbaGatilhos->installEventFilter(this);
}

// The grids belong to the page control and may go before or after this object; a grid
// lets go of its dataset by itself when the dataset goes first.
ObjectListPages::~ObjectListPages() = default;

void ObjectListPages::buildPage(const PageParts &parts, const PageNames &names)
{
    parts.page = new QWidget(m_pageControl);
    parts.page->setObjectName(QString::fromLatin1(names.page));
    auto *layout = new QVBoxLayout(parts.page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    parts.toolBar = new QToolBar(parts.page);
    parts.toolBar->setObjectName(QString::fromLatin1(names.toolBar));
    parts.toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    parts.toolBar->setIconSize(QSize(16, 16));
    const auto button = [&](const char *name, QStyle::StandardPixmap picture) {
        auto *made = new QToolButton(parts.toolBar);
        made->setObjectName(QString::fromLatin1(name));
        made->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        made->setAutoRaise(true);
        made->setMinimumHeight(30);
        made->setIcon(parts.page->style()->standardIcon(picture));
        parts.toolBar->addWidget(made);
        return made;
    };
    parts.refresh = button(names.refresh, QStyle::SP_BrowserReload);
    parts.edit = button(names.edit, QStyle::SP_FileDialogContentsView);
    parts.drop = button(names.drop, QStyle::SP_TrashIcon);
    // The editing and dropping actions come with the schema editing and the users editor.
    parts.edit->setEnabled(false);
    parts.drop->setEnabled(false);
    if (parts.showHide) {
        *parts.showHide = button(names.showHide, QStyle::SP_FileDialogDetailedView);
        (*parts.showHide)->setCheckable(true);
    }
    parts.menuButton = button(names.menuButton, QStyle::SP_TitleBarMenuButton);

    auto *spacer = new QWidget(parts.toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    parts.toolBar->addWidget(spacer);
    parts.filterLabel = new QLabel(parts.toolBar);
    parts.filterLabel->setObjectName(QString::fromLatin1(names.label));
    parts.filterLabel->setContentsMargins(0, 0, 4, 0);
    parts.toolBar->addWidget(parts.filterLabel);
    parts.filterBox = new QLineEdit(parts.toolBar);
    parts.filterBox->setObjectName(QString::fromLatin1(names.box));
    parts.filterBox->setFixedWidth(200);
    parts.filterBox->setClearButtonEnabled(true);
    parts.filterBox->installEventFilter(this);
    parts.toolBar->addWidget(parts.filterBox);
    layout->addWidget(parts.toolBar);

    parts.list = std::make_unique<MemDataset>();
    parts.list->setObjectName(QString::fromLatin1(names.list));
    parts.list->setReadOnly(true);
    // Filtering is on from the start: setting an expression takes effect at once.
    parts.list->setFiltered(true);
    parts.source = new ListDataSource(parts.list.get(), this);
    parts.source->setObjectName(QString::fromLatin1(names.source));

    QWidget *gridParent = parts.page;
    if (parts.splitter) {
        *parts.splitter = new QSplitter(Qt::Vertical, parts.page);
        (*parts.splitter)->setObjectName(QString::fromLatin1(names.splitter));
        (*parts.splitter)->setChildrenCollapsible(false);
        (*parts.splitter)->setHandleWidth(6);
        gridParent = *parts.splitter;
    }
    parts.grid = new DataGrid(gridParent);
    parts.grid->setObjectName(QString::fromLatin1(names.grid));
    parts.grid->setMinimumHeight(150);
    parts.grid->verticalHeader()->setDefaultSectionSize(22);
    parts.grid->setCtrlShiftMultiSelect(true);
    parts.grid->setDataset(parts.list.get());
    if (parts.splitter)
        (*parts.splitter)->addWidget(parts.grid);
    layout->addWidget(parts.splitter ? static_cast<QWidget *>(*parts.splitter) : parts.grid, 1);

    m_pageControl->addTab(parts.page, QString());
}

void ObjectListPages::buildLowerPanes()
{
    pgcPropTabela = new TableStructurePanel(
        mTabelas.get(), m_saveDialog.get(), m_highlighter, DivideTabelaProp);
    DivideTabelaProp->addWidget(pgcPropTabela);
    pgVisoesProp = new ViewStructurePanel(
        mVisoes.get(), m_saveDialog.get(), m_highlighter, DivideVisoesProp);
    DivideVisoesProp->addWidget(pgVisoesProp);
    Panel19 = new DefinitionPane(
        { "ToolBar7", "ToolButton14", "ToolButton15", "ToolButton16", "SynMemoDDLRotinas",
            "PopupRotinasDDL", "MenuItem7", "MenuItem22", "MenuItem23" },
        m_saveDialog.get(), m_highlighter, DivideRotinaDDL);
    Panel19->setObjectName(QStringLiteral("Panel19"));
    DivideRotinaDDL->addWidget(Panel19);
    Panel22 = new DefinitionPane(
        { "ToolBar8", "ToolButton17", "ToolButton18", "ToolButton19", "SynMemoDDLGatilhos",
            "PopupGatilhosDDL", "MenuItem102", "MenuItem104", "MenuItem105" },
        m_saveDialog.get(), m_highlighter, DivideGatilhoDDL);
    Panel22->setObjectName(QStringLiteral("Panel22"));
    DivideGatilhoDDL->addWidget(Panel22);
    Panel26 = new DefinitionPane(
        { "ToolBar9", "ToolButton20", "ToolButton21", "ToolButton22", "SynMemoDDLEventos",
            "PopupEventosDDL", "MenuItem106", "MenuItem118", "MenuItem119" },
        m_saveDialog.get(), m_highlighter, DivideEventoDDL);
    Panel26->setObjectName(QStringLiteral("Panel26"));
    DivideEventoDDL->addWidget(Panel26);
    for (QWidget *pane : std::initializer_list<QWidget *> {
             pgcPropTabela, pgVisoesProp, Panel19, Panel22, Panel26 }) {
        pane->setMinimumHeight(150);
        pane->hide();
    }
}

QAction *ObjectListPages::toggleAction(const char *name, void (ObjectListPages::*handler)())
{
    auto *item = new QAction(this);
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, handler);
    return item;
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
    const std::pair<QWidget *, const char16_t *> tabs[] = {
        { AbaTabelas, u"tabelas" },
        { AbaVisoes, u"visoes" },
        { AbaRotinas, u"rotinas" },
        { AbaGatilhos, u"gatilhos" },
        { AbaEventos, u"eventos" },
        { AbaUsuarios, u"usuarios" },
    };
    for (const auto &[page, key] : tabs)
        m_pageControl->setTabText(m_pageControl->indexOf(page), textOf(QStringView(key)));
    for (QToolButton *button : { btAtualizaTabelas, btAtualizaVisoes, btAtualizaRotinas,
             btAtualizarGatilhos, btAtualizarEventos, btAtualizarUsuarios })
        button->setText(textOf(u"refrescar"));
    for (QLabel *label : { Label21, Label20, Label19, Label22, Label23, Label24 })
        label->setText(textOf(u"filtrar"));

    btEditarOpcoesTabela->setText(textOf(u"editar_opcoes"));
    btExcluirTabela->setText(textOf(u"excluir_tabelas"));
    ToolButton29->setText(textOf(u"editar_visao"));
    ToolButton32->setText(textOf(u"excluir_visao"));
    ToolButton24->setText(textOf(u"editar_rotina"));
    ToolButton25->setText(textOf(u"excluir_rotinas"));
    ToolButton33->setText(textOf(u"editar_gatilho"));
    ToolButton35->setText(textOf(u"excluir_gatilhos"));
    ToolButton38->setText(textOf(u"editar_evento"));
    ToolButton39->setText(textOf(u"excluir_eventos"));
    ToolButton42->setText(textOf(u"editar_usuario"));
    ToolButton43->setText(textOf(u"excluir_usuarios"));
    btVerOcultProp->setText(textOf(u"vo_propriedades"));
    btVerOcultPropVisoes->setText(textOf(u"vo_propriedades"));
    MenuItem42->setText(textOf(u"vo_propriedades"));
    MenuItem123->setText(textOf(u"vo_propriedades"));
    for (QToolButton *button : { btVerOcultRotinaDDL, btVerOcultGatilhoDDL, btVerOcultEventoDDL })
        button->setText(textOf(u"vo_ddl"));
    for (QAction *item : { MenuItem144, MenuItem162, MenuItem179 })
        item->setText(textOf(u"vo_ddl"));
    for (QToolButton *button : { btMenuTabelas, btMenuVisoes, btMenuRotinas, btMenuGatilhos,
             btMenuEventos, btMenuUsuarios })
        button->setText(textOf(u"menu"));
    menus->applyTexts();
    pgcPropTabela->applyTexts();
    pgVisoesProp->applyTexts();
    for (DefinitionPane *pane : { Panel19, Panel22, Panel26 })
        pane->applyTexts();
}

// ---------------------------------------------------------------- loaders

void ObjectListPages::AtualizaTabelas()
{
    mTabelas->setFilter(QString());
    edFiltrar5->setText(QString());
    if (TipoBanco == mysqlFamily)
        CarregaTabelas(Conexao->database(), GridTabelas, mTabelas.get());
    fitColumnsWithIconRoom(GridTabelas);
}

void ObjectListPages::AtualizaVisoes()
{
    mVisoes->setFilter(QString());
    edFiltrar4->setText(QString());
    if (TipoBanco == mysqlFamily)
        CarregaVisoes(Conexao->database(), GridVisoes, mVisoes.get());
}

void ObjectListPages::AtualizaRotinas()
{
    mRotinas->setFilter(QString());
    edFiltrar3->setText(QString());
    if (TipoBanco == mysqlFamily)
        CarregaRotinas(Conexao->database(), GridRotinas, mRotinas.get());
}

void ObjectListPages::AtualizaGatilhos()
{
    mGatilhos->setFilter(QString());
    edFiltrar6->setText(QString());
    if (TipoBanco == mysqlFamily)
        CarregaGatilhos(Conexao->database(), GridGatilhos, mGatilhos.get());
    fitColumnsWithIconRoom(GridGatilhos);
}

void ObjectListPages::AtualizaEventos()
{
    if (!serverHasEvents(VersaoDoServidor))
        return;
    mEventos->setFilter(QString());
    edFiltrar7->setText(QString());
    if (TipoBanco == mysqlFamily)
        CarregaEventos(Conexao->database(), GridEventos, mEventos.get());
}

void ObjectListPages::AtualizaUsuarios()
{
    mUsuarios->setFilter(QString());
    edFiltrar8->setText(QString());
    if (TipoBanco != mysqlFamily)
        return;
    try {
        CarregaUsuarios(GridUsuarios, mUsuarios.get());
    } catch (const SqlError &) {
        // An account without rights on the user table simply sees no users.
        mUsuarios->close();
    }
}

// ---------------------------------------------------------------- refresh actions

void ObjectListPages::refreshWithRowKept(MemDataset &list, ListDataSource &source,
    void (ObjectListPages::*load)(), void (ObjectListPages::*loadPanes)(), bool views)
{
    WaitCursor wait;
    const int remembered = list.recNo();
    // No repaint of the list until its row is back; the views keep the shape they were
    // told meanwhile.
    std::optional<ControlsDisabled> frozen(std::in_place, list);
    HandlerDetach detach(source.OnDataChange);
    try {
        (this->*load)();
        resetDataTab();
        (this->*loadPanes)();
    } catch (const SqlError &error) {
        if (views)
            wait.restore();
        showServerError(error);
    }
    if (list.isActive() && !list.isEmpty() && remembered >= 0)
        list.moveTo(std::min(remembered, list.recordCount() - 1));
    // Attached before the controls come back: their one change notice runs it once, for
    // the row kept.
    detach.reattach();
    frozen.reset();
    QCoreApplication::processEvents();
}

void ObjectListPages::resetDataTab()
{
    m_dataTab->resetForLists();
}

void ObjectListPages::refreshDefinitionList(
    ListDataSource &source, void (ObjectListPages::*load)(), void (ObjectListPages::*loadPane)())
{
    WaitCursor wait;
    HandlerDetach detach(source.OnDataChange);
    try {
        (this->*load)();
        (this->*loadPane)();
    } catch (const SqlError &error) {
        wait.restore();
        showServerError(error);
    }
    wait.restore();
    QCoreApplication::processEvents();
}

void ObjectListPages::loadTableStructure()
{
    pgcPropTabela->AtualizaCamposTabela();
    pgcPropTabela->AtualizaChavesTabela();
    pgcPropTabela->AtualizaChavesEstrangeirasTabela();
    pgcPropTabela->AtualizaIndices();
    pgcPropTabela->AtualizaValidadores();
    pgcPropTabela->AtualizaDDLTabela();
}

void ObjectListPages::loadViewStructure()
{
    if (pgVisoesProp->isHidden())
        return;
    showViewProperties();
}

void ObjectListPages::showTableProperties()
{
    pgcPropTabela->AtualizaCamposTabela();
    pgcPropTabela->AtualizaChavesTabela();
    pgcPropTabela->AtualizaChavesEstrangeirasTabela();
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
    if (!m_dataTab->confirmPendingEdits())
        return;
    refreshWithRowKept(*mTabelas, *dsTabelas, &ObjectListPages::AtualizaTabelas,
        &ObjectListPages::loadTableStructure, false);
}

void ObjectListPages::btAtualizaVisoesClick()
{
    if (!m_dataTab->confirmPendingEdits())
        return;
    refreshWithRowKept(*mVisoes, *dsVisoes, &ObjectListPages::AtualizaVisoes,
        &ObjectListPages::loadViewStructure, true);
}

void ObjectListPages::btAtualizaRotinasClick()
{
    refreshDefinitionList(
        *dsRotinas, &ObjectListPages::AtualizaRotinas, &ObjectListPages::AtualizaDDLRotina);
}

void ObjectListPages::btAtualizarGatilhosClick()
{
    refreshDefinitionList(
        *dsGatilhos, &ObjectListPages::AtualizaGatilhos, &ObjectListPages::AtualizaDDLGatilho);
}

void ObjectListPages::btAtualizarEventosClick()
{
    refreshDefinitionList(
        *dsEventos, &ObjectListPages::AtualizaEventos, &ObjectListPages::AtualizaDDLEvento);
}

void ObjectListPages::btAtualizarUsuariosClick()
{
    WaitCursor wait;
    try {
        AtualizaUsuarios();
    } catch (const SqlError &error) {
        wait.restore();
        showServerError(error);
    }
}

// ---------------------------------------------------------------- filters

void ObjectListPages::edFiltrar5Change()
{
    mTabelas->setFilter(listFilterExpression(QStringLiteral("nome_tabela"), edFiltrar5->text()));
}

void ObjectListPages::edFiltrar4Change()
{
    filterOpenList(*mVisoes, QStringLiteral("nome_tabela"), edFiltrar4);
}

void ObjectListPages::edFiltrar3Change()
{
    filterOpenList(*mRotinas, QStringLiteral("nome"), edFiltrar3);
}

void ObjectListPages::edFiltrar6Change()
{
    filterOpenList(*mGatilhos, QStringLiteral("nome"), edFiltrar6);
}

void ObjectListPages::edFiltrar7Change()
{
    filterOpenList(*mEventos, QStringLiteral("nome"), edFiltrar7);
}

void ObjectListPages::edFiltrar8Change()
{
    filterOpenList(*mUsuarios, QStringLiteral("nome"), edFiltrar8);
}

// ---------------------------------------------------------------- selection handlers

void ObjectListPages::dsTabelasDataChange()
{
    if (pgcPropTabela->isHidden())
        return;
    WaitCursor wait;
    try {
        showTableProperties();
    } catch (const SqlError &error) {
        wait.restore();
        showServerError(error);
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
        showServerError(error);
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
    showDefinition(Panel26, *mEventos,
        [this] { return wrapDefinitionText(ObtemDDLEvento(mEventos->asString(u"nome"))); });
}

// ---------------------------------------------------------------- show/hide panes

void ObjectListPages::togglePane(QToolButton *button, QAction *item, QWidget *pane,
    QSplitter *splitter, int height, const std::function<void()> &load,
    const std::function<void()> &empty)
{
    // Off while it works, so a second click cannot start a second load; back on every way
    // out.
    button->setEnabled(false);
    const auto enableAgain = qScopeGuard([button] { button->setEnabled(true); });
    WaitCursor wait;
    QFont itemFont = item->font();
    if (pane->isHidden()) {
        button->setChecked(true);
        item->setChecked(true);
        itemFont.setBold(true);
        item->setFont(itemFont);
        QCoreApplication::processEvents();
        try {
            load();
        } catch (const SqlError &error) {
            wait.restore();
            showServerError(error);
        }
        pane->show();
        const int total = splitter->height();
        if (total > height + 150)
            splitter->setSizes({ total - height, height });
    } else {
        pane->hide();
        button->setChecked(false);
        item->setChecked(false);
        itemFont.setBold(false);
        item->setFont(itemFont);
        empty();
    }
}

void ObjectListPages::btVerOcultPropClick()
{
    togglePane(
        btVerOcultProp, MenuItem42, pgcPropTabela, DivideTabelaProp, 259,
        [this] { showTableProperties(); }, [this] { pgcPropTabela->clearContents(); });
}

void ObjectListPages::btVerOcultPropVisoesClick()
{
    togglePane(
        btVerOcultPropVisoes, MenuItem123, pgVisoesProp, DivideVisoesProp, 259,
        [this] { showViewProperties(); }, [this] { pgVisoesProp->clearContents(); });
}

void ObjectListPages::btVerOcultRotinaDDLClick()
{
    togglePane(
        btVerOcultRotinaDDL, MenuItem144, Panel19, DivideRotinaDDL, 280,
        [this] { AtualizaDDLRotina(); }, [this] { Panel19->clear(); });
}

void ObjectListPages::btVerOcultGatilhoDDLClick()
{
    togglePane(
        btVerOcultGatilhoDDL, MenuItem162, Panel22, DivideGatilhoDDL, 280,
        [this] { AtualizaDDLGatilho(); }, [this] { Panel22->clear(); });
}

void ObjectListPages::btVerOcultEventoDDLClick()
{
    togglePane(
        btVerOcultEventoDDL, MenuItem179, Panel26, DivideEventoDDL, 280,
        [this] { AtualizaDDLEvento(); }, [this] { Panel26->clear(); });
}

// ---------------------------------------------------------------- dataset events

namespace {

void endMultiSelect(DataGrid *grid)
{
    if (grid->isMultiSelect())
        grid->setMultiSelect(false);
}

} // namespace

void ObjectListPages::mTabelasAfterClose()
{
    endMultiSelect(GridTabelas);
}
void ObjectListPages::mVisoesAfterClose()
{
    endMultiSelect(GridVisoes);
}
void ObjectListPages::mRotinasAfterClose()
{
    endMultiSelect(GridRotinas);
}
void ObjectListPages::mGatilhosAfterClose()
{
    endMultiSelect(GridGatilhos);
}
void ObjectListPages::mEventosAfterClose()
{
    endMultiSelect(GridEventos);
}
void ObjectListPages::mUsuariosAfterClose()
{
    endMultiSelect(GridUsuarios);
}

void ObjectListPages::btMenuTabelasClick()
{
    btMenuTabelas->showMenu();
}
void ObjectListPages::btMenuVisoesClick()
{
    btMenuVisoes->showMenu();
}
void ObjectListPages::btMenuRotinasClick()
{
    btMenuRotinas->showMenu();
}
void ObjectListPages::btMenuGatilhosClick()
{
    btMenuGatilhos->showMenu();
}
void ObjectListPages::btMenuEventosClick()
{
    btMenuEventos->showMenu();
}
void ObjectListPages::btMenuUsuariosClick()
{
    btMenuUsuarios->showMenu();
}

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
    for (MemDataset *list : { mVisoes.get(), mTabelas.get(), mRotinas.get(), mGatilhos.get(),
             mEventos.get(), mUsuarios.get() })
        list->clear();
    for (DefinitionPane *pane :
        { Panel19, Panel22, pgVisoesProp->TabSheet2, Panel26, pgcPropTabela->TabSheet8 })
        pane->editor->clear();
    for (QToolButton *toggle : { btVerOcultProp, btVerOcultPropVisoes, btVerOcultRotinaDDL,
             btVerOcultGatilhoDDL, btVerOcultEventoDDL }) {
        if (toggle->isCheckable() && toggle->isChecked()) {
            toggle->click();
            toggle->setChecked(false);
        }
    }
}
