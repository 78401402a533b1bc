/*
 * Builds one page of the SQL script window and keeps it in step with its window. NovoPainelScript
 * makes each page, lists it in PaineisScript and then calls FormCreate, which sets the texts, the
 * completion list and the open-transaction banner. The constructor stacks that banner above a
 * splitter that holds the editor and a result area, which starts hidden. Editor signals and event
 * filters pass undo state, clipboard state, caret position and changes to the window through
 * m_window, and they do nothing while no window is set. A '.' typed in the editor, or the popup's
 * own request for columns, opens the completion list through Timer3, and waits first when a
 * session is busy.
 */
#include "uScriptsSQL.h"

#include "core/DataUtils.h"
#include "core/LanguageTexts.h"
#include "core/OpenTransaction.h"
#include "core/uDados.h"
#include "core/GridEditing.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ServerWait.h"
#include "platform/editor/SqlCompletionPopup.h"
#include "platform/editor/SqlEditor.h"
#include "platform/editor/SqlHighlighter.h"
#include "platform/ui/DataGrid.h"
#include "scripts/uScriptsFormMain.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// Kept here rather than beside the other data-module globals so that app/ needs no page
// class; uDados.h declares it for everybody.
QList<QPointer<TSqlScriptPainel>> PaineisScript;

namespace {

// The result area's designed height.
constexpr int resultAreaHeight = 325;

} // namespace

// The index is taken after the append, so with two pages already listed the new page gets Tag 2.
// FormCreate runs only once the page is in the list with its Tag.
int NovoPainelScript()
{
    auto *panel = new TSqlScriptPainel;
    PaineisScript.append(panel);
    panel->Tag = int(PaineisScript.size() - 1);
    panel->FormCreate();
    return panel->Tag;
}

TfScriptSQLPanel::TfScriptSQLPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fScriptSQLPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Above the editor, so that it is in sight before the user runs anything on this page.
    lbTransacaoAberta = new QLabel(this);
    lbTransacaoAberta->setObjectName(QStringLiteral("lbTransacaoAberta"));
    lbTransacaoAberta->setWordWrap(true);
    lbTransacaoAberta->setMargin(4);
    lbTransacaoAberta->setAutoFillBackground(true);
    QPalette warning = lbTransacaoAberta->palette();
    warning.setColor(QPalette::Window, QColor(0xff, 0xf0, 0xc0));
    warning.setColor(QPalette::WindowText, QColor(0x60, 0x40, 0x00));
    lbTransacaoAberta->setPalette(warning);
    lbTransacaoAberta->hide();
    outer->addWidget(lbTransacaoAberta);
    connect(&OpenTransaction::instance(), &OpenTransaction::changed, this,
        &TfScriptSQLPanel::showOpenTransaction);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    outer->addWidget(Panel3);
    auto *layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(0, 0, 0, 0);

    // The splitter carries the editor and the result area; with the result area hidden it
    // shows no handle, which is the "hidden splitter" of a page without results.
    DividePainelResultados = new QSplitter(Qt::Vertical, Panel3);
    DividePainelResultados->setObjectName(QStringLiteral("DividePainelResultados"));
    // With collapsing off neither pane can be dragged down to nothing, and Panel1 keeps at least
    // its 50-pixel minimum.
    DividePainelResultados->setChildrenCollapsible(false);
    layout->addWidget(DividePainelResultados);

    SynMemo1 = new SqlEditor(DividePainelResultados);
    SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
    SynMemo1->useScriptSettings();
    if (dm)
        SynMemo1->setHighlighter(dm->SynSQLSyn1.get());
    SynMemo1->setContextMenuPolicy(Qt::CustomContextMenu);
    DividePainelResultados->addWidget(SynMemo1);

    Panel1 = new QWidget(DividePainelResultados);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumHeight(50);
    auto *resultLayout = new QVBoxLayout(Panel1);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    resultLayout->addWidget(PageControl1);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(TabSheet2, QString());
    PageControl1->addTab(TabSheet4, QString());
    // Index 2 is TabSheet4, the third tab just added, and its tab starts out of sight.
    PageControl1->setTabVisible(2, false);
    auto *messagesLayout = new QVBoxLayout(TabSheet2);
    messagesLayout->setContentsMargins(0, 0, 0, 0);
    mMensagens = new QPlainTextEdit(TabSheet2);
    mMensagens->setObjectName(QStringLiteral("mMensagens"));
    mMensagens->setReadOnly(true);
    mMensagens->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont messageFont(QStringLiteral("Courier New"));
    messageFont.setStyleHint(QFont::TypeWriter);
    messageFont.setPixelSize(13);
    messageFont.setBold(true);
    mMensagens->setFont(messageFont);
    messagesLayout->addWidget(mMensagens);
    DividePainelResultados->addWidget(Panel1);
    // The sizes are set while Panel1 is still visible. Once it is hidden the editor takes the
    // room, and setResultAreaVisible sizes the pane again each time it is shown.
    DividePainelResultados->setSizes({ 400, resultAreaHeight });
    Panel1->hide();

    SynCompletion1 = new SqlCompletionPopup(SynMemo1);
    SynCompletion1->setObjectName(QStringLiteral("SynCompletion1"));
    // The popup asks for a table's columns through this lambda, which fills a fresh list with
    // ListaCamposTabela on each call.
    SynCompletion1->model().setColumnLister([](const QString &table) {
        QStringList columns;
        ListaCamposTabela(columns, table, true);
        return columns;
    });

    // A single shot of 1 ms defers the list until the current event is handled. Both the typed '.'
    // and columnsWanted restart the same timer, so several requests in one pass of the event loop
    // give one timeout.
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setSingleShot(true);
    Timer3->setInterval(1);
    connect(Timer3, &QTimer::timeout, this, &TfScriptSQLPanel::Timer3Timer);
    connect(
        SynCompletion1, &SqlCompletionPopup::columnsWanted, Timer3, qOverload<>(&QTimer::start));

    connect(SynMemo1, &QsciScintilla::textChanged, this, &TfScriptSQLPanel::SynMemo1Change);
    connect(SynMemo1, &QsciScintilla::cursorPositionChanged, this,
        &TfScriptSQLPanel::showCaretPosition);
    connect(SynMemo1, &QsciScintilla::selectionChanged, this, &TfScriptSQLPanel::SynMemo1Paint);
    connect(
        SynMemo1, &QsciScintillaBase::SCN_CHARADDED, this, &TfScriptSQLPanel::SynMemo1CharAdded);
    // Paste availability depends on the clipboard as well as on the editor, so a change made by
    // another program also updates the window's commands.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
        &TfScriptSQLPanel::SynMemo1Paint);
    connect(SynMemo1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The context menu belongs to the window; a page without a window shows none.
        if (m_window && m_window->PopupMenu1)
            m_window->PopupMenu1->popup(SynMemo1->mapToGlobal(at));
    });
    // Focus and key events arrive at the editor, but mouse releases arrive at its viewport, so
    // both are watched.
    SynMemo1->installEventFilter(this);
    SynMemo1->viewport()->installEventFilter(this);

    buildResultArea();
}

