/*
 * Carries out the toolbar and menu actions on the views, routines, triggers and events shown on
 * the object list pages: new, edit, drop, scripts to a page or the clipboard, comments, renames
 * and reference pages. Each action looks up its kind's entry, reads the current row of that kind's
 * list, and most return at once when the list is empty. Statements that change a MariaDB/MySQL
 * object run under the settings the server stored with it, read by storedWith and applied by
 * runUnderModes. After a change, the page's refresh button is clicked to reread the list, with
 * nameAfterReload naming the row to return to.
 */
#include "ObjectActions.h"

#include "catalogue/ObjectListPage.h"
#include "catalogue/ObjectListPages.h"
#include "catalogue/uMetadadosMariaDB.h"
#include "core/LanguageTexts.h"
#include "core/uDBUtils.h"
#include "core/uDados.h"
#include "core/uMemoEditorDBGrid.h"
#include "schema/DropRows.h"
#include "schema/TableStatements.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/MemDataset.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"
#include "core/OpenDocument.h"
#include "core/SessionQuestions.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

#include <optional>
#include <QScopeGuard>
#include <QToolButton>

// What the actions need to know of one kind of object: its list page, the list's name column
// and the texts of its drop.
struct ObjectActions::Kind
{
    SchemaObject object;
    // Pointer to the ObjectListPages member that holds this kind's page, read as *(m_lists.*page).
    ObjectListPage *const ObjectListPages::*page;
    // The list column holding the object's name.
    const char16_t *nameColumn;
    // Text keys of the drop: the question for several rows, the question for one row, and the
    // success message.
    const char16_t *manyQuestion;
    const char16_t *oneQuestion;
    const char16_t *dropped;
};

