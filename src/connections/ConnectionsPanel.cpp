/*
 * Builds the connections side panel, with a server tab (databases list, schemas list, information
 * panel) and a saved connections tab, and carries out connecting, reconnecting and disconnecting.
 * A double click on a saved row goes through connectSavedRow to CarregaDadosServidor. The manager
 * dialog path also ends in CarregaDadosServidor, which loads the lists through the window's
 * optional hooks, showing a progress step for each, and reveals the server tab for MariaDB/MySQL.
 * DesconectaServidor undoes it: it frees the global Conexao, puts a fresh Connection in its place
 * and goes back to the saved connections tab. State is shared through globals (Conexao, Conectado,
 * TipoBanco, TipoConexao, qrAuxiliar, dm) and the query given to attachSavedConnections.
 */
#include "ConnectionsPanel.h"
#include "ConnectionsPanelParts.h"

#include "ConnectSteps.h"
#include "ConnectionTypes.h"
#include "DatabaseChange.h"
#include "SavedConnections.h"
#include "ServerSession.h"
#include "uConectar.h"
#include "uCriarBancoMysql.h"
#include "uExcluirBancos.h"

#include "core/EditorWindows.h"
#include "core/ErrorHandler.h"
#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "core/StatusArea.h"
#include "core/UserTransaction.h"
#include "core/uDBUtils.h"
#include "core/uDados.h"
#include "core/SessionQuestions.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/os/SecretStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"
#include "platform/ui/LongStep.h"
#include "platform/ui/TextLookup.h"
#include "platform/ui/StandardIcons.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace ConnectionsPanelParts {

// Reuses the cell's item when there is one. Otherwise a new item is handed to the grid, which owns
// it, so repeated calls on one cell never pile up items.
void setCell(QTableWidget *grid, int row, int column, const QString &text)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
}

// Puts the three translated labels in column 0. Only the second label's text, plus one space, sets
// that column's width.
void labelInfoGrid(QTableWidget *grid, const char *key0, const char *key1, const char *key2)
{
    setCell(grid, 0, 0, textOf(key0));
    setCell(grid, 1, 0, textOf(key1));
    setCell(grid, 2, 0, textOf(key2));
    // The cell's own margins come on top, so the label is never wrapped.
    const int margins
        = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    // Example: a focus frame margin of 1 gives margins = 2 * (1 + 1) = 4 pixels added to the
    // measured text width.
    grid->setColumnWidth(0, grid->fontMetrics().horizontalAdvance(textOf(key1) + u' ') + margins);
}

// Goes in front of every value in column 1, so each value reads as "label  :  value" beside the
// fixed-width label column.
const QString valuePrefix = QStringLiteral("  :  ");

} // namespace ConnectionsPanelParts

using namespace ConnectionsPanelParts;

