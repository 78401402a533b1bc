/*
 * Reads and writes the column lists of MySQL keys and builds the ALTER TABLE statements that add,
 * replace or drop keys. parseKeyColumns turns typed text such as "name(10) DESC,id" into KeyColumn
 * entries, preferring names the table has, and keyColumnList writes them back in one fixed form.
 * That lets a loaded key and the form be compared as text. GeraDDLChaveMySQL drops the loaded key
 * and adds the form's key in one statement, while foreignKeyStatements returns separate drop,
 * restore and add statements. Words such as ASC, BTREE or CASCADE are written only when they match
 * a known word.
 */
#include "KeySql.h"

#include "core/TextUtils.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    // Only space and tab count as blanks; any other whitespace stays part of a name or tail.
    return c == u' ' || c == u'\t';
}

qsizetype skipBlanks(const QString &text, qsizetype at)
{
    while (at < text.size() && isBlank(text.at(at)))
        ++at;
    return at;
}

// Whether a column name may end at `at`: the list ends, or a comma, a blank or a prefix
// length follows.
bool nameEndsAt(const QString &list, qsizetype at)
{
    // This keeps a table column from matching inside a longer name: column "id" does not match at
    // "ids,x" because an 's' follows.
    return at >= list.size() || list.at(at) == u',' || list.at(at) == u'(' || isBlank(list.at(at));
}

// Reads "(digits)", " ASC" or " DESC" and the comma after a name; false when the text there
// is something else.
bool readColumnTail(const QString &list, qsizetype &at, KeyColumn &column)
{
    // Works on a copy of the position and writes it back only on success. A rejected candidate
    // therefore leaves at unchanged for the next, shorter one.
    qsizetype i = at;
    // "( 10 ) desc, x" sets length "10" and order "DESC" and moves past the comma; "(a)" is
    // rejected.
    if (i < list.size() && list.at(i) == u'(') {
        const qsizetype close = list.indexOf(u')', i);
        if (close < 0)
            return false;
        const QString digits = list.mid(i + 1, close - i - 1).trimmed();
        bool number = false;
        digits.toUInt(&number);
        if (!number)
            return false;
        column.length = digits;
        i = close + 1;
    }
    i = skipBlanks(list, i);
    for (const QString &order : { QStringLiteral("ASC"), QStringLiteral("DESC") }) {
        // The word must be followed by the end, a comma or a blank, so "ASCII" is not read as ASC.
        // The order is stored as "ASC" or "DESC" whatever the typed case.
        if (QStringView(list).mid(i, order.size()).compare(order, Qt::CaseInsensitive) == 0
            && (i + order.size() >= list.size() || list.at(i + order.size()) == u','
                || isBlank(list.at(i + order.size())))) {
            column.order = order;
            i += order.size();
            break;
        }
    }
    i = skipBlanks(list, i);
    // Any other text left before the next comma rejects this candidate.
    if (i < list.size() && list.at(i) != u',')
        return false;
    // Steps past the comma, or stays at the end when the list has ended.
    at = i < list.size() ? i + 1 : i;
    return true;
}

QString quotedColumns(const QStringList &names)
{
    // Quotes each name and joins them with a bare comma.
    QStringList quoted;
    for (const QString &name : names)
        quoted << quoteIdentifier(name);
    return quoted.join(u',');
}

QString tableName(const QString &schema, const QString &table)
{
    // Without a schema, the table name is quoted on its own.
    return schema.isEmpty() ? quoteIdentifier(table) : quoteQualifiedName(schema, table);
}

// The word the clause takes, or empty when it is none the server knows.
QString knownWord(const QString &text, std::initializer_list<QLatin1StringView> words)
{
    // Returns the listed spelling rather than the typed one, so "btree" becomes "BTREE", and an
    // unknown word leaves its clause out.
    for (const QLatin1StringView word : words)
        if (text.compare(word, Qt::CaseInsensitive) == 0)
            return QString(word);
    return QString();
}