namespace {

// The name the user types for the object, or nothing when the prompt is cancelled or the
// name left empty or as it was.
std::optional<QString> askNewName(QStringView titleKey, const QString &oldName)
{
    // The prompt's title is the translated title followed by the current name, which is also the
    // text the prompt starts with.
    const std::optional<QString> typed
        = Dialogs::inputText(textOf(titleKey) + u' ' + oldName, textOf(u"novo_nome"), oldName);
    // A name of only spaces counts as empty; a name with surrounding spaces is returned as typed,
    // not trimmed.
    if (!typed || typed->trimmed().isEmpty() || *typed == oldName)
        return std::nullopt;
    return typed;
}

bool hasRows(const MemDataset &list)
{
    // An inactive or empty list has no current row to act on.
    return list.isActive() && !list.isEmpty();
}

QString text(const MemDataset &list, QStringView column)
{
    // The value of the column in the list's current row.
    return list.value(column).toString();
}

// A lost or closed connection cannot tell: the script then drops the object and creates it
// again, which every server version takes.
bool sessionHasCreateOrReplace()
{
    if (!Conexao)
        return false;
    try {
        return serverHasCreateOrReplace(
            waitForResult(*Conexao, [](Session &session) { return session.serverVersion(); }));
    } catch (const SqlError &) {
        return false;
    }
}

// What the server stored with a routine, trigger or event of the database: its session
// settings and its definer ("user@host"). Nothing read for a view, or when the catalogue
// cannot tell (the edit script then runs under the session's settings).
struct StoredWith
{
    ObjectModes modes;
    QString definer;
};

StoredWith storedWith(SchemaObject object, const QString &database, const QString &name,
    const QString &routineKind = {})
{
    StoredWith stored;
    if (!Conexao || object == SchemaObject::View)
        return stored;
    Connection &connection = *Conexao;
    QString where;
    QString table;
    switch (object) {
    case SchemaObject::Routine:
        // ROUTINE_TYPE is compared in upper case, so a list value such as "procedure" finds
        // PROCEDURE.
        table = u"ROUTINES"_qs;
        where = u"ROUTINE_SCHEMA = %1 AND ROUTINE_NAME = %2 AND ROUTINE_TYPE = %3"_qs.arg(
            quoteLiteral(connection, database), quoteLiteral(connection, name),
            quoteLiteral(connection, routineKind.trimmed().toUpper()));
        break;
    case SchemaObject::Trigger:
        table = u"TRIGGERS"_qs;
        where = u"TRIGGER_SCHEMA = %1 AND TRIGGER_NAME = %2"_qs.arg(
            quoteLiteral(connection, database), quoteLiteral(connection, name));
        break;
    case SchemaObject::Event:
        table = u"EVENTS"_qs;
        where = u"EVENT_SCHEMA = %1 AND EVENT_NAME = %2"_qs.arg(
            quoteLiteral(connection, database), quoteLiteral(connection, name));
        break;
    case SchemaObject::View:
        return stored;
    }
    try {
        // A lost session is renewed before the catalogue is asked.
        renewLostSession();
        const QString select = u"SELECT SQL_MODE, CHARACTER_SET_CLIENT, COLLATION_CONNECTION, "
                               u"DEFINER FROM information_schema."_qs
            + table + u" WHERE "_qs + where;
        const ResultSet found = waitForResult(
            connection, [&select](Session &session) { return session.query(select); });
        // No matching row returns stored unchanged: modes not read and the definer empty.
        if (found.rows.isEmpty())
            return stored;
        const Row &row = found.rows.first();
        // Columns are read by position, in the SELECT's order: mode, client character set,
        // connection collation, definer.
        stored.modes.sqlMode = row.value(0).toString();
        stored.modes.characterSetClient = row.value(1).toString();
        stored.modes.collationConnection = row.value(2).toString();
        // read marks the modes as taken from the catalogue, even when the values came back empty.
        stored.modes.read = true;
        stored.definer = row.value(3).toString();
    } catch (const SqlError &) {
        // The script then runs under the session's settings, as typed.
    }
    return stored;
}

// Runs the statement under the object's settings, and puts the session's own back on every
// way out, on the session that had them: a session the server ended meanwhile took them with
// it, and a new one, which never had them, is sent nothing. Throws SqlError.
void runUnderModes(const ObjectModes &modes, const QString &statement)
{
    // Conexao must be set; unlike storedWith, this does not check it.
    Connection &connection = *Conexao;
    waitForServer(connection, [&](Session &session) {
        // With no stored settings, the statement runs under the session's own, and nothing is
        // saved or restored.
        if (modes.isEmpty()) {
            session.executeDirect(statement);
            return;
        }
        const KeepSession keepSession(connection);
        // The save comes before the guard, so a failed save throws without any restore being sent.
        session.executeDirect(sessionModesSaveStatement());
        // The guard runs both on the normal way out and when the object's settings or the
        // statement throw.
        const auto restore = qScopeGuard([&] {
            try {
                session.executeDirect(sessionModesRestoreStatement());
            } catch (const SqlError &) {
                // A lost session starts with the server's settings again.
            }
        });
        // The object's settings are applied only after the save, so the restore brings back what
        // the session had before.
        session.executeDirect(objectModesStatement(modes));
        session.executeDirect(statement);
    });
}

} // namespace

ObjectActions::ObjectActions(ObjectListPages &lists, QObject *parent)
    : QObject(parent)
    , m_lists(lists)
{
    setObjectName(QStringLiteral("objectActions"));
}

const ObjectActions::Kind &ObjectActions::kind(SchemaObject object) const
{
    // Indexed by the enum's value, so the entries must stay in SchemaObject's order: View,
    // Routine, Trigger, Event.
    static const Kind kinds[] = {
        { SchemaObject::View, &ObjectListPages::viewsPage, u"nome_tabela", u"excluir_visoes_select",
            u"excluir_visao_select", u"sucesso_excluir_visoes" },
        { SchemaObject::Routine, &ObjectListPages::routinesPage, u"nome", u"excluir_rotinas_select",
            u"excluir_rotina_select", u"sucesso_excluir_rotinas" },
        { SchemaObject::Trigger, &ObjectListPages::triggersPage, u"nome",
            u"excluir_gatilhos_select", u"excluir_gatilho_select", u"sucesso_excluir_gatilhos" },
        { SchemaObject::Event, &ObjectListPages::eventsPage, u"nome", u"excluir_eventos_select",
            u"excluir_evento_select", u"sucesso_excluir_eventos" },
    };
    return kinds[static_cast<int>(object)];
}

