#include "EngineColumns.h"

#include "platform/db/Connection.h"
#include "platform/db/Result.h"
#include "platform/db/SqlText.h"

#include <QRegularExpression>

namespace {

bool listed(const QString &list, const QString &item)
{
    // Matches whole items case-sensitively: in "char,varchar," the item "var" is not found, and
    // the trailing comma adds no empty item.
    return list.split(u',', Qt::SkipEmptyParts).contains(item);
}

QString text(const Row &row, int column)
{
    // A NULL cell becomes an empty string instead of whatever toString makes of a null.
    const QVariant value = row.value(column);
    return value.isNull() ? QString() : value.toString();
}

// The column definitions of a CREATE TABLE text, split at the commas of its outer
// parentheses (quotes and nested parentheses kept whole).
QStringList definitionParts(const QString &create)
{
    QStringList parts;
    const qsizetype open = create.indexOf(u'(');
    if (open < 0)
        return parts;
    // One quote is tracked at a time, together with the parenthesis depth. Example: "CREATE TABLE
    // t (a TEXT, b NUMERIC(10,2) COLLATE NOCASE)" gives "a TEXT" and "b NUMERIC(10,2) COLLATE
    // NOCASE", because the inner comma is at depth 1.
    int depth = 0;
    QChar quote;
    QString part;
    for (qsizetype i = open + 1; i < create.size(); ++i) {
        const QChar c = create.at(i);
        if (!quote.isNull()) {
            // Inside a quote only its closing mark counts: "[" closes on "]", the other marks on
            // themselves, so a doubled quote closes and reopens and the text stays whole.
            if (c == quote || (quote == u'[' && c == u']'))
                quote = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth == 0) {
                parts << part.trimmed();
                return parts;
            }
            --depth;
        } else if (c == u',' && depth == 0) {
            parts << part.trimmed();
            part.clear();
            // continue keeps the separating comma out of the next part.
            continue;
        }
        part += c;
    }
    // Text without its closing parenthesis returns only the parts ended by commas; the unfinished
    // last one is dropped.
    return parts;
}

// The name a column definition starts with, without its quotes.
QString definedName(const QString &definition)
{
    if (definition.isEmpty())
        return {};
    const QChar first = definition.front();
    const QChar close = first == u'[' ? u']' : first;
    // A doubled closing mark inside a quoted name stands for one such mark, so "\"a\"\"b\" TEXT"
    // gives a"b; with "[" the first "]" always ends the name, so "[a]]b]" gives a.
    if (first == u'"' || first == u'`' || first == u'[' || first == u'\'') {
        QString name;
        for (qsizetype i = 1; i < definition.size(); ++i) {
            if (definition.at(i) == close) {
                if (close != u']' && i + 1 < definition.size() && definition.at(i + 1) == close) {
                    name += close;
                    ++i;
                    continue;
                }
                return name;
            }
            name += definition.at(i);
        }
        // An unterminated quote returns everything after the opening mark.
        return name;
    }
    // An unquoted name ends at the first whitespace: "price NUMERIC" gives price.
    return definition.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
}