namespace {

// The saved connections grid shows these columns, in this order, whatever else the table
// holds (the password above all).
constexpr SavedColumn savedColumns[] = {
    { u"nome", 150 },
    { u"banco", 100 },
    { u"host", 100 },
    { u"tipo", 100 },
    { u"charset", 100 },
};

// Read-only grid of three rows and two columns, with no headers, grid lines, scroll bars,
// selection or focus. It serves only to show label/value pairs.
QTableWidget *makeInfoGrid(QWidget *parent, const char *name)
{
    auto *grid = new QTableWidget(3, 2, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setShowGrid(false);
    grid->setWordWrap(false);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height fits exactly the three rows: with a default row height of 30 it is 3 * 30 + 4 =
    // 94 pixels.
    grid->setFixedHeight(3 * grid->verticalHeader()->defaultSectionSize() + 4);
    return grid;
}

// A plain container whose children stack edge to edge.
QVBoxLayout *stackedPanel(QWidget *&panel, QWidget *parent, const char *name)
{
    // The panel goes out through the reference parameter, so the caller's member is set before
    // anything is built into it. The returned layout is where the children go.
    panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

ConnectionsPanel::ConnectionsPanel(StatusArea &status, QWidget *parent)
    : QTabWidget(parent)
    , mBancos(std::make_unique<MemDataset>())
    , mEsquemas(std::make_unique<MemDataset>())
    , m_status(status)
{
    // The object names match the members' names, so the widgets can be found by name.
    setObjectName(QStringLiteral("pgBancosEsquemasConexoes"));
    mBancos->setObjectName(QStringLiteral("mBancos"));
    mEsquemas->setObjectName(QStringLiteral("mEsquemas"));
    // Must run before buildConnectionsTab: drawSavedConnections captures Image4 and Image5, which
    // are created here, and they would be null if the order were reversed.
    buildServerTab();
    buildConnectionsTab();
    // The information panel is parented to this widget's parent, not to a tab. It stays hidden
    // until a MariaDB/MySQL connect shows it.
    buildInfoPanel();
    // Disconnected: only the saved connections are on offer.
    setTabVisible(indexOf(TabSheet3), false);
    setCurrentWidget(TabSheet7);
    PainelBancosEsquemas->hide();
    // Reconnect and disconnect stay off until CarregaDadosServidor turns them on at the end of a
    // connect.
    MenuItem175->setEnabled(false);
    MenuItem203->setEnabled(false);
}

ConnectionsPanel::~ConnectionsPanel()
{
    // The grids go with the widgets; unbind them before their datasets go.
    GridBancos->setDataset(nullptr);
    GridEsquemas->setDataset(nullptr);
    GridConexoes->setDataset(nullptr);
}

QSize ConnectionsPanel::sizeHint() const
{
    // Wide enough for the database tool bar's captions whole, in any language.
    // The bar's hint counts every button, those behind its overflow arrow too.
    const int bar = ToolBar20->sizeHint().width();
    // Example: a toolbar hint of 400 and a frame width of 1 give 400 + (2 * 1 + 4) = 406. The
    // width never goes below 250, and the height is left to the tab widget.
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 4;
    return { qMax(250, bar + frame), QTabWidget::sizeHint().height() };
}

void ConnectionsPanel::buildServerTab()
{
    // Nesting: TabSheet3 holds PainelBancosEsquemas, which holds a vertical splitter. The splitter
    // carries PainelBancos (toolbar and GridBancos) above PainelEsquemas (GridEsquemas).
    auto *layout = stackedPanel(TabSheet3, this, "TabSheet3");

    auto *inner = stackedPanel(PainelBancosEsquemas, TabSheet3, "PainelBancosEsquemas");
    Splitter1 = new QSplitter(Qt::Vertical, PainelBancosEsquemas);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    inner->addWidget(Splitter1);

    auto *banks = stackedPanel(PainelBancos, Splitter1, "PainelBancos");
    ToolBar20 = new QToolBar(PainelBancos);
    ToolBar20->setObjectName(QStringLiteral("ToolBar20"));
    ToolBar20->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar20->setIconSize(QSize(16, 16));
    // Buttons are added as widgets rather than actions, so each has its own object name,
    // text-beside-icon style and auto-raise. Their captions come later from translateTexts.
    auto toolButton = [this](const char *name, const QIcon &icon) {
        auto *button = new QToolButton(ToolBar20);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setIcon(icon);
        ToolBar20->addWidget(button);
        return button;
    };
    btAtualizaBancos = toolButton("btAtualizaBancos", Icons::icon(Icons::Picture::Refresh));
    btExcluirBancos = toolButton("btExcluirBancos", sharedStandardIcon(this, QStyle::SP_TrashIcon));
    connect(
        btAtualizaBancos, &QToolButton::clicked, this, &ConnectionsPanel::btAtualizaBancosClick);
    connect(btExcluirBancos, &QToolButton::clicked, this, &ConnectionsPanel::btExcluirBancosClick);
    banks->addWidget(ToolBar20);

    GridBancos = new DataGrid(PainelBancos);
    GridBancos->setObjectName(QStringLiteral("GridBancos"));
    GridBancos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridBancos->setDataset(mBancos.get());
    banks->addWidget(GridBancos);
    // A double click that lands outside any row gives an invalid index and is ignored.
    connect(GridBancos, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            GridBancosDblClick();
    });

    auto *schemas = stackedPanel(PainelEsquemas, Splitter1, "PainelEsquemas");
    GridEsquemas = new DataGrid(PainelEsquemas);
    GridEsquemas->setObjectName(QStringLiteral("GridEsquemas"));
    GridEsquemas->setDataset(mEsquemas.get());
    schemas->addWidget(GridEsquemas);
    // The schemas panel starts hidden. A MariaDB/MySQL connect hides it again while it shows the
    // databases panel.
    PainelEsquemas->hide();

    // Hidden pictures the two lists draw their rows with.
    auto picture = [this](QLabel *&member, const char *name, const QColor &colour) {
        member = new QLabel(TabSheet3);
        member->setObjectName(QString::fromLatin1(name));
        member->setPixmap(Icons::enginePicture(colour, 16));
        member->hide();
    };
    // Each list gets a pair: a coloured picture first and a grey one second.
    picture(Image4, "Image4", QColor(0, 114, 178));
    picture(Image5, "Image5", QColor(150, 150, 150));
    picture(Image18, "Image18", QColor(0, 158, 115));
    picture(Image17, "Image17", QColor(150, 150, 150));
    drawFlaggedRows(GridBancos, Image4, Image5);
    drawFlaggedRows(GridEsquemas, Image18, Image17);
    // Creates the server menu items that translateTexts names, so it must come before any
    // translateTexts call.
    buildServerMenu();

    layout->addWidget(PainelBancosEsquemas);
    // The tab caption stays empty until translateTexts sets it.
    addTab(TabSheet3, QString());
}

// The connections grid marks the row of the open connection and shows each row's engine
// picture in its name column.
void ConnectionsPanel::drawSavedConnections(DataGrid *grid)
{
    // A row counts as current only when Conexao exists and the row's banco, host and tipo equal
    // the connection's database, its host and TipoConexao. A field missing from the dataset
    // compares as an empty string.
    auto currentOf = [](const Dataset &saved, int row) -> std::optional<bool> {
        auto textOfField = [&](QStringView name) {
            const int column = saved.fieldIndex(name);
            return column < 0 ? QString() : saved.valueAt(row, column).toString();
        };
        return Conexao && textOfField(u"banco") == Conexao->database()
            && textOfField(u"host") == Conexao->hostName() && textOfField(u"tipo") == TipoConexao;
    };
    // Labels outside the four engines get the databases list's current/other pictures.
    auto pictureOf = [current = QPointer<QLabel>(Image4), other = QPointer<QLabel>(Image5)](
                         const Dataset &saved, const QModelIndex &index,
                         bool isCurrent) -> std::optional<QPixmap> {
        // Only the name column gets a picture; every other column is drawn plainly.
        if (index.column() != saved.fieldIndex(u"nome"))
            return std::nullopt;
        const int typeColumn = saved.fieldIndex(u"tipo");
        const QString label
            = typeColumn < 0 ? QString() : saved.valueAt(index.row(), typeColumn).toString();
        // Example: label "PostgreSQL 9.x" on a row that is not current gives 1 + 6 = 7 from
        // IconesStatus. A label with no known engine, or no dm, falls back to the captured labels.
        const int picture = connectionPictureIndex(label, isCurrent);
        if (picture >= 0 && dm)
            return dm->IconesStatus.picture(picture);
        // The QPointers go null if the labels are deleted, and then an empty pixmap is drawn.
        const QLabel *image = isCurrent ? current.data() : other.data();
        return image ? image->pixmap() : QPixmap();
    };
    drawMarkedRows(grid, currentOf, pictureOf);
}

void ConnectionsPanel::buildConnectionsTab()
{
    auto *layout = stackedPanel(TabSheet7, this, "TabSheet7");

    GridConexoes = new DataGrid(TabSheet7);
    GridConexoes->setObjectName(QStringLiteral("GridConexoes"));
    // The painter is installed before any dataset exists; attachSavedConnections binds the dataset
    // later.
    drawSavedConnections(GridConexoes);
    GridConexoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridConexoes->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(GridConexoes);
    connect(
        GridConexoes, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            if (index.isValid())
                GridConexoesDblClick();
        });

    ComboBox1 = new QComboBox(TabSheet7);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The item order must match the filters array in ComboBox1Change, index for index.
    ComboBox1->addItems(
        { QStringLiteral("Todas"), QStringLiteral("MySQL"), QStringLiteral("PostgreSQL"),
            QStringLiteral("Firebird/Interbase"), QStringLiteral("SQLite / SQLite 3") });
    // Only MariaDB/MySQL connections are offered, so the type filter stays out of sight.
    ComboBox1->hide();
    layout->addWidget(ComboBox1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &ConnectionsPanel::ComboBox1Change);

    PopupConexoes = new QMenu(this);
    PopupConexoes->setObjectName(QStringLiteral("PopupConexoes"));
    // Each item starts without text; translateTexts names it.
    auto item = [this](QAction *&member, const char *name, void (ConnectionsPanel::*handler)()) {
        member = PopupConexoes->addAction(QString());
        member->setObjectName(QString::fromLatin1(name));
        connect(member, &QAction::triggered, this, handler);
    };
    item(MenuItem89, "MenuItem89", &ConnectionsPanel::MenuItem89Click);
    item(MenuItem205, "MenuItem205", &ConnectionsPanel::MenuItem205Click);
    item(MenuItem234, "MenuItem234", &ConnectionsPanel::MenuItem234Click);
    PopupConexoes->addSeparator();
    // MenuItem175 is the reconnect item and MenuItem203 the disconnect item. These two are the
    // items enabled and disabled with the connection state.
    item(MenuItem175, "MenuItem175", &ConnectionsPanel::MenuItem211bClick);
    item(MenuItem203, "MenuItem203", &ConnectionsPanel::MenuItem212Click);
    PopupConexoes->addSeparator();
    item(MenuItem204, "MenuItem204", &ConnectionsPanel::MenuItem204Click);
    item(MenuItem236, "MenuItem236", &ConnectionsPanel::btNbancoClick);
    // The grid makes the row under a right click current before this opens.
    connect(GridConexoes, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The grid reports the point in viewport coordinates, so it is mapped from the viewport to
        // screen coordinates.
        PopupConexoes->popup(GridConexoes->viewport()->mapToGlobal(at));
    });

