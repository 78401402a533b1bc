/*
 * Builds the Firebird script the column editor runs and turns catalogue values back into form
 * values. GeraDDLCampoFirebird picks between a new-column script (ADD, position, comment, auto
 * increment) and a changed-column script that compares each form value with the loaded original
 * and writes only the statements whose values differ. Both paths share firebirdPositionStatement
 * and firebirdAutoIncrementScript, and every name goes through quoteIdentifier with the firebird
 * dialect. firebirdTypeRules decides which controls the form enables, while firebirdColumnType and
 * firebirdDefaultValue map catalogue fields into the form.
 */
#include "FirebirdColumnSql.h"

#include "core/TextUtils.h"
#include "platform/db/SqlText.h"

namespace {

// The dialect passed to quoteIdentifier and quoteLiteral, so names and literals are quoted for
// Firebird throughout the script.
const QString firebird = QStringLiteral("firebird");

QString name(const QString &identifier)
{
    return quoteIdentifier(identifier, firebird);
}

// An exact, case-sensitive comparison with each listed name, so "varchar" matches nothing in these
// upper-case lists.
bool inList(const QString &type, std::initializer_list<const char *> list)
{
    for (const char *item : list)
        if (type == QLatin1StringView(item))
            return true;
    return false;
}

// A size or decimals value counts only when it is non-empty and not "0". So size "0" drops the
// whole parenthesised part, and decimals "0" gives "(10)" rather than "(10,0)".
bool given(const QString &number)
{
    return !number.isEmpty() && number != u"0";
}

// This is the prefix of each per-column change. Callers append the clause and its semicolon.
QString alterColumn(const QString &table, const QString &column)
{
    return QStringLiteral("ALTER TABLE ") + name(table) + QStringLiteral(" ALTER COLUMN ")
        + name(column);
}

// The literal starts on a new line after IS. The statement stops at its semicolon with no line
// break, so callers add their own crlf.
QString commentStatement(const QString &table, const QString &column, const QString &comment)
{
    return QStringLiteral("COMMENT ON COLUMN ") + name(table) + u'.' + name(column)
        + QStringLiteral(" IS ") + crlf + quoteLiteral(comment, firebird) + u';';
}

// The type of a basic column with its size, subtype, dimensions and character set.
QString basicType(const FirebirdColumnForm &form)
{
    QString type = form.type;
    // A BLOB takes a subtype and an optional segment size instead of a parenthesised size, and it
    // gets no array dimensions. Any subtype other than "TEXT", including an empty one, is written
    // as SUB_TYPE 0.
    if (form.type == u"BLOB") {
        type += form.subtype == u"TEXT" ? QStringLiteral(" SUB_TYPE 1")
                                        : QStringLiteral(" SUB_TYPE 0");
        // A segment size of nothing would not parse; without one the server takes its own.
        if (given(form.size))
            type += QStringLiteral(" SEGMENT SIZE ") + form.size;
    } else {
        // Size "10" with decimals "2" on NUMERIC gives "NUMERIC(10,2)", and size "20" with empty
        // decimals gives "VARCHAR(20)". Decimals without a size are left out.
        if (given(form.size)) {
            type += u'(' + form.size;
            if (given(form.decimals))
                type += u',' + form.decimals;
            type += u')';
        }
        // The trimmed dimensions follow the size directly: "INTEGER" with "[1:4]" gives
        // "INTEGER[1:4]".
        type += form.dimensions.trimmed();
    }
    // The charset clause ends with a line break, so any clause after it starts on its own line.
    if (!form.charset.isEmpty())
        type += QStringLiteral(" CHARACTER SET ") + form.charset + crlf;
    return type;
}

// The ADD statement ends with ";" and a blank line. After it come the position statement, the
// comment and, for non-computed columns, the auto increment. The column must exist before ALTER
// COLUMN can move or describe it.
QString newColumnScript(const QString &table, const FirebirdColumnForm &form)
{
    QString s = QStringLiteral("ALTER TABLE ") + name(table) + QStringLiteral(" ADD ") + crlf
        + name(form.name) + u' ';
    // A computed column takes only its expression. With an empty expression the ADD carries the
    // name alone, and the default, not-null and check values are not written.
    if (form.kind == FirebirdColumnKind::Computed) {
        if (!form.expression.isEmpty())
            s += QStringLiteral(" COMPUTED BY (") + form.expression + u')' + crlf;
    } else {
        // A domain column names its domain in place of a type, so size, charset and dimensions
        // apply only to a basic column.
        s += form.kind == FirebirdColumnKind::Basic ? basicType(form) : name(form.domain);
        if (!form.defaultValue.isEmpty())
            s += QStringLiteral(" DEFAULT ") + form.defaultValue + crlf;
        if (form.notNull)
            s += QStringLiteral(" NOT NULL") + crlf;
        if (!form.check.isEmpty())
            s += QStringLiteral(" CHECK(") + form.check + u')' + crlf;
    }
    // PRIMARY KEY is written for every kind, computed columns included.
    if (form.primaryKey)
        s += QStringLiteral(" PRIMARY KEY");
    // The server reads COLLATE only after the column's constraints.
    if (form.kind == FirebirdColumnKind::Basic && !form.collation.isEmpty())
        s += QStringLiteral(" COLLATE ") + form.collation + crlf;
    s += u';' + crlf + crlf;
    s += firebirdPositionStatement(table, form.name, form.first, form.after);
    if (!form.comment.isEmpty())
        s += crlf + commentStatement(table, form.name, form.comment);
    // A computed column gets no generator, trigger or procedure, even when the form has auto
    // increment enabled.
    if (form.kind != FirebirdColumnKind::Computed)
        s += firebirdAutoIncrementScript(table, form.name, form.autoIncrement);
    return s;
}

QString changedColumnScript(
    const QString &table, const FirebirdColumnForm &form, const OriginalValues &original)
{
    const auto was
        = [&original](const char *entry) { return original.value(QString::fromLatin1(entry)); };
    QString s;
    // The rename comes first, from the loaded name to the new one, so every later statement can
    // address the column as form.name.
    if (form.name != was("nome_campo")) {
        s += QStringLiteral("ALTER TABLE ") + name(table) + QStringLiteral(" ALTER ")
            + name(was("nome_campo")) + QStringLiteral(" TO ") + name(form.name) + u';' + crlf
            + crlf;
    }
    // The new position statement is compared as whole text with the loaded "posicao" entry. When
    // after names no item, the statement is empty: it then counts as a change against a non-empty
    // "posicao" but appends nothing.
    const QString position = firebirdPositionStatement(table, form.name, form.first, form.after);
    if (position != was("posicao"))
        s += position;
    // These line breaks are added whether or not a position statement was. So an otherwise
    // unchanged column yields a script of blank lines only.
    s += crlf + crlf;
    // A cleared comment still differs from the loaded one. It is written as COMMENT ON COLUMN with
    // an empty literal.
    if (form.comment != was("field_description"))
        s += crlf + commentStatement(table, form.name, form.comment) + crlf + crlf;

    // The server refuses writes to its catalogue tables; ALTER COLUMN makes the same changes.
    if (form.kind == FirebirdColumnKind::Domain && form.domain != was("dominio_name")) {
        s += alterColumn(table, form.name) + QStringLiteral(" TYPE ") + name(form.domain) + u';'
            + crlf + crlf;
    }
    if (form.kind != FirebirdColumnKind::Computed) {
        // The loaded flag reads as not null only when it is "1"; any other text, empty included,
        // reads as nullable. For example, loaded "1" with the box unticked gives DROP NOT NULL.
        const bool wasNotNull = was("field_not_null_constraint") == u"1";
        if (form.notNull != wasNotNull) {
            s += alterColumn(table, form.name)
                + (form.notNull ? QStringLiteral(" SET NOT NULL;")
                                : QStringLiteral(" DROP NOT NULL;"))
                + crlf + crlf;
        }
        // An emptied default becomes DROP DEFAULT rather than a SET DEFAULT with no value after
        // it.
        if (form.defaultValue != was("field_default_value")) {
            s += alterColumn(table, form.name)
                + (form.defaultValue.isEmpty()
                        ? QStringLiteral(" DROP DEFAULT;")
                        : QStringLiteral(" SET DEFAULT ") + form.defaultValue + u';')
                + crlf + crlf;
        }
        // Nothing here is compared with the original: whenever auto increment is enabled, its
        // statements are appended.
        s += firebirdAutoIncrementScript(table, form.name, form.autoIncrement);
    }
    return s;
}

} // namespace

