// The script tab of the multi-table window: the editor with the generated script, its
// commands, the runs and the completion.

#include "uCriarMultiTabelas.h"

#include "core/DataUtils.h"
#include "core/EditorCommands.h"
#include "core/LanguageTexts.h"
#include "core/OpenDocument.h"
#include "core/TextUtils.h"
#include "core/uDados.h"
#include "core/SessionQuestions.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlError.h"
#include "platform/editor/FindReplaceDialog.h"
#include "platform/editor/SqlCompletionPopup.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// One command of the script tab: its tool bar button and the pop-up menu item that runs the
// same handler.
struct ScriptCommand
{
    // Pointer to the window's member that receives the created tool button; buildScriptCommands
    // stores through it, so the one static table can fill the named fields of any window.
    QToolButton *TfCriarMultiTabelas::*button;
    const char *buttonName;
    // Keys for textOf: hintKey gives the button's tool tip and captionKey the menu item's caption;
    // some rows use the same key for both.
    const char *hintKey;
    // Pointer to the window's member that receives the pop-up menu item made for the same command.
    QAction *TfCriarMultiTabelas::*item;
    const char *itemName;
    const char *captionKey;
    // Shortcut shown on the menu item; an empty QKeySequence shows none. The keys themselves are
    // handled by FormKeyDown and the editor.
    QKeySequence shortcut;
    const char *themeIcon;
    // A plain function pointer, so every row's lambda must capture nothing; the button's click and
    // the menu item's trigger both call it with the window.
    void (*handler)(TfCriarMultiTabelas &);
    // Adds a separator after the item in the pop-up menu only; the tool bar gets no separator.
    bool separatorAfter = false;
};

// Dereferences EditorSQL without a check, so the handlers that use it must not run before
// buildScriptTab has created the editor.
SqlEditor &editorOf(TfCriarMultiTabelas &window)
{
    return *window.EditorSQL;
}

