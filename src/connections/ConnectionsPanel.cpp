#include "ConnectionsPanel.h"

#include "ConnectSteps.h"
#include "ConnectionTypes.h"
#include "DatabaseChange.h"
#include "core/EditorWindows.h"
#include "ServerSession.h"
#include "uConectar.h"

#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "core/uDBUtils.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "catalogue/ObjectListPages.h"
#include "catalogue/uMetadadosMariaDB.h"
#include "data/TAbaDados.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/os/SecretStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"
#include "platform/ui/TextLookup.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace {

// Lets the progress display and the windows repaint between the steps of a long action,
// without delivering clicks that could start a second one.
void pump()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The saved connections grid shows these columns, in this order, whatever else the table
// holds (the password above all).
struct SavedColumn
{
    const char16_t *field;
    int width;
};
constexpr SavedColumn savedColumns[] = {
    { u"nome", 150 },
    { u"banco", 100 },
    { u"host", 100 },
    { u"tipo", 100 },
    { u"charset", 100 },
};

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
    grid->setFixedHeight(3 * grid->verticalHeader()->defaultSectionSize() + 4);
    return grid;
}

void setCell(QTableWidget *grid, int row, int column, const QString &text)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
}

// Labels in column 0, column 0 as wide as the row-1 label and a space.
void labelInfoGrid(QTableWidget *grid, const char *key0, const char *key1, const char *key2)
{
    setCell(grid, 0, 0, textOf(key0));
    setCell(grid, 1, 0, textOf(key1));
    setCell(grid, 2, 0, textOf(key2));
    // The cell's own margins come on top, so the label is never wrapped.
    const int margins
        = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    grid->setColumnWidth(0, grid->fontMetrics().horizontalAdvance(textOf(key1) + u' ') + margins);
}

const QString valuePrefix = QStringLiteral("  :  ");

// A plain container whose children stack edge to edge.
QVBoxLayout *stackedPanel(QWidget *&panel, QWidget *parent, const char *name)
{
    panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

ConnectionsPanel::ConnectionsPanel(TfrmInicial *frame)
    : QTabWidget(frame)
    , mBancos(std::make_unique<MemDataset>())
    , mEsquemas(std::make_unique<MemDataset>())
    , m_frame(frame)
{
    setObjectName(QStringLiteral("pgBancosEsquemasConexoes"));
    mBancos->setObjectName(QStringLiteral("mBancos"));
    mEsquemas->setObjectName(QStringLiteral("mEsquemas"));
    buildServerTab();
    buildConnectionsTab();
    buildInfoPanel();
    // Disconnected: only the saved connections are on offer.
    setTabVisible(indexOf(TabSheet3), false);
    setCurrentWidget(TabSheet7);
    PainelBancosEsquemas->hide();
    setConnectionControlsEnabled(false);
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
    return { 250, QTabWidget::sizeHint().height() };
}

template<typename T> T *ConnectionsPanel::frameChild(const char *name) const
{
    return m_frame->findChild<T *>(QString::fromLatin1(name));
}

void ConnectionsPanel::buildServerTab()
{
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
    btExcluirBancos = toolButton("btExcluirBancos", style()->standardIcon(QStyle::SP_TrashIcon));
    // Dropping databases comes with its own dialog; until then the button offers nothing.
    btExcluirBancos->setEnabled(false);
    connect(
        btAtualizaBancos, &QToolButton::clicked, this, &ConnectionsPanel::btAtualizaBancosClick);
    banks->addWidget(ToolBar20);

    GridBancos = new DataGrid(PainelBancos);
    GridBancos->setObjectName(QStringLiteral("GridBancos"));
    GridBancos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridBancos->setDataset(mBancos.get());
    banks->addWidget(GridBancos);
    connect(GridBancos, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            GridBancosDblClick();
    });

    auto *schemas = stackedPanel(PainelEsquemas, Splitter1, "PainelEsquemas");
    GridEsquemas = new DataGrid(PainelEsquemas);
    GridEsquemas->setObjectName(QStringLiteral("GridEsquemas"));
    GridEsquemas->setDataset(mEsquemas.get());
    schemas->addWidget(GridEsquemas);
    PainelEsquemas->hide();

    // Hidden pictures the two lists draw their rows with.
    auto picture = [this](QLabel *&member, const char *name, const QColor &colour) {
        member = new QLabel(TabSheet3);
        member->setObjectName(QString::fromLatin1(name));
        member->setPixmap(Icons::enginePicture(colour, 16));
        member->hide();
    };
    picture(Image4, "Image4", QColor(0, 114, 178));
    picture(Image5, "Image5", QColor(150, 150, 150));
    picture(Image18, "Image18", QColor(0, 158, 115));
    picture(Image17, "Image17", QColor(150, 150, 150));
    drawFlaggedRows(GridBancos, Image4, Image5);
    drawFlaggedRows(GridEsquemas, Image18, Image17);
    buildServerMenu();

    layout->addWidget(PainelBancosEsquemas);
    addTab(TabSheet3, QString());
}

