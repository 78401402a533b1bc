#pragma once

// Laying out definition texts for reading. Every change these make sits outside quoted
// strings, quoted names and comments, and only adds or moves white space, so the text
// still creates the same object when it is run again (renames, comment edits and the dump
// reuse it).

#include <QString>
#include <QStringView>

// A CREATE VIEW text with select, from, the first where, the first order by and group by
// and every join on lines of their own (indented by two blanks, the text after them on
// the next line, indented by three), then wrapped by wrapViewDefinition.
QString layoutViewDefinition(const QString &text);

// Breaks (CR LF and four blanks) added after the first "(", ")" or "," beyond the 70th
// character of a segment; a segment starts after an added break or an existing CR LF and
// four blanks. The result ends with that break unless the text already did.
QString wrapViewDefinition(const QString &text);

// Cuts lines longer than maxColumn after the first of the break characters that lies
// beyond it (never after a hyphen that a break would turn into a comment marker or cut
// out of a number like 1e-5). Existing line breaks (CR LF, LF or CR) stay and restart the count;
// the added ones are lineBreak. A non-empty result ends with a line break; an empty text stays
// empty. With the defaults this is the wrapping of the event definition pane.
QString wrapDefinitionText(const QString &text, int maxColumn = 70,
    const QString &lineBreak = QStringLiteral("\r\n"), QStringView breakCharacters = u" \t-");
