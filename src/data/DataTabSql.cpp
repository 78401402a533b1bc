#include "DataTabSql.h"

namespace {

// The first occurrence of keyword outside quoted text, or -1.
qsizetype findOutsideQuotes(const QString &sql, QStringView keyword)
{
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == u'\\' && quote == u'\'') {
                ++i;
            } else if (c == quote) {
                // A doubled quote stays inside.
                if (i + 1 < sql.size() && sql.at(i + 1) == quote)
                    ++i;
                else
                    quote = QChar();
            }
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
            continue;
        }
        if (QStringView(sql).mid(i).startsWith(keyword))
            return i;
    }
    return -1;
}

} // namespace

// The paging goes with the blank that PaginaSQL wrote in front of it, so that switching
// paging off and on again gives back the same statement however often it is done.
QString withoutPaging(const QString &sql, const QString &engine)
{
    if (engine == u"mysql" || engine == u"sqlite" || engine == u"postgresql") {
        const qsizetype limit = findOutsideQuotes(sql, u"LIMIT ");
        if (limit < 0)
            return sql;
        return limit > 0 && sql.at(limit - 1) == u' ' ? sql.left(limit - 1) : sql.left(limit);
    }
    if (engine == u"firebird") {
        const qsizetype skip = findOutsideQuotes(sql, u"SKIP ");
        if (skip < 0)
            return sql;
        const QString rest = sql.mid(skip + 5);
        const qsizetype blank = rest.indexOf(u' ');
        return QStringLiteral("SELECT") + (blank >= 0 ? rest.mid(blank) : QString());
    }
    return sql;
}
