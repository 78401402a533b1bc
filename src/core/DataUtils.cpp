/*
 * Helpers over the shared connection and datasets: copying one dataset into another, gathering
 * table and view names and handing them to the shared SQL highlighter, running a query, a
 * statement or the script processor while waiting for the server, and listing a table's columns.
 * Column listing runs one catalogue query per engine, picked by TipoBanco, turns its rows into
 * name, type, size and scale records, and typeText formats those as "name :TYPE(size)".
 */
#include "DataUtils.h"

#include "core/TextUtils.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlText.h"
#include "platform/editor/SqlHighlighter.h"

#include <QRegularExpression>

void CopiaDataset(MemDataset &Destino, Dataset &Origem, bool Recriar)
{
    // Declared source first, so the target's views resume first, as they were suspended last.
    const ControlsDisabled sourceViews(Origem);
    const ControlsDisabled targetViews(Destino);
    Destino.close();
    // The target is closed in every case, so an inactive source leaves it closed and empty.
    if (!Origem.isActive())
        return;

    // Recreating takes the source's structure and rows; afterwards the target stands on its last
    // row and the source past its last.
    if (Recriar) {
        Destino.copyFrom(Origem);
        Destino.last();
        Origem.last();
        Origem.next();
        return;
    }

    // Into fields the caller defined: each value goes through the target field's own
    // conversion, which refuses what it cannot hold.
    Destino.open();
    const int columns = Origem.fieldCount();
    // The isEmpty check ends the loop at once for a source with no rows.
    for (Origem.first(); !Origem.eof() && !Origem.isEmpty(); Origem.next()) {
        Destino.append();
        for (int i = 0; i < columns; ++i)
            Destino.setValue(i, Origem.value(i));
        Destino.post();
    }
}

// Tables first, then views; a list that is blank or only spaces adds nothing.
void CarregaTabelasVisoes(QStringList &lista)
{
    lista.clear();
    if (!ListaTabelas.trimmed().isEmpty())
        lista << splitNameList(ListaTabelas);
    if (!ListaVisoes.trimmed().isEmpty())
        lista << splitNameList(ListaVisoes);
}

void refreshSharedHighlighter()
{
    // Without the data module or its highlighter there is nothing to refresh.
    if (!dm || !dm->SynSQLSyn1)
        return;
    SqlHighlighter &highlighter = *dm->SynSQLSyn1;
    highlighter.setEnabled(false);
    // The highlighter's dialect follows the engine of the connection, and its table names are the
    // current tables and views.
    highlighter.setDialect(dialectForEngine(TipoBanco));
    QStringList names;
    CarregaTabelasVisoes(names);
    highlighter.setTableNames(names);
    highlighter.setEnabled(true);
}

// Runs on the shared connection, which must exist since it is dereferenced, and returns only once
// the server has answered.
ResultSet queryWaiting(const QString &sql)
{
    return waitForResult(*Conexao, [&sql](Session &session) { return session.query(sql); });
}

qint64 executeWaiting(const QString &sql)
{
    return waitForResult(*Conexao, [&sql](Session &session) { return session.executeDirect(sql); });
}

void executeProcessadorScript()
{
    // The script runs on the script processor's own connection, not on the shared one.
    Connection *connection = ProcessadorScript->connection();
    if (!connection)
        throw SqlError(QStringLiteral("The script has no connection to run on"));
    waitForServer(*connection, [](Session &session) { ProcessadorScript->execute(session); });
}

