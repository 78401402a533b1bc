// The main window's pages and status area: building them, and wiring the object lists, the
// connections panel, the table scripts and the account editor to the frame.
#include "uPrincipal.h"

#include "catalogue/ObjectListMenus.h"
#include "catalogue/ObjectListPages.h"
#include "catalogue/TableStructurePanel.h"
#include "catalogue/uMetadadosMariaDB.h"
#include "connections/ConnectionsPanel.h"
#include "connections/uConectar.h"
#include "connections/uCriarBancoMysql.h"
#include "core/Icons.h"
#include "core/OpenTransaction.h"
#include "core/StatusArea.h"
#include "data/TAbaDados.h"
#include "schema/ObjectActions.h"
#include "schema/TableActions.h"
#include "scripts/uScriptsFormMain.h"

#include "platform/db/FirebirdServer.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

void TfrmInicial::buildPages()
{
    // The tab widget is created before the pages because each page is built with it as parent; the
    // start page takes the first tab and the object pages follow it.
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
    // The start page paints its own white background with a dark text colour instead of taking the
    // style's window colours.
    AbaInicio->setAutoFillBackground(true);
    QPalette page = AbaInicio->palette();
    page.setColor(QPalette::Window, Qt::white);
    page.setColor(QPalette::WindowText, QColor(0x24, 0x24, 0x24));
    AbaInicio->setPalette(page);

    Image7 = new QLabel(AbaInicio);
    Image7->setObjectName(QStringLiteral("Image7"));
    Image7->setContentsMargins(20, 0, 0, 0);
    // Image7 is fixed at 245 by 120, the same width as column 0's minimum below. Image10 starts
    // fixed at 743 by 120, then loses its minimum width and ignores its horizontal hint, so in a
    // narrow window it shrinks from 743 down to nothing instead of widening the page.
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
    // Title labels are bold and get 8 pixels of space above them; every label wraps its words, so
    // a long text grows in height within the margins.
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
    // Label11 keeps the bold the lambda gave it and grows by a factor of 1.3, so a 9-point font
    // becomes 11.7 points.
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
    // The stretch keeps the labels at the top when the page is taller than they need.
    features->addStretch(1);

    auto *links = new QWidget(AbaInicio);
    auto *linksLayout = new QHBoxLayout(links);
    linksLayout->setContentsMargins(20, 6, 20, 10);
    // Each link button calls the same handler as the matching Help menu item, so both open the
    // same address or document.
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

    // In the grid, row 0 holds the two images, row 1 the feature texts across both columns, taking
    // the spare height, and row 2 the links. Column 1 takes the spare width, so Image10, aligned
    // right, stays at the right edge.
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
    // AbaDados gets its tab at once, but the tab starts hidden; ObjectListPages is given both
    // AbaDados and the tab widget.
    AbaDados = new TAbaDados(PageControl1);
    objectLists = new ObjectListPages(PageControl1, AbaDados, this);
    PageControl1->setTabVisible(PageControl1->addTab(AbaDados, QString()), false);

    // TableActions reaches the lists, grids and data tab only through the pointers and callbacks
    // set here, so all of them must be filled before any of its handlers runs.
    tableActions = new TableActions(this);
    tableActions->tables = objectLists->mTabelas.get();
    // A table action first asks the data tab to settle unsaved edits; refreshTables reloads the
    // tables list, and landTablesOn names the table that list selects after its next reload.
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
    // The reload reads the shown table's DDL again. An SqlError is reported in an error box and
    // not passed on, so the action that asked for the reload still finishes its own steps.
    const auto reloadStructure = [structure] {
        try {
            structure->AtualizaDDLTabela();
        } catch (const SqlError &error) {
            Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        }
    };
    tableActions->afterColumnChange = [this, reloadStructure] {
        // The next opening of the table reads its new shape.
        AbaDados->closeTable();
        reloadStructure();
    };
    tableActions->keys = structure->mChaves.get();
    tableActions->foreignKeys = structure->mChavesEstr.get();
    tableActions->afterKeyChange = reloadStructure;
    // The column buttons are enabled and connected here; their handlers work on the lists set just
    // above.
    for (QToolButton *button : { structure->btNovoCampo, structure->btEditarCampo })
        button->setEnabled(true);
    connect(structure->btNovoCampo, &QToolButton::clicked, tableActions,
        &TableActions::btNovoCampoClick);
    connect(structure->btEditarCampo, &QToolButton::clicked, tableActions,
        &TableActions::btEditarCampoClick);
    // Each pair binds a key or foreign key button of the structure panel to the TableActions
    // handler of the same name.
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
    // After a column, key or foreign key drop, the structure is reloaded; the data tab is reopened
    // through cbTabelasChange only when a table is actually open in it.
    tableActions->afterStructureDrop = [this, reloadStructure] {
        reloadStructure();
        // The table shown in the data tab may have lost a column: it is opened afresh.
        if (AbaDados->tbDados && AbaDados->tbDados->isActive())
            AbaDados->cbTabelasChange();
    };
    // closeDataTab lets TableActions close the table shown in the data tab.
    tableActions->closeDataTab = [this] { AbaDados->closeTable(); };
    // The drop buttons are typed as QAbstractButton so that the tables list's drop button can be
    // wired alongside the structure panel's tool buttons.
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
        // On a click, a hidden structure panel is shown first, then the chosen page comes to the
        // front and its new button is clicked, which runs the same handler as pressing that button
        // by hand.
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
    // Scripts built by TableActions open as new pages of the script editor, reached through
    // btScript.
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
        // Each script item is looked up by its object name inside the tables pop-up; findChild
        // also searches its sub-menus.
        QAction *item = menus->PopupTabelas->findChild<QAction *>(QString::fromLatin1(name));
        item->setEnabled(true);
        connect(item, &QAction::triggered, tableActions, handler);
    }
    // Every trigger item gives its caption as the timing and event.
    for (QAction *item : menus->mTabelaNovoGatilhoMDB->actions()) {
        if (item->isSeparator())
            continue;
        // The item is captured by pointer, so the single handler NovoGatilhoTabelaClick receives
        // the exact item that was chosen.
        item->setEnabled(true);
        connect(item, &QAction::triggered, tableActions,
            [this, item] { tableActions->NovoGatilhoTabelaClick(item); });
    }
}

