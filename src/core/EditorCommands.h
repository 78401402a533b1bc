#pragma once

class FindReplaceDialog;
class QString;
class SqlEditor;

// The editor commands every SQL editor window offers, on the editor they are given, so the
// script window and the multi-table window run the same code.

// Tab: a selection over several lines is indented by the editor's block command; otherwise
// the caret line gets two blanks in front.
void indentEditorLines(SqlEditor &editor);
// Shift+Tab: the mirror of indentEditorLines.
void outdentEditorLines(SqlEditor &editor);
// Comments the selected lines (or the caret line) with "-- " or uncomments them (see
// toggleComment); a read-only editor is left alone.
void commentEditorLines(SqlEditor &editor, bool commentOn, bool toggle);
// Replaces a non-empty selection by its converted text, as one undo step.
void convertEditorSelection(SqlEditor &editor, QString (*convert)(const QString &));

// Shows one of the find and replace dialogs, closing the other first, with the entire-scope
// choice hidden.
void openSearchDialog(FindReplaceDialog &open, FindReplaceDialog &other);
// The find dialog's search: one occurrence per request.
void findFromDialog(SqlEditor &editor, const FindReplaceDialog &dialog);
// The replace dialog's search for the next occurrence.
void findForReplace(SqlEditor &editor, const FindReplaceDialog &dialog);
// The replace dialog's replace: the selected occurrence, then the search goes on; with
// replaceAll every occurrence. Returns how many were replaced.
int replaceFromDialog(SqlEditor &editor, const FindReplaceDialog &dialog, bool replaceAll);