// The table is built once, on the first call. Its row order is the order of the buttons on the bar
// and of the items in the pop-up menu.
const QList<ScriptCommand> &scriptCommands()
{
    using W = TfCriarMultiTabelas;
    // Member pointers do not depend on a window instance, so one shared static table serves every
    // TfCriarMultiTabelas; a function-local static is initialised once, even with concurrent first
    // calls.
    static const QList<ScriptCommand> commands = {
        { &W::btedAtualizar, "btedAtualizar", "btools_sinc_tab", &W::miAtualizar, "miAtualizar",
            "btools_sinc_tab2", QKeySequence(Qt::Key_F5), "view-refresh",
            [](W &w) { w.btedAtualizarClick(); } },
        { &W::btedSalvar, "btedSalvar", "btools_salvar_script", &W::miExecutarScript,
            "miExecutarScript", "btools_salvar_script2", QKeySequence(Qt::CTRL | Qt::Key_S),
            "document-save", [](W &w) { w.btedSalvarClick(); } },
        { &W::btedExecutarScript, "btedExecutarScript", "btools_exec_tab", &W::miExecutar,
            "miExecutar", "btools_exec_tab2", QKeySequence(Qt::Key_F9), "media-playback-start",
            [](W &w) { w.btedExecutarScriptClick(); }, true },
        { &W::btedDesfazer, "btedDesfazer", "btools_desfazer", &W::mDesfazer, "mDesfazer",
            "btools_desfazer2", QKeySequence(Qt::CTRL | Qt::Key_Z), "edit-undo",
            [](W &w) { editorOf(w).undo(); } },
        { &W::btedRefaser, "btedRefaser", "btools_refazer", &W::mRefazer, "mRefazer",
            "btools_refazer2", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z), "edit-redo",
            [](W &w) { editorOf(w).redo(); }, true },
        { &W::btedRecortar, "btedRecortar", "btools_recortar", &W::mRecortar, "mRecortar",
            "btools_recortar2", QKeySequence(Qt::CTRL | Qt::Key_X), "edit-cut",
            [](W &w) {
                // Cutting empties the selection and fills the clipboard. The repaint then disables
                // copy and cut and may enable paste.
                editorOf(w).cut();
                w.EditorSQLPaint();
            } },
        { &W::btedCopiar, "btedCopiar", "btools_copiar", &W::mCopiar, "mCopiar", "btools_copiar2",
            QKeySequence(Qt::CTRL | Qt::Key_C), "edit-copy",
            [](W &w) {
                // Copying keeps the selection but fills the clipboard, so the repaint can enable
                // paste.
                editorOf(w).copy();
                w.EditorSQLPaint();
            } },
        { &W::btedColar, "btedColar", "btools_colar", &W::mColar, "mColar", "btools_colar2",
            QKeySequence(Qt::CTRL | Qt::Key_V), "edit-paste", [](W &w) { editorOf(w).paste(); } },
        { &W::btedExcluirTexto, "btedExcluirTexto", "btools_excluir", &W::MenuItem14, "MenuItem14",
            "btools_excluir", QKeySequence(), "edit-clear",
            [](W &w) { editorOf(w).deleteAllText(); }, true },
        { &W::btedAvancarBloco, "btedAvancarBloco", "btools_avancar", &W::MenuItem12, "MenuItem12",
            "btools_avancar2", QKeySequence(Qt::Key_Tab), "format-indent-more",
            [](W &w) { w.btedAvancarBlocoClick(); } },
        { &W::btedRecuarBloco, "btedRecuarBloco", "btools_recuar", &W::MenuItem11, "MenuItem11",
            "btools_recuar2", QKeySequence(Qt::SHIFT | Qt::Key_Tab), "format-indent-less",
            [](W &w) { w.btedRecuarBlocoClick(); } },
        { &W::btedConvMaiuscula, "btedConvMaiuscula", "btools_maiusculas", &W::MenuItem10,
            "MenuItem10", "btools_maiusculas", QKeySequence(), "format-text-uppercase",
            [](W &w) { convertEditorSelection(editorOf(w), &ConverteMaiusculas); } },
        { &W::btedConvMinuscula, "btedConvMinuscula", "btools_minusculas", &W::MenuItem9,
            "MenuItem9", "btools_minusculas", QKeySequence(), "format-text-lowercase",
            [](W &w) { convertEditorSelection(editorOf(w), &ConverteMinusculas); } },
        { &W::btedAlternaCaixa, "btedAlternaCaixa", "btools_alternacaixa", &W::MenuItem8,
            "MenuItem8", "btools_alternacaixa", QKeySequence(), "format-text-capitalize",
            [](W &w) { convertEditorSelection(editorOf(w), &AlternaCaixa); }, true },
        { &W::btedLocalizar, "btedLocalizar", "btools_localizar", &W::MenuItem6, "MenuItem6",
            "btools_localizar2", QKeySequence(Qt::CTRL | Qt::Key_F), "edit-find",
            [](W &w) { w.btedLocalizarClick(); } },
        { &W::btedSubstituir, "btedSubstituir", "btools_substituir", &W::MenuItem1, "MenuItem1",
            "btools_substituir2", QKeySequence(Qt::CTRL | Qt::Key_R), "edit-find-replace",
            [](W &w) { w.btedSubstituirClick(); } },
        { &W::btedComentar, "btedComentar", "btools_comentar", &W::MenuItem2, "MenuItem2",
            "btools_comentar2", QKeySequence(Qt::CTRL | Qt::Key_D), "format-text-strikethrough",
            [](W &w) { w.btedComentarClick(); } },
        { &W::btedSelecionarTudo, "btedSelecionarTudo", "btools_selecionar", &W::MenuItem4,
            "MenuItem4", "btools_selecionar2", QKeySequence(Qt::CTRL | Qt::Key_A),
            "edit-select-all", [](W &w) { editorOf(w).selectAll(); }, true },
        { &W::btedSair, "btedSair", "sair", &W::mSair, "mSair", "sair",
            QKeySequence(Qt::Key_Escape), "application-exit", [](W &w) { w.close(); } },
    };
    return commands;
}