TfScriptSQLPanel::~TfScriptSQLPanel()
{
    // The grid goes with the widgets, after the query: unbound first, it never reads a
    // query that is being destroyed.
    GridDados->setDataset(nullptr);
    // Clearing the close handler stops a later close of tbDados from calling back into a page that
    // is being destroyed.
    tbDados->afterClose = {};
}

void TfScriptSQLPanel::FormCreate()
{
    applyResultTexts();
    // The tabs are found by widget rather than by position, so their order in PageControl1 does
    // not matter here.
    PageControl1->setTabText(PageControl1->indexOf(TabSheet2), textOf("mensagens"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), textOf("resultado"));
    MontaListaCompletar();
    showOpenTransaction();
}

void TfScriptSQLPanel::showOpenTransaction()
{
    const OpenTransaction &transaction = OpenTransaction::instance();
    // With no transaction open the banner hides. Otherwise the origin, when there is one, fills
    // the page-specific text.
    if (!transaction.isOpen()) {
        lbTransacaoAberta->hide();
        return;
    }
    const QString origin = transaction.origin();
    lbTransacaoAberta->setText(origin.isEmpty()
            ? textOf(u"transacao_aberta_sessao")
            : textOf(u"transacao_aberta_sessao_pagina").arg(origin));
    lbTransacaoAberta->show();
}

void TfScriptSQLPanel::FormShow()
{
    SynMemo1->setFocus();
}

void TfScriptSQLPanel::FormClose()
{
    // The window asked about the result's pending edits before it closed the page.
    if (tbDados->isActive()) {
        // The column handler and the grid are detached before the close, so closing does not drive
        // grid handlers on rows that are going away. Cached edits are dropped because the window
        // has already settled them with the user.
        GridDadosOnColEnter = {};
        GridDados->setDataset(nullptr);
        tbDados->cancelUpdates();
        tbDados->close();
    }
    hide();
    // deleteLater frees the page after the current handlers return rather than in the middle of
    // them.
    deleteLater();
}

bool TfScriptSQLPanel::resultAreaVisible() const
{
    return !Panel1->isHidden();
}

void TfScriptSQLPanel::setResultAreaVisible(bool visible)
{
    // Hiding only hides the pane; the heights stay for the next show.
    Panel1->setVisible(visible);
    if (!visible)
        return;
    // The area takes its designed height, or what the editor can spare.
    sizeShownLowerPane(*DividePainelResultados, 50, resultAreaHeight);
}