void ObjectActions::btNvisaoClick()
{
    newObject(SchemaObject::View);
}

void ObjectActions::btNrotinaClick()
{
    newObject(SchemaObject::Routine);
}

void ObjectActions::btNgatilhoClick()
{
    newObject(SchemaObject::Trigger);
}

void ObjectActions::btNeventoClick()
{
    newObject(SchemaObject::Event);
}

void ObjectActions::ToolButton29Click()
{
    edit(SchemaObject::View);
}

void ObjectActions::ToolButton24Click()
{
    edit(SchemaObject::Routine);
}

void ObjectActions::ToolButton33Click()
{
    edit(SchemaObject::Trigger);
}

void ObjectActions::ToolButton38Click()
{
    edit(SchemaObject::Event);
}

void ObjectActions::ToolButton32Click()
{
    drop(SchemaObject::View);
}

void ObjectActions::ToolButton25Click()
{
    drop(SchemaObject::Routine);
}

void ObjectActions::ToolButton35Click()
{
    drop(SchemaObject::Trigger);
}

void ObjectActions::ToolButton39Click()
{
    drop(SchemaObject::Event);
}

void ObjectActions::newObject(SchemaObject object)
{
    // A MariaDB/MySQL connection gets the kind's template; any other engine gets an empty script
    // page. Nothing happens while no page opener is set.
    if (newScriptPage)
        newScriptPage(TipoBanco == mysqlFamily ? newObjectTemplate(object) : QString());
}

void ObjectActions::edit(SchemaObject object)
{
    const Kind &what = kind(object);
    const MemDataset &list = *(m_lists.*what.page)->list;
    // Needs a current row and a way to open a script page.
    if (!hasRows(list) || !newScriptPage)
        return;
    // Other engine families get an empty page instead of the object's definition.
    if (TipoBanco != mysqlFamily) {
        newScriptPage(QString());
        return;
    }
    const QString name = text(list, what.nameColumn);
    const QString routineKind = object == SchemaObject::Routine ? text(list, u"tipo") : QString();
    const QString definition = definitionOf(object);
    const QString database = shownDatabase();
    // The object is created again the way the server first read it: a body written under
    // NO_BACKSLASH_ESCAPES or PIPES_AS_CONCAT means the same only under that mode.
    const ObjectModes modes = storedWith(object, database, name, routineKind).modes;
    // The edit script uses CREATE OR REPLACE when the server takes it, and is then wrapped with
    // the object's stored settings.
    newScriptPage(withObjectModes(objectEditScript(object, definition, name, database,
                                      sessionHasCreateOrReplace(), routineKind),
        modes));
}

QString ObjectActions::dropStatement(const Kind &what) const
{
    const MemDataset &list = *(m_lists.*what.page)->list;
    QString routineKind;
    QString detail;
    // A PostgreSQL routine's arguments, and a PostgreSQL trigger's table, go into the statement as
    // the detail.
    if (what.object == SchemaObject::Routine) {
        routineKind = text(list, u"tipo");
        if (TipoBanco == u"postgresql")
            detail = text(list, u"proarguments");
    } else if (what.object == SchemaObject::Trigger && TipoBanco == u"postgresql") {
        detail = text(list, u"tablename");
    }
    return objectDropStatement(
        what.object, TipoBanco, text(list, what.nameColumn), shownDatabase(), routineKind, detail);
}

