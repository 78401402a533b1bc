/*
 * Builds SQL text for views, routines, triggers and events from the definitions the server
 * returns: new-object templates, edit scripts that re-create or alter an object, and DROP,
 * COMMENT, RENAME, GRANT and CREATE statements. Most of the output is written for the "mysql"
 * family. A definition with a body is wrapped between DELIMITER lines so that its semicolons stay
 * inside one statement. A name is qualified with the database by replacing its first backticked
 * form after the kind's keyword. Routines and triggers are renamed by rewriting the head of their
 * definition. Drop statements, reference pages, Firebird view comments and SQLite trigger renames
 * branch on the engine family, and no function keeps state beyond its compiled patterns.
 */
#include "ObjectScripts.h"

#include "core/TextUtils.h"
#include "platform/db/SqlText.h"

#include <QRegularExpression>
#include <QStringList>

#include <tuple>

namespace {

// Lines are joined with crlf. For example {"a","b"} gives a, crlf, b, and a trailing crlf is added
// only when lineBreakAtEnd is set.
QString joined(const QStringList &lines, bool lineBreakAtEnd)
{
    return lines.join(crlf) + (lineBreakAtEnd ? crlf : QString());
}

// Case and surrounding spaces are ignored, and anything that is not FUNCTION counts as PROCEDURE.
// For example " function " gives FUNCTION, while "" or "proc" gives PROCEDURE.
QString routineWord(const QString &routineKind)
{
    return routineKind.trimmed().toUpper() == u"FUNCTION" ? QStringLiteral("FUNCTION")
                                                          : QStringLiteral("PROCEDURE");
}

// The definition between DELIMITER lines, " $$" ending its last line, so that the semicolons
// of a body stay inside the one statement.
QString delimited(const QString &definition)
{
    return QStringLiteral("DELIMITER $$") + crlf + definition + QStringLiteral(" $$") + crlf
        + QStringLiteral("DELIMITER ;");
}

// The first `from` (compared as asked) replaced by `to`.
QString replaceFirst(
    const QString &text, const QString &from, const QString &to, Qt::CaseSensitivity cs)
{
    const qsizetype at = text.indexOf(from, 0, cs);
    // Without a match the text comes back unchanged, so callers cannot tell from the result
    // whether anything was replaced.
    if (at < 0)
        return text;
    return text.left(at) + to + text.mid(at + from.size());
}

// The object's name qualified with the database where the server printed it in backticks
// right after the kind's keyword, e.g. " PROCEDURE `p`(" becomes " PROCEDURE `db`.`p`(". A
// text that names it otherwise (already qualified, say) is left as it is.
QString qualified(const QString &definition, const QString &keyword, const QString &name,
    const QString &follower, const QString &database)
{
    // An empty database leaves the definition as it is instead of producing an empty qualifier.
    if (database.isEmpty())
        return definition;
    // The match is case-sensitive and needs exactly one space on each side of the keyword. Only a
    // text written exactly as " PROCEDURE `p`(" is qualified.
    const QString before = u' ' + keyword + u' ';
    return replaceFirst(definition, before + quoteIdentifier(name) + follower,
        before + quoteQualifiedName(database, name) + follower, Qt::CaseSensitive);
}

} // namespace

