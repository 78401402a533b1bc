/*
 * Keeps the application title in a function-local static string, falling back to Qt's application
 * name while it is empty.
 */
#include "core/ApplicationTitle.h"

#include <QCoreApplication>

namespace {

QString &storedTitle()
{
    static QString title;
    return title;
}

} // namespace

QString applicationTitle()
{
    return storedTitle().isEmpty() ? QCoreApplication::applicationName() : storedTitle();
}

void setApplicationTitle(const QString &title)
{
    storedTitle() = title;
}