    addTab(TabSheet7, QString());
}

void ConnectionsPanel::buildInfoPanel()
{
    // With no parent widget this becomes a hidden top-level widget.
    PainelInfo = new QWidget(parentWidget());
    PainelInfo->setObjectName(QStringLiteral("PainelInfo"));
    auto *layout = new QVBoxLayout(PainelInfo);
    layout->setContentsMargins(20, 10, 20, 10);
    // A copy of the panel's font, so making it bold changes only the two titles.
    QFont title = font();
    title.setBold(true);
    Label9 = new QLabel(PainelInfo);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setFont(title);
    StringGrid1 = makeInfoGrid(PainelInfo, "StringGrid1");
    Label10 = new QLabel(PainelInfo);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setFont(title);
    StringGrid2 = makeInfoGrid(PainelInfo, "StringGrid2");
    layout->addWidget(Label9);
    layout->addWidget(StringGrid1);
    layout->addSpacing(12);
    layout->addWidget(Label10);
    layout->addWidget(StringGrid2);
    layout->addStretch(1);
    PainelInfo->hide();
}

void ConnectionsPanel::translateTexts()
{
    setTabText(indexOf(TabSheet3), textOf("servidor"));
    setTabText(indexOf(TabSheet7), textOf("conexoes"));
    // Only the "all" item is translated; the others are engine names.
    ComboBox1->setItemText(0, textOf("todos"));
    MenuItem89->setText(textOf("conectar"));
    MenuItem205->setText(textOf("at_conexoes"));
    MenuItem234->setText(textOf("exc_conexao"));
    MenuItem175->setText(textOf("reconectar"));
    MenuItem203->setText(textOf("desconectar"));
    MenuItem204->setText(textOf("abr_gerenc"));
    MenuItem236->setText(textOf("criar_nbanco"));
    Label9->setText(textOf("info_bd"));
    Label10->setText(textOf("info_con"));
    btAtualizaBancos->setText(textOf("refrescar"));
    btExcluirBancos->setText(textOf("excluir_bancos"));
    // MenuItem221 is a submenu, so its caption is set on its menu action.
    const std::pair<QAction *, const char *> serverItems[] = { { MenuItem214, "conectar" },
        { MenuItem216, "at_bancos" }, { MenuItem229, "exc_bancos" }, { MenuItem217, "reconectar" },
        { MenuItem218, "desconectar" }, { MenuItem219, "abr_gerenc" },
        { MenuItem221->menuAction(), "criar_novo" }, { MenuItem222, "novo_banco" },
        { MenuItem223, "nova_tabela" }, { MenuItem224, "nova_visao" },
        { MenuItem225, "nova_rotina" }, { MenuItem226, "novo_gatilho" },
        { MenuItem227, "novo_evento" }, { MenuItem228, "novo_usuario" },
        { MenuItem233, "manutencoes" }, { MenuItem231, "exporta_db" } };
    for (const auto &[action, key] : serverItems)
        action->setText(textOf(key));
    // Before attachSavedConnections the grid has no dataset, and the column captions wait for
    // mConexoesAfterOpen.
    if (Dataset *saved = GridConexoes->dataset()) {
        saved->setDisplayLabel(u"nome", textOf("gcon_nome"));
        saved->setDisplayLabel(u"banco", textOf("gcon_banco"));
        saved->setDisplayLabel(u"tipo", textOf("gcon_tipo"));
    }
}

