#include "uPrincipal.h"

#include "catalogue/ObjectListMenus.h"
#include "catalogue/ObjectListPages.h"
#include "catalogue/TableStructurePanel.h"
#include "catalogue/uMetadadosMariaDB.h"
#include "connections/ConnectionsPanel.h"
#include "connections/uConectar.h"
#include "connections/uCriarBancoMysql.h"
#include "connections/uInsEditarUsuariosMariaDB.h"
#include "catalogue/ObjectListMenus.h"
#include "core/EditorWindows.h"
#include "core/ErrorHandler.h"
#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "core/OpenTransaction.h"
#include "core/StatusArea.h"
#include "core/UserTransaction.h"
#include "data/TAbaDados.h"
#include "schema/ObjectActions.h"

#include "platform/db/Connection.h"
#include "platform/db/FirebirdServer.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/ui/Dialogs.h"
#include "schema/TableActions.h"
#include "scripts/uDatabaseDumpSQL.h"
#include "schema/uCriarMultiTabelas.h"
#include "querybuilder/QBEZEOS.h"
#include "scripts/uScriptsFormMain.h"
#include "core/ApplicationTitle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QProxyStyle>
#include <QScreen>
#include <QLayout>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

QPointer<TfrmInicial> frmInicial;

namespace {

const QString settingsFolderName = QStringLiteral(".vexaadmin");
const QString settingsFileName = QStringLiteral("vexaamdb.db");
const QString hostsFilter = QStringLiteral("tipo like 'MySQL*'");

// Hints show at once, without the usual pause.
class ImmediateHintStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Step failures that end creation with their own box; anything else is reported by the
// error handling before the program ends.
struct StepFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

QAction *toolBarPlaceOf(QToolBar *bar, QWidget *widget)
{
    for (QAction *action : bar->actions()) {
        if (bar->widgetForAction(action) == widget)
            return action;
    }
    return nullptr;
}

} // namespace

TfrmInicial::TfrmInicial(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmInicial"));
    Icons::installTheme();
    setMinimumSize(900, 620);
    resize(1100, 720);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    buildMenus();
    buildToolBar();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Bevel2 = new QFrame(central);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel2);
    buildPages();
    buildStatusArea();
    pgBancosEsquemasConexoes = new ConnectionsPanel(*statusArea, this);
    wireConnectionsPanel();
    wireUsersEditor();
    wireObjectActions();
    DivisorBancos = new QSplitter(Qt::Horizontal, central);
    DivisorBancos->setObjectName(QStringLiteral("DivisorBancos"));
    DivisorBancos->setHandleWidth(10);
    DivisorBancos->setChildrenCollapsible(false);
    DivisorBancos->setOpaqueResize(false); // drawn as a line while dragging
    DivisorBancos->addWidget(pgBancosEsquemasConexoes);
    DivisorBancos->addWidget(PageControl1);
    DivisorBancos->setStretchFactor(1, 1);
    pgBancosEsquemasConexoes->setMinimumWidth(50);
    DivisorBancos->setSizes({ 250, 756 });
    layout->addWidget(DivisorBancos, 1);
    if (auto *start = qobject_cast<QGridLayout *>(AbaInicio->layout()))
        start->addWidget(pgBancosEsquemasConexoes->PainelInfo, 1, 0, 1, 2);
    Bevel1 = new QFrame(central);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel1);
    layout->addWidget(Panel1);
    setCentralWidget(central);

    showPictures();
    MenuItem32->setVisible(false); // an elevated restart has no counterpart here
    setToolBarMode(false);

    FormCreate();
}

TfrmInicial::~TfrmInicial()
{
    FormDestroy();
}

void TfrmInicial::buildPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    buildStartPage();
    PageControl1->addTab(AbaInicio, QString());
    buildObjectPages();
}