// The connections grid marks the row of the open connection and shows each row's engine
// picture in its name column.
void ConnectionsPanel::drawSavedConnections(DataGrid *grid)
{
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
        if (index.column() != saved.fieldIndex(u"nome"))
            return std::nullopt;
        const int typeColumn = saved.fieldIndex(u"tipo");
        const QString label
            = typeColumn < 0 ? QString() : saved.valueAt(index.row(), typeColumn).toString();
        const int picture = connectionPictureIndex(label, isCurrent);
        if (picture >= 0 && dm)
            return dm->IconesStatus.picture(picture);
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
    ComboBox1->addItems(
        { QStringLiteral("Todas"), QStringLiteral("MySQL"), QStringLiteral("PostgreSQL"),
            QStringLiteral("Firebird/Interbase"), QStringLiteral("SQLite / SQLite 3") });
    // Only MariaDB/MySQL connections are offered, so the type filter stays out of sight.
    ComboBox1->hide();
    layout->addWidget(ComboBox1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &ConnectionsPanel::ComboBox1Change);

    PopupConexoes = new QMenu(this);
    PopupConexoes->setObjectName(QStringLiteral("PopupConexoes"));
    auto item = [this](QAction *&member, const char *name, void (ConnectionsPanel::*handler)()) {
        member = PopupConexoes->addAction(QString());
        member->setObjectName(QString::fromLatin1(name));
        connect(member, &QAction::triggered, this, handler);
    };
    item(MenuItem89, "MenuItem89", &ConnectionsPanel::MenuItem89Click);
    item(MenuItem205, "MenuItem205", &ConnectionsPanel::MenuItem205Click);
    item(MenuItem234, "MenuItem234", &ConnectionsPanel::MenuItem234Click);
    PopupConexoes->addSeparator();
    item(MenuItem175, "MenuItem175", &ConnectionsPanel::MenuItem211bClick);
    item(MenuItem203, "MenuItem203", &ConnectionsPanel::MenuItem212Click);
    // The grid makes the row under a right click current before this opens.
    connect(GridConexoes, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupConexoes->popup(GridConexoes->viewport()->mapToGlobal(at));
    });

    addTab(TabSheet7, QString());
}

void ConnectionsPanel::buildInfoPanel()
{
    PainelInfo = new QWidget(m_frame);
    PainelInfo->setObjectName(QStringLiteral("PainelInfo"));
    auto *layout = new QVBoxLayout(PainelInfo);
    layout->setContentsMargins(20, 10, 20, 10);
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
    ComboBox1->setItemText(0, textOf("todos"));
    MenuItem89->setText(textOf("conectar"));
    MenuItem205->setText(textOf("at_conexoes"));
    MenuItem234->setText(textOf("exc_conexao"));
    MenuItem175->setText(textOf("reconectar"));
    MenuItem203->setText(textOf("desconectar"));
    Label9->setText(textOf("info_bd"));
    Label10->setText(textOf("info_con"));
    btAtualizaBancos->setText(textOf("refrescar"));
    btExcluirBancos->setText(textOf("excluir_bancos"));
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
    if (Dataset *saved = GridConexoes->dataset()) {
        saved->setDisplayLabel(u"nome", textOf("gcon_nome"));
        saved->setDisplayLabel(u"banco", textOf("gcon_banco"));
        saved->setDisplayLabel(u"tipo", textOf("gcon_tipo"));
    }
    if (m_frame->lbStatusInicial)
        m_frame->lbStatusInicial->setText(textOf("status_con"));
}

void ConnectionsPanel::attachSavedConnections()
{
    Query *saved = m_frame->mConexoes.get();
    if (!saved)
        return;
    saved->afterOpen = [this](Dataset &) { mConexoesAfterOpen(); };
    if (saved->isActive())
        mConexoesAfterOpen();
    GridConexoes->setDataset(saved);
    translateTexts();
}

