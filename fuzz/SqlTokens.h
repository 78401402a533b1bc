#pragma once

// The meaning of an SQL text, as far as a change of its white space can alter it: the tokens
// of each statement the script splitter cuts out. Two texts whose statements have equal token
// lists run the same, so the harnesses compare these before and after a text is laid out or
// wrapped.
//
// Tokens follow the server's lexing: quoted strings ('…', "…", backslash escapes, doubled
// quotes inside) and backquoted names whole; "-- " (a blank or control character after the
// dashes), "#" and "/* */" comments whole, a line comment without its line break; numbers
// with their exponent (1e-5 is one token, so a break after its hyphen is caught); words with
// a leading @ or @@ (user and system variables); any other character alone. Everything below
// U+0021 separates tokens. In MariaDB/MySQL texts "/*!" and "/*M!" open an executable comment
// whose inside is read as SQL, token by token, up to a "*/" outside its quotes and comments,
// as the server and the client read it. Engines other than MariaDB/MySQL read a backslash
// inside quotes as itself and have no executable comments: pass backslashEscapes false for
// their texts.

#include "platform/db/ScriptSplitter.h"

#include <QString>
#include <QStringList>

namespace sqltokens {

inline bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

inline bool isSeparator(QChar c)
{
    return c.unicode() <= 32;
}

inline QStringList tokens(const QString &text, bool backslashEscapes = true)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool executable = false; // inside "/*! … */", which the server reads as SQL
    while (i < n) {
        const QChar c = text.at(i);
        const qsizetype start = i;
        if (isSeparator(c)) {
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            const bool escapes = backslashEscapes && c != u'`';
            ++i;
            while (i < n) {
                const QChar d = text.at(i);
                if (escapes && d == u'\\' && i + 1 < n) {
                    i += 2;
                } else if (d == c) {
                    ++i;
                    if (i < n && text.at(i) == c) {
                        ++i;
                        continue;
                    }
                    break;
                } else {
                    ++i;
                }
            }
        } else if (c == u'#'
            || (c == u'-' && i + 1 < n && text.at(i + 1) == u'-'
                && (i + 2 >= n || isSeparator(text.at(i + 2))))) {
            while (i < n && text.at(i) != u'\n' && text.at(i) != u'\r')
                ++i;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*' && backslashEscapes
            && !executable && (text.mid(i + 2, 1) == u"!" || text.mid(i + 2, 2) == u"M!")) {
            i += text.at(i + 2) == u'!' ? 3 : 4;
            executable = true;
        } else if (executable && c == u'*' && i + 1 < n && text.at(i + 1) == u'/') {
            i += 2;
            executable = false;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            const qsizetype close = text.indexOf(u"*/", i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text.at(i + 1).isDigit())) {
            // A point belongs to the number only before a digit: "7.select" reads as the
            // number 7. and the word select, as the server reads it.
            while (i < n
                && (isWordCharacter(text.at(i))
                    || (text.at(i) == u'.' && i + 1 < n && text.at(i + 1).isDigit()))) {
                const QChar d = text.at(i++);
                if ((d == u'e' || d == u'E') && i + 1 < n
                    && (text.at(i) == u'-' || text.at(i) == u'+') && text.at(i + 1).isDigit())
                    ++i;
            }
        } else if (isWordCharacter(c) || c == u'@') {
            while (i < n && text.at(i) == u'@')
                ++i;
            while (i < n && isWordCharacter(text.at(i)))
                ++i;
        } else {
            ++i;
        }
        out.append(text.mid(start, i - start));
    }
    return out;
}

// The token lists of the statements of a script, with the delimiter each ended under (a
// line break may not make a delimiter directive of a line).
inline QList<QStringList> statementTokens(const QString &script)
{
    QList<QStringList> out;
    ScriptSplitter splitter(script);
    ScriptStatement statement;
    while (splitter.next(statement)) {
        QStringList list = tokens(statement.text);
        list.prepend(splitter.delimiter());
        out.append(list);
    }
    return out;
}

} // namespace sqltokens