// The statement templates of the second pop-up (Ctrl+J), inserted as they stand.
QStringList statementTemplates()
{
    // Returns a new list on each call; buildScriptTab reads it once to fill the Ctrl+J menu.
    return {
        QStringLiteral("alter table [table name] add column [new column name] varchar (20);"),
        QStringLiteral("alter table [table name] add unique ([column name]);"),
        QStringLiteral(
            "alter table [table name] change [old column name] [new column name] varchar (50);"),
        QStringLiteral("alter table [table name] drop column [column name];"),
        QStringLiteral("alter table [table name] drop index [colmn name];"),
        QStringLiteral("alter table [table name] modify [column name] VARCHAR(3);"),
        QStringLiteral("create database [databasename];"),
        QStringLiteral("DELETE from [table name] where [field name] = \u2018whatever\u2019;"),
        QStringLiteral("describe [table name];"),
        QStringLiteral("drop database [database name];"),
        QStringLiteral("drop table [table name];"),
        QStringLiteral("INSERT INTO [table name] (campos) VALUES (valores);"),
        QStringLiteral("SELECT * FROM [table name];"),
        QStringLiteral(
            "SELECT * FROM [table name] WHERE [field name] = \u201cqualquer coisa\u201d;"),
        QStringLiteral("SELECT COUNT(*) FROM [table name];"),
        QStringLiteral("SELECT DISTINCT [column name] FROM [table name];"),
        QStringLiteral("SELECT SUM(*) FROM [table name];"),
        QStringLiteral("SELECT [col1],[col2] FROM [table name] ORDER BY [col2] DESC;"),
        QStringLiteral("SET PASSWORD FOR '[user]'@'[host]' = PASSWORD('[new password]');"),
        QStringLiteral("show columns from [table name];"),
        QStringLiteral("show databases;"),
        QStringLiteral("show tables;"),
        QStringLiteral("UPDATE [table name] SET campo1 = valor1, campo2 = valor2, ... WHERE "
                       "campo_chave = valor_chave;"),
    };
}

// The timer is owned by `owner` and deleted with it. Being single-shot with a 1 ms interval,
// start() runs the slot once, after the current event handling has returned.
QTimer *oneShotTimer(QObject *owner, const char *name)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setSingleShot(true);
    timer->setInterval(1);
    return timer;
}

// The reference page of CREATE TABLE for the engine family; empty for any other.
QUrl createTableReference(const QString &engine)
{
    // The engine names are compared exactly, in lower case, as TipoBanco holds them; any other
    // spelling gets the empty URL.
    if (engine == u"mysql")
        return QUrl(QStringLiteral("https://mariadb.com/kb/en/create-table/"));
    if (engine == u"postgresql")
        return QUrl(QStringLiteral("https://www.postgresql.org/docs/9.2/sql-createtable.html"));
    if (engine == u"firebird")
        return QUrl(QStringLiteral("https://firebirdsql.org/refdocs/"
                                   "langrefupd25-ddl-table.html#langrefupd25-create-table"));
    if (engine == u"sqlite")
        return QUrl(QStringLiteral("https://www.sqlite.org/lang_createtable.html"));
    // An empty URL makes btAjudaClick open nothing.
    return QUrl();
}

} // namespace