void ConnectionsPanel::mConexoesAfterOpen()
{
    Query *saved = m_frame->mConexoes.get();
    // The grid has its own column set; every other column of "hosts" stays out of it.
    for (const QString &name : saved->fieldNames()) {
        bool shown = false;
        for (const SavedColumn &column : savedColumns)
            shown = shown || name.compare(QStringView(column.field), Qt::CaseInsensitive) == 0;
        saved->setFieldVisible(name, shown);
    }
    saved->setDisplayLabel(u"host", QStringLiteral("Host"));
    saved->setDisplayLabel(u"charset", QStringLiteral("CharSet"));
    saved->setDisplayLabel(u"nome", textOf("gcon_nome"));
    saved->setDisplayLabel(u"banco", textOf("gcon_banco"));
    saved->setDisplayLabel(u"tipo", textOf("gcon_tipo"));
    // Column order and widths once the grid has taken the new fields.
    QMetaObject::invokeMethod(
        this,
        [this] {
            Dataset *dataset = GridConexoes->dataset();
            if (!dataset)
                return;
            QHeaderView *header = GridConexoes->horizontalHeader();
            int visual = 0;
            for (const SavedColumn &column : savedColumns) {
                const int logical = dataset->fieldIndex(column.field);
                if (logical < 0)
                    continue;
                header->moveSection(header->visualIndex(logical), visual++);
                GridConexoes->setColumnWidth(logical, column.width);
            }
        },
        Qt::QueuedConnection);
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
    const int item = ComboBox1->currentIndex();
    if (item < 0 || item >= int(std::size(filters)) || !m_frame->mConexoes)
        return;
    m_frame->mConexoes->setFilter(QString::fromUtf16(filters[item]));
}

void ConnectionsPanel::setProgress(int position, int width, const char *textKey)
{
    QProgressBar *bar = m_frame->ProgressCarga;
    QLabel *label = m_frame->lbCarga;
    bar->setValue(position);
    // Width 0 is the idle state: the bar and its label take no room at all.
    bar->setVisible(width > 0);
    if (width > 0)
        bar->setFixedWidth(width);
    if (width > 0) {
        label->setMinimumWidth(100);
        label->setMaximumWidth(QWIDGETSIZE_MAX);
        label->show();
        if (textKey)
            label->setText(textOf(textKey));
    } else {
        showProgressIdle(bar, label);
    }
}

void ConnectionsPanel::setConnectionControlsEnabled(bool enabled)
{
    // Whatever the frame has of these: the creation buttons and the menu items that need a
    // server.
    static constexpr const char *controls[] = { "btScript", "btNtabela", "btNvisao", "btNrotina",
        "btNgatilho", "btNevento", "btNusuario", "MenuItem16", "MenuItem254", "MenuItem255",
        "MenuItem253", "MenuItem86", "MenuItem256", "MenuItem257", "MenuItem262", "MenuItem263",
        "MenuItem264", "MenuItem265", "MenuItem266", "MenuItem267" };
    for (const char *name : controls) {
        if (auto *action = frameChild<QAction>(name))
            action->setEnabled(enabled);
        else if (auto *widget = frameChild<QWidget>(name))
            widget->setEnabled(enabled);
    }
    MenuItem175->setEnabled(enabled);
    MenuItem203->setEnabled(enabled);
}

void ConnectionsPanel::setPageTabVisible(const char *name, bool visible)
{
    QTabWidget *pages = m_frame->PageControl1;
    if (QWidget *page = frameChild<QWidget>(name)) {
        const int index = pages->indexOf(page);
        if (index >= 0)
            pages->setTabVisible(index, visible);
    }
}

ObjectListPages *ConnectionsPanel::objectPages() const
{
    return m_frame->findChild<ObjectListPages *>();
}

TAbaDados *ConnectionsPanel::dataTab() const
{
    return m_frame->findChild<TAbaDados *>();
}

// Connecting, disconnecting and changing the database close the data tab's query: its cached
// edits are committed or dropped only when the user says so.
bool ConnectionsPanel::dataTabMayClose() const
{
    TAbaDados *tab = dataTab();
    return !tab || tab->confirmPendingEdits();
}

void ConnectionsPanel::resetDataTabBeforeLoad()
{
    if (TAbaDados *tab = dataTab())
        tab->closeTable();
}

// The lists a connect and a change of database load after the tables and views, each with
// its step on the progress display.
void ConnectionsPanel::loadRoutinesToUsers(ObjectListPages &pages)
{
    setProgress(50, 170, "lrotinas");
    pages.AtualizaRotinas();
    pump();
    setProgress(60, 170, "lgatilhos");
    pages.AtualizaGatilhos();
    pump();
    setProgress(70, 170, "leventos");
    pages.AtualizaEventos();
    pump();
    setProgress(80, 170, "lusuarios");
    pages.AtualizaUsuarios();
}