QString newObjectTemplate(SchemaObject kind)
{
    // The routine and trigger templates carry their own DELIMITER lines and end without a line
    // break. The view and event templates end with one.
    switch (kind) {
    case SchemaObject::View:
        return joined({ QStringLiteral("CREATE "),
                          QStringLiteral("    /*[ALGORITHM = {UNDEFINED | MERGE | TEMPTABLE}] "),
                          QStringLiteral("    [DEFINER = { user | CURRENT_USER }] "),
                          QStringLiteral("    [SQL SECURITY { DEFINER | INVOKER }]*/ "),
                          QStringLiteral("    VIEW `view_name` "), QStringLiteral("    AS "),
                          QStringLiteral("(SELECT * FROM ...); ") },
            true);
    case SchemaObject::Routine:
        return joined(
            { QStringLiteral("DELIMITER $$"),
                QStringLiteral("CREATE PROCEDURE `name`(IN `Param1` INT, OUT `Param2` INT, INOUT "
                               "`Param3` INT)"),
                QStringLiteral(" \tLANGUAGE SQL"), QStringLiteral(" \tNOT DETERMINISTIC"),
                QStringLiteral(" \tCONTAINS SQL"), QStringLiteral(" \tSQL SECURITY DEFINER"),
                QStringLiteral(" \tCOMMENT 'comment'"), QStringLiteral("BEGIN"),
                QStringLiteral("  /* Event Code */"), QStringLiteral("END $$"),
                QStringLiteral("DELIMITER ;") },
            false);
    case SchemaObject::Trigger:
        return joined({ QStringLiteral("DELIMITER $$"), QStringLiteral("CREATE "),
                          QStringLiteral("  [DEFINER = { user | CURRENT_USER }] "),
                          QStringLiteral("  TRIGGER trigger_name trigger_time trigger_event "),
                          QStringLiteral("  ON tbl_name FOR EACH ROW "), QStringLiteral("BEGIN"),
                          QStringLiteral("  /* Trigger Code */"), QStringLiteral("END $$"),
                          QStringLiteral("DELIMITER ;") },
            false);
    case SchemaObject::Event:
        return joined(
            { QStringLiteral("CREATE EVENT `event_name` ON SCHEDULE"),
                QStringLiteral("\t\tEVERY 1 DAY"), QStringLiteral("\tON COMPLETION NOT PRESERVE"),
                QStringLiteral("\tENABLE"), QStringLiteral("\tCOMMENT 'event_comment'"),
                QStringLiteral("\tDO"), QStringLiteral("BEGIN"),
                QStringLiteral("  /* Event Code */"), QStringLiteral("END") },
            true);
    }
    // Reached only for a value outside the four kinds, which gives an empty template.
    return {};
}

