// The result area of a script page: a run as query into the page's grid, the in-memory
// filter and sort, editing into the query's cache with commit and rollback, the memo and
// picture panels, the cell commands and the printing of the rows.

#include "scripts/uScriptsSQL.h"

#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/GridEditing.h"
#include "core/GridPrint.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptSplitter.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/editor/SqlEditor.h"
#include "platform/db/UpdateResolver.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"
#include "scripts/uScriptsFormMain.h"

#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

const QColor messageColour(0, 0, 255);
const QColor errorColour(255, 0, 0);

// The form a '%' wildcard takes in the in-memory filter.
QString filterExpression(QString text)
{
    text.replace(QStringLiteral("%'"), QStringLiteral("*'"));
    text.replace(QStringLiteral("'%"), QStringLiteral("'*"));
    text.replace(QStringLiteral("'%'"), QStringLiteral("'*'"));
    return text;
}

} // namespace

void TfScriptSQLPanel::buildResultArea()
{
    tbDados = std::make_unique<Query>(Conexao.get());
    tbDados->setObjectName(QStringLiteral("tbDados"));
    tbDados->setFiltered(true);
    tbDados->setShowRowsWhileReading(true); // a big result must not keep its first rows back

    auto *layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel16 = new QToolBar(TabSheet1);
    Panel16->setObjectName(QStringLiteral("Panel16"));
    Panel16->setIconSize(QSize(16, 16));
    layout->addWidget(Panel16);
    const auto button = [this](QToolButton *&member, const char *name,
                            QStyle::StandardPixmap picture, bool checkable = false) {
        member = new QToolButton(Panel16);
        member->setObjectName(QString::fromLatin1(name));
        member->setAutoRaise(true);
        member->setCheckable(checkable);
        member->setIcon(style()->standardIcon(picture));
        Panel16->addWidget(member);
    };

    navegaGridDados = createGridNavigator(Panel16, *tbDados);
    Panel16->addWidget(navegaGridDados);
    Panel16->addSeparator();
    button(btAtualizaGridDados, "btAtualizaGridDados", QStyle::SP_BrowserReload);
    button(btNovoGridDados, "btNovoGridDados", QStyle::SP_FileIcon);
    button(btEditarGridDados, "btEditarGridDados", QStyle::SP_FileDialogContentsView);
    button(btSalvarGridDados, "btSalvarGridDados", QStyle::SP_DialogSaveButton);
    button(btCancelarGridDados, "btCancelarGridDados", QStyle::SP_DialogCancelButton);
    button(btExcluirGridDados, "btExcluirGridDados", QStyle::SP_TrashIcon);
    Panel16->addSeparator();
    button(btCommitGridDados, "btCommitGridDados", QStyle::SP_DialogYesButton);
    button(btRollbackGridDados, "btRollbackGridDados", QStyle::SP_DialogNoButton);
    Panel16->addSeparator();
    button(btCampoImagem, "btCampoImagem", QStyle::SP_DesktopIcon, true);
    button(btCampoMemo, "btCampoMemo", QStyle::SP_FileDialogInfoView, true);
    Panel16->addSeparator();
    button(btOrdemAsc, "btOrdemAsc", QStyle::SP_ArrowUp);
    button(btOrdemDesc, "btOrdemDesc", QStyle::SP_ArrowDown);
    Panel16->addSeparator();
    Label3 = new QLabel(Panel16);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setContentsMargins(4, 0, 4, 0);
    Panel16->addWidget(Label3);
    edFiltrar = new QComboBox(Panel16);
    edFiltrar->setObjectName(QStringLiteral("edFiltrar"));
    edFiltrar->setEditable(true);
    edFiltrar->setInsertPolicy(QComboBox::NoInsert);
    edFiltrar->setMaxVisibleItems(20);
    edFiltrar->setMinimumWidth(200);
    edFiltrar->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    edFiltrar->completer()->setCompletionMode(QCompleter::InlineCompletion);
    Panel16->addWidget(edFiltrar);
    button(btAplicaFiltro, "btAplicaFiltro", QStyle::SP_DialogApplyButton);
    button(btRemoveFiltro, "btRemoveFiltro", QStyle::SP_DialogResetButton);
    Panel16->addSeparator();
    button(btImprimirDados, "btImprimirDados", QStyle::SP_FileDialogDetailedView);
    // The style's pictures for these are pale grey or alike, which reads as disabled.
    setGridPictures({ btRemoveFiltro, btImprimirDados, btAtualizaGridDados, btCommitGridDados,
        btRollbackGridDados, btCampoImagem, btCampoMemo, btOrdemAsc, btOrdemDesc, btNovoGridDados,
        btEditarGridDados, btCancelarGridDados });
    Label4 = new QLabel(Panel16);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setContentsMargins(4, 0, 4, 0);
    Panel16->addWidget(Label4);
    Edit1 = new QLineEdit(Panel16);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(160);
    Panel16->addWidget(Edit1);
    Panel16->addSeparator();
    button(btFechaConsulta, "btFechaConsulta", QStyle::SP_DialogCloseButton);

    // The grid over the memo and picture panels, the line between them movable.
    auto *cellSplitter = new QSplitter(Qt::Vertical, TabSheet1);
    cellSplitter->setObjectName(QStringLiteral("cellPanelsSplitter"));
    cellSplitter->setChildrenCollapsible(false);
    layout->addWidget(cellSplitter, 1);

    GridDados = new DataGrid(cellSplitter);
    GridDados->setObjectName(QStringLiteral("GridDados"));
    GridDados->verticalHeader()->setDefaultSectionSize(22);
    GridDados->setAlternatingRowColors(true);
    QPalette colours = GridDados->palette();
    colours.setColor(QPalette::AlternateBase, QColor(241, 249, 243));
    GridDados->setPalette(colours);
    GridDados->setDataset(tbDados.get());
    cellSplitter->addWidget(GridDados);
    GridDadosOnColEnter = [this] { GridDadosColEnter(); };

    const CellPanels panels = createCellPanels(cellSplitter);
    Panel11 = panels.Panel11;
    Panel11->setMinimumHeight(80);
    mmCampoMemo = panels.mmCampoMemo;
    mmCampoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmCampoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmCampoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PainelImagem = panels.PainelImagem;
    imgCampoImagem = panels.imgCampoImagem;
    cellSplitter->addWidget(Panel11);
    cellSplitter->setStretchFactor(0, 1);
    cellSplitter->setSizes({ 200, 130 });

    GridDadosEditButton = createCellEditButton(GridDados);

    PopupDados = new QMenu(this);
    PopupDados->setObjectName(QStringLiteral("PopupDados"));
    const auto item = [this](QAction *&member, const char *name, const char *caption) {
        member = PopupDados->addAction(QString::fromUtf8(caption));
        member->setObjectName(QString::fromLatin1(name));
    };
    item(MenuItem29, "MenuItem29", "Copiar");
    item(MenuItem210, "MenuItem210", "Colar");
    item(MenuItem211, "MenuItem211", "Definir Valor como NULL");
    PopupDados->addSeparator();
    item(MenuItem209, "MenuItem209", "Atualizar");
    item(MenuItem30, "MenuItem30", "Inserir");
    item(MenuItem85, "MenuItem85", "Editar");
    item(MenuItem84, "MenuItem84", "Salvar");
    item(MenuItem88, "MenuItem88", "Cancelar");
    item(MenuItem108, "MenuItem108", "Excluir");
    PopupDados->addSeparator();
    item(MenuItem87, "MenuItem87", "Gravar Transação (Commit)");
    item(MenuItem113, "MenuItem113", "Anular Transação (Rollback)");
    PopupDados->addSeparator();
    item(MenuItem111, "MenuItem111", "Ver/Ocultar Campos Blob (Imagem)");
    MenuItem111->setCheckable(true);
    item(MenuItem112, "MenuItem112", "Ver/Ocultar Campos Memorando");
    MenuItem112->setCheckable(true);
    PopupDados->addSeparator();
    item(MenuItem115, "MenuItem115", "Ordem Assendente");
    item(MenuItem116, "MenuItem116", "Ordem Descendente");
    PopupDados->addSeparator();
    item(MenuItem207, "MenuItem207", "Exportar");
    MenuItem207->setVisible(false);
    item(MenuItem208, "MenuItem208", "Imprimir");
    PopupDados->addSeparator();
    item(MenuItem1, "MenuItem1", "Fit Columns Width");
    item(MenuItem2, "MenuItem2", "Equal Width Columns");
    PopupDados->addSeparator();
    item(MenuItem5, "MenuItem5", "Close Query");
    connect(MenuItem208, &QAction::triggered, this, [this] { btImprimirDadosClick(); });
    connect(MenuItem1, &QAction::triggered, this, [this] { MenuItem1Click(); });
    connect(MenuItem2, &QAction::triggered, this, [this] { MenuItem2Click(); });
    connect(btImprimirDados, &QToolButton::clicked, this, [this] { btImprimirDadosClick(); });

    m_editor = std::make_unique<GridEditor>(editingControls(), gridEditingHandlersOf(*this),
        *tbDados, GridDadosOnColEnter, m_equalWidths);
    tbDados->afterOpen = [this](Dataset &) { tbDadosAfterOpen(); };
    tbDados->afterClose = [this](Dataset &) { tbDadosAfterClose(); };

    // Nothing is open yet.
    tbDadosAfterClose();
}