void ObjectActions::drop(SchemaObject object)
{
    const Kind &what = kind(object);
    ObjectListPage &page = *(m_lists.*what.page);
    MemDataset &list = *page.list;
    // dropRows gets the texts and five callbacks: the current name, the statement for the current
    // row, an empty slot, the refresh, and the name at a given grid row.
    dropRows(list, *page.grid,
        { QStringView(what.manyQuestion), QStringView(what.oneQuestion),
            QStringView(what.dropped) },
        { [&list, &what] { return text(list, what.nameColumn); },
            [this, &what] { return dropStatement(what); }, {},
            [&page] { page.refreshButton->click(); },
            [&list, &what](int row) {
                return list.valueAt(row, list.fieldIndex(QStringView(what.nameColumn))).toString();
            } });
}

QString ObjectActions::definitionOf(SchemaObject object) const
{
    const Kind &what = kind(object);
    const MemDataset &list = *(m_lists.*what.page)->list;
    const QString name = text(list, what.nameColumn);
    // The wait cursor shows while the definition is fetched and goes when the method returns.
    WaitCursor wait;
    switch (object) {
    case SchemaObject::View:
        return ObtemDDLView(name);
    case SchemaObject::Routine:
        return ObtemDDLRotina(name, text(list, u"tipo"));
    case SchemaObject::Trigger:
        return ObtemDDLGatilho(name);
    case SchemaObject::Event:
        return ObtemDDLEvento(name);
    }
    // Reached only for a value outside the four kinds, and gives the empty text.
    return {};
}

void ObjectActions::script(SchemaObject object, Script what, Target target)
{
    const Kind &which = kind(object);
    const MemDataset &list = *(m_lists.*which.page)->list;
    if (!hasRows(list))
        return;
    // The SELECT and the events' scripts are written for every engine family.
    const bool written
        = TipoBanco == mysqlFamily || what == Script::Select || object == SchemaObject::Event;
    if (target == Target::Page && !newScriptPage)
        return;
    if (!written) {
        if (target == Target::Page)
            newScriptPage(QString());
        return;
    }
    const QString name = text(list, which.nameColumn);
    QString text;
    switch (what) {
    case Script::Create:
        // target == Target::Page is passed on to objectCreateText, so the page and clipboard texts
        // can differ.
        text = objectCreateText(object, definitionOf(object), target == Target::Page);
        break;
    case Script::Drop:
        // The local text hides the helper of the same name, hence ::text; the statement is built
        // for the MariaDB/MySQL family whatever the connection's engine.
        text = objectDropStatement(object, mysqlFamily, name, shownDatabase(),
            object == SchemaObject::Routine ? ::text(list, u"tipo") : QString());
        break;
    case Script::Select:
        text = GeraSelectView(name);
        break;
    }
    // Clipboard text replaces whatever the clipboard held.
    if (target == Target::Page)
        newScriptPage(text);
    else
        QGuiApplication::clipboard()->setText(text);
}

void ObjectActions::MenuItem131Click()
{
    script(SchemaObject::View, Script::Create, Target::Page);
}

void ObjectActions::MenuItem132Click()
{
    script(SchemaObject::View, Script::Drop, Target::Page);
}

void ObjectActions::MenuItem134Click()
{
    script(SchemaObject::View, Script::Select, Target::Page);
}

void ObjectActions::MenuItem139Click()
{
    script(SchemaObject::View, Script::Create, Target::Clipboard);
}

void ObjectActions::MenuItem140Click()
{
    script(SchemaObject::View, Script::Drop, Target::Clipboard);
}

void ObjectActions::MenuItem142Click()
{
    script(SchemaObject::View, Script::Select, Target::Clipboard);
}

void ObjectActions::MenuItem155Click()
{
    script(SchemaObject::Routine, Script::Create, Target::Page);
}

void ObjectActions::MenuItem156Click()
{
    script(SchemaObject::Routine, Script::Drop, Target::Page);
}

void ObjectActions::MenuItem160Click()
{
    script(SchemaObject::Routine, Script::Create, Target::Clipboard);
}

void ObjectActions::MenuItem161Click()
{
    script(SchemaObject::Routine, Script::Drop, Target::Clipboard);
}

