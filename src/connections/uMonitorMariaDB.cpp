/*
 * Builds the server monitor window: three tabs, each a filter edit above a read-only grid bound to
 * its own in-memory dataset, plus a refresh button, a menu item that brings the owner forward, and
 * a timer. showFromMainWindow reuses the window held in fMonitorMariaDB or makes one, reading all
 * three lists before it is shown. Showing starts the timer, whose ticks read only the process list
 * again; closing and destruction stop it. Each filter edit turns its text into a dataset filter
 * through monitorFilter, and after every process read mProcessosBeforeOpen refits the memo display
 * to the process list's columns.
 */
#include "uMonitorMariaDB.h"

#include "catalogue/uMetadadosMariaDB.h"

#include "core/EditorWindows.h"
#include "core/ErrorHandler.h"
#include "core/GridCells.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LongStep.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Milliseconds between two readings of the process list: five seconds.
constexpr int refreshInterval = 5000;
const QColor alternateRowColour(244, 255, 244);

} // namespace

// The trailing asterisk carries the "begins with" match, and a single quote is doubled so it
// cannot end the literal: typed "ro'ot" on field "User" gives "User = 'ro''ot*'".
QString monitorFilter(const QString &field, const QString &typed)
{
    // Nothing typed means no filter at all, so every row shows.
    if (typed.isEmpty())
        return {};
    QString pattern = typed + u'*';
    pattern.replace(u'\'', u"''"_qs);
    return field + u" = '"_qs + pattern + u'\'';
}

// The datasets are made in the initializer list, before any widget, because addPage binds each
// grid to its dataset.
TfMonitorMariaDB::TfMonitorMariaDB(QWidget *owner)
    : QMainWindow(owner, Qt::Window)
    , mProcessos(std::make_unique<MemDataset>())
    , mVariaveis(std::make_unique<MemDataset>())
    , mStatus(std::make_unique<MemDataset>())
{
    setObjectName(QStringLiteral("fMonitorMariaDB"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Monitor do Servidor"));
    resize(947, 534);
    setMinimumSize(700, 500);
    // Each dataset is put in filtered mode so the text the filter edits set later takes effect.
    for (MemDataset *dataset : { mProcessos.get(), mVariaveis.get(), mStatus.get() })
        dataset->setFiltered(true);
    mProcessos->setObjectName(QStringLiteral("mProcessos"));
    mVariaveis->setObjectName(QStringLiteral("mVariaveis"));
    mStatus->setObjectName(QStringLiteral("mStatus"));

    MenuItem8 = menuBar()->addMenu(QString());
    MenuItem8->setObjectName(QStringLiteral("MenuItem8"));
    MenuItem9 = MenuItem8->addAction(QStringLiteral("Vexa Admin"));
    MenuItem9->setObjectName(QStringLiteral("MenuItem9"));
    connect(MenuItem9, &QAction::triggered, this, &TfMonitorMariaDB::MenuItem9Click);

    ToolBar20 = addToolBar(QString());
    ToolBar20->setObjectName(QStringLiteral("ToolBar20"));
    ToolBar20->setMovable(false);
    ToolBar20->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btAtualizarUsuarios3 = new QToolButton(ToolBar20);
    btAtualizarUsuarios3->setObjectName(QStringLiteral("btAtualizarUsuarios3"));
    btAtualizarUsuarios3->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btAtualizarUsuarios3->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btAtualizarUsuarios3->setAutoRaise(true);
    ToolBar20->addWidget(btAtualizarUsuarios3);
    connect(btAtualizarUsuarios3, &QToolButton::clicked, this,
        &TfMonitorMariaDB::btAtualizarUsuarios3Click);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);
    // addPage fills the page, label, edit and grid members through its reference parameters, so
    // these three calls must come before the connects below that use the edits; the variables tab
    // is first and shown first.
    PageControl1->addTab(addPage(TabSheet2, "TabSheet2", Label25, "Label25", edFiltrar9,
                             "edFiltrar9", GridUsuarios1, "GridUsuarios1", *mVariaveis),
        QStringLiteral("Variáveis"));
    PageControl1->addTab(addPage(TabSheet3, "TabSheet3", Label26, "Label26", edFiltrar10,
                             "edFiltrar10", GridUsuarios2, "GridUsuarios2", *mStatus),
        QStringLiteral("Status"));
    PageControl1->addTab(addPage(TabSheet1, "TabSheet1", Label24, "Label24", edFiltrar8,
                             "edFiltrar8", GridUsuarios, "GridUsuarios", *mProcessos),
        QStringLiteral("Lista de Processos"));
    PageControl1->setCurrentIndex(0);
    connect(edFiltrar8, &QLineEdit::textChanged, this, &TfMonitorMariaDB::edFiltrar8Change);
    connect(edFiltrar9, &QLineEdit::textChanged, this, &TfMonitorMariaDB::edFiltrar9Change);
    connect(edFiltrar10, &QLineEdit::textChanged, this, &TfMonitorMariaDB::edFiltrar10Change);

    // Made here but not started: FormShow starts it when the window is shown.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(refreshInterval);
    connect(Timer1, &QTimer::timeout, this, &TfMonitorMariaDB::Timer1Timer);

    // Runs last, since it sets the texts of the widgets built above.
    FormCreate();
}

TfMonitorMariaDB::~TfMonitorMariaDB()
{
    FormDestroy();
    // The grids go before the datasets they show.
    delete PageControl1;
}

// One tab page: a toolbar with a label and a filter edit, above a read-only grid that takes all
// remaining height; the grid shows the dataset it is given, so that dataset must outlive the grid.
QWidget *TfMonitorMariaDB::addPage(QWidget *&page, const char *name, QLabel *&label,
    const char *labelName, QLineEdit *&filter, const char *filterName, DataGrid *&grid,
    const char *gridName, MemDataset &dataset)
{
    page = new QWidget(PageControl1);
    page->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(page);
    auto *toolBar = new QToolBar(page);
    label = new QLabel(toolBar);
    label->setObjectName(QString::fromLatin1(labelName));
    toolBar->addWidget(label);
    filter = new QLineEdit(toolBar);
    filter->setObjectName(QString::fromLatin1(filterName));
    filter->setMaximumWidth(250);
    filter->setClearButtonEnabled(true);
    toolBar->addWidget(filter);
    layout->addWidget(toolBar);

    grid = new DataGrid(page);
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->setReadOnly(true);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setAlternatingRowColors(true);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::AlternateBase, alternateRowColour);
    grid->setPalette(palette);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setDataset(&dataset);
    layout->addWidget(grid, 1);
    return page;
}