void TfrmInicial::buildStartPage()
{
    AbaInicio = new QWidget(PageControl1);
    AbaInicio->setObjectName(QStringLiteral("AbaInicio"));
    AbaInicio->setAutoFillBackground(true);
    QPalette page = AbaInicio->palette();
    page.setColor(QPalette::Window, Qt::white);
    page.setColor(QPalette::WindowText, QColor(0x24, 0x24, 0x24));
    AbaInicio->setPalette(page);

    Image7 = new QLabel(AbaInicio);
    Image7->setObjectName(QStringLiteral("Image7"));
    Image7->setContentsMargins(20, 0, 0, 0);
    Image7->setFixedSize(245, 120);
    Image10 = new QLabel(AbaInicio);
    Image10->setObjectName(QStringLiteral("Image10"));
    Image10->setFixedSize(743, 120);
    Image10->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Image10->setMinimumWidth(0);

    // What the program offers, shown while nothing is connected.
    PainelRecursos = new QWidget(AbaInicio);
    PainelRecursos->setObjectName(QStringLiteral("PainelRecursos"));
    auto *features = new QVBoxLayout(PainelRecursos);
    features->setContentsMargins(20, 10, 20, 10);
    features->setSpacing(4);
    auto label = [this, features](QLabel *&member, const char *name, bool title) {
        member = new QLabel(PainelRecursos);
        member->setObjectName(QString::fromLatin1(name));
        member->setWordWrap(true);
        if (title) {
            QFont bold = member->font();
            bold.setBold(true);
            member->setFont(bold);
            features->addSpacing(8);
        }
        features->addWidget(member);
    };
    label(Label11, "Label11", true);
    Label11->setFont([this] {
        QFont heading = Label11->font();
        heading.setPointSizeF(heading.pointSizeF() * 1.3);
        return heading;
    }());
    label(Label12, "Label12", true);
    label(Label13, "Label13", false);
    label(Label14, "Label14", true);
    label(Label15, "Label15", false);
    label(Label16, "Label16", true);
    label(Label17, "Label17", false);
    features->addStretch(1);

    auto *links = new QWidget(AbaInicio);
    auto *linksLayout = new QHBoxLayout(links);
    linksLayout->setContentsMargins(20, 6, 20, 10);
    auto link = [this, links, linksLayout](QToolButton *&member, const char *name,
                    Icons::Picture picture, void (TfrmInicial::*handler)()) {
        member = new QToolButton(links);
        member->setObjectName(QString::fromLatin1(name));
        member->setAutoRaise(true);
        member->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        member->setIcon(Icons::icon(picture));
        member->setIconSize(QSize(24, 24));
        connect(member, &QToolButton::clicked, this, handler);
        linksLayout->addWidget(member);
    };
    link(SpeedButton4, "SpeedButton4", Icons::Picture::WebSite, &TfrmInicial::MenuItem11Click);
    link(SpeedButton42, "SpeedButton42", Icons::Picture::Forum, &TfrmInicial::SpeedButton42Click);
    link(SpeedButton43, "SpeedButton43", Icons::Picture::Manual, &TfrmInicial::SpeedButton43Click);
    linksLayout->addStretch(1);

    auto *layout = new QGridLayout(AbaInicio);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image7, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(Image10, 0, 1, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(PainelRecursos, 1, 0, 1, 2);
    layout->addWidget(links, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
    layout->setColumnMinimumWidth(0, 245);
}

void TfrmInicial::buildObjectPages()
{
    AbaDados = new TAbaDados(PageControl1);
    objectLists = new ObjectListPages(PageControl1, AbaDados, this);
    PageControl1->setTabVisible(PageControl1->addTab(AbaDados, QString()), false);

    tableActions = new TableActions(this);
    tableActions->tables = objectLists->mTabelas.get();
    tableActions->confirmPendingEdits = [this] { return AbaDados->confirmPendingEdits(); };
    tableActions->refreshTables = [this] { objectLists->btAtualizaTabelasClick(); };
    tableActions->landTablesOn
        = [this](const QString &name) { objectLists->tablesPage->nameAfterReload = name; };
    objectLists->btEditarOpcoesTabela->setEnabled(true);
    connect(objectLists->btEditarOpcoesTabela, &QToolButton::clicked, tableActions,
        &TableActions::btEditarOpcoesTabelaClick);
    objectLists->menus->MenuItem39->setEnabled(true);
    connect(
        objectLists->menus->MenuItem39, &QAction::triggered, this, &TfrmInicial::btNtabelaClick);
    objectLists->menus->MenuItem45->setEnabled(true);
    connect(objectLists->menus->MenuItem45, &QAction::triggered, tableActions,
        &TableActions::btEditarOpcoesTabelaClick);

    TableStructurePanel *structure = objectLists->pgcPropTabela;
    tableActions->columns = structure->mCampos.get();
    const auto reloadStructure = [structure] {
        try {
            structure->AtualizaDDLTabela();
        } catch (const SqlError &error) {
            Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        }
    };
    tableActions->afterColumnChange = [this, reloadStructure] {
        // The next opening of the table reads its new shape on a fresh session.
        AbaDados->schemaChanged = true;
        AbaDados->closeTable();
        reloadStructure();
    };
    tableActions->keys = structure->mChaves.get();
    tableActions->foreignKeys = structure->mChavesEstr.get();
    tableActions->afterKeyChange = reloadStructure;
    for (QToolButton *button : { structure->btNovoCampo, structure->btEditarCampo })
        button->setEnabled(true);
    connect(structure->btNovoCampo, &QToolButton::clicked, tableActions,
        &TableActions::btNovoCampoClick);
    connect(structure->btEditarCampo, &QToolButton::clicked, tableActions,
        &TableActions::btEditarCampoClick);
    const std::pair<QToolButton *, void (TableActions::*)()> keyButtons[] = {
        { structure->ToolButton2, &TableActions::ToolButton2Click },
        { structure->ToolButton3, &TableActions::ToolButton3Click },
        { structure->ToolButton5, &TableActions::ToolButton5Click },
        { structure->ToolButton6, &TableActions::ToolButton6Click },
    };
    for (const auto &[button, handler] : keyButtons) {
        button->setEnabled(true);
        connect(button, &QToolButton::clicked, tableActions, handler);
    }
    // The drops act on the grids' multi-selection.
    tableActions->tablesGrid = objectLists->GridTabelas;
    tableActions->columnsGrid = structure->GridCamposTabela;
    tableActions->keysGrid = structure->GridChaves;
    tableActions->foreignKeysGrid = structure->GridChavesEstr;
    tableActions->afterStructureDrop = [this, reloadStructure] {
        reloadStructure();
        // The table shown in the data tab may have lost a column: it is opened afresh.
        if (AbaDados->tbDados && AbaDados->tbDados->isActive()) {
            AbaDados->schemaChanged = true;
            AbaDados->cbTabelasChange();
        }
    };
    tableActions->closeDataTab = [this] { AbaDados->closeTable(); };
    const std::pair<QAbstractButton *, void (TableActions::*)()> dropButtons[] = {
        { objectLists->btExcluirTabela, &TableActions::btExcluirTabelaClick },
        { structure->btExcluirCampos, &TableActions::btExcluirCamposClick },
        { structure->ToolButton4, &TableActions::ToolButton4Click },
        { structure->ToolButton7, &TableActions::ToolButton7Click },
    };
    for (const auto &[button, handler] : dropButtons) {
        button->setEnabled(true);
        connect(button, &QAbstractButton::clicked, tableActions, handler);
    }
    // The structure grids' pop-ups offer the same commands, the tables pop-up its drop.
    const std::pair<QAction *, void (TableActions::*)()> popupItems[] = {
        { structure->MenuItem213, &TableActions::btNovoCampoClick },
        { structure->MenuItem250, &TableActions::btEditarCampoClick },
        { structure->MenuItem251, &TableActions::btExcluirCamposClick },
        { structure->MenuItem252, &TableActions::ToolButton2Click },
        { structure->MenuItem271, &TableActions::ToolButton3Click },
        { structure->MenuItem272, &TableActions::ToolButton4Click },
        { structure->MenuItem273, &TableActions::ToolButton5Click },
        { structure->MenuItem277, &TableActions::ToolButton6Click },
        { structure->MenuItem278, &TableActions::ToolButton7Click },
        { objectLists->menus->MenuItem43, &TableActions::btExcluirTabelaClick },
    };
    for (const auto &[item, handler] : popupItems) {
        item->setEnabled(true);
        connect(item, &QAction::triggered, tableActions, handler);
    }
    // The tables pop-up's new column, key and foreign key: the table's structure is shown on
    // that page and its new button pressed.
    const std::tuple<QAction *, QWidget *, QToolButton *> structureItems[] = {
        { objectLists->menus->MenuItem237, structure->TabSheet4, structure->btNovoCampo },
        { objectLists->menus->MenuItem238, structure->TabSheet5, structure->ToolButton2 },
        { objectLists->menus->MenuItem239, structure->TabSheet6, structure->ToolButton5 },
    };
    for (const auto &entry : structureItems) {
        // Plain variables: clang 14 cannot capture a structured binding in a lambda.
        QAction *item = std::get<0>(entry);
        QWidget *page = std::get<1>(entry);
        QToolButton *button = std::get<2>(entry);
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, [this, structure, page, button] {
            if (structure->isHidden())
                objectLists->btVerOcultPropClick();
            structure->setCurrentWidget(page);
            button->click();
        });
    }
    wireTableScripts();
}

void TfrmInicial::wireTableScripts()
{
    tableActions->newScriptPage
        = [this](const QString &text) { TfScriptSQL::novaAbaComTexto(btScript, text); };
    const std::pair<const char *, void (TableActions::*)()> scriptItems[] = {
        { "MenuItem53", &TableActions::MenuItem53Click },
        { "MenuItem56", &TableActions::MenuItem56Click },
        { "MenuItem58", &TableActions::MenuItem58Click },
        { "MenuItem59", &TableActions::MenuItem59Click },
        { "MenuItem60", &TableActions::MenuItem60Click },
        { "MenuItem61", &TableActions::MenuItem61Click },
        { "MenuItem54", &TableActions::MenuItem54Click },
        { "MenuItem63", &TableActions::MenuItem63Click },
        { "MenuItem65", &TableActions::MenuItem65Click },
        { "MenuItem66", &TableActions::MenuItem66Click },
        { "MenuItem67", &TableActions::MenuItem67Click },
        { "MenuItem68", &TableActions::MenuItem68Click },
    };
    ObjectListMenus *menus = objectLists->menus;
    for (const auto &[name, handler] : scriptItems) {
        QAction *item = menus->PopupTabelas->findChild<QAction *>(QString::fromLatin1(name));
        item->setEnabled(true);
        connect(item, &QAction::triggered, tableActions, handler);
    }
    // Every trigger item gives its caption as the timing and event.
    for (QAction *item : menus->mTabelaNovoGatilhoMDB->actions()) {
        if (item->isSeparator())
            continue;
        item->setEnabled(true);
        connect(item, &QAction::triggered, tableActions,
            [this, item] { tableActions->NovoGatilhoTabelaClick(item); });
    }
}

void TfrmInicial::buildStatusArea()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(26);
    auto *layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(4);

    auto label = [this, layout](QLabel *&member, const char *name) {
        member = new QLabel(Panel1);
        member->setObjectName(QString::fromLatin1(name));
        layout->addWidget(member);
        return member;
    };
    // Server, user and database show only while connected.
    label(ImgServidor, "ImgServidor")->hide();
    label(lbServidor, "lbServidor")->hide();
    label(ImgUsuario, "ImgUsuario")->hide();
    label(lbUsuario, "lbUsuario")->hide();
    label(lbStatusInicial, "lbStatusInicial")->setAlignment(Qt::AlignCenter);
    layout->setStretchFactor(lbStatusInicial, 1);

    SepStatus1 = new QFrame(Panel1);
    SepStatus1->setObjectName(QStringLiteral("SepStatus1"));
    SepStatus1->setFrameShape(QFrame::VLine);
    SepStatus1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(SepStatus1);

    label(ImgBanco, "ImgBanco")->hide();
    label(lbBanco, "lbBanco")->hide();
    ProgressCarga = new QProgressBar(Panel1);
    ProgressCarga->setObjectName(QStringLiteral("ProgressCarga"));
    ProgressCarga->setMaximumWidth(200);
    ProgressCarga->hide();
    layout->addWidget(ProgressCarga);
    label(lbCarga, "lbCarga")->hide();
    label(lbTransacao, "lbTransacao")->hide();
    lbTransacao->setContentsMargins(12, 0, 0, 0);
    QFont bold = lbTransacao->font();
    bold.setBold(true);
    lbTransacao->setFont(bold);
    QPalette warning = lbTransacao->palette();
    warning.setColor(QPalette::WindowText, QColor(0x9a, 0x50, 0x00));
    lbTransacao->setPalette(warning);
    connect(&OpenTransaction::instance(), &OpenTransaction::changed, this,
        &TfrmInicial::showOpenTransaction);
    // While the centred hint is hidden, the free room stays at the right end.
    layout->addStretch();
    statusArea
        = std::make_unique<StatusArea>(StatusArea::Parts { ImgServidor, lbServidor, ImgUsuario,
            lbUsuario, lbStatusInicial, SepStatus1, ImgBanco, lbBanco, ProgressCarga, lbCarga });
}

