#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// Breaks long lines of a text for reading, the way SQL text is laid out for the script
// pages and the generated statements.
//
// Each line is scanned from its start; it ends right after the first break character that
// stands beyond `column` characters of that line (its position, counting from 1, is greater
// than `column`) and outside quotes. A quote opened by one of `quoteChars` is closed only by
// the same character, so nothing inside a literal or a quoted name is ever broken. A line
// break already in the text (CR LF, LF or CR) ends a line and is kept as it is; quotes stay
// open across it. Every line, the last one included, ends with a line break: `lineBreak` is
// added where the text does not already end with one. An empty text stays empty.
QString wrapText(const QString &text, int column, QStringView breakChars = u" ,",
    QStringView quoteChars = u"'\"", QStringView lineBreak = u"\r\n");

// The same walk with the break points chosen by the caller: mayBreakAfter is asked once for
// every character that is not a line break, in the order of the text, whether a line may
// end right after it; the line ends there when it also stands beyond `column`.
QString wrapTextWhere(const QString &text, int column, QStringView lineBreak,
    const std::function<bool(qsizetype)> &mayBreakAfter);