// Builds the script tab's widgets, menus, dialogs and timers and connects their signals. The other
// members of this file dereference these fields, so this must run first.
void TfCriarMultiTabelas::buildScriptTab()
{
    // Panel1 is the tool bar above the editor; the editor is added with stretch 1, so it takes all
    // the remaining height.
    auto *layout = new QVBoxLayout(TabSheet2);
    Panel1 = new QWidget(TabSheet2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);

    EditorSQL = new SqlEditor(TabSheet2);
    EditorSQL->setObjectName(QStringLiteral("EditorSQL"));
    EditorSQL->useScriptSettings();
    // The highlighter is set only when both objects exist; otherwise the editor shows plain text.
    if (dm && dm->SynSQLSyn1)
        EditorSQL->setHighlighter(dm->SynSQLSyn1.get());
    // With CustomContextMenu a right click emits customContextMenuRequested instead of showing the
    // editor's own menu. The lambda maps the point from editor coordinates to global ones for
    // PopupMenu1.
    EditorSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(EditorSQL, 1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(EditorSQL, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu1->popup(EditorSQL->mapToGlobal(at)); });
    // Must come after PopupMenu1 exists, because it adds the items to it. It also fills the button
    // and item fields that the disabling loops at the end of this method dereference.
    buildScriptCommands(bar);

    SynCompletion1 = new SqlCompletionPopup(EditorSQL);
    SynCompletion1->setObjectName(QStringLiteral("SynCompletion1"));
    // The completion model calls this with a table name to get its columns; ListaCamposTabela
    // fills the list for that table.
    SynCompletion1->model().setColumnLister([](const QString &table) {
        QStringList columns;
        ListaCamposTabela(columns, table, true);
        return columns;
    });

    // A plain menu, not a completion popup: FormKeyDown opens it at the caret on Ctrl+J.
    SynCompletion2 = new QMenu(this);
    SynCompletion2->setObjectName(QStringLiteral("SynCompletion2"));
    // `text` is captured by value, so each action inserts its own template, replacing the editor's
    // selected text.
    for (const QString &text : statementTemplates())
        connect(SynCompletion2->addAction(text), &QAction::triggered, this,
            [this, text] { EditorSQL->replaceSelectedText(text); });

    // Both dialogs work on EditorSQL; the find dialog only searches, while the replace dialog also
    // reports replacements.
    FindDialog1 = new FindReplaceDialog(FindReplaceDialog::Kind::Find, this);
    FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
    connect(FindDialog1, &FindReplaceDialog::findRequested, this,
        [this] { findFromDialog(*EditorSQL, *FindDialog1); });
    ReplaceDialog1 = new FindReplaceDialog(FindReplaceDialog::Kind::Replace, this);
    ReplaceDialog1->setObjectName(QStringLiteral("ReplaceDialog1"));
    connect(ReplaceDialog1, &FindReplaceDialog::findRequested, this,
        [this] { findForReplace(*EditorSQL, *ReplaceDialog1); });
    // Only "replace all" reports its count, as the number followed by the dctab_c2 text; a single
    // replacement shows no message.
    connect(ReplaceDialog1, &FindReplaceDialog::replaceRequested, this, [this](bool all) {
        const int count = replaceFromDialog(*EditorSQL, *ReplaceDialog1, all);
        if (all)
            Dialogs::messageBoxText(QString::number(count) + u' ' + textOf("dctab_c2"),
                textOf("mensagem"), QMessageBox::Information);
    });

    // Timer1 loads the Firebird domains, Timer2 puts the focus back on the design tab, and Timer3
    // opens the completion list.
    Timer1 = oneShotTimer(this, "Timer1");
    connect(Timer1, &QTimer::timeout, this, &TfCriarMultiTabelas::Timer1Timer);
    Timer2 = oneShotTimer(this, "Timer2");
    connect(Timer2, &QTimer::timeout, this, &TfCriarMultiTabelas::Timer2Timer);
    Timer3 = oneShotTimer(this, "Timer3");
    connect(Timer3, &QTimer::timeout, this, &TfCriarMultiTabelas::Timer3Timer);
    // A request for columns only starts Timer3, so the list opens after the current event has been
    // handled, not from inside the popup's signal.
    connect(
        SynCompletion1, &SqlCompletionPopup::columnsWanted, Timer3, qOverload<>(&QTimer::start));

    // Fires on every text change, including loadText, so the loaders reset ScriptAlterado
    // themselves afterwards.
    connect(EditorSQL, &QsciScintilla::textChanged, this, &TfCriarMultiTabelas::EditorSQLChange);
    connect(
        EditorSQL, &QsciScintilla::selectionChanged, this, &TfCriarMultiTabelas::EditorSQLPaint);
    // The clipboard can change in any application, so the paste state is refreshed from the system
    // clipboard's signal too.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
        &TfCriarMultiTabelas::EditorSQLPaint);
    // Typing a dot asks for the completion through Timer3, for example after "cliente." so that
    // the columns can be listed.
    connect(EditorSQL, &QsciScintillaBase::SCN_CHARADDED, this, [this](int character) {
        if (character == '.')
            Timer3->start();
    });
    // Key presses can reach either the editor or its viewport, so both are filtered and routed to
    // FormKeyDown through eventFilter.
    EditorSQL->installEventFilter(this);
    EditorSQL->viewport()->installEventFilter(this);
    // A new editor has nothing to undo, copy or cut; EditorSQLChange and EditorSQLPaint enable
    // these commands as the text, selection and clipboard change.
    for (QAction *item : { mDesfazer, mRefazer, mCopiar, mColar, mRecortar })
        item->setEnabled(false);
    for (QToolButton *button : { btedDesfazer, btedRefaser, btedCopiar, btedColar, btedRecortar })
        button->setEnabled(false);
}