void TfrmInicial::wireObjectActions()
{
    objectActions = new ObjectActions(*objectLists, this);
    objectActions->newScriptPage
        = [this](const QString &text) { TfScriptSQL::novaAbaComTexto(btScript, text); };
    ObjectListMenus *menus = objectLists->menus;
    ConnectionsPanel *panel = pgBancosEsquemasConexoes;
    struct Wiring
    {
        void (ObjectActions::*handler)();
        QList<QAbstractButton *> buttons;
        QList<QAction *> items;
    };
    const Wiring wirings[] = {
        { &ObjectActions::btNvisaoClick, { btNvisao },
            { MenuItem263, panel->MenuItem224, menus->MenuItem120 } },
        { &ObjectActions::btNrotinaClick, { btNrotina },
            { MenuItem264, panel->MenuItem225, menus->MenuItem136 } },
        { &ObjectActions::btNgatilhoClick, { btNgatilho },
            { MenuItem265, panel->MenuItem226, menus->MenuItem145 } },
        { &ObjectActions::btNeventoClick, { btNevento },
            { MenuItem266, panel->MenuItem227, menus->MenuItem176 } },
        { &ObjectActions::ToolButton29Click, { objectLists->ToolButton29 },
            { menus->MenuItem135 } },
        { &ObjectActions::ToolButton32Click, { objectLists->ToolButton32 },
            { menus->MenuItem126 } },
        { &ObjectActions::ToolButton24Click, { objectLists->ToolButton24 },
            { menus->MenuItem150 } },
        { &ObjectActions::ToolButton25Click, { objectLists->ToolButton25 },
            { menus->MenuItem149 } },
        { &ObjectActions::ToolButton33Click, { objectLists->ToolButton33 },
            { menus->MenuItem164 } },
        { &ObjectActions::ToolButton35Click, { objectLists->ToolButton35 },
            { menus->MenuItem165 } },
        { &ObjectActions::ToolButton38Click, { objectLists->ToolButton38 },
            { menus->MenuItem182 } },
        { &ObjectActions::ToolButton39Click, { objectLists->ToolButton39 },
            { menus->MenuItem183 } },
    };
    // The lists' script sub-menu items, help items, comment items and rename items.
    const std::pair<const char *, void (ObjectActions::*)()> scriptItems[] = {
        { "MenuItem131", &ObjectActions::MenuItem131Click },
        { "MenuItem132", &ObjectActions::MenuItem132Click },
        { "MenuItem134", &ObjectActions::MenuItem134Click },
        { "MenuItem139", &ObjectActions::MenuItem139Click },
        { "MenuItem140", &ObjectActions::MenuItem140Click },
        { "MenuItem142", &ObjectActions::MenuItem142Click },
        { "MenuItem155", &ObjectActions::MenuItem155Click },
        { "MenuItem156", &ObjectActions::MenuItem156Click },
        { "MenuItem160", &ObjectActions::MenuItem160Click },
        { "MenuItem161", &ObjectActions::MenuItem161Click },
        { "MenuItem170", &ObjectActions::MenuItem170Click },
        { "MenuItem171", &ObjectActions::MenuItem171Click },
        { "MenuItem173", &ObjectActions::MenuItem173Click },
        { "MenuItem174", &ObjectActions::MenuItem174Click },
        { "MenuItem188", &ObjectActions::MenuItem188Click },
        { "MenuItem189", &ObjectActions::MenuItem189Click },
        { "MenuItem191", &ObjectActions::MenuItem191Click },
        { "MenuItem192", &ObjectActions::MenuItem192Click },
        { "MenuItem147", &ObjectActions::MenuItem147Click },
        { "MenuItem200", &ObjectActions::MenuItem200Click },
        { "MenuItem202", &ObjectActions::MenuItem202Click },
        { "MenuItem152", &ObjectActions::MenuItem152Click },
        { "MenuItem185", &ObjectActions::MenuItem185Click },
        { "MenuItem128", &ObjectActions::MenuItem128Click },
        { "MenuItem167", &ObjectActions::MenuItem167Click },
        { "MenuItem127", &ObjectActions::MenuItem127Click },
        { "MenuItem151", &ObjectActions::MenuItem151Click },
        { "MenuItem166", &ObjectActions::MenuItem166Click },
        { "MenuItem184", &ObjectActions::MenuItem184Click },
    };
    for (const auto &[name, handler] : scriptItems) {
        if (QAction *item = findChild<QAction *>(QString::fromLatin1(name))) {
            item->setEnabled(true);
            connect(item, &QAction::triggered, objectActions, handler);
        }
    }
    // The main tool bar's buttons and main menu items follow the connection; the lists'
    // buttons and items act whenever their list has rows.
    for (const Wiring &wiring : wirings) {
        for (QAbstractButton *button : wiring.buttons) {
            if (button->parent() != ToolBar2)
                button->setEnabled(true);
            connect(button, &QAbstractButton::clicked, objectActions, wiring.handler);
        }
        for (QAction *item : wiring.items) {
            if (item->parent() != MenuItem258)
                item->setEnabled(true);
            connect(item, &QAction::triggered, objectActions, wiring.handler);
        }
    }
}

