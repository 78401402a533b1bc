#include "TableActions.h"

#include "core/DataUtils.h"
#include "core/LanguageTexts.h"
#include "schema/uInserirEditarCampo.h"
#include "schema/uInserirEditarChaves.h"
#include "schema/uInserirEditarChavesEstr.h"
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

bool hasRows(const Dataset *list)
{
    return list && list->isActive() && !list->isEmpty();
}

// Every field of the list's current row, by name.
OriginalValues currentRow(const Dataset &list)
{
    OriginalValues values;
    for (int field = 0; field < list.fieldCount(); ++field)
        values.insert(list.field(field).name, list.asString(field));
    return values;
}

// One field of every row of the list, in its order.
QStringList fieldOfRows(const Dataset *list, QStringView name)
{
    QStringList values;
    if (!hasRows(list))
        return values;
    const int field = list->fieldIndex(name);
    for (int row = 0; row < list->recordCount(); ++row)
        values << valueText(list->valueAt(row, field));
    return values;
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

void TableActions::ToolButton2Click()
{
    openKeyEditor(u'I');
}

void TableActions::ToolButton3Click()
{
    if (hasRows(keys))
        openKeyEditor(u'E');
}

void TableActions::ToolButton5Click()
{
    openForeignKeyEditor(u'I');
}

void TableActions::ToolButton6Click()
{
    if (hasRows(foreignKeys))
        openForeignKeyEditor(u'E');
}

void TableActions::openKeyEditor(QChar mode)
{
    if (!hasRows(tables))
        return;
    const auto dialog = std::make_unique<TfInserirEditarChave>();
    fInserirEditarChave = dialog.get();
    prepare(*dialog, mode, keys, u"nova_chave", u"editar_chave");
    dialog->setTableColumns(
        fieldOfRows(columns, u"nome_campo"), fieldOfRows(columns, u"tipo_campo"));
    loadAndRun(
        *dialog, [&dialog] { dialog->FormShow(); }, afterKeyChange);
}

void TableActions::openForeignKeyEditor(QChar mode)
{
    if (!hasRows(tables))
        return;
    const auto dialog = std::make_unique<TfInserirAlterarChavesEstr>();
    fInserirAlterarChavesEstr = dialog.get();
    prepare(*dialog, mode, foreignKeys, u"novo_relac", u"editar_relac");
    QStringList tablesAndViews;
    CarregaTabelasVisoes(tablesAndViews);
    dialog->setTables(tablesAndViews);
    dialog->setTableColumns(fieldOfRows(columns, u"nome_campo"));
    loadAndRun(
        *dialog, [&dialog] { dialog->FormShow(); }, afterKeyChange);
}

void TableActions::prepare(DdlDialog &dialog, QChar mode, const Dataset *list,
    QStringView newTitleKey, QStringView editTitleKey) const
{
    dialog.NomeTabela = tables->asString(u"nome_tabela");
    dialog.Modo = mode;
    if (mode == u'E') {
        dialog.ValoresOriginais = currentRow(*list);
        dialog.setWindowTitle(textOf(editTitleKey) + u' ' + list->asString(0));
    } else {
        dialog.setWindowTitle(textOf(newTitleKey));
    }
    dialog.beforeRun = confirmPendingEdits;
}