void ConnectionsPanel::attachSavedConnections(Query *saved)
{
    // Stored even when null, so the handlers that test m_saved see the detach.
    m_saved = saved;
    if (!saved)
        return;
    // Every later open of the query reapplies the column layout and captions.
    saved->afterOpen = [this](Dataset &) { mConexoesAfterOpen(); };
    // An already open query gets no afterOpen call, so the layout is applied here at once.
    if (saved->isActive())
        mConexoesAfterOpen();
    GridConexoes->setDataset(saved);
    // Runs after the grid has its dataset, so the column captions reach it.
    translateTexts();
}

void ConnectionsPanel::mConexoesAfterOpen()
{
    // Assumes a query is attached, which holds when this is called from attachSavedConnections or
    // from the hook that call installed.
    Query *saved = m_saved;
    showOnlySavedColumns(*saved, savedColumns);
    saved->setDisplayLabel(u"host", QStringLiteral("Host"));
    saved->setDisplayLabel(u"charset", QStringLiteral("CharSet"));
    saved->setDisplayLabel(u"nome", textOf("gcon_nome"));
    saved->setDisplayLabel(u"banco", textOf("gcon_banco"));
    saved->setDisplayLabel(u"tipo", textOf("gcon_tipo"));
    // Column widths and order are applied later through arrangeSavedColumnsLater, on GridConexoes.
    arrangeSavedColumnsLater(GridConexoes, savedColumns);
}

