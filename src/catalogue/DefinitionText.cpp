#include "DefinitionText.h"

#include "platform/db/ScriptSplitter.h"

#include <QByteArray>

#include <algorithm>
#include <array>

namespace {

// Which characters of an SQL text are plain code: not inside a string literal, a quoted
// name or a comment (the quotes and comment markers themselves count as inside). Strings
// follow the server's default mode: a backslash escapes the next character.
QByteArray codeMask(QStringView text)
{
    const qsizetype n = text.size();
    QByteArray code(n, 1);
    qsizetype i = 0;
    const auto lineEnd = [&](qsizetype from) {
        while (from < n && text.at(from) != u'\n' && text.at(from) != u'\r')
            ++from;
        return from;
    };
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"' || c == u'`') {
            const bool escapes = c != u'`';
            code[i++] = 0;
            while (i < n) {
                const QChar d = text.at(i);
                code[i] = 0;
                if (escapes && d == u'\\' && i + 1 < n) {
                    code[i + 1] = 0;
                    i += 2;
                } else if (d == c) {
                    ++i;
                    if (i < n && text.at(i) == c) {
                        code[i++] = 0; // a doubled quote stays inside
                        continue;
                    }
                    break;
                } else {
                    ++i;
                }
            }
        } else if (c == u'#'
            || (c == u'-' && i + 1 < n && text.at(i + 1) == u'-'
                && (i + 2 >= n || text.at(i + 2).unicode() <= 32))) {
            const qsizetype end = lineEnd(i);
            while (i < end)
                code[i++] = 0;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            const qsizetype close = text.indexOf(u"*/", i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            while (i < end)
                code[i++] = 0;
        } else {
            ++i;
        }
    }
    return code;
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

bool startsWithAsciiCaseInsensitive(QStringView text, qsizetype at, QStringView word)
{
    if (at + word.size() > text.size())
        return false;
    return text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

struct LayoutStep
{
    QStringView find;
    QStringView replacement;
    bool all;
    // The blank of the replacement between "left" (or the like) and "join": the step for a
    // plain join must leave the joins that steps of their own laid out alone. -1 for none.
    qsizetype joinBlank;
};

// A text being laid out, with the positions no later step may match at.
struct LaidOutText
{
    QString text;
    QByteArray held;
};

// Replaces the keyword (found without regard to case) where it stands as a word in the
// code of the text, every time or the first time only.
LaidOutText replaceKeyword(const LaidOutText &laidOut, const LayoutStep &step)
{
    const QString &text = laidOut.text;
    const QByteArray code = codeMask(text);
    const QStringView find = step.find;
    const bool wordStart = isWordCharacter(find.front());
    QString result;
    result.reserve(text.size() + 64);
    QByteArray held;
    held.reserve(text.size() + 64);
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i + find.size() <= text.size()) {
        const qsizetype after = i + find.size();
        const bool match = code.at(i) && !laidOut.held.at(i)
            && startsWithAsciiCaseInsensitive(text, i, find)
            && (!wordStart || i == 0
                || (!isWordCharacter(text.at(i - 1)) && text.at(i - 1) != u'@'))
            && !(i >= 2 && text.at(i - 1) == u'-' && text.at(i - 2) == u'-')
            && (!isWordCharacter(find.back()) || after == text.size()
                || !isWordCharacter(text.at(after)));
        if (!match) {
            ++i;
            continue;
        }
        result += QStringView(text).mid(copied, i - copied);
        held += laidOut.held.mid(copied, i - copied);
        QByteArray replacementHeld(step.replacement.size(), 0);
        if (step.joinBlank >= 0)
            replacementHeld[step.joinBlank] = 1;
        result += step.replacement;
        held += replacementHeld;
        copied = i = after;
        if (!step.all)
            break;
    }
    result += QStringView(text).mid(copied);
    held += laidOut.held.mid(copied);
    return { result, held };
}

} // namespace

