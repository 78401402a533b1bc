/*
 * Cleans design-grid rows by engine family and turns a table's design rows into a CREATE TABLE
 * script for MariaDB/MySQL, Firebird or SQLite. checkDesignRow first rewrites size and scale as
 * whole numbers above zero, names an unnamed column and makes a primary-key column NOT NULL. It
 * then hands the row to the one engine check that matches rules.engine; rows of any other engine
 * get only those shared steps. Each script builder walks the rows once, writing column lines into
 * the statement while collecting key or index text and primary-key columns on the side. It then
 * trims the trailing comma of the last line before closing the statement, and joins every line
 * with crlf.
 */
#include "MultiTableSql.h"

#include "core/TextUtils.h"

#include <QStringList>

namespace {

// Case-insensitive exact comparison: "varchar" matches "VARCHAR", but "VARCHAR2" does not.
bool isType(const QString &type, QLatin1StringView name)
{
    return type.compare(name, Qt::CaseInsensitive) == 0;
}

// True as soon as one name matches without regard to case; an empty list of names gives false.
bool isAnyType(const QString &type, std::initializer_list<QLatin1StringView> names)
{
    for (const QLatin1StringView name : names)
        if (isType(type, name))
            return true;
    return false;
}

// Whether the type followed by a comma occurs in a comma-ended list; an empty type occurs in
// any list that holds a comma.
bool occursIn(const QString &type, const QString &list)
{
    return list.contains(type + u',', Qt::CaseInsensitive);
}

// A size or scale the generators write: neither empty nor "0".
bool usable(const QString &number)
{
    return !number.isEmpty() && number != u"0";
}

// The complement of usable: true only for the empty text or exactly "0".
bool emptyOrZero(const QString &number)
{
    return number.isEmpty() || number == u"0";
}

// Trims, parses as a 64-bit integer and writes the value back in canonical form, so " 007 "
// becomes "7"; a failed parse, zero or a negative value gives the empty text.
QString wholeAboveZero(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok && value > 0 ? QString::number(value) : QString();
}

// The MariaDB/MySQL rules: character set and collation stay only on character, ENUM and SET types,
// a VARCHAR or VARBINARY without a size gets 1, and attributes survive only where the type takes
// them.
void checkMySqlRow(DesignRow &row, const QString &type, const QString &size)
{
    if (!occursIn(
            type, QStringLiteral("CHAR,VARCHAR,TEXT,TINYTEXT,MEDIUMTEXT,LONGTEXT,ENUM,SET,"))) {
        row.collation.clear();
        row.charset.clear();
    }
    // size is the value already normalized by checkDesignRow, so any text that was not a whole
    // number above zero is empty by now and ends up as 1 here.
    if (isAnyType(type, { QLatin1StringView("VARCHAR"), QLatin1StringView("VARBINARY") })
        && emptyOrZero(size))
        row.tamanho = QStringLiteral("1");
    // Attribute outcomes by type: TEXT keeps BINARY but loses UNSIGNED; INT keeps UNSIGNED but
    // loses BINARY; any type in neither list, such as VARCHAR, loses every attribute.
    const bool binary = row.atributos.compare(u"BINARY", Qt::CaseInsensitive) == 0;
    if (occursIn(type, QStringLiteral("TEXT,TINYTEXT,MEDIUMTEXT,LONGTEXT,"))) {
        if (!binary)
            row.atributos.clear();
    } else if (binary
        || !occursIn(type,
            QStringLiteral("TINYINT,SMALLINT,MEDIUMINT,INT,INTEGER,BIGINT,REAL,DOUBLE,FLOAT,"
                           "DECIMAL,NUMERIC,"))) {
        row.atributos.clear();
    }
}

// The PostgreSQL rules: a length or precision stays only on the listed types, and a scale only on
// NUMERIC; VARCHAR with size 20 and scale 3 keeps 20 and drops 3, and INTEGER drops both.
void checkPostgreSqlRow(DesignRow &row, const QString &type)
{
    if (!occursIn(type,
            QStringLiteral("BIT,BPCHAR,CHAR,INTERVAL,NUMERIC,TIME,TIMESTAMP,TIMESTAMPTZ,TIMETZ,"
                           "VARBIT,VARCHAR,CHARACTER,CHARACTER VARYING,"))) {
        row.tamanho.clear();
        row.decimal.clear();
    }
    if (!isType(type, QLatin1StringView("NUMERIC")))
        row.decimal.clear();
}

// The Firebird rules, checked in order; type, size and scale are the values from before this
// check, so a rewrite of row.tipo here does not steer the later steps.
void checkFirebirdRow(DesignRow &row, const DesignRowRules &rules, const QString &type,
    const QString &size, const QString &scale)
{
    if (!row.valor_computado.trimmed().isEmpty()) {
        // A computed column has no type, default or keys of its own.
        for (QString *text : { &row.tipo, &row.tamanho, &row.decimal, &row.valor_padrao,
                 &row.atributos, &row.charset, &row.collation })
            text->clear();
        // Auto increment goes with the keys, and the return leaves only the name, the expression,
        // NOT NULL and the comment.
        row.pk = row.uk = row.indx = row.ai = false;
        return;
    }
    // domains holds each name after a comma, so the added trailing comma lets "NAME," be found for
    // every domain; a domain row keeps its type name and default and skips the built-in type
    // rules.
    if (occursIn(type, rules.domains + u',')) {
        // A domain brings its own size, character set and collation.
        for (QString *text : { &row.tamanho, &row.decimal, &row.valor_computado, &row.atributos,
                 &row.charset, &row.collation })
            text->clear();
        return;
    }
    // Only the integer and exact numeric types keep auto increment, which the script turns into a
    // generator and trigger.
    if (!occursIn(type, QStringLiteral("SMALLINT,INTEGER,BIGINT,DECIMAL,NUMERIC,")))
        row.ai = false;
    // The built-in names run straight into the domains text, whose leading comma ends "VARCHAR",
    // and the final comma ends the last entry; an unknown or blank type becomes INTEGER.
    if (!occursIn(type,
            QStringLiteral("BLOB,CHAR,NUMERIC,DECIMAL,DOUBLE PRECISION,FLOAT,BIGINT,INTEGER,"
                           "SMALLINT,DATE,TIME,TIMESTAMP,VARCHAR")
                + rules.domains + u',')
        || type.trimmed().isEmpty())
        row.tipo = QStringLiteral("INTEGER");
    // A blob keeps a segment size, 80 when none is set, and a sub-type of BINARY or TEXT, BINARY
    // by default; its character set stays, but never a collation.
    if (isType(type, QLatin1StringView("BLOB"))) {
        if (emptyOrZero(size))
            row.tamanho = QStringLiteral("80");
        row.decimal.clear();
        row.valor_computado.clear();
        if (!isAnyType(row.atributos, { QLatin1StringView("BINARY"), QLatin1StringView("TEXT") }))
            row.atributos = QStringLiteral("BINARY");
        row.collation.clear();
    }
    // Precision defaults to 1 and scale to 0, so a NUMERIC row with neither is written
    // NUMERIC(1,0).
    if (isAnyType(type, { QLatin1StringView("NUMERIC"), QLatin1StringView("DECIMAL") })) {
        if (emptyOrZero(size))
            row.tamanho = QStringLiteral("1");
        if (scale.isEmpty())
            row.decimal = QStringLiteral("0");
    }
    // Only CHAR and VARCHAR keep both character set and collation; every other type drops the
    // collation, and all but BLOB drop the character set.
    if (isAnyType(type, { QLatin1StringView("CHAR"), QLatin1StringView("VARCHAR") })) {
        if (emptyOrZero(size))
            row.tamanho = QStringLiteral("1");
        row.decimal.clear();
    } else {
        if (!isType(type, QLatin1StringView("BLOB")))
            row.charset.clear();
        row.collation.clear();
    }
    // A collation stays only when rules.charCollations lists it together with this very character
    // set; a collation paired with another set is dropped.
    if (!row.charset.isEmpty()
        && !rules.charCollations.contains(qMakePair(row.charset, row.collation)))
        row.collation.clear();
    // A blank character set cannot carry a collation.
    if (row.charset.trimmed().isEmpty())
        row.collation.clear();
}

// The 77-hyphen rule line of the script headers.
QString hyphens()
{
    return QString(77, u'-');
}

// The header of the MariaDB/MySQL and SQLite scripts.
QString commentHeader(const ScriptHeader &header)
{
    // Four comment lines, each ended by crlf: rule, program, date and time, rule.
    return QStringLiteral("-- ") + hyphens() + crlf + QStringLiteral("-- Software: ")
        + header.software + crlf + QStringLiteral("-- Date/Time: ") + header.dateTime + crlf
        + QStringLiteral("-- ") + hyphens() + crlf;
}

// A name the server reads as it stands (letters, digits, "_" and "$", not only digits) is
// written bare, as the generated key names always were; any other is quoted.
QString keyName(const QString &name)
{
    bool digitsOnly = true;
    for (const QChar c : name) {
        // Any character other than a letter, digit, "_" or "$", or any character beyond ASCII,
        // sends the name to quoteIdentifier at once: "uk_orders_id" stays bare, "uk_order
        // lines_id" is quoted.
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$') || c.unicode() > 127)
            return quoteIdentifier(name);
        digitsOnly = digitsOnly && c.isDigit();
    }
    // A name made only of digits, or an empty one, is quoted too.
    return name.isEmpty() || digitsOnly ? quoteIdentifier(name) : name;
}

// SQLite's bracket quoting has no escape for "]": such a name is quoted the standard way.
QString sqliteName(const QString &name)
{
    if (name.contains(u']'))
        return quoteIdentifier(name, QStringLiteral("sqlite"));
    return u'[' + name + u']';
}

// The parenthesized size for MariaDB/MySQL, tried in order: DECIMAL with size 10 and scale 2 gives
// "(10,2)"; DECIMAL with 10 and no scale gives "(10)"; FLOAT with 10 and no scale gives nothing;
// INT with 11 gives "(11)".
QString mySqlSize(const DesignRow &row)
{
    const QString &type = row.tipo;
    const QString &s = row.tamanho;
    const QString &d = row.decimal;
    using L = QLatin1StringView;
    if (isAnyType(type,
            { L("BIT"), L("TINYINT"), L("SMALLINT"), L("MEDIUMINT"), L("INT"), L("INTEGER"),
                L("BIGINT"), L("CHAR"), L("BINARY") })
        && usable(s))
        return u'(' + s + u')';
    if (isAnyType(type, { L("REAL"), L("DOUBLE"), L("FLOAT"), L("DECIMAL"), L("NUMERIC") })
        && usable(s) && usable(d))
        return u'(' + s + u',' + d + u')';
    if (isAnyType(type, { L("DECIMAL"), L("NUMERIC") }) && usable(s))
        return u'(' + s + u')';
    // VARCHAR and VARBINARY always take parentheses; checkDesignRow gives them size 1 when none is
    // set.
    if (isAnyType(type, { L("VARBINARY"), L("VARCHAR") }))
        return u'(' + s + u')';
    return QString();
}

// The generator and the trigger that number a Firebird column.
QString firebirdAutoIncrement(const QString &table, const QString &column)
{
    // The generator and trigger names come from the table name as given: table ORDERS gives
    // generator GEN_ORDERS_ID and trigger ORDERS_BI.
    const QString generator = QStringLiteral("GEN_") + table + QStringLiteral("_ID");
    // SET TERM makes !! the terminator, so the semicolons inside the body do not end the trigger.
    // A NULL value takes the next generator value, and a larger explicit value moves the generator
    // up to it: with the generator at 5 and 9 inserted, GEN_ID adds 4 and the generator reaches 9.
    const QStringList lines {
        QString(),
        QStringLiteral("CREATE GENERATOR ") + generator + u';',
        QString(),
        QStringLiteral("SET TERM !! ;"),
        QStringLiteral("CREATE TRIGGER ") + table + QStringLiteral("_BI FOR ") + table,
        QStringLiteral("ACTIVE BEFORE INSERT POSITION 0 "),
        QStringLiteral("AS "),
        QStringLiteral("DECLARE VARIABLE V_TEMP DECIMAL(18,0);"),
        QStringLiteral("BEGIN "),
        QStringLiteral("  IF (NEW.") + column + QStringLiteral(" IS NULL) THEN "),
        QStringLiteral("    NEW.") + column + QStringLiteral(" = GEN_ID(") + generator
            + QStringLiteral(", 1);"),
        QStringLiteral("  ELSE"),
        QStringLiteral("  BEGIN "),
        QStringLiteral("    V_TEMP = GEN_ID(") + generator + QStringLiteral(", 0);"),
        QStringLiteral("    IF (V_TEMP < NEW.") + column + QStringLiteral(") THEN "),
        QStringLiteral("      V_TEMP = GEN_ID(") + generator + QStringLiteral(", NEW.") + column
            + QStringLiteral(" - V_TEMP);"),
        QStringLiteral("  END "),
        QStringLiteral("END!!"),
        QStringLiteral("SET TERM ; !!"),
    };
    // The leading crlf parts the block from the statements written before it.
    return crlf + lines.join(crlf);
}

// Removes one final line end, so the text appended last ends without one.
void chopFinalLineEnd(QString &lines)
{
    if (lines.endsWith(crlf))
        lines.chop(2);
}

} // namespace

