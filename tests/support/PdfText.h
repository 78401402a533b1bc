#pragma once

#include <QString>
#include <QStringList>

// What a printed PDF holds, read back with pdftotext (poppler-utils), which the tests need:
// without it, or when it fails, the run stops with a message.
QString pdftotext(const QStringList &arguments);

// The text of one page (0: all pages), laid out as printed.
QString pdfText(const QString &path, int page = 0);

// How many pages the file holds; -1 when it cannot be read.
int pdfPages(const QString &path);