void ConnectionsPanel::GridConexoesDblClick()
{
    Query *saved = m_frame->mConexoes.get();
    if (!saved || !saved->isActive() || saved->isEmpty())
        return;
    if (!dataTabMayClose())
        return;
    pump();
    if (Conectado == u"sim") {
        if (!closeEditorWindowsBeforeDisconnect(true))
            return;
        DesconectaServidor();
    }

    // The column-enter handler stays off until the end and the grid is repainted, however
    // the procedure ends.
    struct Finish
    {
        ConnectionsPanel *panel;
        QPointer<TAbaDados> tab;
        ~Finish()
        {
            panel->GridConexoes->viewport()->repaint();
            if (TAbaDados *dataTab = tab.data())
                dataTab->GridDadosOnColEnter = [dataTab] { dataTab->GridDadosColEnter(); };
        }
    };
    Finish finish { this, dataTab() };
    if (finish.tab)
        finish.tab->GridDadosOnColEnter = {};
    resetDataTabBeforeLoad();

    const QString label = saved->asString(u"tipo");
    QString password
        = savedConnectionPassword(saved->asString(u"nome"), label, saved->asString(u"senha"));
    if (password.trimmed().isEmpty() && !label.contains(u"SQLite"))
        password = Dialogs::inputText(textOf("Senha"), textOf("digite_senha"), QString(), true)
                       .value_or(QString());

    try {
        connectSavedRow(password);
    } catch (const SqlError &error) {
        connectFailed();
        Dialogs::errorBox(u"men_sistema", error.message(), lookupText(u"erro_conectar"));
    }
}

void ConnectionsPanel::connectSavedRow(const QString &password)
{
    Query *saved = m_frame->mConexoes.get();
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
    const QString family = applyConnectParameters(*Conexao, parameters);

    setProgress(0, 170, "conectando");
    pump();
    Conexao->connect();
    startServerSession(family);
    TipoBanco = family;
    TipoConexao = label;
    CarregaDadosServidor();
}

void ConnectionsPanel::connectFailed()
{
    DesconectaServidor();
    // The editor windows may hold unsaved work: they are asked, not torn down. A window the
    // user keeps stays open, without a connection, with its text.
    closeKeepsWindowOpen(fScriptSQL, false);
    closeKeepsWindowOpen(fCriarMultiTabelas, false);
    setProgress(0, 0);
}

void ConnectionsPanel::btConDescClick()
{
    if (Conectado == u"sim") {
        if (!dataTabMayClose())
            return;
        if (!closeEditorWindowsBeforeDisconnect(true))
            return;
        DesconectaServidor();
        return;
    }

    // However this ends: the manager is freed and the column-enter handler is attached again.
    struct Finish
    {
        QPointer<TAbaDados> tab;
        ~Finish()
        {
            delete fConectar.data();
            fConectar = nullptr;
            if (TAbaDados *dataTab = tab.data())
                dataTab->GridDadosOnColEnter = [dataTab] { dataTab->GridDadosColEnter(); };
        }
    };
    Finish finish { dataTab() };
    if (finish.tab)
        finish.tab->GridDadosOnColEnter = {};
    resetDataTabBeforeLoad();

    fConectar = new TfConectar();
    if (Dialogs::execDialog(*fConectar) == QDialog::Accepted) {
        pump();
        WaitCursor wait;
        CarregaDadosServidor();
    }
    // The manager may have changed the saved connections: the list is read again in place.
    if (Query *saved = m_frame->mConexoes.get()) {
        const int row = saved->isActive() ? saved->recNo() : -1;
        ControlsDisabled quiet(*saved);
        saved->close();
        saved->open();
        if (row > 0)
            saved->moveTo(row);
    }
}

void ConnectionsPanel::MenuItem204Click()
{
    if (Conectado == u"sim") {
        if (!Dialogs::confirm(u"desconect_abrir_gerenc"))
            return;
        if (!closeEditorWindowsBeforeDisconnect(false))
            return;
        DesconectaServidor();
    }
    btConDescClick();
}

QString ConnectionsPanel::ConsultaVersaoServidor()
{
    qrAuxiliar->close();
    qrAuxiliar->setSql(QStringLiteral(
        "SHOW SESSION VARIABLES WHERE Variable_name = 'version_comment' OR Variable_name = "
        "'version'"));
    qrAuxiliar->open();
    QList<QPair<QString, QString>> rows;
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
    if (TipoBanco == u"mysql")
        CarregaBancos(GridBancos, mBancos.get(), Conexao->database());
}

void ConnectionsPanel::AtualizaCollationsCharsets()
{
    if (TipoBanco == u"mysql")
        CarregaCollations();
}

void ConnectionsPanel::setStatusBarConnected(bool connected)
{
    QLabel *const parts[] = { m_frame->ImgServidor, m_frame->lbServidor, m_frame->ImgUsuario,
        m_frame->lbUsuario, m_frame->ImgBanco, m_frame->lbBanco };
    for (QLabel *part : parts)
        part->setVisible(connected);
}