QString sqliteCollationOf(Session &session, const QString &table, const QString &column)
{
    const ResultSet found = session.query(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ")
        + quoteLiteral(session, table));
    if (found.rows.isEmpty())
        return {};
    // Captures the word after COLLATE, past one optional opening mark, and upper-cases it, so
    // "collate nocase" gives NOCASE.
    static const QRegularExpression collate(QStringLiteral("\\bCOLLATE\\s+[\"'`\\[]?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &part : definitionParts(text(found.rows.first(), 0))) {
        // Names compare ignoring case, and the first matching part decides; a matching part
        // without COLLATE gives an empty collation.
        if (definedName(part).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const QRegularExpressionMatch match = collate.match(part);
        return match.hasMatch() ? match.captured(1).toUpper() : QString();
    }
    return {};
}

} // namespace

EngineTypeRules postgresTypeRules(const QString &type)
{
    // Lowering first lets "VARCHAR" and "varchar" match alike; decimals apply only where size
    // does, and only to numeric.
    const QString t = type.toLower();
    EngineTypeRules rules;
    // "character varying" stands in the list in double quotes, so no type text meets it.
    rules.collation = listed(
        QStringLiteral("bpchar,char,character,\"character varying\",text,varbit,varchar,"), t);
    // Example: "timestamptz" takes a size but no collation, and "text" takes a collation but no
    // size.
    rules.size = listed(QStringLiteral("bit,bpchar,char,interval,numeric,time,timestamp,"
                                       "timestamptz,timetz,varbit,varchar,character,"
                                       "character varying,"),
        t);
    rules.decimals = rules.size && t == u"numeric";
    return rules;
}

EngineTypeRules sqliteTypeRules(const QString &type)
{
    // Nothing is lowered here, so matching is case-sensitive against the upper-case names that
    // sqliteColumnTypes and parseSqliteType produce: "NUMERIC" gets size and decimals, "varchar"
    // gets nothing.
    EngineTypeRules rules;
    rules.collation = listed(QStringLiteral("TEXT,CHAR,VARCHAR,BLOB,"), type);
    rules.size = listed(QStringLiteral("CHAR,NUMERIC,VARCHAR,"), type);
    rules.decimals = rules.size && type == u"NUMERIC";
    return rules;
}

QStringList postgresColumnTypes()
{
    // These are udt names, the form postgresColumnValues reads into tipo_campo, so a type read
    // back matches a list item.
    return { QStringLiteral("bit"), QStringLiteral("bool"), QStringLiteral("bpchar"),
        QStringLiteral("bytea"), QStringLiteral("cidr"), QStringLiteral("date"),
        QStringLiteral("float4"), QStringLiteral("float8"), QStringLiteral("inet"),
        QStringLiteral("int2"), QStringLiteral("int4"), QStringLiteral("int8"),
        QStringLiteral("interval"), QStringLiteral("json"), QStringLiteral("jsonb"),
        QStringLiteral("macaddr"), QStringLiteral("money"), QStringLiteral("numeric"),
        QStringLiteral("text"), QStringLiteral("time"), QStringLiteral("timestamp"),
        QStringLiteral("timestamptz"), QStringLiteral("timetz"), QStringLiteral("uuid"),
        QStringLiteral("varbit"), QStringLiteral("varchar"), QStringLiteral("xml") };
}

QStringList postgresDefaultValues()
{
    return { QString(), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("NULL"),
        QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIME"),
        QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("CURRENT_TIME(precision)"),
        QStringLiteral("CURRENT_TIMESTAMP(precision)"), QStringLiteral("LOCALTIME"),
        QStringLiteral("LOCALTIMESTAMP"), QStringLiteral("LOCALTIME(precision)"),
        QStringLiteral("LOCALTIMESTAMP(precision)"), QStringLiteral("CURRENT_USER") };
}

QStringList sqliteColumnTypes()
{
    // Upper-case, matching sqliteTypeRules' case-sensitive lists and parseSqliteType's
    // upper-casing.
    return { QStringLiteral("NONE"), QStringLiteral("BLOB"), QStringLiteral("BOOLEAN"),
        QStringLiteral("CHAR"), QStringLiteral("DATE"), QStringLiteral("DATETIME"),
        QStringLiteral("INT"), QStringLiteral("INTEGER"), QStringLiteral("NUMERIC"),
        QStringLiteral("REAL"), QStringLiteral("TEXT"), QStringLiteral("VARCHAR") };
}

QStringList sqliteCollations()
{
    return { QString(), QStringLiteral("NOCASE"), QStringLiteral("RTRIM"),
        QStringLiteral("BINARY") };
}

QStringList sqliteDefaultValues()
{
    return { QString(), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("NULL"),
        QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIME"),
        QStringLiteral("CURRENT_TIMESTAMP") };
}

OriginalValues postgresColumnValues(Session &session, const QString &table, const QString &column)
{
    // The size is the length of a character type, the precision of numeric, or the
    // fractional-second precision of the time types.
    const ResultSet found = session.query(
        QStringLiteral(
            "SELECT c.udt_name, COALESCE(c.character_maximum_length, CASE WHEN c.data_type = "
            "'numeric' THEN c.numeric_precision END, c.datetime_precision), CASE WHEN "
            "c.data_type = 'numeric' THEN c.numeric_scale END, c.collation_name, "
            "c.column_default, c.is_nullable, a.attndims, col_description(a.attrelid, "
            "a.attnum) FROM information_schema.columns c JOIN pg_catalog.pg_namespace n ON "
            "n.nspname = c.table_schema JOIN pg_catalog.pg_class r ON r.relnamespace = n.oid "
            "AND r.relname = c.table_name JOIN pg_catalog.pg_attribute a ON a.attrelid = "
            "r.oid AND a.attname = c.column_name WHERE c.table_schema = current_schema() AND "
            "c.table_name = ")
        + quoteLiteral(session, table) + QStringLiteral(" AND c.column_name = ")
        + quoteLiteral(session, column));
    // Only the current schema is searched, so a table in another schema, or a wrong name, yields
    // no row and an empty map; otherwise every key is set, NULLs as empty strings.
    OriginalValues values;
    if (found.rows.isEmpty())
        return values;
    const Row &row = found.rows.first();
    // nome_campo takes the name that was asked for, not one read back from the server.
    values.insert(QStringLiteral("nome_campo"), column);
    values.insert(QStringLiteral("tipo_campo"), text(row, 0));
    values.insert(QStringLiteral("tamanho"), text(row, 1));
    values.insert(QStringLiteral("decimal"), text(row, 2));
    values.insert(QStringLiteral("collation"), text(row, 3));
    values.insert(QStringLiteral("valor_padrao"), text(row, 4));
    values.insert(QStringLiteral("aceita_nulo"), text(row, 5));
    values.insert(QStringLiteral("n_dim_matriz"), text(row, 6));
    values.insert(QStringLiteral("comentario"), text(row, 7));
    return values;
}

SqliteDeclaredType parseSqliteType(const QString &declared)
{
    // Splits "NAME(size, decimals)" with spaces allowed around each part, upper-casing the name
    // and keeping the numbers as written. Example: " varchar ( 30 ) " gives VARCHAR, 30 and empty,
    // and "numeric(10,2)" gives NUMERIC, 10 and 2.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*([^(]*?)\\s*(?:\\(\\s*([^,)]*?)\\s*(?:,\\s*([^)]*?)\\s*)?\\))?\\s*$"));
    const QRegularExpressionMatch match = shape.match(declared);
    // A declaration the pattern refuses, such as "NUMERIC(10) UNSIGNED" with text after the
    // parenthesis, is kept whole, trimmed and upper-cased, with no size.
    if (!match.hasMatch())
        return { declared.trimmed().toUpper(), {}, {} };
    return { match.captured(1).toUpper(), match.captured(2), match.captured(3) };
}

OriginalValues sqliteColumnValues(Session &session, const QString &table, const QString &column)
{
    // table_info: cid, name, type, notnull, dflt_value, pk.
    const ResultSet found = session.query(QStringLiteral("PRAGMA table_info(")
        + quoteIdentifier(table, QStringLiteral("sqlite")) + u')');
    OriginalValues values;
    for (const Row &row : found.rows) {
        if (text(row, 1) != column)
            continue;
        const SqliteDeclaredType type = parseSqliteType(text(row, 2));
        values.insert(QStringLiteral("nome_campo"), column);
        values.insert(QStringLiteral("tipo"), type.type);
        values.insert(QStringLiteral("tamanho"), type.size);
        values.insert(QStringLiteral("decimal"), type.decimals);
        // The collation costs a second query, which reads and parses the table's CREATE text.
        values.insert(QStringLiteral("collation"), sqliteCollationOf(session, table, column));
        values.insert(QStringLiteral("valor_padrao"), text(row, 4));
        // notnull is mapped to exactly "1" or "0".
        values.insert(QStringLiteral("nao_nulo"), text(row, 3) == u"1" ? u"1"_qs : u"0"_qs);
        // pk is positive for every column of the primary key, so each column of a composite key is
        // marked PRI.
        values.insert(QStringLiteral("chave"), text(row, 5).toInt() > 0 ? u"PRI"_qs : QString());
        return values;
    }
    // A column not found returns an empty map.
    return values;
}
