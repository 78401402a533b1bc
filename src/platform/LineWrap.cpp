/*
 * Wraps text by walking it once: wrapTextWhere copies each character, counts the current line's
 * length and inserts lineBreak after a character the predicate accepts once the line has passed
 * column. wrapText supplies a predicate that remembers the open quote between calls, so it depends
 * on being asked about every character in text order.
 */
#include "LineWrap.h"

QString wrapTextWhere(const QString &text, int column, QStringView lineBreak,
    const std::function<bool(qsizetype)> &mayBreakAfter)
{
    QString result;
    // Room for roughly one added break per column characters; qMax keeps a zero or negative column
    // from dividing by zero.
    result.reserve(text.size() + text.size() / qMax(column, 1) * lineBreak.size() + 2);
    int position = 0; // characters of the current line so far
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            result.append(c);
            if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
                result.append(text.at(++i));
            position = 0;
            continue;
        }
        result.append(c);
        ++position;
        // The predicate is asked before the length test so that it sees every character, even on
        // short lines; swapping the operands would let wrapText miss quote characters.
        if (mayBreakAfter(i) && position > column) {
            // The text's own line break, when one follows, ends this line already.
            const bool breakFollows
                = i + 1 < size && (text.at(i + 1) == u'\r' || text.at(i + 1) == u'\n');
            if (!breakFollows) {
                result.append(lineBreak);
                position = 0;
            }
        }
    }
    if (!result.isEmpty() && !result.endsWith(u'\n') && !result.endsWith(u'\r'))
        result.append(lineBreak);
    return result;
}

QString wrapText(const QString &text, int column, QStringView breakChars, QStringView quoteChars,
    QStringView lineBreak)
{
    QChar openQuote; // null while outside quotes
    return wrapTextWhere(text, column, lineBreak, [&](qsizetype i) {
        const QChar c = text.at(i);
        if (!openQuote.isNull()) {
            if (c == openQuote)
                openQuote = QChar();
            return false;
        }
        if (quoteChars.contains(c)) {
            openQuote = c;
            return false;
        }
        return breakChars.contains(c);
    });
}