void ConnectionsPanel::CarregaDadosServidor()
{
    auto *btConDesc = frameChild<QToolButton>("btConDesc");
    if (btConDesc)
        btConDesc->setEnabled(false);
    m_frame->lbStatusInicial->hide();
    setProgress(5, 170);
    const bool mysql = TipoBanco == u"mysql";
    ObjectListPages *pages = objectPages();
    TAbaDados *tab = dataTab();

    if (mysql) {
        setProgress(5, 170, "lbancos");
        pump();
        AtualizaBancos();
        pump();
        setProgress(10, 170, "lconfigs");
        VersaoDoServidor = ConsultaVersaoServidor();
        if (dm)
            m_frame->ImgUsuario->setPixmap(dm->IconesStatus.picture(4));
        m_frame->lbUsuario->setText(textOf("usuario") + QStringLiteral(": ") + Conexao->user());
        // Enabled with the other controls that need a server, at the end of the connect.
        for (const char *name : { "btNrotina", "btNevento", "btNusuario" }) {
            if (auto *button = frameChild<QWidget>(name))
                button->setVisible(true);
        }
        setPageTabVisible("AbaVisoes", true);
        setPageTabVisible("AbaRotinas", true);
        setPageTabVisible("AbaGatilhos", true);
        setPageTabVisible("AbaEventos", serverHasEvents(VersaoDoServidor));
        setPageTabVisible("AbaUsuarios", true);
        setPageTabVisible("AbaTabelas", true);
        setPageTabVisible("AbaDados", true);

        PainelBancos->show();
        Splitter1->show();
        PainelEsquemas->hide();
        PainelBancosEsquemas->show();
        setMinimumWidth(0);
        if (QWidget *resources = frameChild<QWidget>("PainelRecursos"))
            resources->hide();
        PainelInfo->show();
        setTabVisible(indexOf(TabSheet3), true);
        setCurrentWidget(TabSheet3);
        m_frame->PageControl1->tabBar()->show();
    }

    pump();
    setProgress(20, 170, "ltabcarac");
    if (dm && !dm->tbHosts->isActive())
        dm->tbHosts->open();
    AtualizaCollationsCharsets();
    pump();
    if (pages) {
        setProgress(30, 170, "ltabevisoes");
        pages->AtualizaTabelas();
        pages->AtualizaVisoes();
        pump();
        loadRoutinesToUsers(*pages);
    }
    if (tab) {
        tab->resetForLists();
        tab->tbDados->setConnection(Conexao.get());
    }

    if (mysql) {
        pump();
        setProgress(100, 170, "lconfigs");
        showSessionCharsets();
    }

    if (btConDesc) {
        btConDesc->setText(textOf("desconectar"));
        btConDesc->setToolTip(QString());
        btConDesc->setEnabled(true);
    }
    pump();
    setProgress(0, 0);
    const int picture = serverPictureIndex(TipoBanco);
    if (picture >= 0 && dm)
        m_frame->ImgServidor->setPixmap(dm->IconesStatus.picture(picture));
    m_frame->lbServidor->setText(TipoBanco == u"sqlite"
            ? VersaoDoServidor
            : Conexao->hostName() + QLatin1Char('@') + VersaoDoServidor);
    setStatusBarConnected(true);
    setConnectionControlsEnabled(true);
}