void TfScriptSQLPanel::sizeShownLowerPane(QSplitter &splitter, int percent, int preferred)
{
    // A splitter without a second pane has nothing to size.
    const QWidget *pane = splitter.widget(1);
    if (!pane)
        return;
    const QList<int> sizes = splitter.sizes();
    // A pane taller than its minimum was sized by the user or by an earlier show, so it keeps that
    // height.
    if (sizes.value(1) > pane->minimumHeight())
        return;
    // Example: sizes {675, 50} give a total of 725; 50% is 362, clamped to 325, so the sizes
    // become {400, 325}. With a total of 0 the height is 325 and the editor gets 1.
    const int total = sizes.value(0) + sizes.value(1);
    const int height = total > 0
        ? std::clamp(total * percent / 100, pane->minimumHeight(), preferred)
        : preferred;
    // std::max keeps the editor's share at 1 or more when the total is smaller than the height
    // chosen.
    splitter.setSizes({ std::max(total - height, 1), height });
}

void TfScriptSQLPanel::MontaListaCompletar()
{
    CompletionWords words;
    // Table names come fresh from the highlighter on every rebuild; the quote character is also
    // chosen again each time from TipoBanco.
    if (dm && dm->SynSQLSyn1)
        words.tables = dm->SynSQLSyn1->tableNames();
    // Once a rebuild found a MariaDB/MySQL connection the server's words stay on offer.
    if (TipoBanco == u"mysql") {
        m_keywords = commaTextList(PalavrasChaveMySQL);
        m_dataTypes = commaTextList(TiposDadosMySQL);
        m_functions = commaTextList(FuncoesMySQL);
    }
    words.keywords = m_keywords;
    words.dataTypes = m_dataTypes;
    words.functions = m_functions;
    SynCompletion1->model().setWords(words);
    SynCompletion1->setQuote(SqlCompletionModel::quoteForEngine(TipoBanco));
}

void TfScriptSQLPanel::SynMemo1Change()
{
    if (m_window) {
        // The undo and redo state is reported before the change itself, and the caret follows
        // last.
        m_window->editorUndoStateChanged(SynMemo1->isUndoAvailable(), SynMemo1->isRedoAvailable());
        m_window->editorChanged(this);
    }
    showCaretPosition();
}

void TfScriptSQLPanel::SynMemo1Paint()
{
    if (!m_window)
        return;
    // Pasting needs a writable editor and non-empty clipboard text; copy and cut follow the
    // selection.
    const bool canPaste = !SynMemo1->isReadOnly() && !QApplication::clipboard()->text().isEmpty();
    m_window->editorClipboardStateChanged(SynMemo1->hasSelectedText(), canPaste);
    showCaretPosition();
}

void TfScriptSQLPanel::SynMemo1Enter()
{
    // An empty editor lets the caret stand anywhere past the line's end; a click into the
    // blank area would otherwise start typing in the middle of nowhere.
    if (SynMemo1->length() == 0)
        SynMemo1->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, 0UL);
}

void TfScriptSQLPanel::SynMemo1CharAdded(int character)
{
    // Only '.' opens the list, because after "table." the popup can offer that table's columns.
    if (character == '.')
        Timer3->start();
}

void TfScriptSQLPanel::Timer3Timer()
{
    Timer3->stop();
    // Without a connection there is no server to wait for, so the list opens at once.
    if (!Conexao) {
        SynCompletion1->execute();
        return;
    }
    // The list reads the table's columns from the server: while a worker or a pending read
    // holds the connection, it opens once the connection is let go, once however often asked.
    if (std::exchange(m_completionOwed, true))
        return;
    whenSessionFree(this, *Conexao, [this] {
        // The flag is cleared before the list opens, so a request made from within the list queues
        // a new wait.
        m_completionOwed = false;
        SynCompletion1->execute();
    });
}

void TfScriptSQLPanel::showCaretPosition()
{
    if (!m_window)
        return;
    int line = 0;
    int column = 0;
    SynMemo1->getCursorPosition(&line, &column);
    m_window->editorCaretMoved(line + 1, column + 1);
}

bool TfScriptSQLPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SynMemo1) {
        if (event->type() == QEvent::FocusIn)
            SynMemo1Enter();
        // ShortcutOverride is passed along as well as KeyPress, so the window's keys come before
        // the editor's own bindings. A key the window handles is consumed here.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            && m_window && m_window->handleWindowKey(static_cast<QKeyEvent *>(event)))
            return true;
    } else if (watched == SynMemo1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        SynMemo1Enter();
    }
    return QWidget::eventFilter(watched, event);
}
