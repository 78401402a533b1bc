#include "EditorCommands.h"

#include "core/EditorTextCommands.h"
#include "platform/editor/FindReplaceDialog.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/TextLookup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include <memory>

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

// The window of a Replace all that runs long: shown once it has taken half a second, it keeps
// the windows repainting and offers Cancel, while no other window takes input. The windows
// repaint ten times a second, not after every step of the replace: each step has the whole
// editor drawn anew, a good part of the step's own time.
class ReplaceAllProgressWindow
{
public:
    explicit ReplaceAllProgressWindow(QWidget *parent)
        : m_parent(parent)
    {
        m_timer.start();
    }

    bool step(qint64 done, qint64 total)
    {
        if (m_window && m_timer.elapsed() < 100)
            return !m_window->wasCanceled();
        if (!m_window) {
            if (m_timer.elapsed() < 500)
                return true;
            m_window = std::make_unique<QProgressDialog>(m_parent);
            m_window->setObjectName(QStringLiteral("replaceAllProgress"));
            m_window->setWindowTitle(lookupText(u"findrepl_replace_all"));
            m_window->setCancelButtonText(lookupText(u"cancelar"));
            m_window->setWindowModality(Qt::ApplicationModal);
            m_window->setAutoClose(false);
            m_window->setAutoReset(false);
            m_window->setMinimumDuration(0);
            m_window->setRange(0, 1000);
            m_window->show();
        }
        m_window->setValue(int(done * 1000 / qMax<qint64>(1, total)));
        QCoreApplication::processEvents();
        m_timer.restart();
        return m_window && !m_window->wasCanceled();
    }

private:
    QPointer<QWidget> m_parent;
    QElapsedTimer m_timer;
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
        ReplaceAllProgressWindow progress(editor.window());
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