void ObjectActions::MenuItem170Click()
{
    script(SchemaObject::Trigger, Script::Create, Target::Page);
}

void ObjectActions::MenuItem171Click()
{
    script(SchemaObject::Trigger, Script::Drop, Target::Page);
}

void ObjectActions::MenuItem173Click()
{
    script(SchemaObject::Trigger, Script::Create, Target::Clipboard);
}

void ObjectActions::MenuItem174Click()
{
    script(SchemaObject::Trigger, Script::Drop, Target::Clipboard);
}

void ObjectActions::MenuItem188Click()
{
    script(SchemaObject::Event, Script::Create, Target::Page);
}

void ObjectActions::MenuItem189Click()
{
    script(SchemaObject::Event, Script::Drop, Target::Page);
}

void ObjectActions::MenuItem191Click()
{
    script(SchemaObject::Event, Script::Create, Target::Clipboard);
}

void ObjectActions::MenuItem192Click()
{
    script(SchemaObject::Event, Script::Drop, Target::Clipboard);
}

namespace {

void openReferencePage(ReferencePage page)
{
    // An engine family with no address for the page opens nothing.
    const QString address = referencePageAddress(page, TipoBanco);
    if (!address.isEmpty())
        openDocument(QUrl(address));
}

} // namespace

void ObjectActions::MenuItem147Click()
{
    openReferencePage(ReferencePage::CreateView);
}

void ObjectActions::MenuItem200Click()
{
    openReferencePage(ReferencePage::CreateTable);
}

void ObjectActions::MenuItem202Click()
{
    openReferencePage(ReferencePage::CreateProcedure);
}

void ObjectActions::MenuItem152Click()
{
    comment(SchemaObject::Routine);
}

void ObjectActions::MenuItem185Click()
{
    comment(SchemaObject::Event);
}

// Sends the edited comment of the current routine or event to the server, under the object's
// stored settings, then refreshes the list.
void ObjectActions::comment(SchemaObject object)
{
    const Kind &what = kind(object);
    ObjectListPage &page = *(m_lists.*what.page);
    const MemDataset &list = *page.list;
    // Only the MariaDB/MySQL family is sent a comment; for other families the action does nothing.
    if (!hasRows(list) || TipoBanco != mysqlFamily)
        return;
    const QString name = text(list, what.nameColumn);
    const QString routineKind = object == SchemaObject::Routine ? text(list, u"tipo") : QString();
    // The editor opens before the commit warning, so a cancelled edit asks nothing more.
    const std::optional<QString> edited = editedComment(list);
    // The ALTER (or the object's re-creation) commits the user's open transaction.
    if (!edited || !confirmImplicitCommit())
        return;
    const QString &comment = *edited;
    try {
        WaitCursor wait;
        renewLostSession();
        const QString database = shownDatabase();
        const StoredWith stored = storedWith(object, database, name, routineKind);
        // ALTER EVENT makes the current account the definer unless it names the original.
        // The literal is read under the object's sql_mode, not the session's.
        const QString literal = stored.modes.isEmpty()
            ? quoteLiteral(*Conexao, comment)
            : quoteLiteral(comment, mysqlFamily,
                stored.modes.sqlMode.contains(u"NO_BACKSLASH_ESCAPES", Qt::CaseInsensitive)
                    ? BackslashMode::Ordinary
                    : BackslashMode::Escape);
        // The definer is passed only for an event, in the form definerClauseAccount gives; a
        // routine gets the empty text.
        runUnderModes(stored.modes,
            objectCommentStatement(object, name, database, literal, routineKind,
                object == SchemaObject::Event ? definerClauseAccount(stored.definer) : QString()));
    } catch (const SqlError &error) {
        // A failed statement shows its message; the list is refreshed either way.
        Dialogs::messageBoxText(error.message(), QString(), QMessageBox::Critical);
    }
    page.refreshButton->click();
}