// The list order is the order the type list shows. firebirdTypeRules and firebirdColumnType use
// these same upper-case spellings.
QStringList firebirdColumnTypes()
{
    return { QStringLiteral("SMALLINT"), QStringLiteral("INTEGER"), QStringLiteral("BIGINT"),
        QStringLiteral("NUMERIC"), QStringLiteral("DECIMAL"), QStringLiteral("FLOAT"),
        QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DATE"), QStringLiteral("TIME"),
        QStringLiteral("TIMESTAMP"), QStringLiteral("CHAR"), QStringLiteral("VARCHAR"),
        QStringLiteral("BLOB"), QStringLiteral("BOOLEAN") };
}

FirebirdTypeRules firebirdTypeRules(const QString &type, const QString &subtype)
{
    FirebirdTypeRules rules;
    rules.autoIncrement = inList(type, { "SMALLINT", "INTEGER", "BIGINT", "NUMERIC", "DECIMAL" });
    rules.subtype = type == u"BLOB";
    if (inList(type, { "CHAR", "VARCHAR", "BLOB" })) {
        rules.charset = true;
        rules.collation = true;
        // For a BLOB the subtype decides the charset: only "BINARY" disables it, while "TEXT" or
        // an empty subtype keeps it. Collation is never enabled for a BLOB.
        if (type == u"BLOB") {
            rules.collation = false;
            rules.charset = subtype != u"BINARY";
        }
    }
    // For a BLOB the size is the segment size; for NUMERIC and DECIMAL it is the precision.
    rules.size = inList(type, { "CHAR", "DECIMAL", "NUMERIC", "VARCHAR", "BLOB" });
    rules.decimals = inList(type, { "NUMERIC", "DECIMAL" });
    return rules;
}

