/*
 * Writes editable SQL for a table or a view, and the statements behind the table actions. Column
 * lists come either from a dataset (tableColumns) or from information_schema through readColumns.
 * That one helper serves tables and views alike and returns nothing for engines other than
 * 'mysql'. GeraScripts gathers each clause's lines with a trailing separator and cuts the last
 * separator off when assembling. The two-argument wrappers catch SqlError and show it in a box.
 * The drop statements share alterTable, which decides per family whether the statement exists.
 */
#include "TableStatements.h"

#include "core/DataUtils.h"
#include "core/uDados.h"
#include "platform/LineWrap.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <algorithm>

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool isKnownKind(const QString &kind)
{
    // Kinds are compared exactly, so 'select' in lower case is not a kind.
    return kind == u"SELECT" || kind == u"INSERT" || kind == u"UPDATE" || kind == u"DELETE"
        || kind == u"SELECT_FB";
}

bool isKeyColumn(const TableColumn &column)
{
    // Only these exact texts mark a key; 'PRI' is what information_schema's COLUMN_KEY holds for a
    // primary key column.
    return column.key == u"PRI" || column.key == u"PRIMARY KEY";
}

// Any name but a plain word goes in double quotes, so a blank, a quote or an operator in it
// stays part of the parameter instead of starting a literal or ending the name.
QString parameterFor(const QString &name)
{
    // Letters and digits of any script count. 'id_2' gives ':id_2', 'order id' gives ':"order id"'
    // and 'a"b' gives ':"a""b"'.
    const bool plainWord = std::all_of(
        name.cbegin(), name.cend(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
    if (plainWord)
        return QLatin1Char(':') + name;
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral(":\"") + inner + QLatin1Char('"');
}

QString cut(QString text, int count)
{
    // Cutting drops the trailing separator of a gathered list: 3 characters remove ',\r\n', and 6
    // remove ' AND\r\n'.
    text.chop(count);
    return text;
}

// The columns' names (first column of the result) and key kinds (second, when asked).
QList<TableColumn> readColumns(const QString &table, const QString &engine)
{
    QList<TableColumn> columns;
    // Other engines and a missing connection give no columns, and no query is sent.
    if (engine != u"mysql" || !Conexao)
        return columns;
    // Both names go in as literals quoted for the connection, and the rows come in ordinal order.
    const ResultSet result = queryWaiting(
        QStringLiteral("SELECT COLUMN_NAME, COLUMN_KEY FROM information_schema.COLUMNS"
                       " WHERE TABLE_SCHEMA = ")
        + quoteLiteral(*Conexao, Conexao->database()) + QStringLiteral(" AND TABLE_NAME = ")
        + quoteLiteral(*Conexao, table) + QStringLiteral(" ORDER BY ORDINAL_POSITION"));
    for (const Row &row : result.rows)
        columns.append({ row.value(0).toString(), row.value(1).toString(), 0 });
    return columns;
}

} // namespace

QString GeraScripts(const QString &kind, const QString &table, const QList<TableColumn> &columns,
    const QString &engine)
{
    if (!isKnownKind(kind))
        return {};
    const bool firebirdSelect = kind == u"SELECT_FB";
    QString columnList, valueList, assignments, allConditions, keyConditions;
    for (const TableColumn &column : columns) {
        const QString name = quoteIdentifier(column.name, engine);
        QString selected = name;
        QString parameterName = column.name;
        // Only columns with a positive length get the cast, and the cast column keeps its own name
        // through AS.
        if (firebirdSelect && column.length > 0) {
            selected = QStringLiteral("CAST(CAST(") + name
                + QStringLiteral(" AS VARCHAR(32000)) AS BLOB) AS ") + name;
            parameterName = selected; // unused by this kind, kept for a uniform pass
        }
        const QString parameter = parameterFor(parameterName);
        // A condition reads '  (name=:param) AND' plus CRLF. The last ' AND' and line end are cut
        // when the WHERE is built.
        const QString condition = QStringLiteral("  (") + name + QLatin1Char('=') + parameter
            + QStringLiteral(") AND") + CRLF;
        columnList += QStringLiteral("  ") + selected + QLatin1Char(',') + CRLF;
        valueList += QStringLiteral("  ") + parameter + QLatin1Char(',') + CRLF;
        assignments
            += QStringLiteral("  ") + name + QLatin1Char('=') + parameter + QLatin1Char(',') + CRLF;
        allConditions += condition;
        // Key conditions are gathered alongside all conditions, so the choice can be made once the
        // whole list is known.
        if (isKeyColumn(column))
            keyConditions += condition;
    }
    // With no key column the row is found by every column. Columns a and b give (a=:a) AND (b=:b)
    // on two lines, with names quoted for the engine.
    const QString where = keyConditions.isEmpty() ? cut(allConditions, 6) : cut(keyConditions, 6);
    const QString quotedTable = quoteIdentifier(table, engine);

    // SELECT_FB shares the plain SELECT layout and differs only in the lines of the cast columns.
    if (kind == u"SELECT" || firebirdSelect)
        return QStringLiteral("SELECT ") + CRLF + cut(columnList, 3) + QLatin1Char(' ') + CRLF
            + QStringLiteral("FROM ") + CRLF + QStringLiteral("  ") + quotedTable
            + QLatin1Char(';');
    // INSERT's column lines hold plain quoted names, because the cast applies only to SELECT_FB.
    // Its values are the parameters in the same order.
    if (kind == u"INSERT")
        return QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" (") + CRLF
            + cut(columnList, 3) + CRLF + QStringLiteral(") VALUES (") + CRLF + cut(valueList, 3)
            + QStringLiteral(");");
    if (kind == u"UPDATE")
        return QStringLiteral("UPDATE ") + CRLF + QStringLiteral("  ") + quotedTable
            + QLatin1Char(' ') + CRLF + QStringLiteral("SET ") + CRLF + cut(assignments, 3)
            + QLatin1Char(' ') + CRLF + QStringLiteral("WHERE ") + CRLF + where + QLatin1Char(';');
    // The only known kind left at this point is DELETE.
    return QStringLiteral("DELETE FROM ") + CRLF + QStringLiteral("  ") + quotedTable
        + QLatin1Char(' ') + CRLF + QStringLiteral("WHERE ") + CRLF + where + QLatin1Char(';');
}

