#pragma once

#include <QString>

// The application title ("Vexa Admin for MariaDB [Linux]"): the main window's and the
// splash window's caption, the start of the script window's and the caption of the
// program's boxes. It is kept here and not as Qt's application display name, because the
// X11 platform appends that name to every window title, so each title would end with the
// program's name a second time.
QString applicationTitle(); // until set: Qt's application name
void setApplicationTitle(const QString &title);
