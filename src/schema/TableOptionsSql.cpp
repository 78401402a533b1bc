/*
 * Builds the statements of the table options dialog and reads from server text what its loader
 * needs. The ALTER TABLE generator compares each form field with the entry loaded under the
 * matching key and appends one clause per difference. The caller therefore has to load the
 * originals with parseCreateOptions and mergeTableOptions before the form is edited. The MySQL
 * generator writes the numbers as typed, and checkNumericOptions tests those same changed numbers.
 * The scanners at the top walk CREATE TABLE text and skip quoted runs, so a name or comment
 * holding '(' or an option word never steers the parse.
 */
#include "TableOptionsSql.h"

#include "platform/db/Connection.h"
#include "platform/db/Result.h"

#include <algorithm>

namespace {

// Each clause starts a new line indented by two blanks. The generator appends a comma after every
// clause and removes the last comma at the end.
const QString clauseStart = QStringLiteral("\r\n  ");

// Where the quoted text that opens at `at` ends (the index after its closing quote). Quotes
// inside are doubled or, in a string, escaped by a backslash.
qsizetype afterQuoted(const QString &text, qsizetype at)
{
    // The opening character decides which quote closes the run, and backticks take no backslash
    // escapes.
    const QChar quote = text[at];
    qsizetype i = at + 1;
    while (i < text.size()) {
        // A backslash skips the character after it, so in 'it\'s' the escaped quote does not end
        // the string.
        if (quote != u'`' && text[i] == u'\\') {
            i += 2;
            continue;
        }
        if (text[i] == quote) {
            // A doubled quote stands for one quote of the text. In 'a''b' starting at 0, index 2
            // jumps to 4 and the run ends at index 6.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unterminated quote runs to the end of the text, so every caller's scan stops there.
    return text.size();
}

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"' || c == u'`';
}

// The index after the parenthesis that closes the one at `open`, outside quotes.
qsizetype afterClosing(const QString &text, qsizetype open)
{
    // Depth starts at 0 and the parenthesis at `open` raises it to 1. Nested pairs raise and lower
    // it, and the pair ends only when depth returns to 0.
    int depth = 0;
    qsizetype i = open;
    while (i < text.size()) {
        const QChar c = text[i];
        // Parentheses inside a quoted run, such as a comment 'a (b', are skipped along with the
        // whole run.
        if (isQuote(c)) {
            i = afterQuoted(text, i);
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0)
            return i + 1;
        ++i;
    }
    // An unclosed parenthesis gives the text's length.
    return text.size();
}

bool startsOptionAt(const QString &text, qsizetype at, QLatin1StringView option)
{
    // The option must start a word. In 'XINSERT_METHOD=' the letter before it rejects the match,
    // so a longer name that ends in the option's text is not taken.
    if (at > 0 && (text[at - 1].isLetterOrNumber() || text[at - 1] == u'_'))
        return false;
    // The option is matched without regard to case.
    return QStringView(text).sliced(at).startsWith(option, Qt::CaseInsensitive);
}

} // namespace

CollationTable readCollationTable(Session &session)
{
    const ResultSet result
        = session.query(QStringLiteral("SELECT COLLATION_NAME, CHARACTER_SET_NAME, IS_DEFAULT "
                                       "FROM information_schema.COLLATIONS"));
    CollationTable table;
    for (const Row &row : result.rows) {
        // A collation listed twice keeps the values of its last row. IS_DEFAULT counts as true
        // only for 'Yes' in any case.
        table.insert(row.value(0).toString(),
            { row.value(1).toString(),
                row.value(2).toString().compare(u"Yes", Qt::CaseInsensitive) == 0 });
    }
    return table;
}

QString GeraDDLOpcoesTabelaMySQL(const QString &schema, const QString &table,
    const MySqlTableOptions &form, const OriginalValues &original, BackslashMode backslashMode,
    const CollationTable &collations)
{
    // The head is kept apart so that an untouched form can be recognised by comparing the result
    // with it.
    const QString head = QStringLiteral("ALTER TABLE ") + quoteQualifiedName(schema, table);
    QString s = head;
    const auto clause = [&s](const QString &text) { s += clauseStart + text + u','; };
    // A field counts as changed when its text differs exactly from the entry loaded under the
    // given key.
    const auto changed = [&original](const QString &value, const char *entry) {
        return value != original.value(QString::fromLatin1(entry));
    };

    if (changed(form.name, "name"))
        clause(QStringLiteral("RENAME TO ") + quoteQualifiedName(schema, form.name));
    if (changed(form.comment, "comment"))
        clause(QStringLiteral("COMMENT=")
            + quoteLiteral(form.comment, QStringLiteral("mysql"), backslashMode));
    if (changed(form.collation, "collation"))
        clause(QStringLiteral("COLLATE=")
            + quoteLiteral(form.collation, QStringLiteral("mysql"), backslashMode));
    // Ticking convert writes the conversion every time, whether or not the collation changed. If
    // the table lists utf8mb4_bin as a non-default collation of utf8mb4, the clause reads 'CONVERT
    // TO CHARSET utf8mb4 COLLATE utf8mb4_bin'. For a default collation, only the charset is named.
    if (form.convert) {
        const auto known = collations.constFind(form.collation);
        if (known != collations.constEnd() && !known->charset.isEmpty()) {
            QString convert = QStringLiteral("CONVERT TO CHARSET ") + known->charset;
            if (!known->isDefault)
                convert += QStringLiteral(" COLLATE ") + form.collation;
            clause(convert);
        }
    }
    // The engine and the row format go in unquoted, exactly as typed.
    if (changed(form.engine, "engine"))
        clause(QStringLiteral("ENGINE=") + form.engine);
    if (changed(form.rowFormat, "row_format"))
        clause(QStringLiteral("ROW_FORMAT=") + form.rowFormat);
    // The original checksum is on only when it was stored as '1', so any other stored text counts
    // as off.
    const bool wasChecksum = original.value(QStringLiteral("checksum")) == u"1";
    if (!wasChecksum && form.checksum)
        clause(QStringLiteral("CHECKSUM=1"));
    else if (wasChecksum && !form.checksum)
        clause(QStringLiteral("CHECKSUM=0"));
    // These numbers go in unquoted as typed; checkNumericOptions vets the same changed values.
    if (changed(form.autoIncrement, "auto_increment"))
        clause(QStringLiteral("AUTO_INCREMENT=") + form.autoIncrement);
    if (changed(form.avgRowLength, "avg_row_length"))
        clause(QStringLiteral("AVG_ROW_LENGTH=") + form.avgRowLength);
    if (changed(form.maxRows, "max_rows"))
        clause(QStringLiteral("MAX_ROWS=") + form.maxRows);
    // Another engine takes neither option: leaving MERGE drops them with it.
    if (form.engine == u"MERGE") {
        if (changed(form.unionTables, "union"))
            clause(QStringLiteral("UNION=(") + form.unionTables + u')');
        if (changed(form.insertMethod, "insert_method"))
            clause(QStringLiteral("INSERT_METHOD=") + form.insertMethod);
    }

    // With no clause appended the result is empty. Otherwise the trailing comma is removed and ';'
    // ends the statement: changing only the engine gives 'ALTER TABLE <table>\r\n
    // ENGINE=InnoDB;'.
    if (s == head)
        return QString();
    s.chop(1);
    return s + u';';
}

NumericOptionProblem checkNumericOptions(
    const MySqlTableOptions &form, const OriginalValues &original)
{
    struct Option
    {
        const QString &value;
        const char *entry;
        const char *name;
        quint64 largest;
    };
    // Each entry refers to the form's string. The first failing option in this order is the one
    // reported.
    const Option options[] = {
        { form.autoIncrement, "auto_increment", "AUTO_INCREMENT", ~quint64(0) },
        { form.avgRowLength, "avg_row_length", "AVG_ROW_LENGTH", 4294967295ULL },
        { form.maxRows, "max_rows", "MAX_ROWS", ~quint64(0) },
    };
    for (const Option &option : options) {
        // Unchanged values are never written, so they are not checked even when they hold bad
        // text.
        if (option.value == original.value(QString::fromLatin1(option.entry)))
            continue;
        // Only ASCII digits pass, so empty text, a sign, blanks or a decimal point all fail here.
        const bool digits = !option.value.isEmpty()
            && std::all_of(option.value.cbegin(), option.value.cend(),
                [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool inRange = false;
        // The conversion flag catches values above 18446744073709551615, and the limit catches
        // narrower ranges. For AVG_ROW_LENGTH, '4294967296' passes both earlier tests, fails on
        // the limit, and reports 'AVG_ROW_LENGTH' with '4294967295'.
        const quint64 number = option.value.toULongLong(&inRange);
        if (!digits || !inRange || number > option.largest)
            return { QString::fromLatin1(option.name), QString::number(option.largest) };
    }
    // An empty name means every changed number is good.
    return {};
}

QString GeraDDLOpcoesTabelaFirebird(
    const QString &table, const QString &comment, const OriginalValues &original)
{
    // The result is empty only when the comment is empty and also unchanged. A non-empty comment
    // is written even when it equals the loaded one.
    if (comment == original.value(QStringLiteral("comment")) && comment.isEmpty())
        return QString();
    const QString firebird = QStringLiteral("firebird");
    return QStringLiteral("COMMENT ON TABLE ") + quoteIdentifier(table, firebird)
        + QStringLiteral(" IS ") + quoteLiteral(comment, firebird) + QStringLiteral(";\r\n");
}

QString GeraDDLOpcoesTabelaSQLite(
    const QString &table, const QString &name, const OriginalValues &original)
{
    // SQLite gets only a rename here, so an unchanged name gives empty text.
    if (name == original.value(QStringLiteral("name")))
        return QString();
    const QString sqlite = QStringLiteral("sqlite");
    return QStringLiteral("ALTER TABLE ") + quoteIdentifier(table, sqlite)
        + QStringLiteral("  RENAME TO ") + quoteIdentifier(name, sqlite) + QStringLiteral(";\r\n");
}

OriginalValues parseCreateOptions(const QString &createOptions)
{
    OriginalValues values;
    // Blanks separate entries, and empty pieces are dropped. A piece with no '=' or beginning with
    // '=' is skipped. Only the first '=' splits, so 'a=b=c' stores 'b=c' under 'a'.
    for (const QString &option : createOptions.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = option.indexOf(u'=');
        if (equals > 0)
            values.insert(option.left(equals), option.mid(equals + 1));
    }
    return values;
}

QString listedEngine(const QString &engine)
{
    // The comparison ignores case, so 'MRG_MYISAM' also becomes 'MERGE'. The generator checks the
    // engine against 'MERGE' exactly.
    return engine.compare(u"MRG_MyISAM", Qt::CaseInsensitive) == 0 ? QStringLiteral("MERGE")
                                                                   : engine;
}

MergeTableOptions mergeTableOptions(const QString &createTable)
{
    MergeTableOptions options;
    qsizetype columns = 0;
    // The first '(' outside quotes opens the column list, and a quoted table name holding '(' is
    // stepped over.
    while (columns < createTable.size() && createTable[columns] != u'(') {
        if (isQuote(createTable[columns]))
            columns = afterQuoted(createTable, columns);
        else
            ++columns;
    }
    // Without a column list the defaults stand: insert method 'NO' and no union.
    if (columns >= createTable.size())
        return options;
    // The table options follow the column list; a comment among them may hold any text.
    qsizetype i = afterClosing(createTable, columns);
    while (i < createTable.size()) {
        const QChar c = createTable[i];
        if (isQuote(c)) {
            i = afterQuoted(createTable, i);
            continue;
        }
        if (startsOptionAt(createTable, i, QLatin1StringView("INSERT_METHOD="))) {
            // 14 is the length of 'INSERT_METHOD='. The value is the run of letters that follows,
            // upper-cased, so 'insert_method=last' gives 'LAST'.
            i += 14;
            const qsizetype start = i;
            while (i < createTable.size() && createTable[i].isLetter())
                ++i;
            options.insertMethod = createTable.mid(start, i - start).toUpper();
            continue;
        }
        if (startsOptionAt(createTable, i, QLatin1StringView("UNION=("))) {
            // 'UNION=' has 6 characters, so `open` is the '('. For 'UNION=(t1,t2)' at index 0,
            // afterClosing returns 13 and mid(7, 5) gives 't1,t2', without either parenthesis.
            const qsizetype open = i + 6;
            i = afterClosing(createTable, open);
            options.unionTables = createTable.mid(open + 1, i - open - 2);
            continue;
        }
        ++i;
    }
    return options;
}