namespace {

// A size of 0 means no length or precision to show; the scale stays text, so an empty value means
// none.
struct ColumnDescription
{
    QString name;
    QString type;
    int size = 0;
    QString decimals;
};

// Uses the shared metadata query, closed before and after; the SQL itself turns the stored type
// codes into type names and reports the columns in their declared order.
QList<ColumnDescription> firebirdColumns(const QString &table)
{
    qrMetadados->close();
    qrMetadados->setSql(
        QStringLiteral(
            "SELECT DISTINCT r.RDB$FIELD_NAME AS nome_campo,CASE f.RDB$FIELD_TYPE WHEN 261 THEN "
            "'BLOB' WHEN 14 THEN 'CHAR' WHEN 40 THEN 'CSTRING' WHEN 11 THEN 'D_FLOAT' WHEN 27 "
            "THEN 'DOUBLE PRECISION' WHEN 10 THEN 'FLOAT' WHEN 16 THEN CASE WHEN "
            "(f.RDB$FIELD_SUB_TYPE = 2) THEN 'DECIMAL' WHEN (f.RDB$FIELD_SUB_TYPE = 1) THEN "
            "'NUMERIC' WHEN (f.RDB$FIELD_SUB_TYPE = 0) AND (f.RDB$FIELD_SCALE <= 0) THEN "
            "'BIGINT' WHEN (f.RDB$FIELD_SUB_TYPE = 0) AND (f.RDB$FIELD_SCALE > 0) THEN "
            "'NUMERIC' END WHEN 8 THEN 'INTEGER' WHEN 9 THEN 'QUAD' WHEN 7 THEN 'SMALLINT' "
            "WHEN 12 THEN 'DATE' WHEN 13 THEN 'TIME' WHEN 35 THEN 'TIMESTAMP' WHEN 37 THEN "
            "'VARCHAR' ELSE 'UNKNOWN' END AS tipo_campo, CASE f.RDB$FIELD_TYPE WHEN 37 THEN "
            "f.RDB$CHARACTER_LENGTH WHEN 14 THEN f.RDB$CHARACTER_LENGTH WHEN 261 THEN "
            "f.RDB$FIELD_LENGTH*10 WHEN 16 THEN CASE WHEN (f.RDB$FIELD_SUB_TYPE = 0) AND "
            "(f.RDB$FIELD_SCALE <= 0) THEN NULL ELSE f.RDB$FIELD_PRECISION END END AS tamanho, "
            "CASE WHEN (f.RDB$FIELD_TYPE = 16) AND (f.RDB$FIELD_SCALE = 0) AND "
            "(f.RDB$FIELD_SUB_TYPE >= 1) THEN 0 WHEN (f.RDB$FIELD_TYPE = 16) AND "
            "(f.RDB$FIELD_SCALE = 0) AND (f.RDB$FIELD_SUB_TYPE = 0) THEN NULL WHEN "
            "(f.RDB$FIELD_TYPE <> 16) THEN NULL ELSE f.RDB$FIELD_SCALE*-1 END AS \"DECIMAL\" "
            "FROM RDB$RELATION_FIELDS r LEFT JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
            "r.RDB$FIELD_SOURCE WHERE r.RDB$RELATION_NAME=")
        + quoteLiteral(table, QStringLiteral("firebird"))
        + QStringLiteral(" ORDER BY r.RDB$FIELD_POSITION"));
    qrMetadados->open();
    QList<ColumnDescription> columns;
    for (qrMetadados->first(); !qrMetadados->eof() && !qrMetadados->isEmpty();
         qrMetadados->next()) {
        columns.append({ qrMetadados->asString(u"nome_campo"), qrMetadados->asString(u"tipo_campo"),
            int(qrMetadados->asInteger(u"tamanho")), qrMetadados->asString(u"DECIMAL") });
    }
    qrMetadados->close();
    return columns;
}

// The declared length of character columns in characters, whatever the character set, and
// the precision and scale of exact numerics.
QList<ColumnDescription> mysqlColumns(const QString &table)
{
    // The search is limited to the connection's current database; COALESCE gives the character
    // length, or the numeric precision for other types, so DECIMAL(10,2) yields size 10 and scale
    // "2".
    const ResultSet result = queryWaiting(
        QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COALESCE(CHARACTER_MAXIMUM_LENGTH, "
                       "NUMERIC_PRECISION) AS COLUMN_SIZE, NUMERIC_SCALE AS DECIMAL_DIGITS "
                       "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ")
        + quoteLiteral(*Conexao, Conexao->database()) + QStringLiteral(" AND TABLE_NAME = ")
        + quoteLiteral(*Conexao, table) + QStringLiteral(" ORDER BY ORDINAL_POSITION"));
    QList<ColumnDescription> columns;
    for (const Row &row : result.rows) {
        columns.append({ row.at(0).toString(), row.at(1).toString(), row.at(2).toInt(),
            row.at(3).toString() });
    }
    return columns;
}

// The columns of the table in the session's own schema of the connection's database, by the
// types' own short names ("varchar", "int4", "numeric", "timestamp"); "bpchar" is how the
// catalogue names a CHAR column.
QList<ColumnDescription> postgresColumns(const QString &table)
{
    const ResultSet result = queryWaiting(
        QStringLiteral("SELECT column_name, CASE udt_name WHEN 'bpchar' THEN 'char' ELSE "
                       "udt_name END, COALESCE(character_maximum_length, CASE WHEN data_type = "
                       "'numeric' THEN numeric_precision END), numeric_scale FROM "
                       "information_schema.columns WHERE table_catalog = ")
        + quoteLiteral(*Conexao, Conexao->database())
        + QStringLiteral(" AND table_schema = current_schema() AND table_name = ")
        + quoteLiteral(*Conexao, table) + QStringLiteral(" ORDER BY ordinal_position"));
    QList<ColumnDescription> columns;
    for (const Row &row : result.rows) {
        columns.append({ row.at(0).toString(), row.at(1).toString(), row.at(2).toInt(),
            row.at(3).toString() });
    }
    return columns;
}

// SQLite keeps the declared type as written: "VARCHAR(60)", "DECIMAL(10, 2)", "INTEGER".
QList<ColumnDescription> sqliteColumns(const QString &table)
{
    // Splits a declared type into its name, an optional length and an optional scale: "DECIMAL(10,
    // 2)" gives "DECIMAL", 10 and "2", "INTEGER" gives "INTEGER", 0 and nothing; a type that does
    // not fit keeps its whole text with size 0.
    static const QRegularExpression declared(
        QStringLiteral(R"(^\s*([^(]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    const ResultSet result = queryWaiting(QStringLiteral("PRAGMA table_info(")
        + quoteIdentifier(table, QStringLiteral("sqlite")) + u')');
    const int nameColumn = result.columnIndex(u"name");
    const int typeColumn = result.columnIndex(u"type");
    QList<ColumnDescription> columns;
    for (const Row &row : result.rows) {
        ColumnDescription column;
        column.name = row.at(nameColumn).toString();
        column.type = row.at(typeColumn).toString();
        if (const auto match = declared.match(column.type); match.hasMatch()) {
            column.type = match.captured(1);
            column.size = match.captured(2).toInt();
            column.decimals = match.captured(3);
        }
        columns.append(column);
    }
    return columns;
}

// Only character and exact numeric types show their size: a MySQL int reported with precision 10
// still gives "int", while NUMERIC with size 10 and scale "2" gives "numeric(10,2)".
QString typeText(const ColumnDescription &column)
{
    const QString type = column.type.toLower();
    // A PostgreSQL varchar or numeric declared without a length has none to show.
    if (column.size == 0)
        return type;
    if (type == u"varchar" || type == u"char")
        return type + u'(' + QString::number(column.size) + u')';
    if (type == u"decimal" || type == u"numeric") {
        return type + u'(' + QString::number(column.size) + u',' + column.decimals + u')';
    }
    return type;
}

} // namespace

// Never fails: whatever goes wrong after the list was cleared ends it quietly with the
// entries added so far.
void ListaCamposTabela(QStringList &lista, const QString &tabela, bool comTipos)
{
    lista.clear();
    try {
        // With no connection the list stays empty.
        if (!Conexao)
            return;
        QList<ColumnDescription> columns;
        // Any engine not named here takes the MySQL catalogue query.
        if (TipoBanco == u"firebird")
            columns = firebirdColumns(tabela);
        else if (TipoBanco == u"sqlite")
            columns = sqliteColumns(tabela);
        else if (TipoBanco == u"postgresql")
            columns = postgresColumns(tabela);
        else
            columns = mysqlColumns(tabela);
        for (const ColumnDescription &column : columns) {
            // With types, the name is lower-cased and the type upper-cased: column "Preco"
            // NUMERIC(10,2) gives "preco :NUMERIC(10,2)"; without them, the name is kept as the
            // catalogue spells it.
            if (comTipos)
                lista << column.name.toLower() + QStringLiteral(" :") + typeText(column).toUpper();
            else
                lista << column.name;
        }
    } catch (...) {
    }
}
