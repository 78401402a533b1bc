#pragma once

#include <QUrl>

// Opens a document or web address in the desktop's program for it; when that cannot be done
// (a local file missing, no program took it) a box names what could not be opened.
void openDocument(const QUrl &address);