// With first, the position is 1. Otherwise it is the number before the item's first '-' plus 2, so
// after "3-NAME" gives POSITION 5. An item with no numeric prefix, such as "NAME" or an empty
// string, fails toInt and yields an empty string.
QString firebirdPositionStatement(
    const QString &table, const QString &column, bool first, const QString &after)
{
    int position = 1;
    if (!first) {
        bool number = false;
        position = after.section(u'-', 0, 0).toInt(&number) + 2;
        if (!number)
            return QString();
    }
    return alterColumn(table, column) + crlf + QStringLiteral(" POSITION ")
        + QString::number(position) + u';';
}

QString firebirdAutoIncrementScript(
    const QString &table, const QString &column, const FirebirdAutoIncrement &autoIncrement)
{
    // Returns nothing at all, not even line breaks, so callers can append the result without
    // checking.
    if (!autoIncrement.enabled)
        return QString();
    QString a = crlf + crlf;
    // The trigger and procedure use the existing generator unless a new one is created. In that
    // case the new generator's name replaces it below.
    QString generator = autoIncrement.existingGenerator;
    if (autoIncrement.newGenerator) {
        a += QStringLiteral("CREATE GENERATOR ") + name(autoIncrement.newGeneratorName) + u';'
            + crlf + crlf;
        // An initial value of zero or less writes no SET GENERATOR, leaving the value that CREATE
        // GENERATOR gives.
        if (autoIncrement.initialValue > 0) {
            a += QStringLiteral("SET GENERATOR ") + name(autoIncrement.newGeneratorName)
                + QStringLiteral(" TO ") + QString::number(autoIncrement.initialValue) + u';' + crlf
                + crlf;
        }
        generator = autoIncrement.newGeneratorName;
    }
    const QString g = name(generator);
    const QString field = QStringLiteral("NEW.") + name(column);
    const auto lines = [&a](const QStringList &text) {
        for (const QString &line : text)
            a += line + crlf;
    };
    // SET TERM switches the terminator to !!, so the semicolons inside the body do not end CREATE
    // TRIGGER; the last line switches it back. A NULL value is filled from GEN_ID(g, 1). A given
    // value is compared with the generator read by GEN_ID(g, 0), and if it is larger the generator
    // is advanced by the difference. For example, with the generator at 10 and 15 inserted,
    // GEN_ID(g, 5) moves it to 15.
    if (autoIncrement.trigger) {
        lines({ QStringLiteral("SET TERM !! ;"),
            QStringLiteral("CREATE TRIGGER ") + name(autoIncrement.triggerName)
                + QStringLiteral(" FOR ") + name(table),
            QStringLiteral("ACTIVE BEFORE INSERT POSITION 0 "), QStringLiteral("AS "),
            QStringLiteral("DECLARE VARIABLE V_TEMP DECIMAL(18,0);"), QStringLiteral("BEGIN "),
            QStringLiteral("  IF (") + field + QStringLiteral(" IS NULL) THEN "),
            QStringLiteral("    ") + field + QStringLiteral(" = GEN_ID(") + g
                + QStringLiteral(", 1);"),
            QStringLiteral("  ELSE "), QStringLiteral("  BEGIN "),
            QStringLiteral("    V_TEMP = GEN_ID(") + g + QStringLiteral(", 0);"),
            QStringLiteral("    IF (V_TEMP < ") + field + QStringLiteral(") THEN "),
            QStringLiteral("      V_TEMP = GEN_ID(") + g + QStringLiteral(", ") + field
                + QStringLiteral(" - V_TEMP);"),
            QStringLiteral("  END"), QStringLiteral("END!!"), QStringLiteral("SET TERM ; !!") });
        a += crlf;
    }
    // The procedure uses the same terminator switch. It returns the generator stepped by 1 as
    // NEW_VALUE.
    if (autoIncrement.procedure) {
        lines({ QStringLiteral("SET TERM !! ;"),
            QStringLiteral("CREATE PROCEDURE ") + name(autoIncrement.procedureName),
            QStringLiteral("RETURNS (NEW_VALUE INTEGER) "), QStringLiteral("AS "),
            QStringLiteral("BEGIN "),
            QStringLiteral("  NEW_VALUE = GEN_ID(") + g + QStringLiteral(", 1);"),
            QStringLiteral("END!!"), QStringLiteral("SET TERM ; !!") });
    }
    return a;
}