// The shared steps run before the engine check, which therefore sees the normalized size and
// scale. type is copied first, so the Firebird check compares the type as typed even after it
// rewrites row.tipo.
void checkDesignRow(DesignRow &row, const DesignRowRules &rules)
{
    const QString type = row.tipo;
    row.tamanho = wholeAboveZero(row.tamanho);
    row.decimal = wholeAboveZero(row.decimal);
    const QString size = row.tamanho;
    const QString scale = row.decimal;
    // A scale without a size goes: size "" and scale "2" leave row.decimal empty.
    if (size.isEmpty() && !scale.isEmpty())
        row.decimal.clear();
    // An unnamed column gets the prefix and the time down to the millisecond: 14:03:07.042 gives
    // the prefix followed by "140307042".
    if (row.campo.trimmed().isEmpty())
        row.campo = rules.namePrefix + rules.now.toString(QStringLiteral("hhmmsszzz"));
    if (row.pk)
        row.nn = true;
    // Only these three families have rules of their own; any other engine, SQLite included, gets
    // only the steps above.
    if (rules.engine == u"mysql")
        checkMySqlRow(row, type, size);
    else if (rules.engine == u"postgresql")
        checkPostgreSqlRow(row, type);
    else if (rules.engine == u"firebird")
        checkFirebirdRow(row, rules, type, size, scale);
}

