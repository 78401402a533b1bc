#include "EditorCommands.h"

#include "core/EditorTextCommands.h"
#include "platform/editor/FindReplaceDialog.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/LongStep.h"
#include "platform/ui/TextLookup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include <memory>
#include <optional>

namespace {

SearchOptions directionOptions(FindReplaceDialog::Options chosen)
{
    return chosen.testFlag(FindReplaceDialog::Down) ? SearchOptions(SearchOption::FindContinue)
                                                    : SearchOptions(SearchOption::Backwards);
}

SearchOptions caseAndWordOptions(FindReplaceDialog::Options chosen)
{
    SearchOptions options;
    options.setFlag(SearchOption::MatchCase, chosen.testFlag(FindReplaceDialog::MatchCase));
    options.setFlag(SearchOption::WholeWord, chosen.testFlag(FindReplaceDialog::WholeWord));
    return options;
}

// The window of a Replace all that runs long: it keeps the windows repainting and offers
// Cancel, while no other window takes input. Over a text big enough for the work to be seen
// it is shown and painted before the work begins; over a smaller one, once the work has taken
// a tenth of a second. The event loop then runs between the steps of the work, at most about
// thirty times a second: each run repaints the editor, whose text the steps change, which
// costs a good part of a step.
class ReplaceAllProgressWindow
{
public:
    // Texts of this many bytes or more take a good part of a second on a slow machine.
    static constexpr qint64 bigTextBytes = 4 << 20;
    static constexpr qint64 showAfterMs = 100;
    static constexpr qint64 eventsEveryMs = 33;

    ReplaceAllProgressWindow(QWidget *parent, qint64 textBytes)
        : m_parent(parent)
    {
        m_timer.start();
        if (textBytes >= bigTextBytes)
            show();
    }

    bool step(qint64 done, qint64 total)
    {
        if (!m_window) {
            if (m_timer.elapsed() < showAfterMs)
                return true;
            show();
        } else if (m_timer.elapsed() < eventsEveryMs) {
            return !m_window->wasCanceled();
        }
        m_window->setValue(int(done * 1000 / qMax<qint64>(1, total)));
        m_step->repaintNow();
        m_timer.restart();
        return m_window && !m_window->wasCanceled();
    }

private:
    // Shows the window and lets it be painted: the windowing system exposes a new window a
    // moment after it is shown, and the work must not begin before that. From here on the
    // window takes its Cancel and the rest of the program no input until the replace is done.
    void show()
    {
        m_step.emplace();
        m_window = std::make_unique<QProgressDialog>(m_parent);
        m_window->setObjectName(QStringLiteral("replaceAllProgress"));
        m_window->setWindowTitle(lookupText(u"findrepl_replace_all"));
        m_window->setCancelButtonText(lookupText(u"cancelar"));
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->setAutoClose(false);
        m_window->setAutoReset(false);
        m_window->setMinimumDuration(0);
        m_window->setRange(0, 1000);
        m_window->setValue(0);
        m_step->showPainted(*m_window);
        m_timer.restart();
    }

    QPointer<QWidget> m_parent;
    QElapsedTimer m_timer;
    std::optional<LongStep> m_step; // made before the window, so that it takes its input
    std::unique_ptr<QProgressDialog> m_window;
};

} // namespace

void indentEditorLines(SqlEditor &editor)
{
    if (editor.selectionSpansLines()) {
        editor.indentSelectedLines();
        return;
    }
    // The editor's Tab would replace a selection within one line: indent its line instead.
    editor.insertAtCaretLineStart(indentLine(QString()));
}

void outdentEditorLines(SqlEditor &editor)
{
    if (editor.selectionSpansLines()) {
        editor.outdentSelectedLines();
        return;
    }
    const QString text = editor.lineText(editor.caretLine());
    editor.removeFromCaretLineStart(int(text.size() - outdentLine(text).size()));
}

void commentEditorLines(SqlEditor &editor, bool commentOn, bool toggle)
{
    if (editor.isReadOnly())
        return;
    const LineSelection selection = editor.lineSelection();
    const bool caretAtBegin = selection.caret == selection.begin;
    QStringList lines;
    for (int line = 0; line < editor.lines(); ++line)
        lines.append(editor.lineText(line));
    const CommentToggle result
        = toggleComment(lines, selection, commentOn, toggle, editor.tabWidth());
    if (result.edits.isEmpty())
        return;
    editor.applyLineEdits(result.edits);
    // The caret stays at the end of the selection it was at.
    LineSelection after = result.selection;
    if (after.hasSelection)
        after.caret = caretAtBegin ? after.begin : after.end;
    editor.setLineSelection(after);
}

void convertEditorSelection(SqlEditor &editor, QString (*convert)(const QString &))
{
    if (!editor.hasSelectedText())
        return;
    SqlEditor::UndoStep step(editor);
    editor.replaceSelectedText(convert(editor.selectedText()));
}

void openSearchDialog(FindReplaceDialog &open, FindReplaceDialog &other)
{
    other.close();
    open.setOptions(FindReplaceDialog::HideEntireScope);
    open.show();
    open.raise();
    open.activateWindow();
}

// A search up starts above the selection, so the occurrence nearest above the caret is the
// one found, the first time as every later time.
void findFromDialog(SqlEditor &editor, const FindReplaceDialog &dialog)
{
    const FindReplaceDialog::Options chosen = dialog.options();
    SearchOptions options = directionOptions(chosen) | caseAndWordOptions(chosen);
    if (chosen.testFlag(FindReplaceDialog::EntireScope))
        options |= SearchOption::EntireScope | SearchOption::FindContinue;
    searchReplace(editor, dialog.findText(), QString(), options);
}

void findForReplace(SqlEditor &editor, const FindReplaceDialog &dialog)
{
    const FindReplaceDialog::Options chosen = dialog.options();
    searchReplace(editor, dialog.findText(), QString(),
        directionOptions(chosen) | caseAndWordOptions(chosen));
}

int replaceFromDialog(SqlEditor &editor, const FindReplaceDialog &dialog, bool replaceAll)
{
    const FindReplaceDialog::Options chosen = dialog.options();
    const SearchOptions base = caseAndWordOptions(chosen);
    const QString text = dialog.findText();
    const QString replacement = dialog.replaceText();
    if (replaceAll) {
        ReplaceAllProgressWindow progress(editor.window(), editor.length());
        return searchReplace(editor, text, replacement,
            base | directionOptions(chosen) | SearchOption::ReplaceAll,
            [&progress](qint64 done, qint64 total) { return progress.step(done, total); });
    }
    if (!editor.hasSelectedText())
        return 0;
    const int replaced = searchReplace(
        editor, text, replacement, SearchOption::SelectedOnly | SearchOption::Replace);
    searchReplace(editor, text, QString(), base | directionOptions(chosen));
    return replaced;
}
