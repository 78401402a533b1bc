#include "ObjectListPages.h"

#include "uMetadadosMariaDB.h"

#include "app/LanguageTexts.h"
#include "app/uDados.h"
#include "data/TAbaDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

const QString mysqlFamily = QStringLiteral("mysql");

// Sized to their contents, with room in the first column for the row's icon.
void fitColumns(DataGrid *grid)
{
    grid->resizeColumnsToContents();
    if (grid->model() && grid->model()->columnCount() > 0)
        grid->setColumnWidth(0, grid->columnWidth(0) + 24);
}

void showServerError(const SqlError &error)
{
    Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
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

ObjectListPages::ObjectListPages(QTabWidget *pageControl, TAbaDados *dataTab, QObject *parent)
    : QObject(parent)
    , m_pageControl(pageControl)
    , m_dataTab(dataTab)
{
    setObjectName(QStringLiteral("objectLists"));

    buildPage({ AbaTabelas, ToolBar11, btAtualizaTabelas, Label21, edFiltrar5, GridTabelas,
                  mTabelas, dsTabelas },
        "AbaTabelas", "ToolBar11", "btAtualizaTabelas", "Label21", "edFiltrar5", "GridTabelas",
        "mTabelas", "dsTabelas");
    buildPage({ AbaVisoes, ToolBar14, btAtualizaVisoes, Label20, edFiltrar4, GridVisoes, mVisoes,
                  dsVisoes },
        "AbaVisoes", "ToolBar14", "btAtualizaVisoes", "Label20", "edFiltrar4", "GridVisoes",
        "mVisoes", "dsVisoes");
    buildPage({ AbaRotinas, ToolBar10, btAtualizaRotinas, Label19, edFiltrar3, GridRotinas,
                  mRotinas, dsRotinas },
        "AbaRotinas", "ToolBar10", "btAtualizaRotinas", "Label19", "edFiltrar3", "GridRotinas",
        "mRotinas", "dsRotinas");
    buildPage({ AbaGatilhos, triggersToolBar, btAtualizarGatilhos, Label22, edFiltrar6,
                  GridGatilhos, mGatilhos, dsGatilhos },
        "AbaGatilhos", "triggersToolBar", "btAtualizarGatilhos", "Label22", "edFiltrar6",
        "GridGatilhos", "mGatilhos", "dsGatilhos");
    buildPage({ AbaEventos, ToolBar16, btAtualizarEventos, Label23, edFiltrar7, GridEventos,
                  mEventos, dsEventos },
        "AbaEventos", "ToolBar16", "btAtualizarEventos", "Label23", "edFiltrar7", "GridEventos",
        "mEventos", "dsEventos");
    AbaOutrosPG = addEmptyPage("AbaOutrosPG");
    AbaOutrosFB = addEmptyPage("AbaOutrosFB");
    buildPage({ AbaUsuarios, ToolBar17, btAtualizarUsuarios, Label24, edFiltrar8, GridUsuarios,
                  mUsuarios, dsUsuarios },
        "AbaUsuarios", "ToolBar17", "btAtualizarUsuarios", "Label24", "edFiltrar8", "GridUsuarios",
        "mUsuarios", "dsUsuarios");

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

    AbaTabelas->installEventFilter(this);
    AbaGatilhos->installEventFilter(this);
}

// The grids belong to the page control and may go before or after this object; a grid
// lets go of its dataset by itself when the dataset goes first.
ObjectListPages::~ObjectListPages() = default;

void ObjectListPages::buildPage(const PageParts &parts, const char *pageName,
    const char *toolBarName, const char *refreshName, const char *labelName, const char *boxName,
    const char *gridName, const char *listName, const char *sourceName)
{
    parts.page = new QWidget(m_pageControl);
    parts.page->setObjectName(QString::fromLatin1(pageName));
    auto *layout = new QVBoxLayout(parts.page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    parts.toolBar = new QToolBar(parts.page);
    parts.toolBar->setObjectName(QString::fromLatin1(toolBarName));
    parts.toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    parts.toolBar->setIconSize(QSize(16, 16));
    parts.refresh = new QToolButton(parts.toolBar);
    parts.refresh->setObjectName(QString::fromLatin1(refreshName));
    parts.refresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    parts.refresh->setAutoRaise(true);
    parts.refresh->setMinimumHeight(30);
    parts.refresh->setIcon(parts.page->style()->standardIcon(QStyle::SP_BrowserReload));
    parts.toolBar->addWidget(parts.refresh);

    auto *spacer = new QWidget(parts.toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    parts.toolBar->addWidget(spacer);
    parts.filterLabel = new QLabel(parts.toolBar);
    parts.filterLabel->setObjectName(QString::fromLatin1(labelName));
    parts.filterLabel->setContentsMargins(0, 0, 4, 0);
    parts.toolBar->addWidget(parts.filterLabel);
    parts.filterBox = new QLineEdit(parts.toolBar);
    parts.filterBox->setObjectName(QString::fromLatin1(boxName));
    parts.filterBox->setFixedWidth(200);
    parts.filterBox->setClearButtonEnabled(true);
    parts.filterBox->installEventFilter(this);
    parts.toolBar->addWidget(parts.filterBox);
    layout->addWidget(parts.toolBar);

    parts.list = std::make_unique<MemDataset>();
    parts.list->setObjectName(QString::fromLatin1(listName));
    parts.list->setReadOnly(true);
    // Filtering is on from the start: setting an expression takes effect at once.
    parts.list->setFiltered(true);
    parts.source = new ListDataSource(parts.list.get(), this);
    parts.source->setObjectName(QString::fromLatin1(sourceName));

    parts.grid = new DataGrid(parts.page);
    parts.grid->setObjectName(QString::fromLatin1(gridName));
    parts.grid->setMinimumHeight(150);
    parts.grid->verticalHeader()->setDefaultSectionSize(22);
    parts.grid->setCtrlShiftMultiSelect(true);
    parts.grid->setDataset(parts.list.get());
    layout->addWidget(parts.grid, 1);

    m_pageControl->addTab(parts.page, QString());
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
}

// ---------------------------------------------------------------- loaders

void ObjectListPages::AtualizaTabelas()
{
    mTabelas->setFilter(QString());
    edFiltrar5->setText(QString());
    if (TipoBanco == mysqlFamily)
        CarregaTabelas(Conexao->database(), GridTabelas, mTabelas.get());
    fitColumns(GridTabelas);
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
    fitColumns(GridGatilhos);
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

void ObjectListPages::refreshWithRowKept(
    MemDataset &list, ListDataSource &source, void (ObjectListPages::*load)(), bool views)
{
    WaitCursor wait;
    const int remembered = list.recNo();
    HandlerDetach detach(source.OnDataChange);
    try {
        (this->*load)();
        resetDataTab();
    } catch (const SqlError &error) {
        if (views)
            wait.restore();
        showServerError(error);
    }
    {
        // The reader's copy repaints the grid once by itself, and it sizes the columns,
        // which needs a grid in step with the rows: the list is frozen only around the move
        // back. The handler is attached before the controls come back, so their one change
        // notice runs it once, for the row kept.
        const ControlsDisabled frozen(list);
        if (list.isActive() && !list.isEmpty() && remembered >= 0)
            list.moveTo(std::min(remembered, list.recordCount() - 1));
        detach.reattach();
    }
    QCoreApplication::processEvents();
}

void ObjectListPages::resetDataTab()
{
    TAbaDados &tab = *m_dataTab;
    {
        HandlerDetach detach(tab.GridDadosOnColEnter);
        tab.tbDados->close();
        tab.DepoisDeFecharTabelaDados();
        tab.edFiltrar->clear();
        tab.tbDados->setFilter(QString());

        tab.cbTabelas->clear();
        tab.cbTabelas->addItems(commaTextList(ListaTabelas));
        tab.UltimoIndiceTabela = tab.cbTabelas->count() - 1;
        // The views follow the tables; with no table the box starts with the first view,
        // not with an empty entry.
        if (!ListaVisoes.trimmed().isEmpty())
            tab.cbTabelas->addItems(commaTextList(ListaVisoes));
    }
    tab.LabelLT->setText(textOf(u"total_de_reg"));
    tab.lbLinhasTotal->setText(QStringLiteral("000000"));
}

void ObjectListPages::refreshDefinitionList(ListDataSource &source, void (ObjectListPages::*load)())
{
    WaitCursor wait;
    HandlerDetach detach(source.OnDataChange);
    try {
        (this->*load)();
    } catch (const SqlError &error) {
        wait.restore();
        showServerError(error);
    }
    wait.restore();
    QCoreApplication::processEvents();
}

void ObjectListPages::btAtualizaTabelasClick()
{
    refreshWithRowKept(*mTabelas, *dsTabelas, &ObjectListPages::AtualizaTabelas, false);
}

void ObjectListPages::btAtualizaVisoesClick()
{
    refreshWithRowKept(*mVisoes, *dsVisoes, &ObjectListPages::AtualizaVisoes, true);
}

void ObjectListPages::btAtualizaRotinasClick()
{
    refreshDefinitionList(*dsRotinas, &ObjectListPages::AtualizaRotinas);
}

void ObjectListPages::btAtualizarGatilhosClick()
{
    refreshDefinitionList(*dsGatilhos, &ObjectListPages::AtualizaGatilhos);
}

void ObjectListPages::btAtualizarEventosClick()
{
    refreshDefinitionList(*dsEventos, &ObjectListPages::AtualizaEventos);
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
    if (mVisoes->isActive())
        mVisoes->setFilter(listFilterExpression(QStringLiteral("nome_tabela"), edFiltrar4->text()));
}

void ObjectListPages::edFiltrar3Change()
{
    if (mRotinas->isActive())
        mRotinas->setFilter(listFilterExpression(QStringLiteral("nome"), edFiltrar3->text()));
}

void ObjectListPages::edFiltrar6Change()
{
    if (mGatilhos->isActive())
        mGatilhos->setFilter(listFilterExpression(QStringLiteral("nome"), edFiltrar6->text()));
}

void ObjectListPages::edFiltrar7Change()
{
    if (mEventos->isActive())
        mEventos->setFilter(listFilterExpression(QStringLiteral("nome"), edFiltrar7->text()));
}

void ObjectListPages::edFiltrar8Change()
{
    if (mUsuarios->isActive())
        mUsuarios->setFilter(listFilterExpression(QStringLiteral("nome"), edFiltrar8->text()));
}

// ---------------------------------------------------------------- selection handlers

// The structure and definition panes below the lists read the server for the current row
// only while they show; these pages do not carry them yet, so there is nothing to follow.
void ObjectListPages::dsTabelasDataChange() { }
void ObjectListPages::dsVisoesDataChange() { }
void ObjectListPages::dsRotinasDataChange() { }
void ObjectListPages::dsGatilhosDataChange() { }
void ObjectListPages::dsEventosDataChange() { }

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

void ObjectListPages::AbaTabelasShow()
{
    fitColumns(GridTabelas);
}

void ObjectListPages::AbaGatilhosShow()
{
    fitColumns(GridGatilhos);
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