QString MontaScriptTabelaMySQL(const QString &schema, const DesignTable &table,
    const QList<DesignRow> &rows, const ScriptHeader &header, BackslashMode backslashMode)
{
    const QString mysql = QStringLiteral("mysql");
    // The statement starts on its own line after the header, with the table name qualified by the
    // schema through quoteQualifiedName.
    QString s = commentHeader(header) + QStringLiteral("CREATE TABLE ")
        + quoteQualifiedName(schema, table.name) + QStringLiteral(" (") + crlf;
    QString keys;
    QString primaryKey;
    // Only the first auto-increment row is written AUTO_INCREMENT; later ones are written without
    // it.
    bool autoIncrementWritten = false;
    for (const DesignRow &row : rows) {
        const QString column = quoteIdentifier(row.campo);
        // The order within a column line is fixed: type and size, attributes, NOT NULL,
        // AUTO_INCREMENT, COLLATE, DEFAULT, COMMENT.
        s += QStringLiteral("  ") + column + u' ' + row.tipo + mySqlSize(row);
        if (!row.atributos.isEmpty())
            s += u' ' + row.atributos;
        if (row.nn)
            s += QStringLiteral(" NOT NULL");
        if (row.ai && !autoIncrementWritten) {
            s += QStringLiteral(" AUTO_INCREMENT");
            autoIncrementWritten = true;
        }
        if (!row.collation.isEmpty())
            s += QStringLiteral(" COLLATE ") + row.collation;
        if (!row.valor_padrao.isEmpty())
            s += QStringLiteral(" DEFAULT ") + row.valor_padrao;
        if (!row.comentario.isEmpty())
            s += QStringLiteral(" COMMENT ") + quoteLiteral(row.comentario, mysql, backslashMode);
        s += u',' + crlf;
        // Each unique key and index covers one column and is named from a prefix, the table and
        // the column, such as uk_orders_code.
        const QString keyEnd = u'(' + column + QStringLiteral("),") + crlf;
        if (row.uk)
            keys += QStringLiteral("  UNIQUE KEY ")
                + keyName(QStringLiteral("uk_") + table.name + u'_' + row.campo) + keyEnd;
        if (row.indx)
            keys += QStringLiteral("  KEY ")
                + keyName(QStringLiteral("indx_") + table.name + u'_' + row.campo) + keyEnd;
        if (row.pk)
            primaryKey += column + u',';
    }
    // Keys follow the columns, and the primary key, when there is one, closes the list.
    s += keys;
    if (!primaryKey.isEmpty()) {
        // Drops the comma after the last primary-key column, so columns id and code give PRIMARY
        // KEY over both quoted names, separated by one comma.
        primaryKey.chop(1);
        s += QStringLiteral("  PRIMARY KEY(") + primaryKey + u')' + crlf + u')';
    } else {
        // With no primary key, the last line written, whether a column or a key, still ends in a
        // comma, CR and LF; chopping these three characters leaves that line open for the closing
        // parenthesis.
        s.chop(3);
        s += crlf + u')';
    }
    s += QStringLiteral(" ENGINE=") + table.engine + QStringLiteral(" COLLATE=") + table.collation;
    // A table comment goes on its own line before the final semicolon.
    if (!table.comment.trimmed().isEmpty())
        return s + crlf + QStringLiteral("COMMENT=")
            + quoteLiteral(table.comment, mysql, backslashMode) + u';';
    return s + u';';
}