TfMonitorMariaDB *TfMonitorMariaDB::showFromMainWindow(QWidget *owner)
{
    // fMonitorMariaDB is a guarded pointer that turns null once a closed monitor has deleted
    // itself, so a closed monitor leads to a new one here.
    auto *monitor = qobject_cast<TfMonitorMariaDB *>(fMonitorMariaDB.data());
    if (!monitor) {
        // The first reading fails like any other action: the half-made window goes.
        auto window = std::make_unique<TfMonitorMariaDB>(owner);
        window->readAll();
        // Centred over the owner: an owner centred at (800, 450) and a 947 by 534 window (centre
        // 473, 267) give a move to (327, 183).
        if (owner)
            window->move(owner->frameGeometry().center() - window->rect().center());
        // Released only after the reading succeeded; from here the window frees itself when
        // closed.
        monitor = window.release();
        fMonitorMariaDB = monitor;
    }
    // A minimized monitor is restored first, or raising it would leave it out of sight.
    if (monitor->isMinimized())
        monitor->showNormal();
    monitor->show();
    monitor->raise();
    monitor->activateWindow();
    return monitor;
}

// Replaces the construction-time captions with the program's texts; the status tab keeps its
// caption, and its label shares the variables label's text.
void TfMonitorMariaDB::FormCreate()
{
    setWindowTitle(textOf("dmoni_titulo"));
    MenuItem8->setTitle(textOf("dmoni_1"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet2), textOf("dmoni_2"));
    Label25->setText(textOf("dmoni_3"));
    Label26->setText(textOf("dmoni_3"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), textOf("dmoni_4"));
    Label24->setText(textOf("dmoni_5"));
    btAtualizarUsuarios3->setText(textOf("refrescar"));
    repaintNow();
}