void TfScriptSQLPanel::applyResultTexts()
{
    struct Text
    {
        const char *key;
        QToolButton *button;
        QAction *item;
    };
    const Text texts[] = {
        { "imprimir", btImprimirDados, MenuItem208 },
        { "aplicar_filtro", btAplicaFiltro, nullptr },
        { "remover_filtro", btRemoveFiltro, nullptr },
        { "refrescar", btAtualizaGridDados, MenuItem209 },
        { "inserir", btNovoGridDados, MenuItem30 },
        { "editar", btEditarGridDados, MenuItem85 },
        { "salvar", btSalvarGridDados, MenuItem84 },
        { "cancelar", btCancelarGridDados, MenuItem88 },
        { "excluir", btExcluirGridDados, MenuItem108 },
        { "gravar_trans", btCommitGridDados, MenuItem87 },
        { "anular_trans", btRollbackGridDados, MenuItem113 },
        { "vo_campo_blob", btCampoImagem, MenuItem111 },
        { "vo_campo_memo", btCampoMemo, MenuItem112 },
        { "ordem_asc", btOrdemAsc, MenuItem115 },
        { "ordem_desc", btOrdemDesc, MenuItem116 },
        { "fechar_consulta", btFechaConsulta, MenuItem5 },
        { "copiar", nullptr, MenuItem29 },
        { "colar", nullptr, MenuItem210 },
        { "valor_null", nullptr, MenuItem211 },
        { "exportar", nullptr, MenuItem207 },
        { "ajustar_colunas_dados", nullptr, MenuItem1 },
        { "igualar_colunas_dados", nullptr, MenuItem2 },
    };
    for (const Text &text : texts) {
        const QString value = textOf(QLatin1StringView(text.key));
        if (text.button)
            text.button->setToolTip(value);
        if (text.item)
            text.item->setText(value);
    }
    const QStringList hints = commaTextList(textOf("bd_navegador"));
    const char *const moves[] = { "navegaGridDadosFirst", "navegaGridDadosPrior",
        "navegaGridDadosNext", "navegaGridDadosLast" };
    for (int i = 0; i < 4; ++i) {
        if (auto *control = navegaGridDados->findChild<QToolButton *>(QLatin1StringView(moves[i])))
            control->setToolTip(hints.value(i));
    }
    Label3->setText(textOf("filtro"));
    Label4->setText(textOf("titulo"));
    edFiltrar->setToolTip(textOf("dica_filtro"));
}

