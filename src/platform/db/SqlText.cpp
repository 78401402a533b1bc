#include "SqlText.h"

#include "Connection.h"

namespace {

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

QString quoteIdentifier(const QString &name, const QString &engineFamily)
{
    return quoted(name, engineFamily == u"mysql" ? QChar(u'`') : QChar(u'"'));
}

QString quoteQualifiedName(const QString &schema, const QString &name, const QString &engineFamily)
{
    const QString quotedName = quoteIdentifier(name, engineFamily);
    return schema.isEmpty() ? quotedName
                            : quoteIdentifier(schema, engineFamily) + u'.' + quotedName;
}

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

QString quoteLiteral(const QString &text, const QString &engineFamily)
{
    // PostgreSQL's default (standard_conforming_strings on) reads backslashes as themselves.
    return quoteLiteral(text, engineFamily,
        engineFamily == u"postgresql" ? BackslashMode::Ordinary : BackslashMode::Escape);
}

QString quoteLiteral(const Connection &connection, const QString &text)
{
    return quoteLiteral(text, connection.engineFamily(), connection.backslashMode());
}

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
