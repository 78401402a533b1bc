#include "SourceTree.h"

#include <QDir>
#include <QFileInfo>

// The build names the tree's root: __FILE__ may be a path relative to wherever the compiler
// ran (a compiler cache rewrites it so), which says nothing from the test's own folder.
QString sourceTreeFile(const QString &relative)
{
    return QDir(QStringLiteral(VEXA_SOURCE_DIR)).absoluteFilePath(relative);
}