// For each row of scriptCommands it makes a tool button and a menu item, stores them through the
// row's member pointers, and connects both to the row's handler.
void TfCriarMultiTabelas::buildScriptCommands(QHBoxLayout *bar)
{
    for (const ScriptCommand &command : scriptCommands()) {
        auto *button = new QToolButton(Panel1);
        button->setObjectName(QString::fromLatin1(command.buttonName));
        button->setIcon(QIcon::fromTheme(QString::fromLatin1(command.themeIcon)));
        button->setAutoRaise(true);
        button->setToolTip(textOf(command.hintKey));
        this->*command.button = button;
        bar->addWidget(button);
        auto *item = PopupMenu1->addAction(textOf(command.captionKey));
        item->setObjectName(QString::fromLatin1(command.itemName));
        item->setShortcut(command.shortcut);
        // The keys belong to the editor and the window; the menu only shows them.
        item->setShortcutContext(Qt::WidgetShortcut);
        this->*command.item = item;
        if (command.separatorAfter)
            PopupMenu1->addSeparator();
        // Copies the function pointer into a local, so each lambda captures that value and not the
        // loop's reference into the static table.
        const auto handler = command.handler;
        connect(button, &QToolButton::clicked, this, [this, handler] { handler(*this); });
        connect(item, &QAction::triggered, this, [this, handler] { handler(*this); });
    }
    // The stretch keeps the buttons packed to the left of the bar.
    bar->addStretch(1);
}

// Keeps each tool button and its menu item in the same state.
void TfCriarMultiTabelas::setUndoRedoEnabled(bool undo, bool redo)
{
    btedDesfazer->setEnabled(undo);
    mDesfazer->setEnabled(undo);
    btedRefaser->setEnabled(redo);
    mRefazer->setEnabled(redo);
}

// Any change counts here, so callers that load generated text restore or reset the flag after
// loading.
void TfCriarMultiTabelas::EditorSQLChange()
{
    ScriptAlterado = true;
    setUndoRedoEnabled(EditorSQL->isUndoAvailable(), EditorSQL->isRedoAvailable());
}

// Despite its name, this runs on selection and clipboard changes: paste follows canPaste, and copy
// and cut follow whether text is selected.
void TfCriarMultiTabelas::EditorSQLPaint()
{
    const bool canPaste = EditorSQL->canPaste();
    btedColar->setEnabled(canPaste);
    mColar->setEnabled(canPaste);
    const bool selected = EditorSQL->hasSelectedText();
    for (QToolButton *button : { btedCopiar, btedRecortar })
        button->setEnabled(selected);
    for (QAction *item : { mCopiar, mRecortar })
        item->setEnabled(selected);
}

