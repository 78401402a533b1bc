#pragma once

// The text behind the main window's actions on views, routines, triggers and events: the
// templates of a new object, the scripts that edit an existing one and the statements that
// drop one. Pure text work: the callers read the definitions and the lists.
//
// Lines are joined by CR LF.

#include "platform/db/SessionControl.h"

#include <QString>

enum class SchemaObject { View, Routine, Trigger, Event };

// The CREATE template of a new object of the kind, for the user to complete in a script page.
// The routine and trigger templates carry their own DELIMITER lines and end without a line
// break; the view and event templates end with one.
QString newObjectTemplate(SchemaObject kind);

// Whether the server of this version text (as the client library gives it, e.g.
// "10.11.6-MariaDB-0+deb12u1") re-creates routines and triggers with CREATE OR REPLACE,
// which keeps the object (and a routine's grants) when the new definition is refused.
// MariaDB has it from 10.1.4; MySQL does not.
bool serverHasCreateOrReplace(const QString &serverVersion);

// The script that edits an object from its definition text as SHOW CREATE gives it.
// database: the database the main window shows; the object's name is qualified with it where
// the server prints the name in backticks (routines, events, views), so the script acts on
// that database whatever the session's current one is when it runs. routineKind: "FUNCTION"
// or "PROCEDURE" (routines only).
//
// - Routine and trigger: with createOrReplace, the definition as CREATE OR REPLACE between
//   "DELIMITER $$" and "DELIMITER ;"; without, a DROP (IF EXISTS for routines) first.
// - View: the definition with its first CREATE (any case) made ALTER.
// - Event: the definition with its first CREATE (exact case) made ALTER, between DELIMITER
//   lines, as its body may hold semicolons.
//
// An empty definition (one that could not be read) gives the DELIMITER frame around nothing
// for routines and triggers and an empty text for views and events.
QString objectEditScript(SchemaObject kind, const QString &definition, const QString &name,
    const QString &database, bool createOrReplace, const QString &routineKind = {});

// What the server stored with a routine, trigger or event besides its text: the session
// settings it was created under.
struct ObjectModes
{
    QString sqlMode;
    QString characterSetClient;
    QString collationConnection;
    bool read = false; // the settings were read (an empty sql_mode is a mode too)

    bool isEmpty() const { return !read; }
};

// The SET that gives the session the object's settings (those that are known), e.g.
// "SET SESSION sql_mode = '…', SESSION character_set_client = 'utf8mb4', …".
QString objectModesStatement(const ObjectModes &modes);
// The SET that keeps the session's own settings in user variables, and the SET that puts them
// back from there: sessionModesSaveStatement() and sessionModesRestoreStatement() of
// platform/db/SessionControl.h, which a script run also knows.

// An edit script (objectEditScript of a routine, trigger or event) that runs its statements
// under the object's own settings: inside the DELIMITER frame, the session's settings are
// kept, the object's set, and the session's put back after the last statement. A script
// without the frame, or empty modes, is returned as it is.
QString withObjectModes(const QString &editScript, const ObjectModes &modes);

// An account as information_schema writes a definer ("user@host", split at the last "@") in
// the form a DEFINER clause takes: `user`@`host`. Empty for an empty text.
QString definerClauseAccount(const QString &definer);

// One object's DROP statement with its semicolon, for the engine family. The name is quoted
// for the family and, for "mysql", qualified with database. routineKind: "FUNCTION" or
// "PROCEDURE" ("mysql" routines). detail: a PostgreSQL function's argument list, or a
// PostgreSQL trigger's table. A routine of an engine family without a drop statement for it
// (SQLite) gives an empty text.
QString objectDropStatement(SchemaObject kind, const QString &engineFamily, const QString &name,
    const QString &database, const QString &routineKind = {}, const QString &detail = {});

// The CREATE text of an existing object from its definition as SHOW CREATE gives it: for the
// clipboard the definition with ";" after it; for a script page a routine's, trigger's or
// event's definition stands between DELIMITER lines instead, so that the semicolons of its
// body stay inside the one statement there (a view's page text is the clipboard's). An empty
// definition (one that could not be read) gives ";" in both forms.
QString objectCreateText(SchemaObject kind, const QString &definition, bool forPage);

// The reference pages the help items open.
enum class ReferencePage { CreateTable, CreateView, CreateProcedure };

// The address of the engine family's reference page on the statement; empty where the family
// has none (a stored procedure of SQLite, an unknown family).
QString referencePageAddress(ReferencePage page, const QString &engineFamily);

// The statement that sets the comment of a routine or an event, in place: ALTER FUNCTION,
// ALTER PROCEDURE or ALTER EVENT with the name qualified with database and the comment as
// the literal given (quoted for the connection it goes on). The server keeps the object,
// its definition and a routine's grants as they are. Views and triggers give an empty text.
// definer: an event's account as definerClauseAccount writes it, kept with "ALTER DEFINER=…
// EVENT" (the server would make the current account the definer otherwise); ignored for
// routines, whose ALTER keeps theirs.
QString objectCommentStatement(SchemaObject kind, const QString &name, const QString &database,
    const QString &commentLiteral, const QString &routineKind = {}, const QString &definer = {});

// The statement that renames a view (RENAME TABLE) or an event (ALTER EVENT … RENAME TO) in
// one step on the server, both names qualified with database. Routines and triggers give an
// empty text: the server has no statement that renames them.
// definer: an event's, as for objectCommentStatement.
QString objectRenameStatement(SchemaObject kind, const QString &oldName, const QString &newName,
    const QString &database, const QString &definer = {});

// The CREATE that re-creates a routine under a new name: its definition as SHOW CREATE gives
// it, with the name the server printed after FUNCTION or PROCEDURE made newName qualified
// with database; the rest (definer, parameters, characteristics, body) as it was. Empty
// when the definition does not name the routine that way (or could not be read).
QString routineRenameCreate(const QString &definition, const QString &routineKind,
    const QString &oldName, const QString &newName, const QString &database);

// The CREATE that adds a copy of a trigger under a new name right after the original in the
// table's order of triggers of the same timing and event: its statement as SHOW CREATE
// TRIGGER gives it, with the name after TRIGGER made newName qualified with database and
// "FOLLOWS" the old name after FOR EACH ROW (in place of an ordering clause it had). Empty
// when the statement's head cannot be read that way (or could not be read).
QString triggerRenameCreate(const QString &definition, const QString &oldName,
    const QString &newName, const QString &database);

// The GRANT that gives an account the routine privileges of a mysql.procs_priv row
// (Proc_priv, e.g. "Execute,Alter Routine,Grant") on the routine; account: the user and host,
// quoted. Empty when the row holds no privilege.
QString routineGrantStatement(const QString &routineKind, const QString &name,
    const QString &database, const QString &account, const QString &procPriv);

// The statement that sets a Firebird view's comment: COMMENT ON VIEW with the name in the
// engine's quotes (the catalogue's own spelling) and the comment as a literal.
QString firebirdViewCommentStatement(const QString &view, const QString &comment);

// The CREATE that re-creates a SQLite trigger under a new name: its statement as the
// catalogue keeps it (sqlite_master.sql), with the name after TRIGGER (and after IF NOT
// EXISTS, and a schema) replaced by newName in the engine's quotes; the rest as it was. Empty
// when the statement's head cannot be read that way.
QString sqliteTriggerRenameCreate(const QString &create, const QString &newName);