QString keyClause(const KeyForm &form, BackslashMode backslashMode)
{
    // A length is written only when it parses as an unsigned number, so "abc" or "-1" are dropped.
    // The comment becomes a MySQL literal under the given backslash mode, and options go in
    // trimmed but otherwise as typed.
    QStringList columns;
    for (const KeyColumn &column : form.columns) {
        QString written = quoteIdentifier(column.name);
        bool number = false;
        column.length.toUInt(&number);
        if (number)
            written += u'(' + column.length.trimmed() + u')';
        const QString order = knownWord(
            column.order.trimmed(), { QLatin1StringView("ASC"), QLatin1StringView("DESC") });
        if (!order.isEmpty())
            written += u' ' + order;
        columns << written;
    }
    QString clause;
    const QString kind = form.kind;
    // Any kind other than the four named, empty included, becomes a plain INDEX. A primary key is
    // written without a name.
    if (kind == u"PRIMARY")
        clause = QStringLiteral("  ADD PRIMARY KEY");
    else if (kind == u"UNIQUE")
        clause = QStringLiteral("  ADD UNIQUE INDEX ") + quoteIdentifier(form.name);
    else if (kind == u"SPATIAL")
        clause = QStringLiteral("  ADD SPATIAL INDEX ") + quoteIdentifier(form.name);
    else if (kind == u"FULLTEXT")
        clause = QStringLiteral("  ADD FULLTEXT INDEX ") + quoteIdentifier(form.name);
    else
        clause = QStringLiteral("  ADD INDEX ") + quoteIdentifier(form.name);
    clause += QStringLiteral(" (") + columns.join(u',') + u')';
    const QString algorithm = knownWord(
        form.algorithm.trimmed(), { QLatin1StringView("BTREE"), QLatin1StringView("HASH") });
    if (!algorithm.isEmpty())
        clause += QStringLiteral(" USING ") + algorithm;
    if (!form.comment.isEmpty())
        clause += QStringLiteral(" COMMENT ")
            + quoteLiteral(form.comment, QStringLiteral("mysql"), backslashMode);
    if (!form.options.trimmed().isEmpty())
        clause += u' ' + form.options.trimmed();
    return clause;
}

QString foreignKeyAdd(const QString &schema, const QString &table, const ForeignKeyForm &form)
{
    // The referenced table takes the key's own schema when refSchema is empty. ON UPDATE and ON
    // DELETE appear only for one of the four known rules.
    QString statement = QStringLiteral("ALTER TABLE ") + tableName(schema, table) + u' ' + crlf
        + QStringLiteral("  ADD CONSTRAINT ") + quoteIdentifier(form.name) + u' ' + crlf
        + QStringLiteral("  FOREIGN KEY (") + quotedColumns(form.columns) + u')' + crlf
        + QStringLiteral("  REFERENCES ")
        + tableName(form.refSchema.isEmpty() ? schema : form.refSchema, form.refTable)
        + QStringLiteral(" (") + quotedColumns(form.refColumns) + u')';
    const auto rule = [](const QString &text) {
        return knownWord(text.trimmed(),
            { QLatin1StringView("CASCADE"), QLatin1StringView("NO ACTION"),
                QLatin1StringView("RESTRICT"), QLatin1StringView("SET NULL") });
    };
    QString rules;
    if (!rule(form.onUpdate).isEmpty())
        rules += QStringLiteral(" ON UPDATE ") + rule(form.onUpdate);
    if (!rule(form.onDelete).isEmpty())
        rules += QStringLiteral(" ON DELETE ") + rule(form.onDelete);
    if (!rules.isEmpty())
        statement += crlf + u' ' + rules;
    return statement + u';' + crlf;
}

} // namespace