void TfrmInicial::fitSidePanel()
{
    // The tool bar's hint is kept from its last layout: new captions count only after this.
    if (QLayout *bar = pgBancosEsquemasConexoes->ToolBar20->layout())
        bar->invalidate();
    const int wanted = pgBancosEsquemasConexoes->sizeHint().width();
    const QList<int> sizes = DivisorBancos->sizes();
    if (sizes.size() != 2 || sizes.at(0) >= wanted)
        return;
    // The pages give up what the panel takes; before the first show they start at their
    // designed width.
    const int pages = sizes.at(0) + sizes.at(1) > wanted ? sizes.at(0) + sizes.at(1) - wanted : 756;
    DivisorBancos->setSizes({ wanted, pages });
}

void TfrmInicial::wireConnectionsPanel()
{
    ConnectionsPanel *panel = pgBancosEsquemasConexoes;
    connect(panel->MenuItem231, &QAction::triggered, this, &TfrmInicial::MenuItem231Click);
    panel->window.readDatabases = [](DataGrid *grid, MemDataset *list, const QString &current) {
        CarregaBancos(grid, list, current);
    };
    panel->window.readCollations = [] { CarregaCollations(); };
    panel->window.loadObjectList = [this](ConnectionsPanel::ObjectList list) {
        switch (list) {
        case ConnectionsPanel::ObjectList::TablesAndViews:
            objectLists->AtualizaTabelas();
            objectLists->AtualizaVisoes();
            break;
        case ConnectionsPanel::ObjectList::Routines:
            objectLists->AtualizaRotinas();
            break;
        case ConnectionsPanel::ObjectList::Triggers:
            objectLists->AtualizaGatilhos();
            break;
        case ConnectionsPanel::ObjectList::Events:
            objectLists->AtualizaEventos();
            break;
        case ConnectionsPanel::ObjectList::Users:
            objectLists->AtualizaUsuarios();
            break;
        }
    };
    setCreateDatabaseDialogOpener(openCreateDatabaseDialog);
    // A Firebird connect first asks the server's service manager for its version.
    setFirebirdVersionReader(firebirdServerVersion);
    panel->window.dataTabMayClose = [this] { return AbaDados->confirmPendingEdits(); };
    panel->window.pauseDataTab = [this] { return AbaDados->pauseColumnEnter(); };
    panel->window.refreshEditorWindows = [] {
        if (auto *script = qobject_cast<TfScriptSQL *>(fScriptSQL.data()))
            script->FormShow();
        if (fCriarMultiTabelas)
            QMetaObject::invokeMethod(fCriarMultiTabelas.data(), "FormShow");
    };
    panel->MenuItem223->setEnabled(true);
    connect(panel->MenuItem223, &QAction::triggered, this, &TfrmInicial::btNtabelaClick);

    connect(panel, &ConnectionsPanel::connectionChanging, AbaDados, &TAbaDados::closeTable);
    connect(
        panel, &ConnectionsPanel::databaseChanging, AbaDados, &TAbaDados::resetForDatabaseChange);
    connect(panel, &ConnectionsPanel::connecting, this, [this] { btConDesc->setEnabled(false); });
    connect(panel, &ConnectionsPanel::serverShown, this, &TfrmInicial::showServerPages);
    connect(panel, &ConnectionsPanel::serverShown, this, &TfrmInicial::fitSidePanel);
    connect(panel, &ConnectionsPanel::listsLoaded, AbaDados, &TAbaDados::resetForLoadedLists);
    connect(panel, &ConnectionsPanel::connected, this, &TfrmInicial::showConnected);
    connect(
        panel, &ConnectionsPanel::disconnecting, objectLists, &ObjectListPages::clearForDisconnect);
    connect(panel, &ConnectionsPanel::disconnecting, AbaDados, &TAbaDados::resetForDisconnect);
    connect(panel, &ConnectionsPanel::disconnected, this, &TfrmInicial::showDisconnected);
    setConnectionActionsEnabled(false);
}

