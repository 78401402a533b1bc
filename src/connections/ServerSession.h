#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Small rules about the server a session is connected to, apart from any window.

// The server's version text as the program shows it: "version_comment", " - ", "version",
// from the rows of SHOW SESSION VARIABLES (name, value) in whatever order they come. A missing
// row leaves its part empty.
QString composeServerVersion(const QList<QPair<QString, QString>> &rows);