GridEditingControls TfScriptSQLPanel::editingControls() const
{
    GridEditingControls controls = gridEditingControlsOf(*this);
    controls.closeItem = MenuItem5;
    // The print title, and the navigator, which the edit state switches on again.
    controls.resultWidgets = { navegaGridDados, Label4, Edit1 };
    return controls;
}

void TfScriptSQLPanel::showMessages(const QString &text, bool isError)
{
    QPalette colours = mMensagens->palette();
    colours.setColor(QPalette::Text, isError ? errorColour : messageColour);
    mMensagens->setPalette(colours);
    mMensagens->setPlainText(text);
}

void TfScriptSQLPanel::showResultArea()
{
    if (resultAreaVisible())
        return;
    // Through the window's toggle, so that its button shows the area as shown.
    if (m_window && m_window->currentPanel() == this)
        m_window->btedPainelInferiorClick();
    else
        setResultAreaVisible(true);
}

// ---------------------------------------------------------------- run as query

namespace {

// A statement the mariadb client's "\g" or "\G" ends (its rows shown vertically there) runs
// as the statement it ends; any other text goes to the server as it stands.
QString queryOfPage(const QString &text)
{
    if (TipoBanco != u"mysql" || !text.contains(u'\\'))
        return text;
    ScriptSplitter splitter(text);
    if (Conexao) {
        splitter.setBackslashEscapes(Conexao->backslashMode() == BackslashMode::Escape);
        splitter.setAnsiQuotes(sessionAnsiQuotes(*Conexao));
    }
    ScriptStatement first;
    ScriptStatement more;
    if (!splitter.next(first) || first.kind != ScriptStatement::Kind::Sql
        || (first.end != ScriptStatement::End::Go && first.end != ScriptStatement::End::Ego)
        || splitter.next(more))
        return text;
    return first.text;
}

} // namespace