std::optional<QString> ObjectActions::editedComment(const MemDataset &list)
{
    TfMemoEditorDBGrid editor;
    // A list without a comentario column opens the editor empty.
    editor.Texto = list.fieldIndex(u"comentario") >= 0 ? text(list, u"comentario") : QString();
    if (Dialogs::execDialog(editor) != QDialog::Accepted)
        return std::nullopt;
    // The edited text is returned even when unchanged; only a rejected dialog gives nothing.
    return editor.Texto;
}

void ObjectActions::MenuItem128Click()
{
    ObjectListPage &page = *m_lists.viewsPage;
    const MemDataset &list = *page.list;
    if (!hasRows(list))
        return;
    const std::optional<QString> comment = editedComment(list);
    if (!comment)
        return;
    // Only Firebird is sent a view comment; other engine families just refresh.
    if (TipoBanco == u"firebird" && Conexao) {
        try {
            WaitCursor wait;
            renewLostSession();
            // The name comes from nome_tabela, the views' name column.
            const QString statement
                = firebirdViewCommentStatement(text(list, u"nome_tabela"), *comment);
            waitForServer(
                *Conexao, [&statement](Session &session) { session.executeDirect(statement); });
        } catch (const SqlError &error) {
            Dialogs::messageBoxText(error.message(), QString(), QMessageBox::Critical);
        }
    }
    // The refresh runs after a success, a failure, or nothing sent.
    page.refreshButton->click();
}

// No engine family stores a comment on a trigger: the editor shows it, nothing is sent.
void ObjectActions::MenuItem167Click()
{
    ObjectListPage &page = *m_lists.triggersPage;
    // A cancelled editor also skips the refresh.
    if (!hasRows(*page.list) || !editedComment(*page.list))
        return;
    page.refreshButton->click();
}

void ObjectActions::MenuItem127Click()
{
    rename(SchemaObject::View, u"renomear_visao");
}

void ObjectActions::MenuItem151Click()
{
    rename(SchemaObject::Routine, u"renomear_rotina");
}

void ObjectActions::MenuItem166Click()
{
    rename(SchemaObject::Trigger, u"renomear_gatilho");
}

void ObjectActions::MenuItem184Click()
{
    rename(SchemaObject::Event, u"renomear_evento");
}

// Renames the current object of a kind; titleKey is the text key of the prompt's title.
void ObjectActions::rename(SchemaObject object, QStringView titleKey)
{
    const Kind &what = kind(object);
    ObjectListPage &page = *(m_lists.*what.page);
    const MemDataset &list = *page.list;
    if (!hasRows(list))
        return;
    // A SQLite trigger takes its own path, which creates it again from its statement.
    if (object == SchemaObject::Trigger && TipoBanco == u"sqlite") {
        renameSqliteTrigger(titleKey);
        return;
    }
    // Other engine families rename nothing: the routine, trigger and event lists are refreshed,
    // and a view's list is left as it is.
    if (TipoBanco != mysqlFamily) {
        if (object != SchemaObject::View)
            page.refreshButton->click();
        return;
    }
    const QString oldName = text(list, what.nameColumn);
    // An empty result (cancelled, blank or unchanged) ends the rename with nothing sent.
    const std::optional<QString> typed = askNewName(titleKey, oldName);
    if (!typed)
        return;
    // The list stays on the object: under its new name, or its old one when the rename failed.
    page.nameAfterReload = *typed;
    // The guard clears nameAfterReload on every return, after any refresh below has used it.
    const auto forget = qScopeGuard([&page] { page.nameAfterReload.clear(); });
    // Routines and triggers are renamed by creating a copy under the new name and then dropping
    // the original.
    if (object == SchemaObject::Routine || object == SchemaObject::Trigger) {
        recreateUnderNewName(object, oldName, *typed);
        page.refreshButton->click();
        return;
    }
    bool renamed = false;
    if (object == SchemaObject::Event) {
        // Renaming an event commits the open transaction, so the user confirms first.
        if (!confirmImplicitCommit())
            return;
        try {
            WaitCursor wait;
            renewLostSession();
            const QString database = shownDatabase();
            const StoredWith stored = storedWith(object, database, oldName);
            runUnderModes(stored.modes,
                objectRenameStatement(
                    object, oldName, *typed, database, definerClauseAccount(stored.definer)));
            renamed = true;
        } catch (const SqlError &error) {
            Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        }
        // A beep marks a successful event rename.
        if (renamed)
            QApplication::beep();
    } else {
        WaitCursor wait;
        // A view is renamed by one statement through ExecutaSQLStatements, whose result tells
        // whether it ran.
        renamed = ExecutaSQLStatements(
            { objectRenameStatement(object, oldName, *typed, shownDatabase()) }, true);
    }
    // An event's list is refreshed even after a failure; a view's list only after success.
    if (renamed || object == SchemaObject::Event)
        page.refreshButton->click();
}

