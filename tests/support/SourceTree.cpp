#include "SourceTree.h"

#include <QDir>
#include <QFileInfo>

QString sourceTreeFile(const QString &relative)
{
    return QFileInfo(QStringLiteral(__FILE__))
        .dir()
        .absoluteFilePath(QStringLiteral("../../") + relative);
}