void ConnectionsPanel::showSessionCharsets()
{
    qrAuxiliar->close();
    qrAuxiliar->setSql(QStringLiteral(
        "SHOW SESSION VARIABLES WHERE Variable_name = 'character_set_connection' OR "
        "Variable_name = 'character_set_database' OR Variable_name = 'collation_connection' "
        "OR Variable_name = 'collation_database';"));
    qrAuxiliar->open();
    auto valueOf = [](const char16_t *name) -> std::optional<QString> {
        if (!qrAuxiliar->locate(u"Variable_name", QString::fromUtf16(name), true))
            return std::nullopt;
        return qrAuxiliar->asString(u"Value");
    };

    labelInfoGrid(StringGrid1, "nome", "conj_carac_padrao", "colacao_padrao");
    setCell(StringGrid1, 0, 1, valuePrefix + Conexao->database());
    if (const auto charset = valueOf(u"character_set_database"))
        setCell(StringGrid1, 1, 1, valuePrefix + *charset);
    try {
        if (const auto collation = valueOf(u"collation_database"))
            setCell(StringGrid1, 2, 1, valuePrefix + *collation);
    } catch (const std::exception &) {
        setCell(StringGrid1, 2, 1, valuePrefix + QStringLiteral("none"));
    }

    labelInfoGrid(StringGrid2, "servidor", "conj_carac_padrao_con", "colacao_padrao_con");
    setCell(StringGrid2, 0, 1, valuePrefix + VersaoDoServidor);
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
    if (fMonitorMariaDB)
        fMonitorMariaDB->close();
    if (fCriarMultiTabelas)
        fCriarMultiTabelas->close();

    pump();
    TAbaDados *tab = dataTab();
    // Stays detached: the next connect attaches it again at its end.
    if (tab)
        tab->GridDadosOnColEnter = {};
    Conectado = QStringLiteral("nao");

    ObjectListPages *pages = objectPages();
    auto clearList = [](MemDataset *list) {
        if (list)
            list->clear();
    };
    if (pages) {
        for (const char *name : { "mCampos", "mChaves", "mChavesEstr", "mValidadores" })
            clearList(m_frame->findChild<MemDataset *>(QString::fromLatin1(name)));
        clearList(pages->mVisoes.get());
        clearList(pages->mTabelas.get());
        clearList(pages->mRotinas.get());
        clearList(pages->mGatilhos.get());
        clearList(pages->mEventos.get());
        clearList(pages->mUsuarios.get());
    }
    clearList(mBancos.get());
    clearList(mEsquemas.get());

    for (const char *name : { "SynMemoDDLRotinas", "SynMemoDDLGatilhos", "SynMemoDDLVisao",
             "SynMemoDDLEventos", "SynMemoDDLTabela" }) {
        if (QObject *pane = m_frame->findChild<QObject *>(QString::fromLatin1(name)))
            QMetaObject::invokeMethod(pane, "clear");
    }

    m_frame->ImgUsuario->clear();
    m_frame->ImgBanco->clear();
    m_frame->ImgServidor->clear();
    m_frame->lbUsuario->clear();
    m_frame->lbBanco->clear();
    m_frame->lbServidor->clear();
    setStatusBarConnected(false);
    m_frame->SepStatus1->setFixedWidth(0);
    m_frame->lbStatusInicial->show();
    pump();

    // A pressed toggle closes what it opened through its own handler.
    for (const char *name : { "btVerOcultProp", "btVerOcultPropVisoes", "btVerOcultRotinaDDL",
             "btVerOcultGatilhoDDL", "btVerOcultEventoDDL", "btCampoImagem", "btCampoMemo" }) {
        auto *toggle = frameChild<QAbstractButton>(name);
        if (toggle && toggle->isCheckable() && toggle->isChecked()) {
            toggle->click();
            toggle->setChecked(false);
        }
    }

    if (tab) {
        tab->edFiltrar->clear();
        tab->edLimiteReg->setText(QStringLiteral("100"));
        tab->edPaginaGridDados->setText(QStringLiteral("1"));
        tab->cbLimitarRegistros->setChecked(true);
        tab->PainelLimite->setEnabled(true);
    }
    pump();

    // Nothing may keep pointing at the old connection once it is freed.
    if (tab)
        tab->tbDados->setConnection(nullptr);
    qrMetadados->setConnection(nullptr);
    qrAuxiliar->setConnection(nullptr);
    ProcessadorScript->setConnection(nullptr);
    if (Conexao)
        Conexao->disconnect();
    Conexao = std::make_unique<Connection>();
    ProcessadorScript->setConnection(Conexao.get());

    if (auto *btConDesc = frameChild<QToolButton>("btConDesc")) {
        btConDesc->setText(textOf("gerenciar"));
        btConDesc->setToolTip(textOf("gerenciar_hint"));
    }
    PainelBancosEsquemas->hide();
    if (QWidget *resources = frameChild<QWidget>("PainelRecursos"))
        resources->show();
    PainelInfo->hide();
    if (tab) {
        tab->LabelLT->setText(textOf("total_de_reg"));
        tab->lbLinhasTotal->setText(QStringLiteral("000000"));
    }
    pump();

    m_frame->PageControl1->setCurrentIndex(0);
    m_frame->PageControl1->tabBar()->hide();
    setPageTabVisible("AbaRotinas", false);
    setPageTabVisible("AbaEventos", false);
    setPageTabVisible("AbaUsuarios", false);
    setConnectionControlsEnabled(false);
    StringGrid1->clearContents();
    StringGrid2->clearContents();

    setTabVisible(indexOf(TabSheet3), false);
    setTabVisible(indexOf(TabSheet7), true);
    setCurrentWidget(TabSheet7);
    pump();
}

void ConnectionsPanel::MenuItem205Click()
{
    Query *saved = m_frame->mConexoes.get();
    saved->close();
    saved->open();
}

void ConnectionsPanel::MenuItem211bClick()
{
    if (!Conexao->isConnected()) {
        Dialogs::messageBox(u"precisa_conexao", u"mensagem", QMessageBox::Information);
        return;
    }
    try {
        WaitCursor wait;
        Conexao->reconnect();
    } catch (const SqlError &error) {
        connectFailed();
        Dialogs::errorBox(u"nao_possivel_conectar", error.message());
    }
}