void ConnectionsPanel::ComboBox1Change()
{
    static constexpr const char16_t *filters[] = {
        u"",
        u"tipo like 'MySQL*'",
        u"tipo like 'Postgre*'",
        u"(tipo like 'Firebird*') or (tipo like 'Interbase*')",
        u"tipo like 'SQLite*'",
    };
    // Example: item 3 filters to tipo starting with Firebird or Interbase. Item 0 clears the
    // filter, so all rows show.
    const int item = ComboBox1->currentIndex();
    // No selection, an index past the array, or no attached query leaves the filter as it was.
    if (item < 0 || item >= int(std::size(filters)) || !m_saved)
        return;
    m_saved->setFilter(QString::fromUtf16(filters[item]));
}

// Connecting, disconnecting and changing the database close the data tab's query: its cached
// edits are committed or dropped only when the user says so.
bool ConnectionsPanel::dataTabMayClose() const
{
    // With no hook installed the data tab never holds anything up.
    return !window.dataTabMayClose || window.dataTabMayClose();
}

ScopedUndo ConnectionsPanel::pauseDataTab() const
{
    // With no hook an empty ScopedUndo is returned, which the callers simply let go.
    return window.pauseDataTab ? window.pauseDataTab() : ScopedUndo();
}

void ConnectionsPanel::loadObjectLists()
{
    if (window.loadObjectList) {
        // Progress 30 belongs to this step: it sits between 20 (character sets) and 50 (routines)
        // in CarregaDadosServidor.
        m_status.showProgress(30, "ltabevisoes");
        window.loadObjectList(ObjectList::TablesAndViews);
    }
}

// The lists a connect and a change of database load after the tables and views, each with
// its step on the progress display.
void ConnectionsPanel::loadRoutinesToUsers()
{
    // The steps run at 50, 60, 70 and 80, with a repaint after each list so every step shows while
    // the next one loads.
    if (!window.loadObjectList)
        return;
    m_status.showProgress(50, "lrotinas");
    window.loadObjectList(ObjectList::Routines);
    repaintNow();
    m_status.showProgress(60, "lgatilhos");
    window.loadObjectList(ObjectList::Triggers);
    repaintNow();
    m_status.showProgress(70, "leventos");
    window.loadObjectList(ObjectList::Events);
    repaintNow();
    m_status.showProgress(80, "lusuarios");
    window.loadObjectList(ObjectList::Users);
}

void ConnectionsPanel::GridConexoesDblClick()
{
    Query *saved = m_saved;
    // Needs an open query with a current row, since its fields are read below.
    if (!saved || !saved->isActive() || saved->isEmpty())
        return;
    if (!dataTabMayClose())
        return;
    repaintNow();
    // Switching to another saved row first ends the open session. That happens only once the
    // editor windows agree, else nothing changes.
    if (Conectado) {
        if (!closeEditorWindowsForEndOfSession(true))
            return;
        DesconectaServidor();
    }

    // However the procedure ends, the grid is repainted and then the data tab's column
    // handler is back.
    const ScopedUndo dataTabBack = pauseDataTab();
    // Declared after dataTabBack, so it is destroyed first: the repaint happens before the data
    // tab's handler returns.
    const ScopedUndo repaint([this] { GridConexoes->viewport()->repaint(); });
    emit connectionChanging();

    const QString label = saved->asString(u"tipo");
    // The password comes from savedConnectionPassword with the row's name, type and stored "senha"
    // value.
    QString password
        = savedConnectionPassword(saved->asString(u"nome"), label, saved->asString(u"senha"));
    // Records whether a password was found, before any prompt can supply one.
    setSessionPasswordSaved(!password.isEmpty());
    // A blank or whitespace-only password brings up the prompt unless the type is SQLite. A
    // cancelled prompt gives an empty password, and the connect is still tried.
    if (password.trimmed().isEmpty() && !label.contains(u"SQLite"))
        password = Dialogs::inputText(textOf("Senha"), textOf("digite_senha"), QString(), true)
                       .value_or(QString());

    // Only SqlError is caught here; any other exception leaves the method.
    try {
        connectSavedRow(password);
    } catch (const SqlError &error) {
        connectFailed();
        Dialogs::errorBox(u"men_sistema", error.message(), lookupText(u"erro_conectar"));
    }
}

