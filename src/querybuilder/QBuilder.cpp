/*
 * Holds the parts of the engine that do not touch a database and runs the builder window. The
 * engine keeps the table names, aliases and statement lists that the window works on. It turns the
 * statement into text through the free functions of the statement code and points back at the
 * dialog currently using it. TOQBuilderDialog attaches itself to an engine, and Execute opens the
 * window modally, copies the accepted statement into ResultSQL and closes the engine's result
 * afterwards.
 */
#include "QBuilder.h"

#include "QBForm.h"

#include "core/ApplicationTitle.h"
#include "core/LanguageTexts.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"

#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <memory>

TOQBEngine::TOQBEngine(QObject *parent)
    : QObject(parent)
{
}

TOQBEngine::~TOQBEngine() = default;

void TOQBEngine::setDatabaseName(const QString &name)
{
    TableNames.clear();
    m_databaseName = name;
    if (Dataset *result = GetResultDataSet(); result && result->isActive())
        result->close();
}

void TOQBEngine::setBuilderDialog(TOQBuilderDialog *dialog)
{
    m_builderDialog = dialog;
}

void TOQBEngine::BuildTableAliases()
{
    // The global function is named with :: because the member of the same name would otherwise
    // call itself.
    TableAliases = ::BuildTableAliases(TableNames);
}

QString TOQBEngine::GenerateSQL()
{
    StatementLines = statementLines(Statement);
    return ::GenerateSQL(Statement);
}

QString TOQBEngine::aliasOf(const QString &table) const
{
    const qsizetype index = TableNames.indexOf(table);
    // A name missing from TableNames, or listed past the end of TableAliases when the aliases were
    // not rebuilt, falls back to the name itself.
    return index >= 0 && index < TableAliases.size() ? TableAliases.at(index) : table;
}

TOQBuilderDialog::TOQBuilderDialog(QObject *parent)
    : QObject(parent)
{
}

TOQBuilderDialog::~TOQBuilderDialog()
{
    // Clears the engine's pointer only when it still points here, so another dialog that took the
    // engine over keeps its link.
    if (m_engine && m_engine->BuilderDialog() == this)
        m_engine->setBuilderDialog(nullptr);
}

void TOQBuilderDialog::setOQBEngine(TOQBEngine *engine)
{
    if (m_engine && m_engine->BuilderDialog() == this)
        m_engine->setBuilderDialog(nullptr);
    m_engine = engine;
    if (m_engine)
        m_engine->setBuilderDialog(this);
}

namespace {

// Toolbar buttons are shown and hidden through their actions, so the action whose widget is this
// button is looked up.
void setToolVisible(QToolBar *bar, QToolButton *button, bool visible)
{
    for (QAction *action : bar->actions()) {
        if (bar->widgetForAction(action) == button)
            action->setVisible(visible);
    }
}

} // namespace

void showBuilderText(QAnyStringView key)
{
    Dialogs::messageBoxText(textOf(key), applicationTitle(), QMessageBox::Information);
}

TOQBForm *TOQBuilderDialog::BuilderForm() const
{
    return m_form;
}

bool TOQBuilderDialog::Execute()
{
    if (m_form || !m_engine)
        return false;
    // The form lives only for this call; m_form is a guarded pointer and reads null again once the
    // form is destroyed.
    const auto form = std::make_unique<TOQBForm>(this);
    m_form = form.get();
    setToolVisible(form->QBBar, form->btnOpen, ShowButtons & bOpenDialog);
    setToolVisible(form->QBBar, form->btnSave, ShowButtons & bSaveDialog);
    setToolVisible(form->QBBar, form->btnResults, ShowButtons & bRunQuery);
    if (!m_engine->DatabaseName().isEmpty())
        form->ShowDatabase();
    else
        form->ChangeDatabase();
    const bool accepted = Dialogs::execDialog(*form) == QDialog::Accepted;
    if (accepted) {
        // split always returns at least one element, so constLast is never read from an empty
        // list. Text ending in a newline gives a trailing empty entry, which is dropped, and an
        // empty memo leaves ResultSQL empty. On cancel, ResultSQL keeps its earlier contents.
        ResultSQL = form->MemoSQL->toPlainText().split(u'\n');
        if (ResultSQL.constLast().isEmpty())
            ResultSQL.removeLast();
    }
    // Checked again because the guarded engine pointer turns null if the engine was deleted while
    // the window was open; the result is closed whether or not the user accepted.
    if (m_engine)
        m_engine->CloseResult();
    return accepted;
}