void ConnectionsPanel::MenuItem212Click()
{
    if (!Conexao->isConnected()) {
        Dialogs::messageBox(u"precisa_conexao", u"mensagem", QMessageBox::Information);
        return;
    }
    if (Conectado == u"sim") {
        if (!dataTabMayClose() || !closeEditorWindowsBeforeDisconnect(false))
            return;
        DesconectaServidor();
    }
}

void ConnectionsPanel::MenuItem234Click()
{
    Query *saved = m_frame->mConexoes.get();
    if (!saved || !saved->isActive() || saved->isEmpty())
        return;
    if (!Dialogs::confirm(u"excluir_conexao"))
        return;
    // "hosts" has no key: the first row with exactly the current row's values goes.
    QStringList conditions;
    for (const QString &name : saved->fieldNames()) {
        const QVariant value = saved->value(name);
        conditions << (value.isNull()
                ? quoteIdentifier(name, QStringLiteral("sqlite")) + QStringLiteral(" is null")
                : quoteIdentifier(name, QStringLiteral("sqlite")) + QStringLiteral(" = ")
                    + quoteLiteral(value.toString(), QStringLiteral("sqlite")));
    }
    dm->dbVexaAdmin->executeDirect(
        QStringLiteral("delete from hosts where rowid = (select rowid from hosts where %1 limit 1)")
            .arg(conditions.join(QStringLiteral(" and "))));
    const int row = saved->recNo();
    const QString name = saved->asString(u"nome");
    const QString type = saved->asString(u"tipo");
    saved->close();
    saved->open();
    saved->moveTo(row);
    // Its password goes with the last saved connection of that name and type.
    const auto left = dm->dbVexaAdmin->query(
        QStringLiteral("select count(*) from hosts where nome = %1 and tipo = %2")
            .arg(quoteLiteral(name, QStringLiteral("sqlite")),
                quoteLiteral(type, QStringLiteral("sqlite"))));
    if (left.rows.value(0).value(0).toInt() == 0)
        forgetPassword(name, type);
}

// ---------------------------------------------------------------- the database list

void ConnectionsPanel::buildServerMenu()
{
    PopupServidor = new QMenu(GridBancos);
    PopupServidor->setObjectName(QStringLiteral("PopupServidor"));
    auto item = [](QMenu *menu, QAction *&member, const char *name) {
        member = menu->addAction(QString());
        member->setObjectName(QString::fromLatin1(name));
        return member;
    };
    connect(item(PopupServidor, MenuItem214, "MenuItem214"), &QAction::triggered, this,
        &ConnectionsPanel::MenuItem214Click);
    connect(item(PopupServidor, MenuItem216, "MenuItem216"), &QAction::triggered, this,
        &ConnectionsPanel::btAtualizaBancosClick);
    item(PopupServidor, MenuItem229, "MenuItem229")->setEnabled(false); // drop databases
    PopupServidor->addSeparator();
    connect(item(PopupServidor, MenuItem217, "MenuItem217"), &QAction::triggered, this,
        &ConnectionsPanel::MenuItem211bClick);
    connect(item(PopupServidor, MenuItem218, "MenuItem218"), &QAction::triggered, this,
        &ConnectionsPanel::MenuItem212Click);
    connect(item(PopupServidor, MenuItem219, "MenuItem219"), &QAction::triggered, this,
        &ConnectionsPanel::MenuItem204Click);
    PopupServidor->addSeparator();
    MenuItem221 = PopupServidor->addMenu(QString());
    MenuItem221->setObjectName(QStringLiteral("MenuItem221"));
    // The creation dialogs and editors come later; their entries offer nothing until then.
    for (auto [member, name] : { std::pair { &MenuItem222, "MenuItem222" },
             { &MenuItem223, "MenuItem223" }, { &MenuItem224, "MenuItem224" },
             { &MenuItem225, "MenuItem225" }, { &MenuItem226, "MenuItem226" },
             { &MenuItem227, "MenuItem227" }, { &MenuItem228, "MenuItem228" } })
        item(MenuItem221, *member, name)->setEnabled(false);
    item(PopupServidor, MenuItem233, "MenuItem233")->setVisible(false);
    MenuItem233->setEnabled(false);
    item(PopupServidor, MenuItem231, "MenuItem231")->setEnabled(false); // database dump

    // The grid makes the row under a right click current before this opens.
    GridBancos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridBancos, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        GridBancos->setFocus(Qt::PopupFocusReason);
        PopupServidor->popup(GridBancos->viewport()->mapToGlobal(at));
    });
}

