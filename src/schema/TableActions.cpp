#include "TableActions.h"

#include "schema/uInserirEditarCampo.h"
#include "schema/uOpcoesTabela.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <memory>

namespace {

// Loads the dialog (a server error shows the error box instead of the dialog), runs it, and
// calls `ran` when its statement ran.
void loadAndRun(
    DdlDialog &dialog, const std::function<void()> &load, const std::function<void()> &ran)
{
    try {
        WaitCursor wait;
        load();
    } catch (const SqlError &error) {
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        return;
    }
    if (Dialogs::execDialog(dialog) == QDialog::Accepted && ran)
        ran();
}

} // namespace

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
    loadAndRun(
        *dialog, [&dialog] { dialog->FormShow(); }, refreshTables);
}

void TableActions::btNovoCampoClick()
{
    openColumnEditor(u'I');
}

void TableActions::btEditarCampoClick()
{
    if (!columns || !columns->isActive() || columns->isEmpty())
        return;
    openColumnEditor(u'E');
}

void TableActions::openColumnEditor(QChar mode)
{
    if (!tables || !tables->isActive() || tables->isEmpty())
        return;
    const auto dialog = std::make_unique<TfInserirEditarCampo>();
    fInserirEditarCampo = dialog.get();
    dialog->NomeTabela = tables->asString(u"nome_tabela");
    dialog->Modo = mode;
    if (mode == u'E')
        dialog->ValoresOriginais.insert(
            QStringLiteral("nome_campo"), columns->asString(u"nome_campo"));
    dialog->beforeRun = confirmPendingEdits;
    loadAndRun(
        *dialog, [&dialog] { dialog->FormShow(); }, afterColumnChange);
}