ScriptSourceEncoding TfScriptSQLPanel::sourceEncoding() const
{
    if (SaveDialog1.FileName.isEmpty())
        return ScriptSourceEncoding::None;
    return SaveDialog1.Encoding == ScriptEncoding::Latin1 ? ScriptSourceEncoding::Latin1
                                                          : ScriptSourceEncoding::Utf8;
}

void TfScriptSQLPanel::runAsQuery()
{
    const QString text = SynMemo1->text();
    if (text.trimmed().isEmpty()) {
        Dialogs::messageBox(u"dedit_13", u"mensagem", QMessageBox::Information);
        return;
    }
    if (!confirmPendingEdits())
        return;
    HandlerDetach detach(GridDadosOnColEnter);
    tbDados->cancelUpdates();
    tbDados->close();
    tbDadosTag = 0;
    tbDados->setConnection(Conexao.get());
    tbDados->setSql(queryOfPage(text));
    // The statement goes as a run as script sends it: a file's own bytes (a Shift_JIS or
    // latin1 file's, not the editor's reading of them a character a byte), typed text in the
    // session's character set.
    if (TipoBanco == u"mysql" && Conexao)
        tbDados->setSqlBytes(
            encodeScriptStatement(tbDados->sql(), sourceEncoding(), Conexao->sessionCharset()));
    // A filter names the previous result's columns; the new rows come unfiltered.
    tbDados->setFilter(QString());
    edFiltrar->setEditText(QString());
    const QString statementLine = textOf("dedit_16") + u' ' + text;
    try {
        if (!Conexao)
            throw SqlError(QStringLiteral("Not connected"));
        renewLostSession();
        QElapsedTimer timer;
        timer.start();
        const std::optional<QString> database = Conexao->sessionDatabase();
        // The area is shown as soon as the result opens, for its rows to be seen arriving.
        m_showResultOnOpen = true;
        {
            const auto once = qScopeGuard([this] { m_showResultOnOpen = false; });
            tbDados->open();
        }
        // What the server said of the statement beside its rows (a value it cut or replaced),
        // read before anything else reaches the session. The count is read from the client
        // library's last answer here; the worker is asked only when there are warnings to read.
        QStringList warnings;
        if (TipoBanco == u"mysql" && lastStatementWarningCount(*Conexao) > 0) {
            try {
                waitForServer(*Conexao,
                    [&warnings](Session &session) { warnings = lastStatementWarnings(session); });
            } catch (const SqlError &) {
                // The statement ran; a session gone since is met by the next one.
            }
        }
        noteReadOn(database);
        // The columns were sized on the first rows; the rest have come now.
        m_editor->fitColumns();
        showResultArea();
        PageControl1->setCurrentWidget(TabSheet1);
        const qint64 elapsed = timer.elapsed();
        detach.reattach();
        QStringList lines {
            textOf("dedit_14") + u' ' + QString::number(tbDados->recordCount()),
            textOf("dedit_15") + u' '
                + QTime::fromMSecsSinceStartOfDay(int(elapsed % 86400000))
                      .toString(QStringLiteral("hh:mm:ss:zzz")),
        };
        if (!warnings.isEmpty())
            lines << textOf("dedit_avisos") + u' ' + QString::number(warnings.size()) << warnings;
        lines << QString() << statementLine;
        showMessages(lines.join(u'\n'), false);
        // Rows beside warnings may hold values the server changed: the warnings are shown first.
        if (!warnings.isEmpty())
            PageControl1->setCurrentWidget(TabSheet2);
    } catch (const SqlError &error) {
        detach.reattach();
        showMessages(error.message() + QStringLiteral("\n\n") + statementLine, true);
        showResultArea();
        PageControl1->setCurrentWidget(TabSheet2);
    }
    GridDadosColEnter();
}

