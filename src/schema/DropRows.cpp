#include "DropRows.h"

#include "core/DataUtils.h"
#include "core/uDados.h"
#include "core/SessionQuestions.h"
#include "platform/db/Dataset.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QMessageBox>
#include <QStringList>

bool dropRows(Dataset &list, DataGrid &grid, const DropTexts &texts, const DropSteps &steps)
{
    if (!list.isActive() || list.isEmpty())
        return false;
    const QList<int> selected = grid.isMultiSelect() ? grid.selectedRows() : QList<int>();
    // The question about several rows names them: a count alone does not tell the user which
    // objects go.
    QStringList names;
    if (steps.nameOfRow) {
        for (const int row : selected)
            names << steps.nameOfRow(row);
    }
    const bool confirmed = selected.isEmpty()
        ? Dialogs::confirmIrreversible(texts.oneQuestion, u"confirmacao", { steps.currentName() })
        : Dialogs::confirmNamed(texts.manyQuestion, { QString::number(selected.size()) }, names);
    // On MariaDB/MySQL a DROP commits the user's open transaction: that is asked last, so that
    // edits written into it on the way are committed with it.
    if (!confirmed || (steps.beforeRun && !steps.beforeRun()) || !confirmImplicitCommit())
        return false;

    const ControlsDisabled frozen(list);
    QStringList statements;
    if (selected.isEmpty()) {
        statements << steps.statement();
    } else {
        for (const int row : selected) {
            list.moveTo(row);
            statements << steps.statement();
        }
        grid.setMultiSelect(false);
    }
    statements.removeAll(QString());
    if (statements.isEmpty())
        return false;
    ProcessadorScript->clear();
    for (const QString &statement : statements)
        ProcessadorScript->addLine(statement);
    try {
        WaitCursor wait;
        renewLostSession();
        executeProcessadorScript();
        if (steps.afterRun)
            steps.afterRun();
    } catch (const SqlError &error) {
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        return false;
    }
    Dialogs::messageBox(texts.dropped, u"mensagem", QMessageBox::Information);
    return true;
}