QList<KeyColumn> parseKeyColumns(const QString &list, const QStringList &tableColumns)
{
    // At each position, every table column that the text starts with and that ends where a name
    // may end is tried, longest first, and the first whose tail reads cleanly is kept. For
    // example, with columns "a" and "a b", the text "a b DESC" reads as "a b" with DESC.
    QList<KeyColumn> columns;
    qsizetype at = skipBlanks(list, 0);
    while (at < list.size()) {
        KeyColumn column;
        bool read = false;
        // The longest column of the table that fits here and is followed by what may follow a
        // name.
        QStringList candidates;
        for (const QString &name : tableColumns)
            if (!name.isEmpty() && QStringView(list).mid(at).startsWith(name)
                && nameEndsAt(list, at + name.size()))
                candidates << name;
        std::sort(candidates.begin(), candidates.end(),
            [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &name : std::as_const(candidates)) {
            qsizetype next = at + name.size();
            KeyColumn candidate { name, {}, {} };
            if (readColumnTail(list, next, candidate)) {
                column = candidate;
                at = next;
                read = true;
                break;
            }
        }
        if (!read) {
            // A name the table lacks: up to the next comma, its tail read as far as it goes.
            qsizetype comma = list.indexOf(u',', at);
            if (comma < 0)
                comma = list.size();
            QString item = list.mid(at, comma - at).trimmed();
            // "foo (12) desc" gives name "foo", length "12" and order "DESC". An empty item
            // between two commas becomes a column with an empty name.
            static const QRegularExpression tail(
                QStringLiteral(R"(^(.*?)(?:\((\d+)\))?(?:\s+(ASC|DESC))?$)"),
                QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch match = tail.match(item);
            column.name = match.captured(1).trimmed();
            column.length = match.captured(2);
            column.order = match.captured(3).toUpper();
            // At the end of the list comma equals its size, so at passes the size and the loop
            // stops.
            at = comma + 1;
        }
        columns << column;
        at = skipBlanks(list, at);
    }
    return columns;
}

QString keyColumnList(const QList<KeyColumn> &columns)
{
    // Writes the names unquoted in the form parseKeyColumns reads, e.g. "name(10) DESC,id".
    // Spacing typed between items is not kept, so lists that differ only in spacing compare equal.
    QStringList written;
    for (const KeyColumn &column : columns) {
        QString item = column.name;
        if (!column.length.isEmpty())
            item += u'(' + column.length + u')';
        if (!column.order.isEmpty())
            item += u' ' + column.order;
        written << item;
    }
    return written.join(u',');
}

QStringList keyColumnNames(const QList<KeyColumn> &columns)
{
    QStringList names;
    for (const KeyColumn &column : columns)
        names << column.name;
    return names;
}

OriginalValues keyOriginalValues(const KeyForm &loaded)
{
    // Stores the loaded key under the entry names GeraDDLChaveMySQL reads back, with its columns
    // as keyColumnList text.
    return { { QStringLiteral("nome"), loaded.name }, { QStringLiteral("tipo"), loaded.kind },
        { QStringLiteral("algoritmo"), loaded.algorithm },
        { QStringLiteral("comentario"), loaded.comment },
        { QStringLiteral("campos"), keyColumnList(loaded.columns) } };
}

QString GeraDDLChaveMySQL(const QString &schema, const QString &table, bool newKey,
    const KeyForm &form, const OriginalValues &original, BackslashMode backslashMode)
{
    // A form with no columns yields no statement, even for an existing key. An unchanged existing
    // key also yields an empty string. Otherwise the DROP and the ADD go in one ALTER TABLE,
    // separated by a comma.
    if (form.columns.isEmpty())
        return QString();
    const QString originalName = original.value(QStringLiteral("nome"));
    if (!newKey && keyColumnList(form.columns) == original.value(QStringLiteral("campos"))
        && form.name == originalName && form.kind == original.value(QStringLiteral("tipo"))
        && form.algorithm == original.value(QStringLiteral("algoritmo"))
        && form.comment == original.value(QStringLiteral("comentario")))
        return QString();
    QString statement = QStringLiteral("ALTER TABLE ") + tableName(schema, table) + u' ' + crlf;
    // The loaded kind decides how the old key is dropped: a primary key by DROP PRIMARY KEY, any
    // other by its loaded name.
    if (!newKey) {
        // What goes is the key as it was, whatever the name now typed.
        if (original.value(QStringLiteral("tipo")) == u"PRIMARY")
            statement += QStringLiteral("  DROP PRIMARY KEY, ") + crlf;
        else
            statement += QStringLiteral("  DROP INDEX ") + quoteIdentifier(originalName)
                + QStringLiteral(", ") + crlf;
    }
    return statement + keyClause(form, backslashMode) + u';' + crlf;
}

ForeignKeyStatements foreignKeyStatements(const QString &schema, const QString &table,
    const ForeignKeyForm &form, const ForeignKeyForm *original)
{
    // All three statements stay empty when the form lacks columns, a referenced table or
    // referenced columns, or when it equals the original. For an existing key, drop removes the
    // original by its loaded name and restore is the original's own ADD statement; add is built
    // from the form.
    ForeignKeyStatements statements;
    if (form.columns.isEmpty() || form.refTable.isEmpty() || form.refColumns.isEmpty())
        return statements;
    if (original && form == *original)
        return statements;
    if (original) {
        statements.drop = QStringLiteral("ALTER TABLE ") + tableName(schema, table) + u' ' + crlf
            + QStringLiteral("  DROP FOREIGN KEY ") + quoteIdentifier(original->name) + u';' + crlf;
        statements.restore = foreignKeyAdd(schema, table, *original);
    }
    statements.add = foreignKeyAdd(schema, table, form);
    return statements;
}