void TfScriptSQLPanel::tbDadosAfterOpen()
{
    m_editor->resultOpened();
    showSortIndicator();

    const QString filterText = edFiltrar->currentText();
    {
        const QSignalBlocker quiet(edFiltrar);
        edFiltrar->clear();
        edFiltrar->addItems(tbDados->fieldNames());
        edFiltrar->setCurrentIndex(-1);
        edFiltrar->setEditText(filterText);
    }
    tbDadosTag = 1;
    if (std::exchange(m_showResultOnOpen, false)) {
        showResultArea();
        PageControl1->setCurrentWidget(TabSheet1);
    }
}

void TfScriptSQLPanel::tbDadosAfterClose()
{
    m_editor->resultClosed();
}

bool TfScriptSQLPanel::btFechaConsultaClick()
{
    if (!confirmPendingEdits())
        return false;
    HandlerDetach detach(GridDadosOnColEnter);
    tbDados->cancelUpdates();
    tbDados->close();
    tbDadosTag = 0;
    edFiltrar->setEditText(QString());
    tbDados->setFilter(QString());
    return true;
}

// ---------------------------------------------------------------- filter and sort

void TfScriptSQLPanel::btAplicaFiltroClick()
{
    // A filter the dataset cannot read is the user's typo, not a failure of the program: its
    // reason is shown and the rows and the filter in force stay as they were.
    try {
        tbDados->setFilter(filterExpression(edFiltrar->currentText()));
    } catch (const FilterError &error) {
        Dialogs::messageBoxText(
            QString::fromUtf8(error.what()), textOf("erro"), QMessageBox::Critical);
    }
}

void TfScriptSQLPanel::btRemoveFiltroClick()
{
    tbDados->setFilter(QString());
}