void ConnectionsPanel::connectSavedRow(const QString &password)
{
    Query *saved = m_saved;
    WaitCursor wait;
    const QString label = saved->asString(u"tipo");
    ConnectParameters parameters;
    parameters.label = label;
    parameters.host = saved->asString(u"host");
    parameters.port = saved->asString(u"porta");
    parameters.user = saved->asString(u"login");
    parameters.password = password;
    parameters.charset = saved->asString(u"charset");
    parameters.database = saved->asString(u"banco");
    // Fills the global connection from the row and returns the engine family used for the session
    // and for TipoBanco.
    const QString family = applyConnectParameters(*Conexao, parameters);

    m_status.showProgress(0, "conectando");
    repaintNow();
    // waitForServer runs the connect on the session. A refused connect throws SqlError back to
    // GridConexoesDblClick.
    waitForServer(*Conexao, [](Session &session) { session.connect(); });
    startServerSession(family);
    // TipoBanco and TipoConexao change only after the connect succeeds; a failure leaves them as
    // they were.
    TipoBanco = family;
    TipoConexao = label;
    // Must follow the assignments above, because it chooses its steps by TipoBanco.
    CarregaDadosServidor();
}

void ConnectionsPanel::connectFailed()
{
    // Frees the half-made connection and returns the panel to the saved connections tab.
    DesconectaServidor();
    // The editor windows may hold unsaved work: they are asked, not torn down. A window the
    // user keeps stays open, without a connection, with its text.
    closeKeepsWindowOpen(fScriptSQL, false);
    closeKeepsWindowOpen(fCriarMultiTabelas, false);
    // Ends the progress display that connectSavedRow started at 0.
    m_status.finishProgress();
}

void ConnectionsPanel::btConDescClick()
{
    // Acts as a toggle: connected means disconnect, otherwise the connection manager opens.
    if (Conectado) {
        if (!dataTabMayClose())
            return;
        if (!closeEditorWindowsForEndOfSession(true))
            return;
        DesconectaServidor();
        return;
    }

    // However this ends, the manager goes first and then the data tab's column handler is
    // back.
    const ScopedUndo dataTabBack = pauseDataTab();
    emit connectionChanging();

    // The unique_ptr frees the manager however the method ends.
    const auto manager = std::make_unique<TfConectar>();
    // Only an accepted manager goes on to load the server's data.
    if (Dialogs::execDialog(*manager) == QDialog::Accepted) {
        repaintNow();
        try {
            WaitCursor wait;
            CarregaDadosServidor();
        } catch (...) {
            // Half a load is no state to stay in: back to no connection, then the report.
            DesconectaServidor();
            m_status.finishProgress();
            // Catches everything, so any failure during the load is reported the same way.
            VexaApplication::handleException(this, std::current_exception());
        }
    }
    // The manager may have changed the saved connections.
    rereadSavedConnections();
}

void ConnectionsPanel::rereadSavedConnections()
{
    Query *saved = m_saved.data();
    if (!saved)
        return;
    // A closed query gives -1, so no position is restored.
    const int row = saved->isActive() ? saved->recNo() : -1;
    ControlsDisabled quiet(*saved);
    saved->close();
    saved->open();
    // Only a positive record number is restored; otherwise the query stays where open puts it.
    if (row > 0)
        saved->moveTo(row);
}

void ConnectionsPanel::MenuItem204Click()
{
    if (Conectado) {
        // Asks first, because opening the manager ends the current session.
        if (!Dialogs::confirm(u"desconect_abrir_gerenc"))
            return;
        if (!dataTabMayClose() || !closeEditorWindowsForEndOfSession(false))
            return;
        DesconectaServidor();
    }
    // DesconectaServidor has set Conectado to false, so this call opens the manager instead of
    // disconnecting again.
    btConDescClick();
}

QString ConnectionsPanel::ConsultaVersaoServidor()
{
    qrAuxiliar->close();
    // Asks the server for its session version variables.
    qrAuxiliar->setSql(QStringLiteral(
        "SHOW SESSION VARIABLES WHERE Variable_name = 'version_comment' OR Variable_name = "
        "'version'"));
    qrAuxiliar->open();
    QList<QPair<QString, QString>> rows;
    // Reads at most the first two rows as name/value pairs. No rows gives an empty version.
    for (int row = 0; row < qrAuxiliar->recordCount() && row < 2; ++row)
        rows.append(
            { qrAuxiliar->valueAt(row, 0).toString(), qrAuxiliar->valueAt(row, 1).toString() });
    qrAuxiliar->close();
    if (rows.isEmpty())
        return {};
    return composeServerVersion(rows);
}

