#include "EditorTextCommands.h"

#include "core/TextUtils.h"
#include "platform/LineWrap.h"
#include "platform/db/ScriptSplitter.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString commentMark = QStringLiteral("-- ");
// A line breaks after the first blank or comma standing at column 70 or later; wrapText
// counts the columns it may break after, hence one less.
constexpr int wrapColumn = 70;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Whether the text from `from` on, past blanks and tabs, is the word "delimiter": a line
// starting so is read as a change of delimiter by the splitter and the command-line client.
bool startsWithDelimiterWord(const QString &text, qsizetype from)
{
    static const QString word = QStringLiteral("delimiter");
    while (from < text.size() && isBlank(text.at(from)))
        ++from;
    if (QStringView(text).mid(from, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype after = from + word.size();
    return after >= text.size() || !(text.at(after).isLetterOrNumber() || text.at(after) == u'_');
}

// Index of the first character from `from` on that is neither blank nor tab; -1 for none.
int firstNonBlank(const QString &line, int from = 0)
{
    for (int i = std::max(from, 0); i < line.size(); ++i) {
        if (!isBlank(line.at(i)))
            return i;
    }
    return -1;
}

// The screen column of a character index, tabs expanded; places past the end count one
// column each, as the caret may stand there.
int physicalColumn(const QString &line, int index, int tabWidth)
{
    int column = 0;
    for (int i = 0; i < index; ++i) {
        if (i < line.size() && line.at(i) == u'\t')
            column = (column / tabWidth + 1) * tabWidth;
        else
            ++column;
    }
    return column;
}

int indexOfPhysicalColumn(const QString &line, int column, int tabWidth)
{
    for (int i = 0; i < line.size(); ++i) {
        if (physicalColumn(line, i, tabWidth) >= column)
            return i;
    }
    return int(line.size());
}

} // namespace

CommentToggle toggleComment(const QStringList &lines, const LineSelection &selection,
    bool commentOn, bool toggle, int tabWidth)
{
    CommentToggle result;
    result.lines = lines;
    result.selection = selection;
    if (lines.isEmpty())
        return result;
    tabWidth = std::max(tabWidth, 1);
    const int lastLine = int(lines.size()) - 1;
    const int first = std::clamp(selection.begin.line, 0, lastLine);
    int last = std::clamp(selection.end.line, first, lastLine);
    if (selection.end.column == 0 && last > first && selection.mode != SelectionMode::Line)
        --last;

    const bool columnMode = selection.hasSelection && selection.mode == SelectionMode::Column;
    const bool lineMode = selection.hasSelection && selection.mode == SelectionMode::Line;
    int leftColumn = 0; // column mode: the selection's left screen column
    int commonIndent = 0; // normal mode: the smallest indent of the non-blank lines
    if (columnMode) {
        leftColumn = std::min(physicalColumn(lines.at(first), selection.begin.column, tabWidth),
            physicalColumn(lines.at(std::clamp(selection.end.line, first, lastLine)),
                selection.end.column, tabWidth));
    } else if (!lineMode) {
        commonIndent = std::max(firstNonBlank(lines.at(first)), 0);
        for (int line = first + 1; line <= last; ++line) {
            const int indent = firstNonBlank(lines.at(line));
            if (indent >= 0 && indent < commonIndent)
                commonIndent = indent;
        }
    }
    const auto insertColumn = [&](int line) {
        if (columnMode)
            return indexOfPhysicalColumn(lines.at(line), leftColumn, tabWidth);
        return lineMode ? 0 : std::min(commonIndent, int(lines.at(line).size()));
    };
    // Where a line's comment mark starts, or -1 when the line is not commented.
    const auto commentAt = [&](int line) {
        const QString &text = lines.at(line);
        int position = firstNonBlank(text, insertColumn(line));
        if (columnMode) {
            const int lastUsable = int(text.size()) - 2;
            if (position < 0 || position > lastUsable)
                position = lastUsable;
            position = std::max(position, 0);
        }
        if (position < 0 || !QStringView(text).mid(position).startsWith(commentMark))
            return -1;
        return position;
    };

    if (toggle) {
        commentOn = false;
        for (int line = first; line <= last && !commentOn; ++line)
            commentOn = commentAt(line) < 0;
    }
    result.commentOn = commentOn;

    QList<TextPoint *> points
        = { &result.selection.caret, &result.selection.begin, &result.selection.end };
    for (int line = last; line >= first; --line) {
        if (commentOn) {
            const int column = insertColumn(line);
            result.edits.append({ line, column, 0, commentMark });
            result.lines[line].insert(column, commentMark);
            for (TextPoint *point : points) {
                if (point->line == line && point->column > column)
                    point->column += int(commentMark.size());
            }
        } else {
            const int column = commentAt(line);
            if (column < 0)
                continue;
            result.edits.append({ line, column, int(commentMark.size()), QString() });
            result.lines[line].remove(column, commentMark.size());
            for (TextPoint *point : points) {
                if (point->line == line && point->column > column)
                    point->column = std::max(point->column - int(commentMark.size()), column);
            }
        }
    }
    return result;
}

QString indentLine(const QString &line)
{
    return QStringLiteral("  ") + line;
}

QString outdentLine(const QString &line)
{
    static const QRegularExpression leadingPair(
        QStringLiteral("^([ \\t][ \\t])?(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = leadingPair.match(line);
    return match.hasMatch() ? match.captured(2) : line;
}

QString breakLongLines(const QString &text)
{
    static const QString breaks[]
        = { QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r") };
    const int form = DetectaQuebraLinha(text);
    // A break must not land where a line break means something: inside a literal, a quoted
    // name, a comment or a delimiter, as the script splitter reads them.
    QList<ScriptSpan> opaque;
    {
        ScriptSplitter splitter(text);
        splitter.setOpaqueSpans(&opaque);
        ScriptStatement statement;
        while (splitter.next(statement)) { }
    }
    qsizetype span = 0; // the first span not wholly before the character asked about
    const QString &lineBreak = breaks[std::clamp(form, 0, 2)];
    QString broken = wrapTextWhere(text, wrapColumn - 1, lineBreak, [&](qsizetype i) {
        while (span < opaque.size() && opaque.at(span).end <= i)
            ++span;
        if (span < opaque.size() && opaque.at(span).start <= i)
            return false;
        const QChar c = text.at(i);
        return (c == u' ' || c == u',') && !startsWithDelimiterWord(text, i + 1);
    });
    // The text's last line keeps its end: a break there would add an empty line, or a line
    // break to the value of a literal left open at the end.
    if (!text.endsWith(u'\n') && !text.endsWith(u'\r') && broken.endsWith(lineBreak))
        broken.chop(lineBreak.size());
    return broken;
}
