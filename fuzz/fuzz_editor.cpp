// The editor's text commands over any lines and selection: the edits they report turn the
// lines into the lines they report, the selection stays on the text, and commenting then
// uncommenting the same lines gives them back.

#include "FuzzInput.h"

#include "core/EditorTextCommands.h"

namespace {

QStringList applied(QStringList lines, const QList<LineEdit> &edits)
{
    for (const LineEdit &edit : edits) {
        FUZZ_CHECK(edit.line >= 0 && edit.line < lines.size(), QString::number(edit.line));
        QString &line = lines[edit.line];
        FUZZ_CHECK(
            edit.column >= 0 && edit.removed >= 0 && edit.column + edit.removed <= line.size(),
            QStringLiteral("%1+%2 of %3").arg(edit.column).arg(edit.removed).arg(line));
        line.replace(edit.column, edit.removed, edit.inserted);
    }
    return lines;
}

// A place the editor could report: on a line of the text, at most at its end.
TextPoint point(FuzzedDataProvider &input, const QStringList &lines)
{
    TextPoint p;
    p.line = input.ConsumeIntegralInRange<int>(0, int(lines.size()) - 1);
    p.column = input.ConsumeIntegralInRange<int>(0, int(lines.at(p.line).size()));
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString text = fuzzText(input, 4096);
    const QStringList lines = text.split(u'\n');
    LineSelection selection;
    selection.mode = SelectionMode(input.ConsumeIntegralInRange(0, 2));
    selection.hasSelection = input.ConsumeBool();
    const bool commentOn = input.ConsumeBool();
    const bool toggle = input.ConsumeBool();
    const int tabWidth = input.ConsumeIntegralInRange(0, 9);
    selection.begin = point(input, lines);
    selection.end = point(input, lines);
    if (selection.end.line < selection.begin.line
        || (selection.end.line == selection.begin.line
            && selection.end.column < selection.begin.column))
        std::swap(selection.begin, selection.end);
    if (!selection.hasSelection)
        selection.end = selection.begin;
    selection.caret = input.ConsumeBool() ? selection.begin : selection.end;

    const CommentToggle first = toggleComment(lines, selection, commentOn, toggle, tabWidth);
    FUZZ_CHECK(applied(lines, first.edits) == first.lines, text);
    const TextPoint caret = first.selection.caret;
    FUZZ_CHECK(caret.line >= 0 && caret.line < std::max<qsizetype>(first.lines.size(), 1)
            && caret.column >= 0,
        QStringLiteral("caret %1:%2").arg(caret.line).arg(caret.column));
    // Column mode may expand the tabs it inserts into, so only the other modes come back as
    // they were.
    if (first.commentOn && !toggle && selection.mode != SelectionMode::Column) {
        const CommentToggle back = toggleComment(first.lines, selection, false, false, tabWidth);
        FUZZ_CHECK(back.lines == lines, text);
    }

    for (const QString &line : lines)
        FUZZ_CHECK(outdentLine(indentLine(line)) == line, line);
    return 0;
}