QString GeraScripts(const QString &kind, const QString &table)
{
    // An unknown kind returns before any server round trip.
    if (!isKnownKind(kind))
        return {};
    QList<TableColumn> columns;
    try {
        // The hourglass lasts only while the columns are read.
        WaitCursor hourglass;
        // Only the engine 'mysql' yields columns here, so other engines get statements with empty
        // lists.
        columns = readTableColumns(table, TipoBanco);
    } catch (const SqlError &error) {
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        return {};
    }
    return GeraScripts(kind, table, columns, TipoBanco);
}

QList<TableColumn> tableColumns(const Dataset &columnList)
{
    QList<TableColumn> columns;
    if (!columnList.isActive())
        return columns;
    // A field missing from the dataset gives index -1, and key and length then keep their
    // defaults.
    const int name = columnList.fieldIndex(u"nome_campo");
    const int key = columnList.fieldIndex(u"chave");
    const int length = columnList.fieldIndex(u"dimensao");
    for (int row = 0; row < columnList.recordCount(); ++row) {
        TableColumn column;
        column.name = columnList.valueAt(row, name).toString();
        if (key >= 0)
            column.key = columnList.valueAt(row, key).toString();
        if (length >= 0)
            column.length = columnList.valueAt(row, length).toInt();
        columns.append(column);
    }
    return columns;
}

QList<TableColumn> readTableColumns(const QString &table, const QString &engine)
{
    return readColumns(table, engine);
}

QString GeraSelectView(const QString &view, const QStringList &columns, const QString &engine)
{
    QString list;
    for (const QString &column : columns)
        list += quoteIdentifier(column, engine) + QLatin1Char(',');
    list.chop(1);
    const QString text = QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ")
        + quoteIdentifier(view, engine);
    // Quoted names may hold commas; the wrapper must not break inside them.
    return wrapText(text, 70, u",", u"'\"`");
}