void TfrmInicial::wireUsersEditor()
{
    connect(btNusuario, &QToolButton::clicked, this, &TfrmInicial::btNusuarioClick);
    connect(
        objectLists->ToolButton42, &QToolButton::clicked, this, &TfrmInicial::ToolButton42Click);
    connect(
        objectLists->ToolButton43, &QToolButton::clicked, this, &TfrmInicial::ToolButton43Click);
    // The buttons act on whatever the list holds; an empty or closed list leaves them idle.
    objectLists->ToolButton42->setEnabled(true);
    objectLists->ToolButton43->setEnabled(true);
    const std::pair<QAction *, void (TfrmInicial::*)()> items[] = {
        { MenuItem267, &TfrmInicial::btNusuarioClick },
        { pgBancosEsquemasConexoes->MenuItem228, &TfrmInicial::btNusuarioClick },
        { objectLists->menus->MenuItem181, &TfrmInicial::btNusuarioClick },
        { objectLists->menus->MenuItem197, &TfrmInicial::ToolButton42Click },
        { objectLists->menus->MenuItem198, &TfrmInicial::ToolButton43Click },
    };
    for (const auto &[item, handler] : items) {
        connect(item, &QAction::triggered, this, handler);
        item->setEnabled(item != MenuItem267);
    }
}

