#pragma once

#include <QString>

// A file of the source tree, by its path from the tree's root.
QString sourceTreeFile(const QString &relative);