QString MontaScriptTabelaFirebird(
    const DesignTable &table, const QList<DesignRow> &rows, const ScriptHeader &header)
{
    const QString firebird = QStringLiteral("firebird");
    const QString &t = table.name;
    // Firebird gets the header as one block comment instead of -- lines, and the table and column
    // names are written bare.
    QString s = QStringLiteral("/* ") + hyphens() + crlf + QStringLiteral("Software: ")
        + header.software + crlf + QStringLiteral("Date/Time: ") + header.dateTime + crlf
        + hyphens() + QStringLiteral(" */") + crlf + QStringLiteral("CREATE TABLE ") + t + u'('
        + crlf;
    QString keys;
    QString primaryKey;
    QString autoIncrement;
    QString columnComments;
    bool autoIncrementWritten = false;
    for (const DesignRow &row : rows) {
        const QString &c = row.campo;
        s += QStringLiteral("  ") + c + u' ' + row.tipo;
        // A computed column's expression follows its type, which checkDesignRow has cleared for
        // such a row.
        if (!row.valor_computado.trimmed().isEmpty())
            s += QStringLiteral("COMPUTED BY (") + row.valor_computado + u')';
        // NUMERIC and DECIMAL always get precision and scale, CHAR and VARCHAR a length, and BLOB
        // its sub-type (1 for the TEXT attribute, otherwise 0) followed by its segment size.
        if (isAnyType(row.tipo, { QLatin1StringView("NUMERIC"), QLatin1StringView("DECIMAL") }))
            s += u'(' + row.tamanho + u',' + row.decimal + u')';
        else if (isAnyType(row.tipo, { QLatin1StringView("CHAR"), QLatin1StringView("VARCHAR") }))
            s += u'(' + row.tamanho + u')';
        else if (isType(row.tipo, QLatin1StringView("BLOB")))
            s += (row.atributos == u"TEXT" ? QStringLiteral(" SUB_TYPE 1 SEGMENT SIZE ")
                                           : QStringLiteral(" SUB_TYPE 0 SEGMENT SIZE "))
                + row.tamanho;
        if (!row.charset.isEmpty())
            s += QStringLiteral(" CHARACTER SET ") + row.charset;
        if (!row.valor_padrao.isEmpty())
            s += QStringLiteral(" DEFAULT ") + row.valor_padrao;
        if (row.nn)
            s += QStringLiteral(" NOT NULL");
        // Only the first auto-increment column gets a generator and trigger, kept aside and
        // written after the index statements.
        if (row.ai && !autoIncrementWritten) {
            autoIncrement = firebirdAutoIncrement(t, c);
            autoIncrementWritten = true;
        }
        if (!row.collation.isEmpty())
            s += QStringLiteral(" COLLATE ") + row.collation;
        // Column comments become separate COMMENT ON COLUMN statements, written at the very end.
        if (!row.comentario.isEmpty())
            columnComments += crlf + QStringLiteral("COMMENT ON COLUMN ") + t + u'.' + c
                + QStringLiteral("  IS ") + quoteLiteral(row.comentario, firebird) + u';' + crlf;
        s += u',' + crlf;
        // Unique keys and indexes are separate statements after the table, named UK_ or INDX_
        // followed by the table and column.
        if (row.uk)
            keys += QStringLiteral("CREATE UNIQUE INDEX UK_") + t + u'_' + c
                + QStringLiteral(" ON ") + t + QStringLiteral(" (") + c + QStringLiteral(");")
                + crlf;
        if (row.indx)
            keys += QStringLiteral("CREATE INDEX INDX_") + t + u'_' + c + QStringLiteral(" ON ") + t
                + QStringLiteral(" (") + c + QStringLiteral(");") + crlf;
        if (row.pk)
            primaryKey += c + u',';
    }
    if (!primaryKey.isEmpty()) {
        primaryKey.chop(1);
        s += QStringLiteral("  PRIMARY KEY(") + primaryKey + u')' + crlf + u')';
    } else {
        // Without a primary key, the index text loses its final line end, and the last column line
        // loses its comma, CR and LF.
        chopFinalLineEnd(keys);
        s.chop(3);
        s += crlf + u')';
    }
    // The semicolon ends CREATE TABLE; the index statements, the generator block, the table
    // comment and the column comments follow in that order.
    s += u';' + keys + autoIncrement;
    if (!table.comment.trimmed().isEmpty())
        s += crlf + crlf + QStringLiteral("COMMENT ON TABLE ") + t + QStringLiteral("  IS ")
            + quoteLiteral(table.comment, firebird) + u';';
    if (!columnComments.trimmed().isEmpty())
        s += crlf + columnComments;
    return s;
}