// Only dispatches: original is read only for a changed column.
QString GeraDDLCampoFirebird(const QString &table, bool newColumn, const FirebirdColumnForm &form,
    const OriginalValues &original)
{
    return newColumn ? newColumnScript(table, form) : changedColumnScript(table, form, original);
}

// Maps the catalogue's numeric field type and its companion values onto the form's fields. A code
// the switch does not list leaves every field empty.
FirebirdColumnType firebirdColumnType(
    int fieldType, int subType, int characterLength, int precision, int scale, int segmentLength)
{
    FirebirdColumnType column;
    switch (fieldType) {
    case 7:
    case 8:
    case 16:
        // Exact numbers are kept in the integer types with a subtype (or, from old
        // databases, only a scale).
        if (subType == 1 || subType == 2 || scale < 0) {
            // Subtype 2 gives DECIMAL; subtype 1, or a negative scale alone, gives NUMERIC. The
            // decimals are the negated scale, so precision 10 with scale -2 gives "10" and "2".
            column.type = subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
            column.size = QString::number(precision);
            column.decimals = QString::number(-scale);
        } else {
            column.type = fieldType == 7 ? QStringLiteral("SMALLINT")
                : fieldType == 8         ? QStringLiteral("INTEGER")
                                         : QStringLiteral("BIGINT");
        }
        break;
    case 10:
        column.type = QStringLiteral("FLOAT");
        break;
    case 27:
        column.type = QStringLiteral("DOUBLE PRECISION");
        break;
    case 12:
        column.type = QStringLiteral("DATE");
        break;
    case 13:
        column.type = QStringLiteral("TIME");
        break;
    case 35:
        column.type = QStringLiteral("TIMESTAMP");
        break;
    case 14:
        column.type = QStringLiteral("CHAR");
        column.size = QString::number(characterLength);
        break;
    case 37:
        column.type = QStringLiteral("VARCHAR");
        column.size = QString::number(characterLength);
        break;
    // Subtype 1 reads as TEXT and every other subtype as BINARY. A segment length of zero or less
    // leaves size empty, which basicType then leaves out.
    case 261:
        column.type = QStringLiteral("BLOB");
        column.subtype = subType == 1 ? QStringLiteral("TEXT") : QStringLiteral("BINARY");
        column.size = segmentLength > 0 ? QString::number(segmentLength) : QString();
        break;
    case 23:
        column.type = QStringLiteral("BOOLEAN");
        break;
    default:
        break;
    }
    return column;
}

QString firebirdDefaultValue(const QString &defaultSource)
{
    // DEFAULT is stripped only when it is the whole text or is followed by whitespace, so a text
    // such as "DEFAULTS" is kept as it stands. For example, "  default 'x' " gives "'x'", and
    // "DEFAULT" alone gives an empty string.
    const QString text = defaultSource.trimmed();
    if (text.startsWith(QLatin1StringView("DEFAULT"), Qt::CaseInsensitive)
        && (text.size() == 7 || text[7].isSpace()))
        return text.mid(7).trimmed();
    return text;
}