void TfrmInicial::btNusuarioClick()
{
    if (runNewAccountEditor(*objectLists->mUsuarios))
        objectLists->btAtualizarUsuarios->click();
}

void TfrmInicial::ToolButton42Click()
{
    if (runAccountEditor(*objectLists->mUsuarios))
        objectLists->btAtualizarUsuarios->click();
}

void TfrmInicial::ToolButton43Click()
{
    if (dropSelectedAccounts(*objectLists->GridUsuarios, *objectLists->mUsuarios))
        objectLists->btAtualizarUsuarios->click();
}

void TfrmInicial::showServerPages()
{
    // Enabled with the other controls that need a server, at the end of the connect.
    for (QToolButton *button : { btNrotina, btNevento, btNusuario })
        button->setVisible(true);
    setPageTabVisible(objectLists->AbaVisoes, true);
    setPageTabVisible(objectLists->AbaRotinas, true);
    setPageTabVisible(objectLists->AbaGatilhos, true);
    setPageTabVisible(objectLists->AbaEventos, serverHasEvents(VersaoDoServidor));
    setPageTabVisible(objectLists->AbaUsuarios, true);
    setPageTabVisible(objectLists->AbaTabelas, true);
    setPageTabVisible(AbaDados, true);
    PainelRecursos->hide();
    PageControl1->tabBar()->show();
}

void TfrmInicial::showConnected()
{
    btConDesc->setText(textOf("desconectar"));
    btConDesc->setToolTip(QString());
    btConDesc->setEnabled(true);
    setConnectionActionsEnabled(true);
}

void TfrmInicial::showOpenTransaction()
{
    const OpenTransaction &transaction = OpenTransaction::instance();
    const QString origin = transaction.origin();
    lbTransacao->setText(origin.isEmpty() ? textOf(u"transacao_aberta_status")
                                          : textOf(u"transacao_aberta_status_pagina").arg(origin));
    lbTransacao->setToolTip(origin.isEmpty()
            ? textOf(u"transacao_aberta_sessao")
            : textOf(u"transacao_aberta_sessao_pagina").arg(origin));
    lbTransacao->setVisible(transaction.isOpen());
}

void TfrmInicial::showDisconnected()
{
    // The session went without a statement to say so.
    OpenTransaction::instance().check();
    btConDesc->setText(textOf("gerenciar"));
    btConDesc->setToolTip(textOf("gerenciar_hint"));
    // A load that failed half way disabled the button; without a connection it manages them.
    btConDesc->setEnabled(true);
    PainelRecursos->show();
    PageControl1->setCurrentIndex(0);
    PageControl1->tabBar()->hide();
    setPageTabVisible(objectLists->AbaRotinas, false);
    setPageTabVisible(objectLists->AbaEventos, false);
    setPageTabVisible(objectLists->AbaUsuarios, false);
    setConnectionActionsEnabled(false);
}

void TfrmInicial::setConnectionActionsEnabled(bool enabled)
{
    // The creation buttons and the menu items that need a server.
    for (QWidget *button :
        { btScript, btNtabela, btNvisao, btNrotina, btNgatilho, btNevento, btNusuario })
        button->setEnabled(enabled);
    for (QAction *item :
        { MenuItem16, MenuItem254, MenuItem255, MenuItem253, MenuItem86, MenuItem256, MenuItem257,
            MenuItem262, MenuItem263, MenuItem264, MenuItem265, MenuItem266, MenuItem267 })
        item->setEnabled(enabled);
}

void TfrmInicial::setPageTabVisible(QWidget *page, bool visible)
{
    const int index = PageControl1->indexOf(page);
    if (index >= 0)
        PageControl1->setTabVisible(index, visible);
}

