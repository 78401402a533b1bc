/*
 * Builds the MariaDB/MySQL statements of the column editor, and takes catalogue column types apart
 * for it. mySqlTypeRules decides from the type name which parts of the definition apply.
 * mySqlColumnStatement assembles the ALTER TABLE text from the form in a fixed order, with
 * defaultClause and mySqlColumnDefault deciding whether a typed default is written as it stands or
 * quoted. mySqlColumnStatements compares the result with the loaded statement and may put a DROP
 * DEFAULT in front, and GeraDDLCampoMySQL joins the statements with semicolons. parseColumnType
 * goes the other way, splitting COLUMN_TYPE text into the form's fields.
 */
#include "ColumnSql.h"

#include <QRegularExpression>

namespace {

const QString mysql = QStringLiteral("mysql");

// Each comma-separated item is compared with the type without regard to case, so lower-case and
// upper-case lists both match; an empty item never matches.
bool inList(const QString &type, QLatin1StringView list)
{
    const QString lower = type.toLower();
    for (const QStringView item : QStringView(QString(list)).split(u','))
        if (!item.isEmpty() && item.compare(lower, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isTextOrBlob(const QString &type)
{
    return inList(type,
        QLatin1StringView("TINYTEXT,TEXT,MEDIUMTEXT,LONGTEXT,TINYBLOB,BLOB,MEDIUMBLOB,LONGBLOB"));
}

// A quoted text from its first to its last character: the quote doubled or escaped inside.
bool isQuotedLiteral(QStringView text)
{
    // Both an opening and a closing quote are needed, so a text shorter than two characters never
    // counts.
    if (text.size() < 2)
        return false;
    const QChar quote = text.front();
    if ((quote != u'\'' && quote != u'"') || text.back() != quote)
        return false;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        const QChar c = text[i];
        // A backslash skips the character after it; in 'abc\' that character is the closing quote,
        // so the literal is unclosed.
        if (c == u'\\') {
            ++i;
            if (i >= text.size() - 1)
                return false; // the closing quote itself escaped
            continue;
        }
        // A quote inside must be doubled before the last character: 'a''' passes, while 'ab''
        // fails because its second quote at index 3 has only the closing quote after it.
        if (c == quote) {
            if (i + 1 >= text.size() - 1 || text[i + 1] != quote)
                return false;
            ++i;
        }
    }
    return true;
}

// "(...)" whose first parenthesis closes at the last character, outside quoted texts.
bool isParenthesised(QStringView text)
{
    if (text.size() < 2 || text.front() != u'(' || text.back() != u')')
        return false;
    // Depth is counted only outside quoted text, so a parenthesis inside '...', "..." or `...`
    // does not count.
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == u'\\')
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0 && i != text.size() - 1)
            return false;
    }
    // An unbalanced parenthesis or an unclosed quote rejects the text.
    return depth == 0 && quote.isNull();
}

