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

DefinitionPane::DefinitionPane(const DefinitionPaneNames &names, SqlFileDialogState *dialogState,
    SqlHighlighter *highlighter, QWidget *parent)
    : QWidget(parent)
    , m_dialogState(dialogState)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolBar = createCatalogueToolBar(this, names.toolBar);
    const auto button = [this](const char *name, QStyle::StandardPixmap picture) {
        QToolButton *made = addCatalogueToolButton(toolBar, name, picture);
        made->setEnabled(false);
        return made;
    };
    saveButton = button(names.saveButton, QStyle::SP_DialogSaveButton);
    selectAllButton = button(names.selectAllButton, QStyle::SP_FileDialogListView);
    copyButton = button(names.copyButton, QStyle::SP_FileDialogDetailedView);
    layout->addWidget(toolBar);

    editor = new SqlEditor(this);
    editor->setObjectName(QString::fromLatin1(names.editor));
    editor->setReadOnly(true);
    editor->setHighlighter(highlighter);
    layout->addWidget(editor, 1);

    menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(names.menu));
    const auto item = [this](const char *name, const QIcon &icon) {
        auto *made = new QAction(icon, QString(), menu);
        made->setObjectName(QString::fromLatin1(name));
        made->setEnabled(false);
        menu->addAction(made);
        return made;
    };
    saveItem = item(names.saveItem, saveButton->icon());
    menu->addSeparator();
    selectAllItem = item(names.selectAllItem, selectAllButton->icon());
    selectAllItem->setShortcut(QKeySequence::SelectAll);
    copyItem = item(names.copyItem, copyButton->icon());
    copyItem->setShortcut(QKeySequence::Copy);
    // The editor handles these keys itself; the menu only shows them.
    selectAllItem->setShortcutContext(Qt::WidgetShortcut);
    copyItem->setShortcutContext(Qt::WidgetShortcut);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { menu->popup(editor->mapToGlobal(at)); });

    connect(saveButton, &QToolButton::clicked, this, &DefinitionPane::saveClick);
    connect(saveItem, &QAction::triggered, this, &DefinitionPane::saveClick);
    connect(selectAllButton, &QToolButton::clicked, this, &DefinitionPane::selectAllClick);
    connect(selectAllItem, &QAction::triggered, this, &DefinitionPane::selectAllClick);
    connect(copyButton, &QToolButton::clicked, this, &DefinitionPane::copyClick);
    connect(copyItem, &QAction::triggered, this, &DefinitionPane::copyClick);
    connect(editor, &QsciScintilla::textChanged, this, &DefinitionPane::updateActions);
    connect(editor, &QsciScintilla::selectionChanged, this, &DefinitionPane::updateActions);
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
    editor->setText(text);
    updateActions();
}

QString DefinitionPane::text() const
{
    return editor->text();
}

void DefinitionPane::saveClick()
{
    saveSqlFileAs(*m_dialogState, textOf(u"salvar_arquivo_sql"), editor->textLines());
}

void DefinitionPane::selectAllClick()
{
    editor->selectAll(true);
    updateActions();
}

void DefinitionPane::copyClick()
{
    if (editor->hasSelectedText())
        editor->copy();
}

void DefinitionPane::updateActions()
{
    SqlTextCommands { saveButton, selectAllButton, copyButton, saveItem, selectAllItem, copyItem }
        .update(*editor);
}
