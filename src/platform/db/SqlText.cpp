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