void TfScriptSQLPanel::sortBy(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= tbDados->fieldCount())
        return;
    tbDados->setSort(column, order);
    tbDados->first();
    showSortIndicator();
}

void TfScriptSQLPanel::showSortIndicator()
{
    // The header turns its arrow on a click by itself; the dataset's sort decides.
    QHeaderView *titles = GridDados->horizontalHeader();
    const int column = tbDados->isActive() ? tbDados->sortColumn() : -1;
    titles->setSortIndicatorShown(column >= 0);
    titles->setSortIndicator(column, tbDados->sortOrder());
}

void TfScriptSQLPanel::btOrdemAscClick()
{
    if (tbDados->isActive() && !tbDados->isEmpty())
        sortBy(m_editor->selectedColumn(), Qt::AscendingOrder);
}

void TfScriptSQLPanel::btOrdemDescClick()
{
    if (tbDados->isActive() && !tbDados->isEmpty())
        sortBy(m_editor->selectedColumn(), Qt::DescendingOrder);
}

void TfScriptSQLPanel::GridDadosTitleClick(int column)
{
    if (!tbDados->isActive())
        return;
    const bool ascendingNow
        = tbDados->sortColumn() == column && tbDados->sortOrder() == Qt::AscendingOrder;
    sortBy(column, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
    showSortIndicator();
}

// ---------------------------------------------------------------- reading again

void TfScriptSQLPanel::reopenResult()
{
    HandlerDetach detach(GridDadosOnColEnter);
    tbDados->cancelUpdates();
    tbDados->close();
    m_editor->setCommitControls(false);
    if (!Conexao)
        throw SqlError(QStringLiteral("Not connected"));
    // The connection of the run may have been replaced since (a disconnect makes a new one).
    tbDados->setConnection(Conexao.get());
    const std::optional<QString> database = Conexao->sessionDatabase();
    tbDados->open();
    noteReadOn(database);
    m_editor->fitColumns();
}

void TfScriptSQLPanel::noteReadOn(const std::optional<QString> &database)
{
    // Read once the open has returned: a session the open itself renewed is the one read on.
    m_readOnSession = Conexao ? Conexao->sessionSerial() : 0;
    m_readOnDatabase = database;
}

void TfScriptSQLPanel::btAtualizaGridDadosClick()
{
    if (!tbDados->isActive() || !confirmPendingEdits())
        return;
    WaitCursor wait;
    try {
        reopenResult();
    } catch (const SqlError &error) {
        wait.restore();
        Dialogs::errorBox(u"erro_acesso_dados", error.message());
    }
    GridDadosColEnter();
}

void TfScriptSQLPanel::refreshPendingResult()
{
    if (tbDadosTag != 1)
        return;
    // Not while a page's rows are still arriving (or anything else holds the connection):
    // the refresh stays owed.
    if (Conexao && Conexao->inUse())
        return;
    tbDadosTag = 0;
    // Reading again would drop edits the user has not committed.
    if (tbDados->sql().isEmpty() || tbDados->updatesPending() || tbDados->isEditing())
        return;
    // Only what the user ran may reach the session: a statement is sent again on its own only
    // when sending it changes nothing, on the server or in the session. A read is so only as
    // a transaction of its own: inside an open one (or with auto-commit off, where it would
    // open one) it would take locks and fix the snapshot the user's transaction reads, and a
    // session already found gone is renewed by the user's next statement, not by this one.
    if (!isPlainRead(tbDados->sql()) || !Conexao || !Conexao->isConnected()
        || sessionInTransaction(*Conexao) || !sessionAutoCommit(*Conexao)
        || Conexao->holdsTableLocks())
        return;
    // The rows belong to the session and the database they were read on: on another session
    // (a change of database in the main window, a reconnect, a renewal) or after a USE, the
    // same text would read something else, or fail, on a session the user has not run it on.
    if (Conexao->sessionSerial() != m_readOnSession
        || Conexao->sessionDatabase() != m_readOnDatabase)
        return;
    // This refresh never reports: a result that cannot be read again stays closed.
    try {
        reopenResult();
    } catch (const std::exception &) {
    }
    // The reopen owes no refresh of its own.
    tbDadosTag = 0;
}

bool TfScriptSQLPanel::confirmPendingEdits()
{
    return m_editor->confirmPendingEdits([this] { return commitPendingEdits(); });
}

// ---------------------------------------------------------------- editing

void TfScriptSQLPanel::btNovoGridDadosClick()
{
    m_editor->insert();
}

void TfScriptSQLPanel::btEditarGridDadosClick()
{
    m_editor->edit();
}

void TfScriptSQLPanel::btSalvarGridDadosClick()
{
    m_editor->post();
}

void TfScriptSQLPanel::btCancelarGridDadosClick()
{
    m_editor->cancel();
}

void TfScriptSQLPanel::tbDadosAfterPost()
{
    m_editor->setCommitControls(true);
}

void TfScriptSQLPanel::tbDadosAfterDelete()
{
    m_editor->setCommitControls(true);
}

void TfScriptSQLPanel::btRollbackGridDadosClick()
{
    m_editor->rollback();
}

void TfScriptSQLPanel::btCommitGridDadosClick()
{
    if (m_editor->canWriteBack())
        commitPendingEdits();
}

bool TfScriptSQLPanel::commitPendingEdits()
{
    if (!Conexao || !Conexao->isOpen())
        return false;
    // A statement's rows go back only to the one table they were read from: part of a
    // join written to one of its tables would not be the edit the user made.
    const std::optional<SourceTable> source = singleSourceTable(tbDados->columns());
    if (!source) {
        Dialogs::messageBox(u"resultado_nao_gravavel", u"erro", QMessageBox::Critical);
        return false;
    }
    tbDados->setUpdateTable(source->table, source->database);
    return m_editor->commit([this] { reopenResult(); });
}

void TfScriptSQLPanel::btExcluirGridDadosClick()
{
    m_editor->deleteRows();
}

void TfScriptSQLPanel::dsDadosStateChange()
{
    if (!tbDados->isActive())
        return; // the after-close handler sets the closed state
    m_editor->applyEditState();
}

// ---------------------------------------------------------------- panels and cells

void TfScriptSQLPanel::GridDadosColEnter()
{
    m_editor->refreshCellPanels();
}

void TfScriptSQLPanel::dsDadosDataChange()
{
    m_editor->followRow();
}

void TfScriptSQLPanel::arrangeCellPanels()
{
    m_editor->showCellPanels();
    auto *splitter = qobject_cast<QSplitter *>(Panel11->parentWidget());
    if (!splitter || Panel11->isHidden())
        return;
    sizeShownLowerPane(*splitter, 40, 220);
}

void TfScriptSQLPanel::btCampoMemoClick()
{
    arrangeCellPanels();
    GridDadosColEnter();
}

void TfScriptSQLPanel::btCampoImagemClick()
{
    arrangeCellPanels();
    GridDadosColEnter();
}

void TfScriptSQLPanel::GridDadosEditButtonClick(int column)
{
    m_editor->editCell(column);
}

void TfScriptSQLPanel::MenuItem29Click()
{
    m_editor->copyCell();
}

void TfScriptSQLPanel::MenuItem210Click()
{
    m_editor->pasteCell();
}

void TfScriptSQLPanel::MenuItem211Click()
{
    m_editor->setCellNull();
}

void TfScriptSQLPanel::MenuItem1Click()
{
    m_editor->fitColumnWidths();
}

void TfScriptSQLPanel::MenuItem2Click()
{
    m_editor->equalizeColumnWidths();
}

void TfScriptSQLPanel::btImprimirDadosClick()
{
    if (!tbDados->isActive() || tbDados->isEmpty())
        return;
    printGrid(*GridDados, Edit1->text(), this);
}