void ConnectionsPanel::AtualizaBancos()
{
    // Databases are listed only for MariaDB/MySQL and only when the window supplies the reader.
    if (TipoBanco == u"mysql" && window.readDatabases)
        window.readDatabases(GridBancos, mBancos.get(), Conexao->database());
}

void ConnectionsPanel::AtualizaCollationsCharsets()
{
    if (TipoBanco == u"mysql" && window.readCollations)
        window.readCollations();
}

void ConnectionsPanel::CarregaDadosServidor()
{
    emit connecting();
    m_status.hideStartHint();
    m_status.showProgress(5);
    // The databases list, server version, user display, server tab and information panel are all
    // limited to MariaDB/MySQL.
    const bool mysql = TipoBanco == u"mysql";

    if (mysql) {
        m_status.showProgress(5, "lbancos");
        repaintNow();
        AtualizaBancos();
        repaintNow();
        m_status.showProgress(10, "lconfigs");
        VersaoDoServidor = ConsultaVersaoServidor();
        m_status.showUser(dm ? dm->IconesStatus.picture(4) : QPixmap(),
            textOf("usuario") + QStringLiteral(": ") + Conexao->user());
        emit serverShown();

        PainelBancos->show();
        Splitter1->show();
        PainelEsquemas->hide();
        PainelBancosEsquemas->show();
        // Drops any minimum width so the server tab may size freely.
        setMinimumWidth(0);
        PainelInfo->show();
        setTabVisible(indexOf(TabSheet3), true);
        setCurrentWidget(TabSheet3);
    }

    repaintNow();
    m_status.showProgress(20, "ltabcarac");
    // The hosts table is opened only when it is not already open.
    if (dm && !dm->tbHosts->isActive())
        dm->tbHosts->open();
    AtualizaCollationsCharsets();
    repaintNow();
    // With no list hook installed, both list steps and their progress are skipped.
    if (window.loadObjectList) {
        loadObjectLists();
        repaintNow();
        loadRoutinesToUsers();
    }
    emit listsLoaded();

    if (mysql) {
        repaintNow();
        m_status.showProgress(100, "lconfigs");
        showSessionCharsets();
    }

    repaintNow();
    m_status.finishProgress();
    // SQLite shows the version alone; any other family shows host@version.
    showServerStatus(TipoBanco == u"sqlite"
            ? VersaoDoServidor
            : Conexao->hostName() + QLatin1Char('@') + VersaoDoServidor);
    showDatabaseStatus();
    m_status.showConnectionParts(true);
    // Reconnect and disconnect become usable only once the whole load has finished.
    MenuItem175->setEnabled(true);
    MenuItem203->setEnabled(true);
    emit connected();
}

void ConnectionsPanel::showSessionCharsets()
{
    qrAuxiliar->close();
    qrAuxiliar->setSql(QStringLiteral(
        "SHOW SESSION VARIABLES WHERE Variable_name = 'character_set_connection' OR "
        "Variable_name = 'character_set_database' OR Variable_name = 'collation_connection' "
        "OR Variable_name = 'collation_database';"));
    qrAuxiliar->open();
    // Gives nullopt when the variable's row is not found, and the grid cell then stays as it was.
    auto valueOf = [](const char16_t *name) -> std::optional<QString> {
        if (!qrAuxiliar->locate(u"Variable_name", QString::fromUtf16(name), true))
            return std::nullopt;
        return qrAuxiliar->asString(u"Value");
    };

    labelInfoGrid(StringGrid1, "nome", "conj_carac_padrao", "colacao_padrao");
    setCell(StringGrid1, 0, 1, valuePrefix + Conexao->database());
    if (const auto charset = valueOf(u"character_set_database"))
        setCell(StringGrid1, 1, 1, valuePrefix + *charset);
    // A failure reading the collation shows "none" instead of stopping the load.
    try {
        if (const auto collation = valueOf(u"collation_database"))
            setCell(StringGrid1, 2, 1, valuePrefix + *collation);
    } catch (const std::exception &) {
        setCell(StringGrid1, 2, 1, valuePrefix + QStringLiteral("none"));
    }

    labelInfoGrid(StringGrid2, "servidor", "conj_carac_padrao_con", "colacao_padrao_con");
    setCell(StringGrid2, 0, 1, valuePrefix + VersaoDoServidor);
    // A missing variable keeps the earlier ConjCaracConexao, and a blank value becomes "none".
    // ColacaoConexao follows the same rule below.
    if (const auto charset = valueOf(u"character_set_connection"))
        ConjCaracConexao = *charset;
    if (ConjCaracConexao.trimmed().isEmpty())
        ConjCaracConexao = QStringLiteral("none");
    setCell(StringGrid2, 1, 1, valuePrefix + ConjCaracConexao);
    if (const auto collation = valueOf(u"collation_connection"))
        ColacaoConexao = *collation;
    if (ColacaoConexao.trimmed().isEmpty())
        ColacaoConexao = QStringLiteral("none");
    setCell(StringGrid2, 2, 1, valuePrefix + ColacaoConexao);
    qrAuxiliar->close();
}