namespace {

// A routine's grants as mysql.procs_priv holds them: one GRANT per account on the new name.
// Throws SqlError when the table cannot be read.
QStringList grantsCarriedOver(const QString &routineKind, const QString &oldName,
    const QString &newName, const QString &database)
{
    // Conexao must be set; the accounts come from the routine's rows under its old name.
    Connection &connection = *Conexao;
    const QString select
        = u"SELECT User, Host, Proc_priv FROM mysql.procs_priv WHERE Db = %1 AND "
          u"Routine_name = %2 AND Routine_type = %3"_qs.arg(quoteLiteral(connection, database),
              quoteLiteral(connection, oldName),
              quoteLiteral(connection, routineKind.trimmed().toUpper()));
    const ResultSet rows
        = waitForResult(connection, [&select](Session &session) { return session.query(select); });
    QStringList grants;
    for (const Row &row : rows.rows) {
        // Each account is written as a quoted user and a quoted host joined by "@".
        const QString account = quoteLiteral(connection, row.value(0).toString()) + u'@'
            + quoteLiteral(connection, row.value(1).toString());
        const QString grant = routineGrantStatement(
            routineKind, newName, database, account, row.value(2).toString());
        // A row for which routineGrantStatement gives no statement adds nothing.
        if (!grant.isEmpty())
            grants << grant;
    }
    return grants;
}

} // namespace

