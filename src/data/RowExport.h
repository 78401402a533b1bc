#pragma once

#include "platform/export/Exporter.h"

#include <QString>

#include <functional>

class QWidget;

// The export command both exports share: the format window, then the options window, then
// the file, over and over while writing fails, until the file is written or the user cancels
// a window.
//
// `name` names the rows: it proposes the file name (made safe to use as one) and the table
// of an SQL export. `fields` are the rows' own. `write` writes the file with the exporter the
// windows set up and returns the rows written; an ExportError shows the failure box with the
// reason and starts again, any other exception (rows that cannot be read) shows the data
// access error box once and ends the command.
void runExportCommand(const QString &name, const QList<ExportField> &fields, QWidget *parent,
    const std::function<qint64(Exporter &)> &write);

// Asks for the format and the options; false when either window was cancelled.
bool chooseExport(Exporter &exporter, const QList<ExportField> &fields, QWidget *parent);