void ConnectionsPanel::showServerStatus()
{
    const int picture = serverPictureIndex(TipoBanco);
    if (picture >= 0 && dm)
        m_frame->ImgServidor->setPixmap(dm->IconesStatus.picture(picture));
    m_frame->lbServidor->setText(Conexao->hostName() + QLatin1Char('@') + VersaoDoServidor);
}

void ConnectionsPanel::showDatabaseInfo()
{
    qrAuxiliar->close();
    qrAuxiliar->setSql(schemataQuery(Conexao->database()));
    StringGrid1->clearContents();
    labelInfoGrid(StringGrid1, "nome", "conj_carac_padrao", "colacao_padrao");
    setCell(StringGrid1, 0, 1, valuePrefix + Conexao->database());
    try {
        qrAuxiliar->open();
        // A database gone since the list was read has no row: as unreadable as an error.
        if (qrAuxiliar->isEmpty())
            throw SqlError(QStringLiteral("no schemata row"));
        setCell(
            StringGrid1, 1, 1, valuePrefix + qrAuxiliar->asString(u"DEFAULT_CHARACTER_SET_NAME"));
        setCell(StringGrid1, 2, 1, valuePrefix + qrAuxiliar->asString(u"DEFAULT_COLLATION_NAME"));
    } catch (const std::exception &) {
        qrAuxiliar->close();
        setCell(StringGrid1, 1, 1, valuePrefix + QStringLiteral("none"));
        setCell(StringGrid1, 2, 1, valuePrefix + QStringLiteral("none"));
    }
    qrAuxiliar->close();
}

void ConnectionsPanel::GridBancosDblClick()
{
    if (!mBancos->isActive() || mBancos->isEmpty())
        return;
    if (!dataTabMayClose())
        return;
    pump();
    WaitCursor wait;
    const bool mysql = TipoBanco == u"mysql";
    ObjectListPages *pages = objectPages();
    TAbaDados *tab = dataTab();

    // However the change ends (a list loader may still raise), the data grid gets its
    // column handler back and the progress display goes back to rest.
    std::optional<HandlerDetach<std::function<void()>>> columnHandler;
    if (tab)
        columnHandler.emplace(tab->GridDadosOnColEnter);
    const ProgressIdleOnExit progressAtRest(m_frame->ProgressCarga, m_frame->lbCarga);
    resetDataTabBeforeLoad();
    if (tab)
        tab->cbTabelas->setCurrentIndex(-1);

    Conexao->disconnect();
    const QString previousDatabase = Conexao->database();
    Conexao->setDatabase(mBancos->asString(0));
    try {
        m_frame->ImgServidor->clear();
        m_frame->lbServidor->clear();
        setProgress(10, 170, "conectando");
        pump();
        Conexao->connect();
        if (mysql)
            ExecutaSQLThread(familySettings(TipoBanco).sessionStatements, false, false);
    } catch (const SqlError &error) {
        wait.restore();
        Conexao->setDatabase(previousDatabase);
        columnHandler.reset();
        setProgress(0, 0);
        showServerStatus();
        Dialogs::errorBox(u"nao_possivel_conectar", error.message());
        return;
    }

    pump();
    setProgress(20, 170, "ltabcarac");
    if (mysql)
        showDatabaseInfo();

    pump();
    setProgress(30, 170, "ltabevisoes");
    if (pages) {
        pages->AtualizaTabelas();
        pages->AtualizaVisoes();
    }
    // A window that fails to follow stays as it was; the change goes on.
    if (refreshEditorWindow(fScriptSQL))
        refreshEditorWindow(fCriarMultiTabelas);
    pump();

    if (pages) {
        loadRoutinesToUsers(*pages);
        pump();
    }
    setProgress(100, 170, "lconfigs");
    if (tab)
        tab->resetForLists();
    wait.restore();

    {
        const ControlsDisabled quiet(*mBancos);
        RegistroBancoAtual = moveDatabaseFlag(*mBancos, RegistroBancoAtual, mBancos->recNo());
    }
    if (mBancos->fieldCount() > 0) {
        mBancos->setDisplayLabel(0, textOf("bancos_de_dados"));
        GridBancos->setColumnWidth(0, 3000);
    }
    if (mBancos->fieldCount() > 1)
        mBancos->setFieldVisible(1, false);

    columnHandler.reset();
    pump();
    setProgress(0, 0);
    showServerStatus();
}

void ConnectionsPanel::btAtualizaBancosClick()
{
    try {
        WaitCursor wait;
        AtualizaBancos();
    } catch (const SqlError &error) {
        // Back to the disconnected state; an editor window is asked to close like on a failed
        // connect, so text the user has not saved is not thrown away.
        connectFailed();
        Dialogs::errorBox(u"erro_acesso_dados", error.message());
    }
}
