#include "CreateTableParser.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// A name as SHOW CREATE TABLE writes it: in backticks (the default), in double quotes
// (ANSI_QUOTES) or bare (sql_quote_show_create off). The closing quote is doubled inside.
#define NAME_PATTERN R"((?:`(?:[^`\n]|``)*`|"(?:[^"\n]|"")*"|[^\s`"(),.]+))"
// A column list between its parentheses: quoted names, prefix lengths, commas, blanks and
// ASC/DESC, never a parenthesis that is not a prefix length (a name may hold one).
#define COLUMNS_PATTERN R"((?:`(?:[^`\n]|``)*`|"(?:[^"\n]|"")*"|\(\d+\)|[^`"()\n])+)"
// A string literal as the server writes it: quotes doubled, other characters escaped.
#define STRING_PATTERN R"('(?:[^'\\\n]|\\.|'')*')"

// What may follow the column list of a key line, one option at a time.
#define KEY_OPTION_PATTERN                                                                         \
    R"([ \t]+(?:USING[ \t]+(\w+)|COMMENT[ \t]+)" STRING_PATTERN                                    \
    R"(|WITH[ \t]+PARSER[ \t]+)" NAME_PATTERN                                                      \
    R"(|(?:NOT[ \t]+)?IGNORED|\w+[ \t]*=[ \t]*(?:\w+|)" STRING_PATTERN R"()))"

// The patterns work on text whose lines end in LF alone: the text usually comes from an
// editor with CR LF, and a CR left in place would end up inside the captured values.
QString withLineFeeds(const QString &text)
{
    if (!text.contains(u'\r'))
        return text;
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

// The name without its quotes, an inner doubled quote read as one.
QString unquotedName(QStringView name)
{
    if (name.size() >= 2 && (name.front() == u'`' || name.front() == u'"')
        && name.back() == name.front()) {
        const QString quote(name.front());
        return name.mid(1, name.size() - 2).toString().replace(quote + quote, quote);
    }
    return name.toString();
}

// Every quoted name of a list written without its quotes; everything between the names
// (commas, blanks, prefix lengths, DESC) stays as it is.
QString unquotedNames(QStringView list)
{
    QString result;
    result.reserve(list.size());
    qsizetype i = 0;
    while (i < list.size()) {
        const QChar c = list.at(i);
        if (c != u'`' && c != u'"') {
            result += c;
            ++i;
            continue;
        }
        ++i;
        while (i < list.size()) {
            if (list.at(i) == c) {
                if (i + 1 < list.size() && list.at(i + 1) == c) {
                    result += c;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            result += list.at(i++);
        }
    }
    return result;
}

const QRegularExpression &keyLinePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[ \t]*(?:(\w+)[ \t]+)?KEY(?:[ \t]+()" NAME_PATTERN
                       R"())?(?:[ \t]+USING[ \t]+(\w+))?[ \t]*\(()" COLUMNS_PATTERN
                       R"()\)((?:)" KEY_OPTION_PATTERN R"()*)[ \t]*,?[ \t]*$)"),
        QRegularExpression::MultilineOption);
    return pattern;
}

const QRegularExpression &keyOptionPattern()
{
    static const QRegularExpression pattern(QStringLiteral(KEY_OPTION_PATTERN));
    return pattern;
}

const QRegularExpression &foreignKeyPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[ \t]*CONSTRAINT[ \t]+()" NAME_PATTERN
                       R"()[ \t]+FOREIGN[ \t]+KEY[ \t]*\(()" COLUMNS_PATTERN
                       R"()\)[ \t]+REFERENCES[ \t]+()" NAME_PATTERN R"((?:\.)" NAME_PATTERN
                       R"()?)[ \t]*\(()" COLUMNS_PATTERN
                       R"()\)(?:[ \t]+ON[ \t]+DELETE[ \t]+(RESTRICT|CASCADE|SET NULL|NO ACTION))?)"
                       R"((?:[ \t]+ON[ \t]+UPDATE[ \t]+(RESTRICT|CASCADE|SET NULL|NO ACTION))?)"),
        QRegularExpression::MultilineOption);
    return pattern;
}

// The names of a "db.t" reference, each written without its quotes.
QString unquotedReference(QStringView reference)
{
    static const QRegularExpression part(
        QStringLiteral("^(" NAME_PATTERN R"()(?:\.()" NAME_PATTERN "))?$"));
    const QRegularExpressionMatch match = part.match(reference.toString());
    if (!match.hasMatch())
        return unquotedNames(reference);
    QString result = unquotedName(match.capturedView(1));
    if (match.hasCaptured(2))
        result += u'.' + unquotedName(match.capturedView(2));
    return result;
}