void ConnectionsPanel::DesconectaServidor()
{
    // The monitor and multi-table windows are closed before the connection goes.
    if (fMonitorMariaDB)
        fMonitorMariaDB->close();
    if (fCriarMultiTabelas)
        fCriarMultiTabelas->close();

    repaintNow();
    // Cleared before the signals, so any handler that checks Conectado sees the session as ended.
    Conectado = false;
    // The data tab's column handler stays off: the next connect attaches it again at its end.
    emit disconnecting();
    mBancos->clear();
    mEsquemas->clear();
    m_status.showNotConnected();
    repaintNow();

    // Nothing may keep pointing at the old connection once it is freed.
    qrMetadados->setConnection(nullptr);
    qrAuxiliar->setConnection(nullptr);
    ProcessadorScript->setConnection(nullptr);
    if (Conexao)
        waitForServer(*Conexao, [](Session &session) { session.disconnect(); });
    // Assigning the new object frees the old connection, so every user of it must already be
    // detached above.
    Conexao = std::make_unique<Connection>();
    ProcessadorScript->setConnection(Conexao.get());

    PainelBancosEsquemas->hide();
    PainelInfo->hide();
    repaintNow();

    emit disconnected();
    MenuItem175->setEnabled(false);
    MenuItem203->setEnabled(false);
    StringGrid1->clearContents();
    StringGrid2->clearContents();

    // The panel is back to its constructor state: only the saved connections tab is visible.
    setTabVisible(indexOf(TabSheet3), false);
    setTabVisible(indexOf(TabSheet7), true);
    setCurrentWidget(TabSheet7);
    repaintNow();
}

void ConnectionsPanel::MenuItem205Click()
{
    // Reopens the saved connections, which runs mConexoesAfterOpen again through the afterOpen
    // hook. Assumes a query is attached.
    Query *saved = m_saved;
    saved->close();
    saved->open();
}

void ConnectionsPanel::MenuItem211bClick()
{
    // A session the server ended is still the program's connection: this is its way back.
    if (!Conexao->isOpen()) {
        Dialogs::messageBox(u"precisa_conexao", u"mensagem", QMessageBox::Information);
        return;
    }
    // A new session is a new one: what the user made of this one (its open transaction, table
    // locks, temporary tables, settings) is asked about first.
    if (!confirmSessionRenewal())
        return;
    try {
        WaitCursor wait;
        // Opens a new session on the same connection, keeping the database in use.
        reconnectKeepingDatabase(*Conexao);
    } catch (const SqlError &error) {
        // A session the server ended stays the program's connection when the new one is
        // refused (the server down, a login refused): the data tab keeps its pending edits and
        // the user can try again. Only a connection that is gone whole is taken down.
        if (!Conexao->isOpen())
            connectFailed();
        Dialogs::errorBox(u"nao_possivel_conectar", error.message());
    }
}

void ConnectionsPanel::MenuItem212Click()
{
    // A session the server ended is still a connection the user may end.
    if (!Conexao->isOpen()) {
        Dialogs::messageBox(u"precisa_conexao", u"mensagem", QMessageBox::Information);
        return;
    }
    // When not connected nothing more happens.
    if (Conectado) {
        if (!dataTabMayClose() || !closeEditorWindowsForEndOfSession(false))
            return;
        DesconectaServidor();
    }
}

void ConnectionsPanel::MenuItem234Click()
{
    Query *saved = m_saved;
    // Needs an open query with a current row, whose name goes into the confirmation.
    if (!saved || !saved->isActive() || saved->isEmpty())
        return;
    if (!Dialogs::confirmIrreversible(
            u"excluir_conexao", u"confirmacao", { saved->asString(u"nome") }))
        return;
    // The record number is kept so that the query is moved back to it after the reopen.
    const int row = saved->recNo();
    // Returns the removed row's details, which are still needed after the query is reopened.
    const SavedConnection removed = removeSavedConnection(*dm->dbVexaAdmin, *saved);
    saved->close();
    saved->open();
    saved->moveTo(row);
    // The stored password is forgotten only after the row's removal.
    forgetPasswordOfLastRow(*dm->dbVexaAdmin, removed);
}
