// The script window's editing commands (undo, the clipboard, case, indents, comments, find
// and replace) and what its menus and buttons show of the current editor's state.

#include "uScriptsFormMain.h"

#include "core/EditorCommands.h"
#include "core/EditorTextCommands.h"
#include "core/TextUtils.h"
#include "platform/editor/FindReplaceDialog.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"
#include "scripts/uScriptsSQL.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

// Each undo and redo state is mirrored on the main menu entry, the popup entry and the toolbar
// button, so all three turn grey together.
void TfScriptSQL::editorUndoStateChanged(bool canUndo, bool canRedo)
{
    for (QAction *item : { MenuItem12, mDesfazer })
        item->setEnabled(canUndo);
    btedDesfazer->setEnabled(canUndo);
    for (QAction *item : { MenuItem13, mRefazer })
        item->setEnabled(canRedo);
    btedRefaser->setEnabled(canRedo);
}

void TfScriptSQL::editorClipboardStateChanged(bool hasSelection, bool canPaste)
{
    // Cut and copy follow the selection, while paste follows canPaste on its own.
    for (QAction *item : { MenuItem15, MenuItem16, mRecortar, mCopiar })
        item->setEnabled(hasSelection);
    btedRecortar->setEnabled(hasSelection);
    btedCopiar->setEnabled(hasSelection);
    MenuItem17->setEnabled(canPaste);
    mColar->setEnabled(canPaste);
    btedColar->setEnabled(canPaste);
}

void TfScriptSQL::editorCaretMoved(int line, int column)
{
    const QString text = QString::number(line) + u':' + QString::number(column);
    lbPosicao->setText(text);
    // Fits the label to its text plus 30 pixels, so "1200:85" is not clipped and "1:1" takes
    // little room.
    lbPosicao->setFixedWidth(lbPosicao->fontMetrics().horizontalAdvance(text) + 30);
}

void TfScriptSQL::editorChanged(TfScriptSQLPanel *panel)
{
    // Matches tabs by the tag stored on each sheet against the panel's Tag. Picture 1 marks the
    // tab as unsaved, which the close and save commands test. A panel without a tab changes
    // nothing.
    for (int tab = 0; tab < PageControl1->count(); ++tab) {
        if (tabTag(tab) == panel->Tag) {
            setTabPicture(tab, 1);
            return;
        }
    }
}

void TfScriptSQL::undoCommand()
{
    // Like the commands below, it does nothing when no page is current.
    if (TfScriptSQLPanel *panel = currentPanel())
        panel->SynMemo1->undo();
}

void TfScriptSQL::redoCommand()
{
    if (TfScriptSQLPanel *panel = currentPanel())
        panel->SynMemo1->redo();
}

void TfScriptSQL::cutCommand()
{
    if (TfScriptSQLPanel *panel = currentPanel()) {
        panel->SynMemo1->cut();
        // The clipboard has just changed, so paste availability is read again from the editor.
        enablePaste(*panel->SynMemo1);
    }
}

void TfScriptSQL::copyCommand()
{
    if (TfScriptSQLPanel *panel = currentPanel()) {
        panel->SynMemo1->copy();
        enablePaste(*panel->SynMemo1);
    }
}

void TfScriptSQL::enablePaste(SqlEditor &editor)
{
    const bool canPaste = editor.canPaste();
    MenuItem17->setEnabled(canPaste);
    mColar->setEnabled(canPaste);
    btedColar->setEnabled(canPaste);
}

void TfScriptSQL::pasteCommand()
{
    if (TfScriptSQLPanel *panel = currentPanel())
        panel->SynMemo1->paste();
}

void TfScriptSQL::selectAllCommand()
{
    if (TfScriptSQLPanel *panel = currentPanel())
        panel->SynMemo1->selectAll();
}

void TfScriptSQL::deleteAllCommand()
{
    // Through the editor's own command, so that the text can be brought back by undo.
    if (TfScriptSQLPanel *panel = currentPanel())
        panel->SynMemo1->deleteAllText();
}

void TfScriptSQL::replaceSelectionCase(QString (*convert)(const QString &))
{
    // The selection is rewritten through the passed conversion function.
    if (TfScriptSQLPanel *panel = currentPanel())
        convertEditorSelection(*panel->SynMemo1, convert);
}

void TfScriptSQL::upperCaseCommand()
{
    replaceSelectionCase(&ConverteMaiusculas);
}

void TfScriptSQL::lowerCaseCommand()
{
    replaceSelectionCase(&ConverteMinusculas);
}

void TfScriptSQL::toggleCaseCommand()
{
    replaceSelectionCase(&AlternaCaixa);
}

void TfScriptSQL::btedAvancarBlocoClick()
{
    if (TfScriptSQLPanel *panel = currentPanel())
        indentEditorLines(*panel->SynMemo1);
}

void TfScriptSQL::btedRecuarBlocoClick()
{
    if (TfScriptSQLPanel *panel = currentPanel())
        outdentEditorLines(*panel->SynMemo1);
}

void TfScriptSQL::btedQuebraLinhasClick()
{
    TfScriptSQLPanel *panel = currentPanel();
    if (!panel)
        return;
    SqlEditor &editor = *panel->SynMemo1;
    const QString text = editor.text();
    const QString wrapped = breakLongLines(text);
    // Unchanged text leaves the editor and its caret alone. Otherwise the whole text is replaced
    // and the caret returns to the start.
    if (wrapped == text)
        return;
    editor.replaceAllText(wrapped);
    editor.setCursorPosition(0, 0);
}

void TfScriptSQL::UpdateCommentSelection(bool commentOn, bool toggle)
{
    if (TfScriptSQLPanel *panel = currentPanel())
        commentEditorLines(*panel->SynMemo1, commentOn, toggle);
}

void TfScriptSQL::btedLocalizarClick()
{
    // The same helper serves both searches, with the roles of the two dialogs swapped.
    openSearchDialog(*FindDialog1, *ReplaceDialog1);
}

void TfScriptSQL::btedSubstituirClick()
{
    openSearchDialog(*ReplaceDialog1, *FindDialog1);
}

void TfScriptSQL::FindSynEdit()
{
    if (TfScriptSQLPanel *panel = currentPanel())
        findFromDialog(*panel->SynMemo1, *FindDialog1);
}

void TfScriptSQL::FindReplaceSynEdit()
{
    if (TfScriptSQLPanel *panel = currentPanel())
        findForReplace(*panel->SynMemo1, *ReplaceDialog1);
}

void TfScriptSQL::ReplaceSynEdit(bool replaceAll)
{
    TfScriptSQLPanel *panel = currentPanel();
    if (!panel)
        return;
    const int count = replaceFromDialog(*panel->SynMemo1, *ReplaceDialog1, replaceAll);
    // Only a replace-all reports how many replacements were made.
    if (replaceAll)
        Dialogs::messageBox(u"dedit_23", u"mensagem", QMessageBox::Information, QMessageBox::Ok,
            { QString::number(count) });
}