QString MontaScriptTabelaSQLite(
    const DesignTable &table, const QList<DesignRow> &rows, const ScriptHeader &header)
{
    // SQLite names are bracketed unless they hold "]".
    const QString tableName = sqliteName(table.name);
    QString s = commentHeader(header) + QStringLiteral("CREATE TABLE ") + tableName
        + QStringLiteral(" (") + crlf;
    QString indexes;
    // PRIMARY KEY is written as a column constraint here, so only the first primary-key row is
    // marked; AUTOINCREMENT likewise goes on the first auto-increment row only.
    bool primaryKeyWritten = false;
    bool autoIncrementWritten = false;
    for (const DesignRow &row : rows) {
        const QString column = sqliteName(row.campo);
        s += QStringLiteral("  ") + column + u' ' + row.tipo;
        // Size 10 with scale 2 gives "(10,2)", size 10 alone gives "(10)", and an empty or "0"
        // size writes nothing.
        if (usable(row.tamanho) && usable(row.decimal))
            s += u'(' + row.tamanho + u',' + row.decimal + u')';
        else if (usable(row.tamanho))
            s += u'(' + row.tamanho + u')';
        if (row.pk && !primaryKeyWritten) {
            s += QStringLiteral(" PRIMARY KEY");
            primaryKeyWritten = true;
        }
        if (row.ai && !autoIncrementWritten) {
            s += QStringLiteral(" AUTOINCREMENT");
            autoIncrementWritten = true;
        }
        if (row.nn)
            s += QStringLiteral(" NOT NULL");
        if (!row.valor_padrao.isEmpty())
            s += QStringLiteral(" DEFAULT ") + row.valor_padrao;
        if (!row.collation.isEmpty())
            s += QStringLiteral(" COLLATE ") + row.collation;
        s += u',' + crlf;
        const QString indexEnd = QStringLiteral(" ON ") + tableName + QStringLiteral(" (") + column
            + QStringLiteral(");") + crlf;
        if (row.uk)
            indexes += QStringLiteral("CREATE UNIQUE INDEX ")
                + sqliteName(QStringLiteral("uk_") + table.name + u'_' + row.campo) + indexEnd;
        if (row.indx)
            indexes += QStringLiteral("CREATE INDEX ")
                + sqliteName(QStringLiteral("indx_") + table.name + u'_' + row.campo) + indexEnd;
    }
    // The last column line always loses its comma, CR and LF; the index statements follow after a
    // blank line, with no final line end.
    chopFinalLineEnd(indexes);
    s.chop(3);
    s += crlf + QStringLiteral(");") + crlf;
    if (!indexes.isEmpty())
        s += crlf + indexes;
    return s;
}

QString MontaScriptTabelaPostgreSQL()
{
    return QString();
}
