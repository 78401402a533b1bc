#pragma once

#include "core/SqlFileSave.h"

#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class SqlEditor;
class SqlHighlighter;

// Object names of one pane's components.
struct DefinitionPaneNames
{
    const char *toolBar;
    const char *saveButton;
    const char *selectAllButton;
    const char *copyButton;
    const char *editor;
    const char *menu;
    const char *saveItem;
    const char *selectAllItem;
    const char *copyItem;
};

// A read-only SQL pane showing an object's definition, with a small tool bar and a pop-up
// menu that save the text as an SQL file, select it all and copy the selection. The
// actions follow the content: save and select-all while there is text, copy while there is
// a selection. The editor is made when the pane is first shown (most never are); until then the
// pane holds its text itself.
class DefinitionPane : public QWidget
{
    Q_OBJECT

public:
    DefinitionPane(const DefinitionPaneNames &names, SqlFileDialogState *dialogState,
        SqlHighlighter *highlighter, QWidget *parent = nullptr);

    void applyTexts();

    void setText(const QString &text);
    QString text() const;
    void clear() { setText(QString()); }

    // Asks for a file and writes the text there, each line ended by CR LF. A failed write
    // shows the error box; the pane keeps its text.
    void saveClick();
    void selectAllClick();
    // Puts the selection on the clipboard; without a selection nothing is copied.
    void copyClick();
    // Enables the actions from the content.
    void updateActions();
    // The editor, made now if the pane has not been shown yet.
    SqlEditor *ensureEditor();

    QToolBar *toolBar = nullptr;
    QToolButton *saveButton = nullptr;
    QToolButton *selectAllButton = nullptr;
    QToolButton *copyButton = nullptr;
    // Null until the pane is first shown or ensureEditor() is called.
    SqlEditor *editor = nullptr;
    QMenu *menu = nullptr;
    QAction *saveItem = nullptr;
    QAction *selectAllItem = nullptr;
    QAction *copyItem = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    SqlFileDialogState *m_dialogState;
    SqlHighlighter *m_highlighter;
    QString m_editorName;
    // The text while there is no editor.
    QString m_text;
};