// Chooses the script builder by TipoBanco; any other engine gets an empty string.
QString TfCriarMultiTabelas::generatedScript()
{
    if (TipoBanco == u"mysql")
        return MontaScriptTabelaMySQL();
    if (TipoBanco == u"postgresql")
        return MontaScriptTabelaPostgreSQL();
    if (TipoBanco == u"firebird")
        return MontaScriptTabelaFirebird();
    if (TipoBanco == u"sqlite")
        return MontaScriptTabelaSQLite();
    return QString();
}

// Returns false and leaves the editor untouched for an engine generatedScript does not know; this
// list must match its branches.
bool TfCriarMultiTabelas::loadGeneratedScript()
{
    if (TipoBanco != u"mysql" && TipoBanco != u"postgresql" && TipoBanco != u"firebird"
        && TipoBanco != u"sqlite")
        return false;
    // Loaded as a fresh text: the edits it replaces are not one undo away from a script
    // that no longer matches the design.
    EditorSQL->loadText(generatedScript());
    // Overrides the undo and redo state that EditorSQLChange set while the text was being loaded.
    setUndoRedoEnabled(false, false);
    return true;
}

// Runs when the script tab is shown. Without a table name or without rows it refuses and goes back
// to the design tab; otherwise it loads the generated script, asking first if that would overwrite
// the user's edits.
void TfCriarMultiTabelas::TabSheet2Show()
{
    // The focus is moved by Timer2, after the switch back to TabSheet1 has been handled.
    const auto refuse = [this](const char16_t *key) {
        Dialogs::messageBox(key, u"mensagem", QMessageBox::Information);
        PageControl1->setCurrentWidget(TabSheet1);
        Timer2->start();
    };
    if (edNomeTabela->text().trimmed().isEmpty()) {
        refuse(u"dctab_c3");
        return;
    }
    // The open cell is committed and the row posted first, so the emptiness check and the script
    // both see the last edit.
    GridDesignTabela->commitOpenEditor();
    MultiCreateTables->post();
    if (MultiCreateTables->isEmpty()) {
        refuse(u"dctab_c6");
        return;
    }
    // A script that is edited and not blank is regenerated only on confirmation; declining keeps
    // the user's text. An edited but blank script is regenerated without asking.
    if (ScriptAlterado && !EditorSQL->text().trimmed().isEmpty()) {
        if (Dialogs::confirm(u"dctab_c7")) {
            loadGeneratedScript();
            ScriptAlterado = false;
            setUndoRedoEnabled(false, false);
        }
    } else {
        // Only the user's edits count as a change of the script.
        const bool edited = ScriptAlterado;
        loadGeneratedScript();
        // loadText has set the flag through EditorSQLChange, so it is put back: false after a
        // first show stays false, and true stays true for a blank edited script.
        ScriptAlterado = edited;
    }
    // Panel7 stays disabled while the script tab is in use.
    Panel7->setEnabled(false);
    EditorSQL->setFocus();
}

// Unlike showing the tab, refreshing discards any edits without asking and marks the script as
// unedited.
void TfCriarMultiTabelas::btedAtualizarClick()
{
    loadGeneratedScript();
    ScriptAlterado = false;
    setUndoRedoEnabled(false, false);
}

void TfCriarMultiTabelas::btedSalvarClick()
{
    // Saves the editor's text line by line through saveSqlFileAs, with this title and m_saveState.
    saveSqlFileAs(m_saveState, QStringLiteral("Salvar Script SQL como"), EditorSQL->textLines());
}

// Runs the text through ProcessadorScript on Conexao. It returns true only when the user confirmed
// and no SqlError came up; on success it also reports and emits tablesWritten.
bool TfCriarMultiTabelas::runScript(const QString &script)
{
    // Its CREATE TABLE statements commit the user's open transaction on MariaDB/MySQL.
    if (!confirmImplicitCommit())
        return false;
    try {
        // Clears the processor first, so nothing left from an earlier run is run again.
        ProcessadorScript->clear();
        ProcessadorScript->setConnection(Conexao.get());
        // On SQLite the statements are wrapped in one transaction. The ";" before COMMIT ends a
        // last statement that has no semicolon, for example "CREATE TABLE a(x)".
        ProcessadorScript->setScript(TipoBanco == u"sqlite" ? QStringLiteral("BEGIN TRANSACTION;")
                    + crlf + script + crlf + QStringLiteral("; COMMIT;")
                                                            : script);
        // Only SqlError is caught here; any other exception leaves this method.
        executeProcessadorScript();
    } catch (const SqlError &error) {
        // Shows the dctab_c5 text, a blank line, then the error's message.
        Dialogs::messageBoxText(textOf("dctab_c5") + crlf + crlf + error.message(), textOf("erro"),
            QMessageBox::Critical);
        return false;
    }
    Dialogs::messageBox(u"dctab_c4", u"mensagem", QMessageBox::Information);
    emit tablesWritten();
    return true;
}

