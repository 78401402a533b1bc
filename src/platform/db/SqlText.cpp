/*
 * Builds quoted names and literals for each engine family, and reads SQL text locally without a
 * server. quoted() doubles the quote character and backs identifier quoting, while quoteLiteral()
 * doubles single quotes and, in Escape mode on mysql and postgresql, backslashes. leadingWords()
 * returns a statement's first words in upper case, past blanks and comments. SqlTokens splits a
 * whole statement into tokens that isPlainReadIn() checks against two word lists, and
 * isPlainRead() accepts a statement only when it passes under both backslash modes.
 */
#include "SqlText.h"

#include "Connection.h"

namespace {

// Doubles each quote character inside so the server reads it as one: with a backtick, a`b becomes
// `a``b`. Backslashes and every other character pass unchanged.
QString quoted(const QString &text, QChar quote)
{
    QString result;
    result.reserve(text.size() + 2);
    result.append(quote);
    for (const QChar c : text) {
        if (c == quote)
            result.append(quote);
        result.append(c);
    }
    result.append(quote);
    return result;
}

} // namespace

// Backticks for the mysql family and double quotes for every other family; the server's sql_mode
// is not consulted.
QString quoteIdentifier(const QString &name, const QString &engineFamily)
{
    return quoted(name, engineFamily == u"mysql" ? QChar(u'`') : QChar(u'"'));
}

// An empty schema leaves the quoted name alone; otherwise each part is quoted on its own and
// joined by a dot. Schema s and name t give `s`.`t` on mysql and "s"."t" elsewhere.
QString quoteQualifiedName(const QString &schema, const QString &name, const QString &engineFamily)
{
    const QString quotedName = quoteIdentifier(name, engineFamily);
    return schema.isEmpty() ? quotedName
                            : quoteIdentifier(schema, engineFamily) + u'.' + quotedName;
}

// Each single quote is doubled. A backslash is doubled only for mysql and postgresql in Escape
// mode, so a\b gives 'a\\b' there, and 'a\b' in Ordinary mode or on other engines; all other
// characters are copied as they are.
QString quoteLiteral(const QString &text, const QString &engineFamily, BackslashMode mode)
{
    QString result;
    result.reserve(text.size() + 2);
    result.append(u'\'');
    // PostgreSQL reads backslashes as escapes too when standard_conforming_strings is off.
    const bool backslashEscapes = (engineFamily == u"mysql" || engineFamily == u"postgresql")
        && mode == BackslashMode::Escape;
    for (const QChar c : text) {
        if (c == u'\'' || (backslashEscapes && c == u'\\'))
            result.append(c);
        result.append(c);
    }
    result.append(u'\'');
    return result;
}

// Without a connection, postgresql assumes Ordinary and every other family Escape; Escape changes
// nothing outside mysql and postgresql.
QString quoteLiteral(const QString &text, const QString &engineFamily)
{
    // PostgreSQL's default (standard_conforming_strings on) reads backslashes as themselves.
    return quoteLiteral(text, engineFamily,
        engineFamily == u"postgresql" ? BackslashMode::Ordinary : BackslashMode::Escape);
}

QString quoteLiteral(const Connection &connection, const QString &text)
{
    // Uses the connection's own backslash mode instead of the family default of the overload
    // above.
    return quoteLiteral(text, connection.engineFamily(), connection.backslashMode());
}

// Returns at most count upper-cased words and stops at the first character that is neither blank,
// comment nor word character, so a quote, bracket or operator ends the list early. Blank or
// comment-only text gives an empty list.
QStringList leadingWords(QStringView sql, int count)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n && words.size() < count) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'#'
            || (c == u'-' && sql.mid(i, 3).startsWith(u"--")
                && (i + 2 >= n || sql[i + 2].isSpace()))) {
            // A # or a -- followed by a blank or the end of the text runs to the end of the line;
            // --x is no comment, and its first dash ends the list.
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const QStringView rest = sql.mid(i + 2);
            const bool executable = rest.startsWith(u'!') || rest.startsWith(u"M!");
            if (executable) {
                // The version digits say which servers run the text: ours reads it as they do.
                i += rest.startsWith(u'!') ? 3 : 4;
                while (i < n && sql[i].isDigit())
                    ++i;
            } else {
                const qsizetype end = sql.indexOf(u"*/", i + 2);
                // An unclosed ordinary comment swallows the rest of the text.
                i = end < 0 ? n : end + 2;
            }
        } else if (c == u'*' && i + 1 < n && sql[i + 1] == u'/') {
            i += 2; // the end of an executable comment read above
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            words.append(sql.mid(start, i - start).toString().toUpper());
        } else {
            break;
        }
    }
    return words;
}