// Reads the variables, the process list (then its memo columns) and the status counters in turn,
// then refits every grid's columns; a failure goes on to the caller, so in showFromMainWindow it
// stops the window from opening.
void TfMonitorMariaDB::readAll()
{
    CarregaVariaveis(mVariaveis.get());
    CarregaProcessos(mProcessos.get());
    mProcessosBeforeOpen();
    CarregaStatusGlobal(mStatus.get());
    for (DataGrid *grid : { GridUsuarios, GridUsuarios1, GridUsuarios2 })
        grid->fitColumnsToContents(400);
}

// Called from showEvent; starting a running timer starts its count again, so each show waits a
// full interval before the next tick.
void TfMonitorMariaDB::FormShow()
{
    Timer1->start();
}

void TfMonitorMariaDB::FormDestroy()
{
    Timer1->stop();
}

void TfMonitorMariaDB::Timer1Timer()
{
    // The timer also fires inside other windows' modal loops and while the UI thread waits
    // for a worker that runs statements on the shared connection, or a streamed result on
    // it is still being read: such a tick leaves the connection alone and waits for the next
    // one, and a failure on screen is never joined by another.
    if (m_showingFailure || !Conexao || !Conexao->isOpen() || Conexao->inUse())
        return;
    try {
        renewLostSession();
        CarregaProcessos(mProcessos.get());
        mProcessosBeforeOpen();
    } catch (...) {
        // Set before the failure is shown, so ticks during the failure's own modal loop return
        // early; the guard clears it when handleException returns or throws, and ticks read again.
        m_showingFailure = true;
        const auto shown = qScopeGuard([this] { m_showingFailure = false; });
        VexaApplication::handleException(this, std::current_exception());
    }
}

// The button reads all three lists, not only the process list the timer reads.
void TfMonitorMariaDB::btAtualizarUsuarios3Click()
{
    readAll();
}

// Each filter edit filters its own dataset on one column: the process list on "User", the
// variables on "variavel", the status counters on "Variable_name".
void TfMonitorMariaDB::edFiltrar8Change()
{
    mProcessos->setFilter(monitorFilter(QStringLiteral("User"), edFiltrar8->text()));
}

void TfMonitorMariaDB::edFiltrar9Change()
{
    mVariaveis->setFilter(monitorFilter(QStringLiteral("variavel"), edFiltrar9->text()));
}

void TfMonitorMariaDB::edFiltrar10Change()
{
    mStatus->setFilter(monitorFilter(QStringLiteral("Variable_name"), edFiltrar10->text()));
}

// Brings the owner window forward; with no owner it does nothing.
void TfMonitorMariaDB::MenuItem9Click()
{
    if (QWidget *owner = parentWidget()) {
        owner->show();
        owner->raise();
        owner->activateWindow();
    }
}

// Column types can change between readings, so each column is checked again: memo or blob columns
// get a memo delegate unless they already have one, so repeated ticks do not pile them up, and
// other columns drop any delegate they carry.
void TfMonitorMariaDB::mProcessosBeforeOpen()
{
    // Long texts (the statement a process runs) show through the grids' memo display.
    for (int column = 0; column < mProcessos->fieldCount(); ++column) {
        const FieldType type = mProcessos->field(column).type;
        const bool memo = type == FieldType::Memo || type == FieldType::Blob;
        QAbstractItemDelegate *current = GridUsuarios->itemDelegateForColumn(column);
        if (memo && !qobject_cast<DataTabCellDelegate *>(current)) {
            GridUsuarios->setItemDelegateForColumn(
                column, new DataTabCellDelegate(GridUsuarios, DataTabCellDelegate::Kind::Memo));
        } else if (!memo && current) {
            GridUsuarios->setItemDelegateForColumn(column, nullptr);
            // Deleted later, not at once, because the grid may still be using it in the event
            // being handled.
            current->deleteLater();
        }
    }
}

void TfMonitorMariaDB::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TfMonitorMariaDB::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the monitor as it closes every dialog of the program.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Stops the ticks at once, before the window is freed after closing.
void TfMonitorMariaDB::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    QMainWindow::closeEvent(event);
}