void TfrmInicial::buildStatusArea()
{
    // The status area is a 26-pixel strip laid out left to right: server, user, the centred hint,
    // a separator, database, the load progress and its label, then the open-transaction label.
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
    // lbStatusInicial takes all the spare width while it is shown, which keeps its text centred.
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
    // ProgressCarga is capped at 200 pixels and starts hidden.
    ProgressCarga->setMaximumWidth(200);
    ProgressCarga->hide();
    layout->addWidget(ProgressCarga);
    label(lbCarga, "lbCarga")->hide();
    label(lbTransacao, "lbTransacao")->hide();
    // lbTransacao is indented 12 pixels, bold and coloured apart from the other labels. It is not
    // one of StatusArea's parts: showOpenTransaction drives it through OpenTransaction's changed
    // signal.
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
    // StatusArea receives every status part except lbTransacao; the order of the Parts fields
    // decides which pointer fills which role.
    statusArea
        = std::make_unique<StatusArea>(StatusArea::Parts { ImgServidor, lbServidor, ImgUsuario,
            lbUsuario, lbStatusInicial, SepStatus1, ImgBanco, lbBanco, ProgressCarga, lbCarga });
}

void TfrmInicial::wireObjectActions()
{
    // ObjectActions is given the object lists and, like TableActions, opens its scripts as new
    // script editor pages.
    objectActions = new ObjectActions(*objectLists, this);
    objectActions->newScriptPage
        = [this](const QString &text) { TfScriptSQL::novaAbaComTexto(btScript, text); };
    ObjectListMenus *menus = objectLists->menus;
    ConnectionsPanel *panel = pgBancosEsquemasConexoes;
    // A Wiring binds one ObjectActions handler to all the buttons and items that run it. For new
    // views, routines, triggers and events these are the tool bar button, the main menu item, the
    // connections panel item and the list pop-up item; for the rest they are a list button and its
    // pop-up item.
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
    // These names are looked up among all of the main window's descendants; a name that is not
    // found is skipped rather than connected.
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
            // The parent test tells the two kinds apart: buttons on ToolBar2 and items under
            // MenuItem258 are only connected here, and their enabled state is left to the
            // connection.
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
    // The invalidation above makes this the panel's preferred width with its current captions.
    const int wanted = pgBancosEsquemasConexoes->sizeHint().width();
    const QList<int> sizes = DivisorBancos->sizes();
    // Nothing changes unless the splitter has exactly two parts and the panel is narrower than it
    // wants; the panel is never narrowed here.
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
    // The panel's window callbacks let it read databases and collations, reload an object list and
    // ask the data tab or the editor windows to act, without depending on those classes.
    panel->window.readDatabases = [](DataGrid *grid, MemDataset *list, const QString &current) {
        CarregaBancos(grid, list, current);
    };
    panel->window.readCollations = [] { CarregaCollations(); };
    panel->window.loadObjectList = [this](ConnectionsPanel::ObjectList list) {
        switch (list) {
        // Tables and views reload together; each other kind reloads only its own list.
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
    // The create-database dialog opener and the server version reader are registered globally
    // here, not on the panel.
    setCreateDatabaseDialogOpener(openCreateDatabaseDialog);
    // A Firebird connect first asks the server's service manager for its version.
    setFirebirdVersionReader(firebirdServerVersion);
    // dataTabMayClose passes on the data tab's answer about pending edits, and pauseDataTab passes
    // on what pauseColumnEnter returns.
    panel->window.dataTabMayClose = [this] { return AbaDados->confirmPendingEdits(); };
    panel->window.pauseDataTab = [this] { return AbaDados->pauseColumnEnter(); };
    // Each editor window still open is refreshed: the script window calls FormShow directly when
    // it is a TfScriptSQL. The multi-table window has FormShow called by name through the
    // meta-object system, which only returns false if FormShow is not invokable.
    panel->window.refreshEditorWindows = [] {
        if (auto *script = qobject_cast<TfScriptSQL *>(fScriptSQL.data()))
            script->FormShow();
        if (fCriarMultiTabelas)
            QMetaObject::invokeMethod(fCriarMultiTabelas.data(), "FormShow");
    };
    panel->MenuItem223->setEnabled(true);
    connect(panel->MenuItem223, &QAction::triggered, this, &TfrmInicial::btNtabelaClick);

    // The data tab closes its table before the connection changes and resets when the database
    // changes or the lists are loaded.
    connect(panel, &ConnectionsPanel::connectionChanging, AbaDados, &TAbaDados::closeTable);
    connect(
        panel, &ConnectionsPanel::databaseChanging, AbaDados, &TAbaDados::resetForDatabaseChange);
    // btConDesc is disabled while connecting; nothing in this method enables it again.
    connect(panel, &ConnectionsPanel::connecting, this, [this] { btConDesc->setEnabled(false); });
    // Both slots run on serverShown in the order they are connected, so the server pages appear
    // before fitSidePanel measures the side panel.
    connect(panel, &ConnectionsPanel::serverShown, this, &TfrmInicial::showServerPages);
    connect(panel, &ConnectionsPanel::serverShown, this, &TfrmInicial::fitSidePanel);
    connect(panel, &ConnectionsPanel::listsLoaded, AbaDados, &TAbaDados::resetForLoadedLists);
    connect(panel, &ConnectionsPanel::connected, this, &TfrmInicial::showConnected);
    // On disconnecting, the object lists are cleared before the data tab is reset, following the
    // order of these connections.
    connect(
        panel, &ConnectionsPanel::disconnecting, objectLists, &ObjectListPages::clearForDisconnect);
    connect(panel, &ConnectionsPanel::disconnecting, AbaDados, &TAbaDados::resetForDisconnect);
    connect(panel, &ConnectionsPanel::disconnected, this, &TfrmInicial::showDisconnected);
    // The window starts with the connection-bound actions switched off.
    setConnectionActionsEnabled(false);
}

void TfrmInicial::wireUsersEditor()
{
    // The account editor is reached through the new-user button and menu items, and through the
    // two list buttons and their pop-up items.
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
        // Every item is enabled except MenuItem267, which sits under MenuItem258 and follows the
        // connection like the other new-object items there.
        item->setEnabled(item != MenuItem267);
    }
}