// Blanks every string literal of a column definition line, so that text inside a
// COMMENT or a default cannot pass for a clause.
QString withoutStrings(QStringView line)
{
    QString result = line.toString();
    QChar open;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (open.isNull()) {
            if (c == u'\'' || c == u'"')
                open = c;
            continue;
        }
        if (c == u'\\' && i + 1 < result.size()) {
            result[i] = u' ';
            result[++i] = u' ';
        } else if (c == open) {
            if (i + 1 < result.size() && result.at(i + 1) == open) {
                result[i] = u' ';
                result[++i] = u' ';
            } else {
                open = QChar();
            }
        } else {
            result[i] = u' ';
        }
    }
    return result;
}

} // namespace

QList<KeyDefinition> parseKeyDefinitions(const QString &ddl)
{
    QList<KeyDefinition> keys;
    const QString text = withLineFeeds(ddl);
    static const QRegularExpression memoryEngine(
        QStringLiteral(R"(^\)[^\n]*\bENGINE=(?:MEMORY|HEAP)\b)"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const bool engineIsMemory = memoryEngine.match(text).hasMatch();
    auto matches = keyLinePattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString kind = match.captured(1);
        if (kind == u"FOREIGN")
            continue;
        KeyDefinition key;
        key.nome = match.hasCaptured(2) ? unquotedName(match.capturedView(2)) : kind;
        key.indiceUnico = kind == u"UNIQUE";
        key.campos = unquotedNames(match.capturedView(4));
        key.tipoIndice = match.captured(3);
        QStringList kept;
        auto options = keyOptionPattern().globalMatch(match.captured(5));
        while (options.hasNext()) {
            const QRegularExpressionMatch option = options.next();
            if (option.hasCaptured(1)) {
                if (key.tipoIndice.isEmpty())
                    key.tipoIndice = option.captured(1);
                continue;
            }
            const QString written = option.captured(0).trimmed();
            if (written.startsWith(u"COMMENT", Qt::CaseInsensitive)
                || written.startsWith(u"NOT", Qt::CaseInsensitive))
                continue;
            kept << written;
        }
        key.opcoes = kept.join(u' ');
        if (kind == u"FULLTEXT" || kind == u"SPATIAL")
            key.tipoIndice = kind;
        if (kind == u"PRIMARY") {
            key.indiceUnico = true;
            if (key.tipoIndice.isEmpty()) {
                key.tipoIndice = engineIsMemory ? QStringLiteral("HASH") : QStringLiteral("BTREE");
                key.tipoIndiceImplicito = true;
            }
        }
        keys.append(key);
    }
    return keys;
}

QList<ForeignKeyDefinition> parseForeignKeyDefinitions(const QString &ddl)
{
    QList<ForeignKeyDefinition> foreignKeys;
    const QString text = withLineFeeds(ddl);
    auto matches = foreignKeyPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        ForeignKeyDefinition foreignKey;
        foreignKey.nome = unquotedName(match.capturedView(1));
        foreignKey.campos = unquotedNames(match.capturedView(2));
        foreignKey.tabelaRef = unquotedReference(match.capturedView(3));
        foreignKey.camposRef = unquotedNames(match.capturedView(4));
        // The server writes no clause for RESTRICT, its default; NO ACTION it writes out.
        foreignKey.deleteTipo
            = match.hasCaptured(5) ? match.captured(5) : QStringLiteral("RESTRICT");
        foreignKey.updateTipo
            = match.hasCaptured(6) ? match.captured(6) : QStringLiteral("RESTRICT");
        foreignKeys.append(foreignKey);
    }
    return foreignKeys;
}

QSet<QString> columnsDeclaredDefaultNull(const QString &ddl)
{
    static const QRegularExpression line(
        QStringLiteral(R"(^[ \t]*()" NAME_PATTERN R"()[ \t](.*)$)"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression defaultNull(
        QStringLiteral(R"((?:^|\s)DEFAULT NULL(?:\s|,|$))"));
    QSet<QString> named;
    QSet<QString> defaultNullColumns;
    const QString text = withLineFeeds(ddl);
    auto lines = line.globalMatch(text);
    while (lines.hasNext()) {
        const QRegularExpressionMatch match = lines.next();
        const QString name = unquotedName(match.capturedView(1));
        // The first line that names a column is its definition: key lines come later.
        if (named.contains(name))
            continue;
        named.insert(name);
        if (defaultNull.match(withoutStrings(match.capturedView(2))).hasMatch())
            defaultNullColumns.insert(name);
    }
    return defaultNullColumns;
}

bool declaresDefaultNull(const QString &ddl, const QString &column)
{
    return columnsDeclaredDefaultNull(ddl).contains(column);
}