void TfrmInicial::showPictures()
{
    Icons::fillTabPictures(ImgsAbas);
    const std::pair<QWidget *, int> pages[] = {
        { objectLists->AbaTabelas, 1 },
        { objectLists->AbaVisoes, 2 },
        { objectLists->AbaRotinas, 3 },
        { objectLists->AbaGatilhos, 4 },
        { objectLists->AbaEventos, 5 },
        { objectLists->AbaUsuarios, 6 },
        { AbaDados, 1 },
    };
    for (const auto &[page, picture] : pages)
        PageControl1->setTabIcon(PageControl1->indexOf(page), ImgsAbas.picture(picture));
    // The list refresh buttons that have no picture of their own get the common one.
    for (QToolButton *button : { objectLists->btAtualizaTabelas, objectLists->btAtualizaVisoes,
             objectLists->btAtualizaRotinas, objectLists->btAtualizarGatilhos,
             objectLists->btAtualizarEventos, objectLists->btAtualizarUsuarios }) {
        if (button->icon().isNull()) {
            button->setIcon(ImgsAbas.picture(20));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    }
}

void TfrmInicial::requestApplicationEnd()
{
    // The current handler finishes first; the message loop ends as soon as it runs.
    m_endRequested = true;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TfrmInicial::FormCreate()
{
    try {
        Image10->setPixmap(dm->imgFundo.picture(0));
        Image7->setPixmap(dm->imgLogo.picture(0));
        Icons::fillStatusPictures(dm->IconesStatus);

        QApplication::setStyle(new ImmediateHintStyle(QApplication::style()->name()));

        if (!Traducoes
            || !Traducoes->loadFromFile(
                programFolder() + QStringLiteral("linguagens/") + QStringLiteral("ingles.dat"))) {
            Dialogs::messageBoxText(
                QStringLiteral("Language file missing, corrupt or renamed. Reinstalling the "
                               "application may solve the problems. The application will "
                               "close."),
                QStringLiteral("Fatal error"), QMessageBox::Critical);
            requestApplicationEnd();
        }

        setWindowTitle(applicationTitle());
        // Every window of the program, this one first, shows the program's picture.
        QApplication::setWindowIcon(Icons::programIcon());
        SepStatus1->setFixedWidth(0);
        PageControl1->tabBar()->hide();

        // Settings folder: hidden by its leading dot and readable by its owner only.
        const QString folder = PastaUsuario + settingsFolderName;
        if (!QDir(folder).exists()) {
            if (!QDir().mkdir(folder)
                || !QFile::setPermissions(
                    folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
                Dialogs::messageBox(u"erro_criar_dir_conf", u"atencao", QMessageBox::Warning);
                requestApplicationEnd();
            }
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        // Settings database, copied from the template on first run.
        const QString file = folder + QLatin1Char('/') + settingsFileName;
        const bool firstRun = !QFile::exists(file);
        try {
            if (firstRun) {
                if (!QFile::copy(programFolder() + QStringLiteral("vexaadmin.db"), file))
                    throw StepFailure("the settings template could not be copied");
                // The copy keeps the template's mode; the settings are the user's alone.
                if (!QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner))
                    throw StepFailure("the settings file could not be made private");
            }
            dm->dbVexaAdmin->setDatabase(file);
            dm->dbVexaAdmin->connect();
            dm->tbConfigs->open();
            dm->tbHosts->open();
            if (firstRun) {
                if (!dm->SelecionaGrupoConfig(QStringLiteral("opcoes_gerais"))
                    || !dm->GravaConfig(QStringLiteral("idioma_atual"), QStringLiteral("ingles")))
                    throw StepFailure("the settings file could not be written");
            }
        } catch (...) {
            if (firstRun) {
                // A half-made settings file would fail the same way on every later start:
                // leave none, so the next start copies the template again.
                dm->tbConfigs->close();
                dm->tbHosts->close();
                dm->dbVexaAdmin->disconnect();
                QFile::remove(file);
            }
            Dialogs::messageBox(u"erro_criar_arq_conf", u"atencao", QMessageBox::Warning);
            requestApplicationEnd();
        }

        // The window's own texts are the English ones until a saved language replaces them.
        TraduzInterface(this);

        // The saved language, compared exactly and in this order.
        dm->SelecionaGrupoConfig(QStringLiteral("opcoes_gerais"));
        const QString language = dm->LeConfig(QStringLiteral("idioma_atual"), false);
        const std::pair<const char *, QAction *> items[] = {
            { "russo", mRusso },
            { "portugues", mPortugues },
            { "japones", mJapones },
            { "italiano", mItaliano },
            { "ingles", mIngles },
            { "frances", mFrances },
            { "espanhol", mEspanhol },
            { "chines", mChines },
            { "alemao", mAlemao },
        };
        for (const auto &[savedName, item] : items) {
            if (language == QLatin1String(savedName)) {
                item->trigger();
                break;
            }
        }

        dm->applyRegionalFormats(Tdm::BadNumber::UseDefault);

        dm->tbHosts->setFilter(hostsFilter);
        dm->tbHosts->setFiltered(true);
        if (!dm->tbHosts->isActive())
            dm->tbHosts->open();
        mConexoes = std::make_unique<Query>(dm->dbVexaAdmin.get());
        mConexoes->setObjectName(QStringLiteral("mConexoes"));
        mConexoes->setSql(QStringLiteral("select * from hosts order by nome, tipo"));
        mConexoes->setReadOnly(true);
        mConexoes->setFilter(hostsFilter);
        mConexoes->setFiltered(true);
        mConexoes->open();
        pgBancosEsquemasConexoes->attachSavedConnections(mConexoes.get());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } catch (...) {
        // A step that already ended the program said why in its own box; any other failure
        // is reported before the program ends, not swallowed.
        if (!m_endRequested)
            VexaApplication::handleException(this, std::current_exception());
        requestApplicationEnd();
    }
}

void TfrmInicial::FormDestroy()
{
    mConexoes.reset();
    if (Conexao)
        Conexao->disconnect();
    Traducoes.reset();
    // The processor and the queries may still point at the connection: detach them before
    // it goes.
    if (ProcessadorScript)
        ProcessadorScript->setConnection(nullptr);
    if (qrMetadados)
        qrMetadados->setConnection(nullptr);
    if (qrAuxiliar)
        qrAuxiliar->setConnection(nullptr);
    Conexao.reset();
    ProcessadorScript.reset();
    qrMetadados.reset();
    qrAuxiliar.reset();
}

void TfrmInicial::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TfrmInicial::FormShow()
{
    if (Tag == 0) {
        installErrorHandler(this);
        MenuItem35->trigger();
        for (int page = 1; page <= 6 && page < PageControl1->count(); ++page)
            PageControl1->setTabVisible(page, false);
        PageControl1->setTabVisible(0, true);
        PageControl1->setCurrentIndex(0);
        if (pgBancosEsquemasConexoes->isVisibleTo(this)) {
            pgBancosEsquemasConexoes->setTabVisible(
                pgBancosEsquemasConexoes->indexOf(pgBancosEsquemasConexoes->TabSheet3), false);
            pgBancosEsquemasConexoes->setTabVisible(
                pgBancosEsquemasConexoes->indexOf(pgBancosEsquemasConexoes->TabSheet7), true);
            pgBancosEsquemasConexoes->setCurrentWidget(pgBancosEsquemasConexoes->TabSheet7);
        }
        setWindowState(windowState() | Qt::WindowMaximized);
        Tag = 1;
    }
    LabelGTK->hide();
    // A tool bar places its buttons through their actions.
    for (QToolButton *button : { btNrotina, btNevento, btNusuario }) {
        if (QAction *place = toolBarPlaceOf(ToolBar2, button))
            place->setVisible(true);
        button->setVisible(true);
    }
}

void TfrmInicial::closeEvent(QCloseEvent *event)
{
    // The data tab's cached edits are asked about first, as before a disconnect; staying keeps
    // them and every window as it was, and so does a commit that fails.
    if (!AbaDados->confirmPendingEdits()) {
        event->ignore();
        return;
    }
    if (fMonitorMariaDB)
        fMonitorMariaDB->close();
    // Either editor window may hold unsaved work the user wants to keep: then everything
    // stays open, the kept window in front. The script window asks about its pages' text and
    // their results' cached edits in its own close.
    if (closeKeepsWindowOpen(fCriarMultiTabelas, true) || closeKeepsWindowOpen(fScriptSQL, true)) {
        event->ignore();
        return;
    }
    // The end of the program ends the session: a transaction the user has open on it is
    // committed or rolled back as the user says, or the program stays.
    if (!confirmEndOfUserTransaction()) {
        event->ignore();
        return;
    }
    event->accept();
    requestApplicationEnd();
}

void TfrmInicial::btScriptClick()
{
    if (!connectionOpen())
        return;
    TfScriptSQL::showFromMainWindow(this, statusArea->connectionStatus());
}

void TfrmInicial::MenuItem231Click()
{
    if (!connectionOpen())
        return;
    // The database's defaults as the connections panel shows them ("  :  utf8mb4").
    const auto shown = [this](int row) {
        const QTableWidgetItem *cell = pgBancosEsquemasConexoes->StringGrid1->item(row, 1);
        QString text = cell ? cell->text() : QString();
        if (const qsizetype colon = text.indexOf(u':'); colon >= 0)
            text.remove(colon, 1);
        return text.trimmed();
    };
    TfDatabaseDumpSQL wizard(this);
    fDatabaseDumpSQL = &wizard;
    wizard.ConjCaracBanco = shown(1);
    wizard.ColacaoBanco = shown(2);
    Dialogs::execDialog(wizard);
}

void TfrmInicial::btNtabelaClick()
{
    if (!connectionOpen())
        return;
    TfCriarMultiTabelas::btNtabelaClick(this);
    // The tables the window writes show in the tables list at once.
    if (auto *window = qobject_cast<TfCriarMultiTabelas *>(fCriarMultiTabelas.data()))
        connect(window, &TfCriarMultiTabelas::tablesWritten, objectLists,
            &ObjectListPages::tablesWrittenElsewhere, Qt::UniqueConnection);
}

void TfrmInicial::MenuItem254Click()
{
    if (!connectionOpen())
        return;
    TOQBEngineZEOS engine;
    TOQBuilderDialog dialog;
    engine.setConnection(Conexao.get());
    dialog.setOQBEngine(&engine);
    engine.setDatabaseName(Conexao->database());
    engine.ShowSystemTables = false;
    if (dialog.Execute())
        TfScriptSQL::novaAbaComTexto(btScript, dialog.ResultSQL.join(QStringLiteral("\r\n")));
}

bool TfrmInicial::connectionOpen()
{
    if (!Conexao || !Conexao->isOpen()) {
        Dialogs::messageBox(u"precisa_conexao", u"mensagem", QMessageBox::Information);
        return false;
    }
    try {
        renewLostSession();
    } catch (const SqlError &error) {
        Dialogs::errorBox(u"nao_possivel_conectar", error.message());
        return false;
    }
    return true;
}