namespace {

// One piece of a statement as the server reads it.
struct SqlToken
{
    enum class Kind { Word, QuotedName, Text, Variable, Symbol, Broken, End };
    Kind kind = Kind::End;
    QString text; // a word, a quoted name or a text upper-cased, without its quotes; a symbol's
                  // characters
};

// Reads a statement piece by piece, skipping blanks and comments and reading an executable
// comment's text as part of the statement.
class SqlTokens
{
public:
    SqlTokens(QStringView sql, BackslashMode mode)
        : m_sql(sql)
        , m_mode(mode)
    {
    }

    // Each call skips blanks and comments, then reads one token at m_at. Example: SELECT
    // @@SESSION.sql_mode := 'x' gives Word SELECT, Variable, Symbol :=, Text X, then End.
    SqlToken next()
    {
        if (!skipBlanks())
            return { SqlToken::Kind::Broken, {} };
        if (m_at >= m_sql.size())
            return {};
        const QChar c = m_sql[m_at];
        if (isWordChar(c)) {
            const qsizetype start = m_at;
            while (m_at < m_sql.size() && isWordChar(m_sql[m_at]))
                ++m_at;
            return { SqlToken::Kind::Word, m_sql.mid(start, m_at - start).toString().toUpper() };
        }
        if (c == u'`' || c == u'\'' || c == u'"') {
            const qsizetype start = m_at;
            // The token keeps the inner characters as written, doubled or escaped quotes included,
            // upper-cased, without the outer quotes.
            if (!skipQuoted(c))
                return { SqlToken::Kind::Broken, {} };
            return { c == u'`' ? SqlToken::Kind::QuotedName : SqlToken::Kind::Text,
                m_sql.mid(start + 1, m_at - start - 2).toString().toUpper() };
        }
        if (c == u'@') {
            // Any run of @ followed by a quoted name or a dotted name such as @@GLOBAL.sql_mode;
            // the Variable token carries no text.
            while (m_at < m_sql.size() && m_sql[m_at] == u'@')
                ++m_at;
            if (m_at < m_sql.size()
                && (m_sql[m_at] == u'`' || m_sql[m_at] == u'\'' || m_sql[m_at] == u'"')) {
                if (!skipQuoted(m_sql[m_at]))
                    return { SqlToken::Kind::Broken, {} };
            } else {
                while (m_at < m_sql.size() && (isWordChar(m_sql[m_at]) || m_sql[m_at] == u'.'))
                    ++m_at;
            }
            return { SqlToken::Kind::Variable, {} };
        }
        // := is kept as one symbol so that an assignment to a user variable can be recognised.
        if (c == u':' && m_at + 1 < m_sql.size() && m_sql[m_at + 1] == u'=') {
            m_at += 2;
            return { SqlToken::Kind::Symbol, QStringLiteral(":=") };
        }
        // Any other character, such as a dot, bracket, semicolon or lone asterisk, becomes a
        // one-character symbol.
        ++m_at;
        return { SqlToken::Kind::Symbol, QString(c) };
    }

private:
    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

    // False when a comment is left open.
    bool skipBlanks()
    {
        const qsizetype n = m_sql.size();
        while (m_at < n) {
            const QChar c = m_sql[m_at];
            const QStringView rest = m_sql.mid(m_at);
            if (c.isSpace()) {
                ++m_at;
            } else if (c == u'#'
                || (rest.startsWith(u"--") && (rest.size() == 2 || rest[2].isSpace()))) {
                while (m_at < n && m_sql[m_at] != u'\n')
                    ++m_at;
            } else if (rest.startsWith(u"/*!") || rest.startsWith(u"/*M!")) {
                m_at += rest.startsWith(u"/*!") ? 3 : 4;
                while (m_at < n && m_sql[m_at].isDigit())
                    ++m_at;
                ++m_executable;
            } else if (rest.startsWith(u"/*")) {
                const qsizetype end = m_sql.indexOf(u"*/", m_at + 2);
                if (end < 0)
                    return false;
                m_at = end + 2;
            } else if (m_executable > 0 && rest.startsWith(u"*/")) {
                m_at += 2;
                --m_executable;
            } else {
                break;
            }
        }
        return m_at < n || m_executable == 0;
    }

