#include "ServerSession.h"

#include <QList>
#include <QPair>

QString composeServerVersion(const QList<QPair<QString, QString>> &rows)
{
    QString comment;
    QString version;
    // Only the first two rows are read: the statement asks for exactly two variables.
    for (qsizetype i = 0; i < rows.size() && i < 2; ++i) {
        if (rows[i].first == u"version_comment")
            comment = rows[i].second;
        else
            version = rows[i].second;
    }
    return comment + QStringLiteral(" - ") + version;
}