QString GeraSelectView(const QString &view)
{
    QStringList columns;
    try {
        WaitCursor hourglass;
        // If reading throws, the columns stay empty and the SELECT is still written.
        columns = readViewColumns(view, TipoBanco);
    } catch (const SqlError &error) {
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
    }
    return GeraSelectView(view, columns, TipoBanco);
}

QStringList readViewColumns(const QString &view, const QString &engine)
{
    QStringList names;
    for (const TableColumn &column : readColumns(view, engine))
        names << column.name;
    return names;
}

namespace {

// The table as the family's statements name it.
QString tableName(const QString &table, const QString &engineFamily, const QString &database)
{
    // Only 'mysql' qualifies the table with the database; other families use the bare quoted name.
    return engineFamily == u"mysql" ? quoteQualifiedName(database, table, engineFamily)
                                    : quoteIdentifier(table, engineFamily);
}

// "ALTER TABLE " + the table + " " + what + ";" for "mysql" and "firebird"; empty for the
// other families.
QString alterTable(
    const QString &table, const QString &engineFamily, const QString &database, const QString &what)
{
    // Every drop statement built on this helper is empty for families other than these two.
    if (engineFamily != u"mysql" && engineFamily != u"firebird")
        return {};
    return QStringLiteral("ALTER TABLE ") + tableName(table, engineFamily, database)
        + QLatin1Char(' ') + what + QLatin1Char(';');
}

} // namespace

QString keyDropStatement(
    const QString &table, const QString &key, const QString &engineFamily, const QString &database)
{
    // 'PRIMARY' is matched exactly, and on 'firebird' it falls through to DROP INDEX.
    if (engineFamily == u"mysql" && key == u"PRIMARY")
        return alterTable(table, engineFamily, database, QStringLiteral("DROP PRIMARY KEY"));
    return alterTable(table, engineFamily, database,
        QStringLiteral("DROP INDEX ") + quoteIdentifier(key, engineFamily));
}

QString foreignKeyDropStatement(const QString &table, const QString &constraint,
    const QString &engineFamily, const QString &database)
{
    return alterTable(table, engineFamily, database,
        QStringLiteral("DROP FOREIGN KEY ") + quoteIdentifier(constraint, engineFamily));
}

QString columnDropStatement(const QString &table, const QString &column,
    const QString &engineFamily, const QString &database)
{
    // Firebird drops a column with a plain DROP.
    const QString drop
        = engineFamily == u"mysql" ? QStringLiteral("DROP COLUMN ") : QStringLiteral("DROP ");
    return alterTable(table, engineFamily, database, drop + quoteIdentifier(column, engineFamily));
}

QString tableDropStatement(
    const QString &table, const QString &engineFamily, const QString &database)
{
    // This statement is built without alterTable, so it exists for every family.
    return QStringLiteral("DROP TABLE ") + tableName(table, engineFamily, database)
        + QLatin1Char(';');
}

QString tableCreateText(const QString &definition)
{
    // An empty definition yields ';' alone.
    return definition + QLatin1Char(';');
}

QString tableTriggerTemplate(const QString &timingEvent, const QString &table)
{
    // The delimiter switch lets the semicolons of the trigger body travel inside one statement
    // ending in '$$', and the last line restores ';'. The table is quoted by the one-argument
    // quoteIdentifier.
    return QStringLiteral("DELIMITER $$") + CRLF + QStringLiteral("CREATE ") + CRLF
        + QStringLiteral("  DEFINER = CURRENT_USER ") + CRLF
        + QStringLiteral("  TRIGGER trigger_name ") + timingEvent + QLatin1Char(' ') + CRLF
        + QStringLiteral("  ON ") + quoteIdentifier(table) + QStringLiteral(" FOR EACH ROW ") + CRLF
        + QStringLiteral("BEGIN") + CRLF + QStringLiteral("  /* Trigger Code */") + CRLF
        + QStringLiteral("END $$") + CRLF + QStringLiteral("DELIMITER ;");
}