bool readsAsDefaultSql(const QString &typed)
{
    const QString text = typed.trimmed();
    // Accepts forms such as 12, -3.5, .5, 2. and 1e3.
    static const QRegularExpression number(
        QStringLiteral(R"(^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$)"));
    static const QRegularExpression binary(
        QStringLiteral(R"(^(?:[xX]'[0-9a-fA-F]*'|[bB]'[01]*'|0x[0-9a-fA-F]+|0b[01]+)$)"));
    // A keyword may carry empty or digit-only parentheses, so NOW(), uuid() and
    // CURRENT_TIMESTAMP(3) match in any case.
    static const QRegularExpression keyword(
        QStringLiteral(R"(^(?:NULL|TRUE|FALSE|CURRENT_TIMESTAMP|LOCALTIME|LOCALTIMESTAMP|NOW|)"
                       R"(CURRENT_DATE|CURDATE|CURRENT_TIME|CURTIME|UTC_TIMESTAMP|UTC_DATE|)"
                       R"(UTC_TIME|SYSDATE|CURRENT_USER|CURRENT_ROLE|USER|UUID|UUID_SHORT)"
                       R"()(?:\s*\(\s*\d*\s*\))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return number.match(text).hasMatch() || binary.match(text).hasMatch()
        || keyword.match(text).hasMatch() || isQuotedLiteral(text) || isParenthesised(text);
}

// The auto increment or default part of a column that is not generated.
QString defaultClause(
    const MySqlColumnForm &form, const MySqlTypeRules &rules, BackslashMode backslashMode)
{
    const QString defaultValue = mySqlColumnDefault(form, backslashMode);
    // Auto increment comes first and drops any typed default; it stays on the type's line while
    // the other clauses start a new line.
    if (rules.autoIncrement && form.autoIncrement)
        return QStringLiteral(" AUTO_INCREMENT");
    // NULL in any case returns before the ON UPDATE check, so NULL with ON UPDATE checked writes
    // only DEFAULT NULL.
    if (form.defaultValue.toUpper() == u"NULL")
        return QStringLiteral("\r\n  DEFAULT NULL");
    if (form.onUpdate) {
        // The default as typed, then the update rule; alone when there is no default.
        QString clause = QStringLiteral("\r\n  ");
        if (!form.defaultValue.isEmpty())
            clause += QStringLiteral("DEFAULT ") + defaultValue + u' ';
        return clause + QStringLiteral("ON UPDATE CURRENT_TIMESTAMP");
    }
    if (!form.defaultValue.isEmpty())
        return QStringLiteral("\r\n  DEFAULT ") + defaultValue;
    return QString();
}

} // namespace

QString mySqlColumnDefault(const MySqlColumnForm &form, BackslashMode backslashMode)
{
    const QString &typed = form.defaultValue;
    // An empty default writes no default, and one still equal to the loaded default is kept even
    // when it would not read as SQL; typed abc is written as a quoted literal, typed 0 as it
    // stands.
    if (typed.isEmpty() || typed == form.loadedDefault || readsAsDefaultSql(typed))
        return typed;
    return quoteLiteral(typed, mysql, backslashMode);
}

MySqlTypeRules mySqlTypeRules(const QString &type)
{
    MySqlTypeRules rules;
    // TIMESTAMP offers NULL and CURRENT_TIMESTAMP; every other type offers 0, 0.00 and NULL.
    rules.defaults = type.compare(u"timestamp", Qt::CaseInsensitive) == 0
        ? QStringList { QString(), QStringLiteral("NULL"), QStringLiteral("CURRENT_TIMESTAMP") }
        : QStringList { QString(), QStringLiteral("0"), QStringLiteral("0.00"),
              QStringLiteral("NULL") };
    rules.collation = inList(
        type, QLatin1StringView("CHAR,VARCHAR,TINYTEXT,TEXT,MEDIUMTEXT,LONGTEXT,ENUM,SET"));
    // These types take no size or values, except that TIME, DATETIME and TIMESTAMP get size back
    // for their fractional seconds; SET and ENUM take a value list, and every other type (CHAR,
    // VARCHAR, INT, DECIMAL, ...) takes a size.
    if (inList(type,
            QLatin1StringView("DATE,TIME,TIMESTAMP,DATETIME,YEAR,TINYBLOB,BLOB,MEDIUMBLOB,"
                              "LONGBLOB,TINYTEXT,TEXT,MEDIUMTEXT,LONGTEXT,GEOMETRY,POINT,"
                              "LINESTRING,POLYGON,MULTIPOINT,MULTILINESTRING,MULTIPOLYGON,"
                              "GEOMETRYCOLLECTION,BOOLEAN,SERIAL"))) {
        // Neither a size nor values, but the time types keep their fractions of a second.
        rules.size = inList(type, QLatin1StringView("TIME,DATETIME,TIMESTAMP"));
    } else if (inList(type, QLatin1StringView("SET,ENUM"))) {
        rules.values = true;
    } else {
        rules.size = true;
    }
    // Numeric types offer unsigned and unsigned zerofill plus auto increment; the text types offer
    // binary.
    if (inList(type,
            QLatin1StringView("INT,TINYINT,SMALLINT,MEDIUMINT,INTEGER,BIGINT,REAL,DOUBLE,FLOAT,"
                              "DECIMAL,NUMERIC"))) {
        rules.attribute = true;
        rules.attributes
            = { QString(), QStringLiteral("unsigned"), QStringLiteral("unsigned zerofill") };
        rules.autoIncrement = true;
    } else if (inList(type, QLatin1StringView("TINYTEXT,TEXT,MEDIUMTEXT,LONGTEXT"))) {
        rules.attribute = true;
        rules.attributes = { QString(), QStringLiteral("binary") };
    }
    // Runs after the numeric branch, so FLOAT, DOUBLE and DECIMAL gain decimals and lose auto
    // increment.
    if (inList(type, QLatin1StringView("float,double,decimal"))) {
        rules.decimals = true;
        rules.autoIncrement = false;
    }
    return rules;
}

QString mySqlColumnStatement(const QString &schema, const QString &table, bool newColumn,
    const MySqlColumnForm &form, const OriginalValues &original, BackslashMode backslashMode)
{
    const MySqlTypeRules rules = mySqlTypeRules(form.type);
    // "0" counts as not given, so size 0 writes no parentheses at all.
    const auto given = [](const QString &text) { return !text.isEmpty() && text != u"0"; };

    QString s = QStringLiteral("ALTER TABLE ") + quoteQualifiedName(schema, table)
        + QStringLiteral("\r\n");
    if (newColumn) {
        s += QStringLiteral("  ADD COLUMN ") + quoteIdentifier(form.name);
    } else {
        s += QStringLiteral("  CHANGE COLUMN ")
            + quoteIdentifier(original.value(QStringLiteral("nome_campo"))) + u' '
            + quoteIdentifier(form.name);
    }
    s += QStringLiteral("\r\n  ") + form.type.toUpper();

    if (rules.size && given(form.size)) {
        const bool withDecimals = rules.decimals && given(form.decimals);
        // DOUBLE with size 10 and decimals 2 gives DOUBLE(10,2), and with decimals 0 gives plain
        // DOUBLE; DECIMAL 10 and 2 gives (10,2), while INT size 11 gives (11) because its rules
        // have no decimals.
        if (form.type.compare(u"double", Qt::CaseInsensitive) == 0) {
            // DOUBLE takes both numbers or none.
            if (given(form.decimals))
                s += u'(' + form.size + u',' + form.decimals + u')';
        } else {
            s += u'(' + form.size + (withDecimals ? u',' + form.decimals : QString()) + u')';
        }
    }
    // The ENUM/SET values are written as typed, quotes included.
    if (rules.values)
        s += u'(' + form.values + u')';
    if (rules.attribute && !form.attribute.isEmpty())
        s += u' ' + form.attribute.toUpper();
    if (form.compressed)
        s += QStringLiteral(" COMPRESSED");

    // A generated column takes its expression and storage kind in place of the null and default
    // clauses.
    if (!form.generation.isEmpty()) {
        s += QStringLiteral(" GENERATED ALWAYS AS (") + form.generationExpression
            + QStringLiteral(") ") + form.generation;
    } else {
        s += form.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
        s += defaultClause(form, rules, backslashMode);
    }

    if (form.invisible)
        s += QStringLiteral(" INVISIBLE");
    // The comment is written when it is not empty or when it differs from the loaded one, so
    // clearing a loaded comment still writes a COMMENT clause.
    if (!form.comment.isEmpty() || form.comment != original.value(QStringLiteral("comentario")))
        s += QStringLiteral("\r\n  COMMENT ") + quoteLiteral(form.comment, mysql, backslashMode)
            + QStringLiteral(" \r\n ");
    if (rules.collation && !form.collation.isEmpty())
        s += QStringLiteral(" COLLATE ") + quoteLiteral(form.collation, mysql, backslashMode)
            + QStringLiteral("\r\n ");
    if (!form.check.isEmpty())
        s += QStringLiteral(" CHECK (") + form.check + u')';
    // FIRST wins over AFTER; with neither, the statement has no position clause.
    if (form.first)
        s += QStringLiteral(" FIRST");
    else if (!form.after.isEmpty())
        s += QStringLiteral(" AFTER ") + quoteIdentifier(form.after);
    return s;
}

QStringList mySqlColumnStatements(const QString &schema, const QString &table, bool newColumn,
    const MySqlColumnForm &form, const OriginalValues &original, const QString &initialStatement,
    BackslashMode backslashMode)
{
    const QString s = mySqlColumnStatement(schema, table, newColumn, form, original, backslashMode);
    // A new column is always sent, with no comparison against the loaded statement.
    if (newColumn)
        return { s };
    // An unchanged statement yields no statements, so the caller has nothing to run.
    if (s == initialStatement)
        return {};
    // The DROP DEFAULT runs before the CHANGE COLUMN, so it names the column by its loaded name;
    // it is left out when a default is typed, when the column is generated, or when the old or the
    // new type is a text or blob type.
    if (form.defaultValue.isEmpty() && form.generation.isEmpty() && !isTextOrBlob(form.type)
        && !isTextOrBlob(original.value(QStringLiteral("tipo_campo"))))
        return { QStringLiteral("ALTER TABLE ") + quoteQualifiedName(schema, table)
                + QStringLiteral("\r\n \tALTER ")
                + quoteIdentifier(original.value(QStringLiteral("nome_campo")))
                + QStringLiteral(" DROP DEFAULT"),
            s };
    return { s };
}

QString GeraDDLCampoMySQL(const QString &schema, const QString &table, bool newColumn,
    const MySqlColumnForm &form, const OriginalValues &original, const QString &initialStatement,
    BackslashMode backslashMode)
{
    const QStringList statements = mySqlColumnStatements(
        schema, table, newColumn, form, original, initialStatement, backslashMode);
    if (statements.isEmpty())
        return QString();
    // Statements are joined by "; " and a line break, and the last one gets its own ";"; an empty
    // list gives an empty string.
    return statements.join(QStringLiteral("; \r\n")) + u';';
}

MySqlColumnType parseColumnType(const QString &columnType)
{
    MySqlColumnType parsed;
    QString text = columnType.trimmed();
    // The mark is removed in any case and recorded in compressed, keeping it out of the attribute.
    static const QString compressedMark = QStringLiteral("/*M!100301 COMPRESSED*/");
    if (text.contains(compressedMark, Qt::CaseInsensitive)) {
        parsed.compressed = true;
        text = text.remove(compressedMark, Qt::CaseInsensitive).trimmed();
    }
    qsizetype i = 0;
    // The type name is the leading run of letters, digits and underscores, lower-cased.
    while (i < text.size() && (text[i].isLetterOrNumber() || text[i] == u'_'))
        ++i;
    parsed.type = text.left(i).toLower();
    qsizetype rest = i;
    if (i < text.size() && text[i] == u'(') {
        // The closing parenthesis outside the quoted values.
        qsizetype close = i + 1;
        bool quoted = false;
        // Doubled quotes inside a quoted value are skipped, so enum('a)''b') closes at its last
        // parenthesis and its values are 'a)''b'.
        for (; close < text.size(); ++close) {
            const QChar c = text[close];
            if (c == u'\'' && quoted && close + 1 < text.size() && text[close + 1] == u'\'') {
                ++close;
                continue;
            }
            if (c == u'\'')
                quoted = !quoted;
            else if (c == u')' && !quoted)
                break;
        }
        // With no closing parenthesis, close reaches the end: the rest is taken as the inside, and
        // the attribute comes out empty.
        const QString inside = text.mid(i + 1, close - i - 1);
        if (parsed.type == u"enum" || parsed.type == u"set") {
            parsed.values = inside;
        } else {
            // decimal(10,2) gives size 10 and decimals 2; int(11) gives size 11 and empty
            // decimals.
            const QStringList numbers = inside.split(u',');
            parsed.size = numbers.value(0).trimmed();
            parsed.decimals = numbers.value(1).trimmed();
        }
        rest = close + 1;
    }
    // For "int(11) unsigned zerofill" this leaves "unsigned zerofill".
    parsed.attribute = text.mid(rest).trimmed().toLower();
    return parsed;
}
