#pragma once

#include "platform/editor/TextSelection.h"

#include <QList>
#include <QString>
#include <QStringList>

// Text commands of the SQL editors as functions over the lines, the selection and its mode,
// so that every editor window shares them and a test can call them without a screen.

struct CommentToggle
{
    bool commentOn = false; // what was done: "-- " added (true) or removed
    QList<LineEdit> edits; // last line first, so the positions of earlier lines hold
    QStringList lines; // the lines after the edits
    LineSelection selection; // where caret and selection go afterwards
};

// Comments the lines of the selection (or the caret line) with "-- ", or uncomments them.
// With `toggle`, the lines are commented unless every one of them already is; otherwise
// `commentOn` decides. A selection that ends at the start of a later line leaves that line
// out, except in line mode. In column mode "-- " goes at the selection's left column (tabs
// expand to `tabWidth`); otherwise at the smallest indent of the non-blank lines.
CommentToggle toggleComment(const QStringList &lines, const LineSelection &selection,
    bool commentOn = false, bool toggle = true, int tabWidth = 2);

// The caret line indented by two blanks.
QString indentLine(const QString &line);
// The caret line without its first two characters when both are blanks or tabs; a single
// leading one stays.
QString outdentLine(const QString &line);

// Long lines broken at blanks and commas at or beyond column 70, only where the script still
// runs the same: never inside a literal, a quoted name, a comment or a delimiter, and never so
// that a line starts with the word "delimiter". The breaks added take the form the text
// already uses; a text without long lines comes back unchanged, and no line break is added at
// the end.
QString breakLongLines(const QString &text);