void TfCriarMultiTabelas::btedExecutarScriptClick()
{
    // Runs the editor's text as it stands, edited or not, not a freshly generated script.
    runScript(EditorSQL->text());
}

void TfCriarMultiTabelas::btedLocalizarClick()
{
    // The find dialog goes first and the replace dialog second; the replace command passes them
    // the other way round.
    openSearchDialog(*FindDialog1, *ReplaceDialog1);
}

void TfCriarMultiTabelas::btedSubstituirClick()
{
    openSearchDialog(*ReplaceDialog1, *FindDialog1);
}

void TfCriarMultiTabelas::btedComentarClick()
{
    commentEditorLines(*EditorSQL, false, true);
}

void TfCriarMultiTabelas::btedAvancarBlocoClick()
{
    indentEditorLines(*EditorSQL);
}

void TfCriarMultiTabelas::btedRecuarBlocoClick()
{
    outdentEditorLines(*EditorSQL);
}

void TfCriarMultiTabelas::btAjudaClick()
{
    // Opens the CREATE TABLE reference for TipoBanco; an unknown engine opens nothing.
    const QUrl address = createTableReference(TipoBanco);
    if (!address.isEmpty())
        openDocument(address);
}

// Handles key presses and ShortcutOverride for the editor and its viewport. Claiming the override
// keeps the key from firing the editor's or an action's shortcut, and commands run only on the
// KeyPress, so each key acts once.
bool TfCriarMultiTabelas::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // A key FormKeyDown handled goes no further.
    if (FormKeyDown(key))
        return true;
    // Esc of the editor's menu closes the window, unless the completion is open: then it is
    // the completion's.
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier
        && !SynCompletion1->isOpen()) {
        // Both event types are accepted, but the window is closed only on the KeyPress, so Esc
        // closes it once.
        key->accept();
        if (event->type() == QEvent::KeyPress)
            mSair->trigger();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Keys that reach the window itself, outside the editor, pass through the same FormKeyDown.
void TfCriarMultiTabelas::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event))
        QWidget::keyPressEvent(event);
}

// Returns true when the key belongs to the window. It accepts both event types and acts only on
// KeyPress. F1 works on any tab; every other key works only while TabSheet2 is current.
bool TfCriarMultiTabelas::FormKeyDown(QKeyEvent *event)
{
    // The keypad flag is dropped, so a keypad key matches like the same key on the main keyboard.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    QToolButton *button = nullptr;
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_F1) {
        if (event->type() == QEvent::KeyPress)
            btAjudaClick();
        event->accept();
        return true;
    }
    if (PageControl1->currentWidget() != TabSheet2)
        return false;
    // Ctrl+J opens the template menu just under the caret: the caret's line and index give a text
    // position, Scintilla turns it into viewport pixels, and the line's height is added to y.
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_J) {
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            int line = 0;
            int column = 0;
            EditorSQL->getCursorPosition(&line, &column);
            const long position = EditorSQL->positionFromLineIndex(line, column);
            // SCI_POINTXFROMPOSITION and SCI_POINTYFROMPOSITION give viewport coordinates, which
            // is why the point is mapped through the viewport and not the editor.
            const QPoint at(int(EditorSQL->SendScintilla(
                                QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, position)),
                int(EditorSQL->SendScintilla(
                    QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position))
                    + EditorSQL->textHeight(line));
            SynCompletion2->popup(EditorSQL->viewport()->mapToGlobal(at));
        }
        return true;
    }
    // F5, F9 and Ctrl+F, D, R and S are taken through their buttons; other shortcuts in the table,
    // such as Ctrl+Z, are left to the editor.
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_F5)
        button = btedAtualizar;
    else if (modifiers == Qt::NoModifier && event->key() == Qt::Key_F9)
        button = btedExecutarScript;
    else if (modifiers == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_F:
            button = btedLocalizar;
            break;
        case Qt::Key_D:
            button = btedComentar;
            break;
        case Qt::Key_R:
            button = btedSubstituir;
            break;
        case Qt::Key_S:
            button = btedSalvar;
            break;
        default:
            break;
        }
    }
    // Any other key is left to the editor or the window's default handling.
    if (!button)
        return false;
    // Claiming the shortcut keeps the editor from running its own command for the key.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        button->click();
    return true;
}