    // From an opening quote past its closing one; false when the text is left open.
    bool skipQuoted(QChar quote)
    {
        const qsizetype n = m_sql.size();
        ++m_at;
        while (m_at < n) {
            const QChar c = m_sql[m_at];
            // A backslash skips the next character only inside ' or " quotes in Escape mode; a
            // backslash as the last character steps past the end and leaves the text open.
            if (c == u'\\' && quote != u'`' && m_mode == BackslashMode::Escape) {
                m_at += 2;
            } else if (c == quote) {
                // A doubled quote stands for one quote and does not close the text.
                if (m_at + 1 < n && m_sql[m_at + 1] == quote) {
                    m_at += 2;
                } else {
                    ++m_at;
                    return true;
                }
            } else {
                ++m_at;
            }
        }
        return false;
    }

    QStringView m_sql;
    BackslashMode m_mode;
    qsizetype m_at = 0;
    int m_executable = 0; // executable comments open around the text being read
};

bool isOneOf(const QString &word, std::initializer_list<const char16_t *> words)
{
    // Exact, case-sensitive comparison; callers pass upper-cased token text.
    for (const char16_t *candidate : words) {
        if (word == QStringView(candidate))
            return true;
    }
    return false;
}

// Words that may stand before a bracket without calling anything: what follows is a list, a
// subquery, a window or an expression.
bool opensBracketWithoutCall(const QString &word)
{
    // Consulted only for a word directly before an opening bracket, as in IN (1, 2) or OVER
    // (PARTITION BY a).
    return isOneOf(word,
        { u"AGAINST", u"ALL", u"AND", u"ANY", u"AS", u"BETWEEN", u"BY", u"CASE", u"COLUMNS",
            u"DISTINCT", u"DIV", u"ELSE", u"ESCAPE", u"EXCEPT", u"EXISTS", u"FROM", u"GROUP",
            u"HAVING", u"IN", u"INDEX", u"INTERSECT", u"IS", u"JOIN", u"KEY", u"LATERAL", u"LIKE",
            u"LIMIT", u"NOT", u"OF", u"OFFSET", u"ON", u"OR", u"OVER", u"PARTITION", u"PATH",
            u"RANGE", u"REGEXP", u"RLIKE", u"ROW", u"ROWS", u"SELECT", u"SOME", u"THEN", u"UNION",
            u"USING", u"VALUES", u"WHEN", u"WHERE", u"XOR" });
}

// Built-in functions that change nothing, wait for nothing and take no time of their own.
bool isHarmlessFunction(const QString &word)
{
    // A word followed by a bracket that is in neither this list nor the one above makes
    // isPlainReadIn() refuse the statement, so any unlisted or user-defined function counts as not
    // plain.
    return isOneOf(word,
        { // aggregates and windows
            u"AVG", u"BIT_AND", u"BIT_OR", u"BIT_XOR", u"COUNT", u"CUME_DIST", u"DENSE_RANK",
            u"FIRST_VALUE", u"GROUP_CONCAT", u"JSON_ARRAYAGG", u"JSON_OBJECTAGG", u"LAG",
            u"LAST_VALUE", u"LEAD", u"MAX", u"MEDIAN", u"MIN", u"NTH_VALUE", u"NTILE",
            u"PERCENT_RANK", u"PERCENTILE_CONT", u"PERCENTILE_DISC", u"RANK", u"ROW_NUMBER", u"STD",
            u"STDDEV", u"STDDEV_POP", u"STDDEV_SAMP", u"SUM", u"VAR_POP", u"VAR_SAMP", u"VARIANCE",
            // conditions and conversions
            u"BINARY", u"CAST", u"CHAR", u"COALESCE", u"CONVERT", u"DATE", u"DATETIME", u"DEC",
            u"DECIMAL", u"DEFAULT", u"DOUBLE", u"FLOAT", u"GREATEST", u"IF", u"IFNULL", u"INTERVAL",
            u"ISNULL", u"LEAST", u"NCHAR", u"NULLIF", u"NUMERIC", u"NVL", u"NVL2", u"TIME",
            u"TIMESTAMP", u"VARBINARY", u"VARCHAR", u"YEAR",
            // text
            u"ASCII", u"BIN", u"BIT_COUNT", u"BIT_LENGTH", u"CHAR_LENGTH", u"CHARACTER_LENGTH",
            u"CHARSET", u"CHR", u"COERCIBILITY", u"COLLATION", u"CONCAT", u"CONCAT_WS", u"ELT",
            u"EXPORT_SET", u"EXTRACTVALUE", u"FIELD", u"FIND_IN_SET", u"FORMAT", u"FROM_BASE64",
            u"HEX", u"INSERT", u"INSTR", u"LCASE", u"LEFT", u"LENGTH", u"LENGTHB", u"LOCATE",
            u"LOWER", u"LPAD", u"LTRIM", u"MAKE_SET", u"MATCH", u"MID", u"NATURAL_SORT_KEY", u"OCT",
            u"OCTET_LENGTH", u"ORD", u"POSITION", u"QUOTE", u"REGEXP_INSTR", u"REGEXP_LIKE",
            u"REGEXP_REPLACE", u"REGEXP_SUBSTR", u"REPEAT", u"REPLACE", u"REVERSE", u"RIGHT",
            u"RPAD", u"RTRIM", u"SFORMAT", u"SOUNDEX", u"SPACE", u"STRCMP", u"SUBSTR", u"SUBSTRING",
            u"SUBSTRING_INDEX", u"TO_BASE64", u"TRIM", u"UCASE", u"UNHEX", u"UPPER",
            u"WEIGHT_STRING",
            // numbers
            u"ABS", u"ACOS", u"ASIN", u"ATAN", u"ATAN2", u"CEIL", u"CEILING", u"CONV", u"COS",
            u"COT", u"CRC32", u"DEGREES", u"EXP", u"FLOOR", u"LN", u"LOG", u"LOG10", u"LOG2",
            u"MOD", u"PI", u"POW", u"POWER", u"RADIANS", u"RAND", u"ROUND", u"SIGN", u"SIN",
            u"SQRT", u"TAN", u"TRUNCATE",
            // dates and times
            u"ADDDATE", u"ADDTIME", u"CONVERT_TZ", u"CURDATE", u"CURRENT_DATE", u"CURRENT_TIME",
            u"CURRENT_TIMESTAMP", u"CURTIME", u"DATE_ADD", u"DATE_FORMAT", u"DATE_SUB", u"DATEDIFF",
            u"DAY", u"DAYNAME", u"DAYOFMONTH", u"DAYOFWEEK", u"DAYOFYEAR", u"EXTRACT", u"FROM_DAYS",
            u"FROM_UNIXTIME", u"GET_FORMAT", u"HOUR", u"LAST_DAY", u"LOCALTIME", u"LOCALTIMESTAMP",
            u"MAKEDATE", u"MAKETIME", u"MICROSECOND", u"MINUTE", u"MONTH", u"MONTHNAME", u"NOW",
            u"PERIOD_ADD", u"PERIOD_DIFF", u"QUARTER", u"SEC_TO_TIME", u"SECOND", u"STR_TO_DATE",
            u"SUBDATE", u"SUBTIME", u"SYSDATE", u"TIME_FORMAT", u"TIME_TO_SEC", u"TIMEDIFF",
            u"TIMESTAMPADD", u"TIMESTAMPDIFF", u"TO_DAYS", u"TO_SECONDS", u"UNIX_TIMESTAMP",
            u"UTC_DATE", u"UTC_TIME", u"UTC_TIMESTAMP", u"WEEK", u"WEEKDAY", u"WEEKOFYEAR",
            u"YEARWEEK",
            // the session and the server, as they are
            u"CONNECTION_ID", u"CURRENT_ROLE", u"CURRENT_USER", u"DATABASE", u"SCHEMA",
            u"SESSION_USER", u"SYSTEM_USER", u"USER", u"VERSION",
            // digests, addresses, identifiers
            u"COMPRESS", u"INET6_ATON", u"INET6_NTOA", u"INET_ATON", u"INET_NTOA", u"IS_IPV4",
            u"IS_IPV6", u"MD5", u"SHA", u"SHA1", u"SHA2", u"UNCOMPRESS", u"UNCOMPRESSED_LENGTH",
            u"UUID",
            // JSON
            u"JSON_ARRAY", u"JSON_ARRAY_APPEND", u"JSON_ARRAY_INSERT", u"JSON_COMPACT",
            u"JSON_CONTAINS", u"JSON_CONTAINS_PATH", u"JSON_DEPTH", u"JSON_DETAILED",
            u"JSON_EXISTS", u"JSON_EXTRACT", u"JSON_INSERT", u"JSON_KEYS", u"JSON_LENGTH",
            u"JSON_LOOSE", u"JSON_MERGE", u"JSON_MERGE_PATCH", u"JSON_MERGE_PRESERVE",
            u"JSON_OBJECT", u"JSON_PRETTY", u"JSON_QUERY", u"JSON_QUOTE", u"JSON_REMOVE",
            u"JSON_REPLACE", u"JSON_SEARCH", u"JSON_SET", u"JSON_TABLE", u"JSON_TYPE",
            u"JSON_UNQUOTE", u"JSON_VALID", u"JSON_VALUE" });
}

bool isPlainReadIn(QStringView sql, BackslashMode mode)
{
    // All tokens are read first, so an open quote or comment anywhere refuses the statement before
    // any word is judged.
    SqlTokens reader(sql, mode);
    QList<SqlToken> tokens;
    for (SqlToken token = reader.next(); token.kind != SqlToken::Kind::End; token = reader.next()) {
        if (token.kind == SqlToken::Kind::Broken)
            return false;
        tokens.append(std::move(token));
    }
    // Empty text, and text that starts with a quote, variable or symbol, is refused; the first
    // word must name one of the statement kinds below.
    if (tokens.isEmpty() || tokens.first().kind != SqlToken::Kind::Word)
        return false;
    const QString &kind = tokens.first().text;
    if (!isOneOf(kind, { u"SELECT", u"WITH", u"SHOW", u"DESCRIBE", u"DESC", u"EXPLAIN" }))
        return false;
    // Only a listing of SHOW can name a lock or a procedure without taking or running it.
    const bool listing = kind == u"SHOW";

    // Both lambdas check bounds, so looking at at - 1 on the first token or at + 1 past the last
    // simply gives false.
    const auto isSymbol = [&](qsizetype at, QStringView symbol) {
        return at >= 0 && at < tokens.size() && tokens[at].kind == SqlToken::Kind::Symbol
            && tokens[at].text == symbol;
    };
    const auto isWord = [&](qsizetype at, std::initializer_list<const char16_t *> words) {
        return at >= 0 && at < tokens.size() && tokens[at].kind == SqlToken::Kind::Word
            && isOneOf(tokens[at].text, words);
    };
    for (qsizetype at = 0; at < tokens.size(); ++at) {
        const SqlToken &token = tokens[at];
        // Trailing semicolons are allowed: SELECT 1;; passes, but SELECT 1; DO 2 is refused.
        if (isSymbol(at, u";")) {
            // A second statement after it would run too.
            for (qsizetype after = at + 1; after < tokens.size(); ++after) {
                if (!isSymbol(after, u";"))
                    return false;
            }
            return true;
        }
        if (isSymbol(at, u":="))
            return false; // sets a user variable
        if (token.kind == SqlToken::Kind::Word) {
            // Outside SHOW, these words refuse the statement wherever they stand as bare words
            // (SELECT … INTO, FOR UPDATE, LOCK IN SHARE MODE, PROCEDURE); the same word in
            // backticks is a QuotedName and is not checked here.
            if (!listing
                && isOneOf(
                    token.text, { u"INTO", u"UPDATE", u"DELETE", u"LOCK", u"SHARE", u"PROCEDURE" }))
                return false;
            if (token.text == u"VALUE" && isWord(at - 1, { u"NEXT" }))
                return false; // NEXT VALUE FOR a sequence draws from it
        }
        // seq.NEXTVAL draws from the sequence and seq.CURRVAL reads what this session drew
        // last, whether the name after the dot is quoted or not.
        if (token.kind != SqlToken::Kind::Symbol && token.kind != SqlToken::Kind::Variable
            && isSymbol(at - 1, u".") && isOneOf(token.text, { u"NEXTVAL", u"CURRVAL" }))
            return false;
        // From here on only a token directly followed by ( is judged; every other token passes.
        if (!isSymbol(at + 1, u"("))
            continue;
        switch (token.kind) {
        case SqlToken::Kind::Word:
            // Example: SELECT db.f(1) is refused at f, even when f is a listed name.
            if (isSymbol(at - 1, u"."))
                return false; // a function of a database
            // A common table's name before its column list.
            if (isWord(at - 1, { u"WITH", u"RECURSIVE" }))
                break;
            // Example: SELECT COUNT(*) FROM t passes at COUNT, while SELECT SLEEP(1) is refused
            // because SLEEP is in neither list.
            if (!opensBracketWithoutCall(token.text) && !isHarmlessFunction(token.text))
                return false;
            break;
        // `f`(1) reads as a call of f, so a quoted name before a bracket is refused without
        // looking it up.
        case SqlToken::Kind::QuotedName:
        case SqlToken::Kind::Text: // a name in double quotes under ANSI_QUOTES
            return false;
        default:
            break;
        }
    }
    // Reaching the last token without a semicolon counts as plain too.
    return true;
}

} // namespace

// Both modes must pass because no connection tells which one the server uses: in SELECT '\' ,
// SLEEP(1) #', Escape reads one text to the final quote, but Ordinary closes the text at '\' and
// refuses SLEEP(.
bool isPlainRead(QStringView sql)
{
    return isPlainReadIn(sql, BackslashMode::Escape) && isPlainReadIn(sql, BackslashMode::Ordinary);
}