// True only when the version text mentions mariadb, case ignored, and its first x.y.z number is at
// least 10.1.4. For example "10.1.4-MariaDB" passes, "10.0.38-MariaDB" fails, and a text without
// three dotted numbers fails.
bool serverHasCreateOrReplace(const QString &serverVersion)
{
    if (!serverVersion.contains(u"mariadb", Qt::CaseInsensitive))
        return false;
    static const QRegularExpression number(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = number.match(serverVersion);
    if (!match.hasMatch())
        return false;
    // Tuples compare part by part from the left, so 10.2.0 passes even though its last part is
    // below 4, and 9.9.9 fails.
    return std::make_tuple(
               match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
        >= std::make_tuple(10, 1, 4);
}

QString objectEditScript(SchemaObject kind, const QString &definition, const QString &name,
    const QString &database, bool createOrReplace, const QString &routineKind)
{
    const QString create = QStringLiteral("CREATE");
    switch (kind) {
    case SchemaObject::Routine: {
        const QString word = routineWord(routineKind);
        // Only the first CREATE is replaced, in any case, so a CREATE later in the body stays as
        // it is.
        if (createOrReplace) {
            const QString text = replaceFirst(
                definition, create, QStringLiteral("CREATE OR REPLACE"), Qt::CaseInsensitive);
            return delimited(qualified(text, word, name, QStringLiteral("("), database));
        }
        // Without OR REPLACE the routine is dropped first, IF EXISTS and qualified with the same
        // database as the create that follows. An empty database leaves the create unqualified.
        return u"DROP "_qs + word + u" IF EXISTS "_qs + quoteQualifiedName(database, name) + u';'
            + crlf + delimited(qualified(definition, word, name, u"("_qs, database));
    }
    case SchemaObject::Trigger:
        // The server keeps a trigger's statement as it was written: a name qualified here
        // would change it, so the trigger is named as its definition names it.
        if (createOrReplace)
            return delimited(replaceFirst(
                definition, create, QStringLiteral("CREATE OR REPLACE"), Qt::CaseInsensitive));
        // The trigger's DROP is neither qualified nor guarded by IF EXISTS, so it acts on the
        // connection's current database.
        return u"DROP TRIGGER "_qs + quoteIdentifier(name) + u';' + crlf + delimited(definition);
    case SchemaObject::View:
        // A view is a single statement, so it gets no DELIMITER wrapping. It becomes ALTER ...
        // VIEW `db`.`name` AS when the server wrote it as " VIEW `name` AS".
        return qualified(
            replaceFirst(definition, create, QStringLiteral("ALTER"), Qt::CaseInsensitive),
            QStringLiteral("VIEW"), name, QStringLiteral(" AS"), database);
    case SchemaObject::Event:
        // An event without a definition gives an empty script. The CREATE to ALTER swap here is
        // case-sensitive, so only an uppercase CREATE changes.
        if (definition.isEmpty())
            return {};
        return delimited(
            qualified(replaceFirst(definition, create, QStringLiteral("ALTER"), Qt::CaseSensitive),
                QStringLiteral("EVENT"), name, QStringLiteral(" "), database));
    }
    return {};
}

namespace {

QString modeLiteral(const QString &value)
{
    // Mode values are quoted as "mysql" literals with backslashes escaped.
    return quoteLiteral(value, QStringLiteral("mysql"), BackslashMode::Escape);
}

} // namespace

// Builds one SET with up to three session assignments. sql_mode is set whenever it was read, even
// when empty, while the character set and collation are set only when non-empty. Nothing to set
// gives an empty string.
QString objectModesStatement(const ObjectModes &modes)
{
    QStringList settings;
    if (modes.read)
        settings << u"SESSION sql_mode = "_qs + modeLiteral(modes.sqlMode);
    if (!modes.characterSetClient.isEmpty())
        settings << u"SESSION character_set_client = "_qs + modeLiteral(modes.characterSetClient);
    if (!modes.collationConnection.isEmpty())
        settings << u"SESSION collation_connection = "_qs + modeLiteral(modes.collationConnection);
    return settings.isEmpty() ? QString() : u"SET "_qs + settings.join(u", "_qs);
}

// Puts a save of the session modes, the object's own modes, the body and then a restore inside the
// script's DELIMITER block, each step ending in " $$". A script without the opening line, or one
// not ending in the closing line (a view's ALTER, say), comes back as it is, as it also does when
// there are no modes.
QString withObjectModes(const QString &editScript, const ObjectModes &modes)
{
    const QString open = QStringLiteral("DELIMITER $$") + crlf;
    const QString close = crlf + QStringLiteral("DELIMITER ;");
    // The first opening line is taken, so anything before it, such as a routine's DROP line, stays
    // ahead of the save and runs under the caller's modes.
    const qsizetype at = editScript.indexOf(open);
    if (modes.isEmpty() || at < 0 || !editScript.endsWith(close))
        return editScript;
    const QString end = QStringLiteral(" $$") + crlf;
    // The body is everything between the opening and closing lines, including the definition's own
    // " $$" ending, so each added statement needs its own terminator.
    const QString body
        = editScript.mid(at + open.size(), editScript.size() - close.size() - at - open.size());
    return editScript.left(at) + open + sessionModesSaveStatement() + end
        + objectModesStatement(modes) + end + body + crlf + sessionModesRestoreStatement()
        + QStringLiteral(" $$") + close;
}

QString definerClauseAccount(const QString &definer)
{
    if (definer.isEmpty())
        return {};
    // The split is at the last '@', so "a@b@host" gives the user "a@b" and the host "host", each
    // quoted. Without an '@' the whole text is quoted as one name.
    const qsizetype at = definer.lastIndexOf(u'@');
    if (at < 0)
        return quoteIdentifier(definer);
    return quoteIdentifier(definer.left(at)) + u'@' + quoteIdentifier(definer.mid(at + 1));
}

QString objectDropStatement(SchemaObject kind, const QString &engineFamily, const QString &name,
    const QString &database, const QString &routineKind, const QString &detail)
{
    // Only "mysql" names are qualified with the database; other families quote the bare name by
    // their own rules.
    const bool mysql = engineFamily == u"mysql";
    const QString quoted
        = mysql ? quoteQualifiedName(database, name) : quoteIdentifier(name, engineFamily);
    switch (kind) {
    case SchemaObject::View:
        return u"DROP VIEW "_qs + quoted + u';';
    case SchemaObject::Routine:
        if (mysql)
            return u"DROP "_qs + routineWord(routineKind) + u' ' + quoted + u';';
        if (engineFamily == u"firebird")
            return u"DROP PROCEDURE "_qs + quoted + u';';
        // For postgresql, detail supplies the argument list that tells overloaded functions apart.
        // Families other than mysql, firebird and postgresql get no routine drop.
        if (engineFamily == u"postgresql")
            return u"DROP FUNCTION "_qs + quoted + u'(' + detail + u");"_qs;
        return {};
    case SchemaObject::Trigger:
        // A postgresql trigger belongs to a table, so detail names that table after ON.
        if (engineFamily == u"postgresql")
            return u"DROP TRIGGER "_qs + quoted + u" ON "_qs + quoteIdentifier(detail, engineFamily)
                + u';';
        return u"DROP TRIGGER "_qs + quoted + u';';
    case SchemaObject::Event:
        // Events are always written in mysql form, whatever the family.
        return u"DROP EVENT "_qs + quoteQualifiedName(database, name) + u';';
    }
    return {};
}

// Clipboard text, views and empty definitions get only a ';', so an empty definition gives just
// ";". Page text for the other kinds is DELIMITER-wrapped, with its " $$" ending in place of the
// ';'.
QString objectCreateText(SchemaObject kind, const QString &definition, bool forPage)
{
    if (definition.isEmpty() || !forPage || kind == SchemaObject::View)
        return definition + u';';
    return delimited(definition);
}

QString referencePageAddress(ReferencePage page, const QString &engineFamily)
{
    struct Addresses
    {
        const char *family;
        const char *table, *view, *procedure;
    };
    static constexpr Addresses addresses[] = {
        { "mysql", "https://mariadb.com/kb/en/create-table/",
            "https://mariadb.com/kb/en/create-view/",
            "https://mariadb.com/kb/en/create-procedure/" },
        { "postgresql", "https://www.postgresql.org/docs/9.2/sql-createtable.html",
            "https://www.postgresql.org/docs/9.2/sql-createview.html",
            "https://www.postgresql.org/docs/9.2/sql-createfunction.html" },
        { "firebird", "https://firebirdsql.org/refdocs/langrefupd25-ddl-table.html",
            "https://firebirdsql.org/refdocs/langrefupd25-ddl-view.html",
            "https://firebirdsql.org/refdocs/langrefupd25-ddl-procedure.html" },
        { "sqlite", "https://www.sqlite.org/lang_createtable.html",
            "https://www.sqlite.org/lang_createview.html", nullptr },
    };
    for (const Addresses &engine : addresses) {
        // The family must match exactly, so an unknown family gives an empty address.
        if (engineFamily != QLatin1StringView(engine.family))
            continue;
        // Any page other than a table or a view means the procedure page. The sqlite row has none,
        // so that lookup gives an empty string.
        const char *address = page == ReferencePage::CreateTable ? engine.table
            : page == ReferencePage::CreateView                  ? engine.view
                                                                 : engine.procedure;
        return address ? QString::fromLatin1(address) : QString();
    }
    return {};
}

QString objectCommentStatement(SchemaObject kind, const QString &name, const QString &database,
    const QString &commentLiteral, const QString &routineKind, const QString &definer)
{
    QString word;
    // Only routines and events get a statement; views and triggers give an empty one.
    // commentLiteral is inserted as given, so it must already be quoted.
    if (kind == SchemaObject::Routine)
        word = routineWord(routineKind);
    else if (kind == SchemaObject::Event)
        word = definer.isEmpty() ? QStringLiteral("EVENT")
                                 : u"DEFINER="_qs + definer + QStringLiteral(" EVENT");
    else
        return {};
    return u"ALTER "_qs + word + u' ' + quoteQualifiedName(database, name) + u" COMMENT "_qs
        + commentLiteral;
}

QString objectRenameStatement(SchemaObject kind, const QString &oldName, const QString &newName,
    const QString &database, const QString &definer)
{
    const QString from = quoteQualifiedName(database, oldName);
    const QString to = quoteQualifiedName(database, newName);
    // The view is renamed with RENAME TABLE, with both names qualified with the same database so
    // the view stays where it was. Routines and triggers give an empty statement here.
    if (kind == SchemaObject::View)
        return u"RENAME TABLE "_qs + from + u" TO "_qs + to;
    if (kind == SchemaObject::Event)
        return u"ALTER "_qs + (definer.isEmpty() ? QString() : u"DEFINER="_qs + definer + u' ')
            + u"EVENT "_qs + from + u" RENAME TO "_qs + to;
    return {};
}

// Looks for the exact, case-sensitive text " PROCEDURE `old`(" (or FUNCTION) and puts the
// qualified new name there. For example, with the new name q in db, "... PROCEDURE `p`(x INT)"
// becomes "... PROCEDURE `db`.`q`(x INT)". No match gives an empty string.
QString routineRenameCreate(const QString &definition, const QString &routineKind,
    const QString &oldName, const QString &newName, const QString &database)
{
    const QString before = u' ' + routineWord(routineKind) + u' ';
    const QString from = before + quoteIdentifier(oldName) + u'(';
    const qsizetype at = definition.indexOf(from);
    if (at < 0)
        return {};
    return definition.left(at) + before + quoteQualifiedName(database, newName) + u'('
        + definition.mid(at + from.size());
}

QString triggerRenameCreate(const QString &definition, const QString &oldName,
    const QString &newName, const QString &database)
{
    // A name as the statement may write it: in backticks, in double quotes (ANSI_QUOTES), or
    // bare; optionally qualified.
    static const QString name = QStringLiteral(R"((?:`(?:[^`]|``)*`|"(?:[^"]|"")*"|[\w$]+))");
    static const QString qualifiedName = u"(?:"_qs + name + uR"(\s*\.\s*)?)"_qs + name;
    static const QString account = uR"((?:`(?:[^`]|``)*`|'(?:[^']|'')*'|[^\s@]+))"_qs;
    // The head must match from the start of the text. Group 1 is the trigger's name and group 2 is
    // its optional FOLLOWS or PRECEDES clause, so leading text before CREATE gives no match and an
    // empty result.
    static const QRegularExpression head(uR"(^\s*CREATE\s+(?:OR\s+REPLACE\s+)?(?:DEFINER\s*=\s*)"_qs
            + account + uR"((?:\s*@\s*)"_qs + account
            + uR"()?\s+)?TRIGGER\s+(?:IF\s+NOT\s+EXISTS\s+)?()"_qs + qualifiedName
            + uR"()\s+(?:BEFORE|AFTER)\s+(?:INSERT|UPDATE|DELETE)\s+ON\s+)"_qs + qualifiedName
            + uR"(\s+FOR\s+EACH\s+ROW((?:\s+(?:FOLLOWS|PRECEDES)\s+)"_qs + name + u")?)"_qs,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = head.match(definition);
    if (!match.hasMatch())
        return {};
    // The name becomes the qualified new one and any ordering clause becomes FOLLOWS on the old
    // name. For example, "CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET ..." renamed to u
    // in db becomes "CREATE TRIGGER `db`.`u` BEFORE INSERT ON x FOR EACH ROW FOLLOWS `t` SET ...".
    return definition.left(match.capturedStart(1)) + quoteQualifiedName(database, newName)
        + definition.mid(match.capturedEnd(1), match.capturedStart(2) - match.capturedEnd(1))
        + u" FOLLOWS "_qs + quoteIdentifier(oldName) + definition.mid(match.capturedEnd(2));
}

QString routineGrantStatement(const QString &routineKind, const QString &name,
    const QString &database, const QString &account, const QString &procPriv)
{
    QStringList privileges;
    bool grantOption = false;
    // Each comma-separated word is trimmed and uppercased. GRANT turns into WITH GRANT OPTION,
    // EXECUTE and ALTER ROUTINE are kept, and other words are dropped. For example,
    // "Execute,Grant" gives "GRANT EXECUTE ON PROCEDURE `db`.`p` TO account WITH GRANT OPTION".
    for (const QString &privilege : procPriv.split(u',', Qt::SkipEmptyParts)) {
        const QString word = privilege.trimmed().toUpper();
        if (word == u"GRANT")
            grantOption = true;
        else if (word == u"EXECUTE" || word == u"ALTER ROUTINE")
            privileges << word;
    }
    // A list holding only GRANT, or no routine privilege at all, gives no statement. The account
    // is inserted as given.
    if (privileges.isEmpty())
        return {};
    return u"GRANT "_qs + privileges.join(u", "_qs) + u" ON "_qs + routineWord(routineKind) + u' '
        + quoteQualifiedName(database, name) + u" TO "_qs + account
        + (grantOption ? u" WITH GRANT OPTION"_qs : QString());
}

QString firebirdViewCommentStatement(const QString &view, const QString &comment)
{
    const QString family = QStringLiteral("firebird");
    // The view name and the comment are both quoted by Firebird's rules.
    return QStringLiteral("COMMENT ON VIEW ") + quoteIdentifier(view, family)
        + QStringLiteral(" IS ") + quoteLiteral(comment, family);
}

QString sqliteTriggerRenameCreate(const QString &create, const QString &newName)
{
    // A name as SQLite takes it: in double quotes, brackets, backticks or single quotes, or
    // bare.
    static const QString name = QStringLiteral(
        "(?:\"(?:[^\"]|\"\")*\"|\\[[^\\]]*\\]|`(?:[^`]|``)*`|'(?:[^']|'')*'|[^\\s.\"'`\\[(]+)");
    // Both %1 markers take the same name pattern. Group 1 is the trigger's own name, after any
    // schema qualifier.
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+(?:TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\s+"
                       "(?:IF\\s+NOT\\s+EXISTS\\s+)?(?:%1\\s*\\.\\s*)?(%1)")
            .arg(name),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(create);
    if (!match.hasMatch())
        return {};
    QString renamed = create;
    // Only the trigger's own name is replaced, with the new name quoted for sqlite. A schema
    // qualifier in front of it and the rest of the statement stay as they were, and a statement
    // that does not match gives an empty string.
    renamed.replace(match.capturedStart(1), match.capturedLength(1),
        quoteIdentifier(newName, QStringLiteral("sqlite")));
    return renamed;
}
