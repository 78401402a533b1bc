/*
 * Builds a read-only definition pane and keeps its commands in step with its content. The
 * constructor lays out a tool bar and a pop-up menu whose save, select-all and copy commands all
 * start disabled. ensureEditor creates the SQL editor later, when the pane is first shown or when
 * a command needs it. Until then setText, text and saveClick work on the stored m_text, and
 * ensureEditor moves that text into the editor once. Each change of text or selection ends in
 * updateActions, which enables the commands from the editor if there is one, else from whether the
 * stored text is empty.
 */
#include "DefinitionPane.h"

#include "catalogue/CatalogueGrids.h"
#include "core/LanguageTexts.h"
#include "platform/editor/SqlEditor.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

DefinitionPane::DefinitionPane(const DefinitionPaneNames &names, SqlFileDialogState *dialogState,
    SqlHighlighter *highlighter, QWidget *parent)
    : QWidget(parent)
    , m_dialogState(dialogState)
    , m_highlighter(highlighter)
    , m_editorName(QString::fromLatin1(names.editor))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolBar = createCatalogueToolBar(this, names.toolBar);
    // Every tool button starts disabled; updateActions enables it once there is text or a
    // selection.
    const auto button = [this](const char *name, QStyle::StandardPixmap picture) {
        QToolButton *made = addCatalogueToolButton(toolBar, name, picture);
        made->setEnabled(false);
        return made;
    };
    saveButton = button(names.saveButton, QStyle::SP_DialogSaveButton);
    selectAllButton = button(names.selectAllButton, QStyle::SP_FileDialogListView);
    copyButton = button(names.copyButton, QStyle::SP_FileDialogDetailedView);
    layout->addWidget(toolBar);
    // The stretch at layout index 1 holds the room the editor takes later; ensureEditor removes
    // exactly that item, so nothing may be inserted between the tool bar and the stretch.
    layout->addStretch(1);

    menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(names.menu));
    const auto item = [this](const char *name, const QIcon &icon) {
        auto *made = new QAction(icon, QString(), menu);
        made->setObjectName(QString::fromLatin1(name));
        made->setEnabled(false);
        menu->addAction(made);
        return made;
    };
    // The menu items reuse the buttons' icons, so the buttons must exist first.
    saveItem = item(names.saveItem, saveButton->icon());
    menu->addSeparator();
    selectAllItem = item(names.selectAllItem, selectAllButton->icon());
    selectAllItem->setShortcut(QKeySequence::SelectAll);
    copyItem = item(names.copyItem, copyButton->icon());
    copyItem->setShortcut(QKeySequence::Copy);
    // The editor handles these keys itself; the menu only shows them.
    selectAllItem->setShortcutContext(Qt::WidgetShortcut);
    copyItem->setShortcutContext(Qt::WidgetShortcut);

    // Each command's button and menu item reach the same slot, so both behave alike.
    connect(saveButton, &QToolButton::clicked, this, &DefinitionPane::saveClick);
    connect(saveItem, &QAction::triggered, this, &DefinitionPane::saveClick);
    connect(selectAllButton, &QToolButton::clicked, this, &DefinitionPane::selectAllClick);
    connect(selectAllItem, &QAction::triggered, this, &DefinitionPane::selectAllClick);
    connect(copyButton, &QToolButton::clicked, this, &DefinitionPane::copyClick);
    connect(copyItem, &QAction::triggered, this, &DefinitionPane::copyClick);
}

SqlEditor *DefinitionPane::ensureEditor()
{
    // Later calls return the existing editor, so the setup below runs only once.
    if (editor)
        return editor;
    editor = new SqlEditor(this);
    editor->setObjectName(m_editorName);
    editor->setReadOnly(true);
    editor->setHighlighter(m_highlighter);
    // The cast holds because the pane's layout is the QVBoxLayout built in the constructor, with
    // the tool bar at index 0 and the stretch at index 1.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // In place of the stretch that held the room.
    delete layout->takeAt(1);
    layout->addWidget(editor, 1);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { menu->popup(editor->mapToGlobal(at)); });
    connect(editor, &QsciScintilla::textChanged, this, &DefinitionPane::updateActions);
    connect(editor, &QsciScintilla::selectionChanged, this, &DefinitionPane::updateActions);
    // std::exchange hands the stored text to the editor and empties m_text, so from now on text()
    // reads only the editor.
    if (!m_text.isEmpty())
        editor->setText(std::exchange(m_text, QString()));
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    if (isVisible())
        editor->show();
    updateActions();
    return editor;
}

void DefinitionPane::showEvent(QShowEvent *event)
{
    // Making the editor before the base handling lets it appear in this same show.
    ensureEditor();
    QWidget::showEvent(event);
}

void DefinitionPane::applyTexts()
{
    saveButton->setText(textOf(u"salvar_sql"));
    selectAllButton->setText(textOf(u"selecionar_tudo"));
    copyButton->setText(textOf(u"copiar"));
    saveItem->setText(textOf(u"salvar_sql"));
    selectAllItem->setText(textOf(u"selecionar_tudo"));
    copyItem->setText(textOf(u"copiar"));
}

void DefinitionPane::setText(const QString &text)
{
    // Without an editor the text is only stored; updateActions then enables save and select-all
    // for non-empty text.
    if (editor)
        editor->setText(text);
    else
        m_text = text;
    updateActions();
}

QString DefinitionPane::text() const
{
    return editor ? editor->text() : m_text;
}

void DefinitionPane::saveClick()
{
    // Before the editor exists, the stored text is split by SqlEditor::linesOf, so a pane that was
    // never shown can still be saved.
    saveSqlFileAs(*m_dialogState, textOf(u"salvar_arquivo_sql"),
        editor ? editor->textLines() : SqlEditor::linesOf(m_text));
}

void DefinitionPane::selectAllClick()
{
    // Selecting needs the editor, so a pane that was never shown gets one here.
    ensureEditor()->selectAll(true);
    updateActions();
}

void DefinitionPane::copyClick()
{
    // Without an editor there can be no selection, so nothing is copied.
    if (editor && editor->hasSelectedText())
        editor->copy();
}

void DefinitionPane::updateActions()
{
    const SqlTextCommands commands { saveButton, selectAllButton, copyButton, saveItem,
        selectAllItem, copyItem };
    // Without an editor copy stays disabled (the false argument), since stored text has no
    // selection.
    if (editor)
        commands.update(*editor);
    else
        commands.update(!m_text.isEmpty(), false);
}