// Renames a routine or trigger by copying it: it reads the definition and stored settings,
// rewrites the definition under the new name, creates the copy, carries a routine's grants over
// and drops the original.
void ObjectActions::recreateUnderNewName(
    SchemaObject object, const QString &oldName, const QString &newName)
{
    const bool routine = object == SchemaObject::Routine;
    const QString routineKind = routine ? text(*m_lists.routinesPage->list, u"tipo") : QString();
    // The keyword for SHOW CREATE and DROP: the routine kind in upper case, or TRIGGER.
    const QString word = routine ? routineKind.trimmed().toUpper() : u"TRIGGER"_qs;
    const QString database = shownDatabase();
    ObjectModes modes; // the settings it was stored with, which the copy is made under
    QString create;
    QStringList grants;
    // Stays true unless reading a routine's grants failed; a trigger has none to read.
    bool grantsRead = true;
    try {
        WaitCursor wait;
        renewLostSession();
        // SHOW CREATE gives the name, the sql_mode and the full definition, in that order.
        const QString showCreate
            = u"SHOW CREATE "_qs + word + u' ' + quoteQualifiedName(database, oldName);
        const Row shown = waitForResult(*Conexao, [&showCreate](Session &session) {
            return session.query(showCreate);
        }).rows.value(0);
        // The catalogue's settings come first; SHOW CREATE's mode fills in only when the catalogue
        // gave nothing.
        modes = storedWith(object, database, oldName, routineKind).modes;
        if (!modes.read) {
            // SHOW CREATE gives the mode at least.
            modes.sqlMode = shown.value(1).toString();
            modes.read = true;
        }
        const QString definition = shown.value(2).toString();
        create = routine ? routineRenameCreate(definition, routineKind, oldName, newName, database)
                         : triggerRenameCreate(definition, oldName, newName, database);
        if (routine) {
            try {
                // A failed grant read does not stop the rename; the user is asked below instead.
                grants = grantsCarriedOver(routineKind, oldName, newName, database);
            } catch (const SqlError &) {
                grantsRead = false;
            }
        }
    } catch (const SqlError &error) {
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        return;
    }
    // With no create text, nothing is sent and the original stays.
    if (create.isEmpty()) {
        Dialogs::messageBox(u"renomear_sem_definicao", u"erro", QMessageBox::Critical,
            QMessageBox::Ok, { oldName });
        return;
    }
    // When the grants could not be read, the user must agree to lose them.
    if (!grantsRead
        && !Dialogs::confirm(u"renomear_perde_privilegios", u"confirmacao", { oldName }))
        return;
    if (!confirmImplicitCommit())
        return;

    bool created = false;
    try {
        WaitCursor wait;
        // Only the copy is made under the stored settings; the grants and the drop of the original
        // run under the session's own.
        runUnderModes(modes, create);
        // created records that a copy now exists, so a later failure removes it.
        created = true;
        // Grants run before the drop, so the original goes only after every grant has run; a
        // failing grant leaves both, and the handler below drops the copy.
        waitForServer(*Conexao, [&](Session &session) {
            for (const QString &grant : grants)
                session.executeDirect(grant);
            session.executeDirect(
                u"DROP "_qs + word + u' ' + quoteQualifiedName(database, oldName));
        });
    } catch (const SqlError &error) {
        // The original was not dropped: only the copy made here goes.
        if (created) {
            try {
                const QString drop
                    = u"DROP "_qs + word + u' ' + quoteQualifiedName(database, newName);
                waitForServer(*Conexao, [&drop](Session &session) { session.executeDirect(drop); });
            } catch (const SqlError &) {
                // The error below is the one to tell.
            }
        }
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
    }
}

// Renames a SQLite trigger: its CREATE statement, taken from the list or from sqlite_master, is
// rewritten under the new name and run before the old trigger is dropped.
void ObjectActions::renameSqliteTrigger(QStringView titleKey)
{
    ObjectListPage &page = *m_lists.triggersPage;
    const MemDataset &list = *page.list;
    const QString oldName = text(list, u"nome");
    const std::optional<QString> typed = askNewName(titleKey, oldName);
    if (!typed)
        return;
    page.nameAfterReload = *typed;
    const auto forget = qScopeGuard([&page] { page.nameAfterReload.clear(); });
    const QString family = QStringLiteral("sqlite");
    // The list's row carries the trigger's statement; the catalogue has it otherwise.
    QString create = list.fieldIndex(u"sql") >= 0 ? text(list, u"sql") : QString();
    // Only a blank statement sends a query to the catalogue, and only when there is a connection.
    if (create.trimmed().isEmpty() && Conexao) {
        try {
            const QString select
                = u"SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = "_qs
                + quoteLiteral(oldName, family);
            // No row in sqlite_master gives the empty text.
            create = waitForResult(
                *Conexao, [&select](Session &session) { return session.query(select); })
                         .rows.value(0)
                         .value(0)
                         .toString();
        } catch (const SqlError &error) {
            Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
            return;
        }
    }
    const QString renamed = sqliteTriggerRenameCreate(create, *typed);
    // A statement that cannot be rewritten shows the no-definition message and refreshes the list;
    // nothing is sent.
    if (renamed.isEmpty()) {
        Dialogs::messageBox(u"renomear_sem_definicao", u"erro", QMessageBox::Critical,
            QMessageBox::Ok, { oldName });
        page.refreshButton->click();
        return;
    }
    // The copy comes first, and both statements make one transaction: a refused copy leaves
    // the original as it was.
    ExecutaSQLStatements({ renamed, u"DROP TRIGGER "_qs + quoteIdentifier(oldName, family) }, true);
    // The list is refreshed whatever the statements' outcome.
    page.refreshButton->click();
}