QString layoutViewDefinition(const QString &text)
{
    static const std::array<std::pair<QString, QString>, 12> steps { {
        { QStringLiteral("select"), QStringLiteral("\r\n  select\r\n   ") },
        { QStringLiteral(" from "), QStringLiteral("\r\n  from\r\n   ") },
        { QStringLiteral(" where"), QStringLiteral("\r\n  where\r\n   ") },
        { QStringLiteral(" order by"), QStringLiteral("\r\n  order by\r\n   ") },
        { QStringLiteral(" group by"), QStringLiteral("\r\n  group by\r\n   ") },
        { QStringLiteral(" left join"), QStringLiteral("\r\n  left join\r\n   ") },
        { QStringLiteral(" left outer join"), QStringLiteral("\r\n  left outer join\r\n   ") },
        { QStringLiteral(" right join"), QStringLiteral("\r\n  right join\r\n   ") },
        { QStringLiteral(" right outer join"), QStringLiteral("\r\n  right outer join\r\n   ") },
        { QStringLiteral(" inner join"), QStringLiteral("\r\n  inner join\r\n   ") },
        { QStringLiteral(" cross join"), QStringLiteral("\r\n  cross join\r\n   ") },
        { QStringLiteral(" join"), QStringLiteral("\r\n  join\r\n   ") },
    } };
    // Only the first where, order by and group by: a second one belongs to a subquery.
    static const std::array<bool, 12> all { true, true, false, false, false, true, true, true, true,
        true, true, true };
    LaidOutText result { text, QByteArray(text.size(), 0) };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const QString &replacement = steps[i].second;
        const qsizetype joinBlank = steps[i].first == u" join" ? -1 : replacement.indexOf(u" join");
        result = replaceKeyword(result, { steps[i].first, replacement, all[i], joinBlank });
    }
    return wrapViewDefinition(result.text);
}

QString wrapViewDefinition(const QString &text)
{
    static const QString lineBreak = QStringLiteral("\r\n    ");
    constexpr int maxColumn = 70;
    const QByteArray code = codeMask(text);
    QString result;
    result.reserve(text.size() + text.size() / 32 + lineBreak.size());
    int column = 0;
    bool endsOnBreak = false;
    qsizetype i = 0;
    while (i < text.size()) {
        if (code.at(i) && QStringView(text).mid(i).startsWith(lineBreak)) {
            result += lineBreak;
            i += lineBreak.size();
            column = 0;
            endsOnBreak = true;
            continue;
        }
        const QChar c = text.at(i);
        result += c;
        ++column;
        endsOnBreak = false;
        if (code.at(i) && column > maxColumn && (c == u'(' || c == u')' || c == u',')) {
            result += lineBreak;
            column = 0;
            endsOnBreak = true;
        }
        ++i;
    }
    if (!endsOnBreak)
        result += lineBreak;
    return result;
}

QString wrapDefinitionText(
    const QString &text, int maxColumn, const QString &lineBreak, QStringView breakCharacters)
{
    if (text.isEmpty())
        return text;
    // A break goes only where both readings see code: ours, and the script splitter's (no
    // literal, quoted name, comment, delimiter or directive line of a script run from it).
    QByteArray code = codeMask(text);
    {
        QList<ScriptSpan> opaque;
        ScriptSplitter splitter(text);
        splitter.setOpaqueSpans(&opaque);
        ScriptStatement statement;
        while (splitter.next(statement)) { }
        for (const ScriptSpan &span : opaque)
            for (qint64 i = std::max<qint64>(span.start, 0);
                 i < std::min<qint64>(span.end, code.size()); ++i)
                code[qsizetype(i)] = 0;
    }
    const qsizetype n = text.size();
    // A break after a hyphen must not make a comment ("--" then the line break), split a
    // "--" in two, cut a number's exponent (1e-5) or an arrow.
    const auto breakableHyphen = [&](qsizetype i) {
        const QChar before = i > 0 ? text.at(i - 1) : QChar();
        const QChar after = i + 1 < n ? text.at(i + 1) : QChar();
        return before != u'-' && before != u'e' && before != u'E' && after != u'>' && after != u'-';
    };
    // A line that starts with the word DELIMITER is a directive to whoever runs the text: such
    // a line is never broken, and no break makes one.
    const auto startsDirective = [&](qsizetype from) {
        while (from < n && (text.at(from) == u' ' || text.at(from) == u'\t'))
            ++from;
        static const QString word = QStringLiteral("delimiter");
        return from + word.size() <= n
            && QStringView(text).mid(from, word.size()).compare(word, Qt::CaseInsensitive) == 0
            && (from + word.size() == n || text.at(from + word.size()).isSpace());
    };
    QString result;
    result.reserve(n + n / 32 + lineBreak.size());
    int column = 0;
    bool endsOnBreak = false;
    bool directiveLine = startsDirective(0);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        result += c;
        if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                result += text.at(++i);
            column = 0;
            endsOnBreak = true;
            directiveLine = startsDirective(i + 1);
            continue;
        }
        ++column;
        endsOnBreak = false;
        if (code.at(i) && column > maxColumn && breakCharacters.contains(c)
            && (c != u'-' || breakableHyphen(i)) && !directiveLine && !startsDirective(i + 1)) {
            result += lineBreak;
            column = 0;
            endsOnBreak = true;
        }
    }
    if (!endsOnBreak)
        result += lineBreak;
    return result;
}
