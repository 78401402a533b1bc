#include "TableActions.h"

#include "schema/uOpcoesTabela.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <memory>

TableActions::TableActions(QObject *parent)
    : QObject(parent)
{
}

void TableActions::btEditarOpcoesTabelaClick()
{
    if (!tables || !tables->isActive() || tables->isEmpty())
        return;
    const auto dialog = std::make_unique<TfOpcoesTabela>();
    fOpcoesTabela = dialog.get();
    dialog->TabelasRef = tables;
    dialog->beforeRun = confirmPendingEdits;
    try {
        WaitCursor wait;
        dialog->FormShow();
    } catch (const SqlError &error) {
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        return;
    }
    if (Dialogs::execDialog(*dialog) == QDialog::Accepted && refreshTables)
        refreshTables();
}