// Table and view names are loaded for every engine; keywords, data types and functions are loaded
// only for MySQL. The quote character follows TipoBanco.
void TfCriarMultiTabelas::MontaListaCompletar()
{
    CompletionWords words;
    CarregaTabelasVisoes(words.tables);
    if (TipoBanco == u"mysql") {
        // PalavrasChaveMySQL, TiposDadosMySQL and FuncoesMySQL are comma-separated texts, split
        // here into lists.
        words.keywords = commaTextList(PalavrasChaveMySQL);
        words.dataTypes = commaTextList(TiposDadosMySQL);
        words.functions = commaTextList(FuncoesMySQL);
    }
    SynCompletion1->model().setWords(words);
    SynCompletion1->setQuote(SqlCompletionModel::quoteForEngine(TipoBanco));
}

// Only Firebird needs the domain list; other engines return at once.
void TfCriarMultiTabelas::Timer1Timer()
{
    Timer1->stop();
    if (TipoBanco != u"firebird")
        return;
    // The query needs the connection: while a worker holds it, it runs once it is let go.
    if (Conexao)
        whenSessionFree(this, *Conexao, [this] { loadDomains(); });
    else
        loadDomains();
}

// Reads the names in RDB$FIELDS that do not start with RDB$, in name order. Each name is added
// with a leading comma, so D1 and D2 give ",D1,D2"; an empty result leaves ListaDominios empty.
void TfCriarMultiTabelas::loadDomains()
{
    Query &query = *qrAuxiliar;
    // Closed first, so setSql does not run on a query left open by an earlier use of qrAuxiliar.
    query.close();
    query.setSql(QStringLiteral("select RDB$FIELD_NAME from RDB$FIELDS where RDB$Field_Name not "
                                "like 'RDB$%' order by rdb$Field_Name"));
    query.open();
    ListaDominios.clear();
    for (query.first(); !query.eof(); query.next())
        ListaDominios += u',' + query.asString(0);
    query.close();
}

// Runs after a refusal has switched back to the design tab: a blank table name gets the focus,
// otherwise the grid does.
void TfCriarMultiTabelas::Timer2Timer()
{
    Timer2->stop();
    if (edNomeTabela->text().trimmed().isEmpty())
        edNomeTabela->setFocus();
    else
        GridDesignTabela->setFocus();
}

// Opens the completion list, waiting for the connection when it is in use.
void TfCriarMultiTabelas::Timer3Timer()
{
    Timer3->stop();
    // Without a connection there is no server read to wait for, so the list opens at once.
    if (!Conexao) {
        SynCompletion1->execute();
        return;
    }
    // The list reads the table's columns from the server: while a worker or a pending read
    // holds the connection, it opens once the connection is let go, once however often asked.
    if (std::exchange(m_completionOwed, true))
        return;
    whenSessionFree(this, *Conexao, [this] {
        // The flag is cleared before the list opens, so a later request can queue a new open.
        m_completionOwed = false;
        SynCompletion1->execute();
    });
}
