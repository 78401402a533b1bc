/*
 * Runs the main window's actions on the current table. Each handler first checks that the tables
 * list, and the list it acts on, is open and has rows. Editors are built in a unique_ptr, filled
 * with the table, a mode character and, for an edit, the original values, then opened through
 * loadAndRun. Drops hand a list and its grid to dropRows, together with text keys, name and
 * statement builders, a check to run first and a refresh to run after. Script menu items go
 * through script(), which writes either to a new script page or to the clipboard.
 */
#include "TableActions.h"

#include "catalogue/uMetadadosMariaDB.h"
#include "core/DataUtils.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/SessionQuestions.h"
#include "schema/DropRows.h"
#include "schema/TableStatements.h"
#include "schema/uInserirEditarCampo.h"
#include "schema/uInserirEditarChaves.h"
#include "schema/uInserirEditarChavesEstr.h"
#include "schema/uOpcoesTabela.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

#include <memory>

namespace {

// Loads the dialog (a server error shows the error box instead of the dialog), runs it, and
// calls `ran` when its statement ran.
void loadAndRun(
    DdlDialog &dialog, const std::function<void()> &load, const std::function<void()> &ran)
{
    // Only the load is guarded. A SqlError there shows the error box and the dialog never opens;
    // `ran` is skipped when the dialog is not accepted or when the frame left it unset.
    try {
        // The cursor's scope ends with the try block, so the normal cursor is back before the
        // dialog shows.
        WaitCursor wait;
        load();
    } catch (const SqlError &error) {
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        return;
    }
    if (Dialogs::execDialog(dialog) == QDialog::Accepted && ran)
        ran();
}

// A null, closed or empty list all count as having no rows.
bool hasRows(const Dataset *list)
{
    return list && list->isActive() && !list->isEmpty();
}

// Every field of the list's current row, by name.
OriginalValues currentRow(const Dataset &list)
{
    // Keyed by field name. If two fields share a name, insert keeps the later one's value.
    OriginalValues values;
    for (int field = 0; field < list.fieldCount(); ++field)
        values.insert(list.field(field).name, list.asString(field));
    return values;
}

// One field of every row of the list, in its order.
QStringList fieldOfRows(const Dataset *list, QStringView name)
{
    QStringList values;
    // With no rows, the result is an empty list rather than a lookup of the field.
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
    // This is the same test as hasRows. The options dialog needs the current table's row.
    if (!tables || !tables->isActive() || tables->isEmpty())
        return;
    // The dialog is destroyed when the handler returns. The lambdas below capture it by reference,
    // which is valid only because loadAndRun runs synchronously here.
    const auto dialog = std::make_unique<TfOpcoesTabela>();
    fOpcoesTabela = dialog.get();
    dialog->TabelasRef = tables;
    dialog->beforeRun = confirmPendingEdits;
    loadAndRun(
        *dialog, [&dialog] { dialog->FormShow(); },
        [this, &dialog] {
            // A renamed table stays the selected one under its new name.
            if (landTablesOn)
                landTablesOn(dialog->tableName());
            if (refreshTables)
                refreshTables();
        });
}

void TableActions::btNovoCampoClick()
{
    // 'I' asks for a new column. Only 'E' reads the columns list's current row.
    openColumnEditor(u'I');
}

void TableActions::btEditarCampoClick()
{
    if (!columns || !columns->isActive() || columns->isEmpty())
        return;
    // An edit also needs a current column. A new column needs only the table, which
    // openColumnEditor checks.
    openColumnEditor(u'E');
}

void TableActions::openColumnEditor(QChar mode)
{
    if (!tables || !tables->isActive() || tables->isEmpty())
        return;
    const auto dialog = std::make_unique<TfInserirEditarCampo>();
    fInserirEditarCampo = dialog.get();
    const QString table = tables->asString(u"nome_tabela");
    dialog->NomeTabela = table;
    dialog->Modo = mode;
    if (mode == u'E') {
        const QString column = columns->asString(u"nome_campo");
        // Only the column's name is kept as an original value. The key editors get the whole row
        // through prepare.
        dialog->ValoresOriginais.insert(QStringLiteral("nome_campo"), column);
        // For example, table "clientes" and column "email" give the "editar" text followed by "
        // clientes.email".
        dialog->setWindowTitle(textOf(u"editar") + u' ' + table + u'.' + column);
    } else {
        dialog->setWindowTitle(textOf(u"titulo_inc_novo_campo").arg(table));
    }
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
    // Editing needs a current key. Creating one needs only the table, which openKeyEditor checks.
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
    // prepare reads the tables list, so it relies on the hasRows check just above.
    prepare(*dialog, mode, keys, u"nova_chave", u"editar_chave");
    // Both lists are taken row by row in the same order, so entry i of the names matches entry i
    // of the types. Both are empty when the columns list has no rows.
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
    dialog->newScriptPage = newScriptPage;
    // Losing a key is followed by the same structure reload as a successful run.
    dialog->afterKeyLost = afterKeyChange;
    loadAndRun(
        *dialog, [&dialog] { dialog->FormShow(); }, afterKeyChange);
}

void TableActions::prepare(DdlDialog &dialog, QChar mode, const Dataset *list,
    QStringView newTitleKey, QStringView editTitleKey) const
{
    // This needs a current table, and in edit mode a non-null list with rows. Every caller checks
    // both first.
    dialog.NomeTabela = tables->asString(u"nome_tabela");
    dialog.Modo = mode;
    if (mode == u'E') {
        dialog.ValoresOriginais = currentRow(*list);
        // The caption shows the first field of the list's current row.
        dialog.setWindowTitle(textOf(editTitleKey) + u' ' + list->asString(0));
    } else {
        dialog.setWindowTitle(textOf(newTitleKey));
    }
    dialog.beforeRun = confirmPendingEdits;
}

QString TableActions::currentTable() const
{
    // This needs a non-null tables list. Every caller checks hasRows(tables) first.
    return tables->asString(u"nome_tabela");
}

void TableActions::btExcluirCamposClick()
{
    if (!hasRows(tables) || !hasRows(columns) || !columnsGrid)
        return;
    // Outside multi-select the count is 0, which can never equal the record count of a list that
    // has rows.
    const qsizetype selected
        = columnsGrid->isMultiSelect() ? columnsGrid->selectedRows().size() : 0;
    // For example, a table with 3 columns drops the whole table when all 3 rows are selected. A
    // table with a single column drops the whole table whatever is selected.
    if (columns->recordCount() == 1 || selected == columns->recordCount()) {
        dropWholeTable();
        return;
    }
    // The table name is read once, from the first field of the tables list's current row, and
    // captured by value. The column lambdas read the columns list each time they are called.
    const QString table = tables->asString(0);
    dropRows(*columns, *columnsGrid,
        { u"excluir_campos_sel", u"conf_excluir_campo", u"sucesso_exc_campos" },
        { [this] { return columns->asString(0); },
            [this, table] {
                // The column is named by the first field of the columns list's current row when
                // the builder runs. It is qualified with the shown database.
                return columnDropStatement(table, columns->asString(0), TipoBanco, shownDatabase());
            },
            confirmPendingEdits, afterStructureDrop,
            [this](int row) { return columns->valueAt(row, 0).toString(); } });
}

void TableActions::ToolButton4Click()
{
    if (!hasRows(tables) || !hasRows(keys) || !keysGrid)
        return;
    const QString table = tables->asString(0);
    dropRows(*keys, *keysGrid,
        { u"excluir_chaves_sel", u"conf_excluir_chave", u"sucesso_exc_chaves" },
        { [this] { return keys->asString(0); },
            [this, table] {
                return keyDropStatement(table, keys->asString(0), TipoBanco, shownDatabase());
            },
            confirmPendingEdits, afterStructureDrop,
            [this](int row) { return keys->valueAt(row, 0).toString(); } });
}

void TableActions::ToolButton7Click()
{
    if (!hasRows(tables) || !hasRows(foreignKeys) || !foreignKeysGrid)
        return;
    const QString table = tables->asString(0);
    dropRows(*foreignKeys, *foreignKeysGrid,
        { u"excluir_chavesestr_sel", u"conf_excluir_chaveestr", u"sucesso_exc_chavesestr" },
        { [this] { return foreignKeys->asString(0); },
            [this, table] {
                return foreignKeyDropStatement(
                    table, foreignKeys->asString(0), TipoBanco, shownDatabase());
            },
            confirmPendingEdits, afterStructureDrop,
            [this](int row) { return foreignKeys->valueAt(row, 0).toString(); } });
}

namespace {

// Engine families whose sessions keep a dropped table's metadata: the data tab lets go of
// the table and the session is renewed before the drop.
bool needsFreshSessionForDrop()
{
    // The test reads the engine family from TipoBanco each time it is called.
    return TipoBanco == u"firebird" || TipoBanco == u"postgresql" || TipoBanco == u"sqlite";
}

} // namespace

void TableActions::btExcluirTabelaClick()
{
    if (!hasRows(tables) || !tablesGrid)
        return;
    dropRows(*tables, *tablesGrid,
        { u"excluir_tbs_select", u"excluir_tb_select", u"sucesso_excluir_tabelas" },
        { [this] { return currentTable(); },
            [this] { return tableDropStatement(currentTable(), TipoBanco, shownDatabase()); },
            [this] {
                // The questions come first and the data tab is closed last, so refusing either
                // question leaves the tab open and nothing dropped.
                if (confirmPendingEdits && !confirmPendingEdits())
                    return false;
                // Those engines' drop ends with a new session, which takes what the user made
                // of this one.
                if (needsFreshSessionForDrop() && !confirmSessionRenewal())
                    return false;
                // The data tab is closed only after the pending-edits and session-renewal
                // questions have both been answered yes.
                if (needsFreshSessionForDrop() && closeDataTab)
                    closeDataTab();
                return true;
            },
            [this] {
                // The session is reconnected before the refresh, so the tables list is read on the
                // new session.
                if (needsFreshSessionForDrop() && Conexao)
                    reconnectKeepingDatabase(*Conexao);
                if (refreshTables)
                    refreshTables();
            },
            [this](int row) {
                // Here the row's name is found by field name; the column and key drops take field
                // 0.
                return tables->valueAt(row, tables->fieldIndex(u"nome_tabela")).toString();
            } });
}

void TableActions::dropWholeTable()
{
    // The questions follow the order of btExcluirTabelaClick's check, and any refusal returns
    // before the script is touched.
    if (!Dialogs::confirmIrreversible(u"sel_todos_campos_excl_tabela", u"confirmacao"))
        return;
    if (confirmPendingEdits && !confirmPendingEdits())
        return;
    if (!confirmImplicitCommit())
        return;
    try {
        WaitCursor wait;
        renewLostSession();
        if (needsFreshSessionForDrop() && closeDataTab)
            closeDataTab();
        // Clearing first keeps earlier lines of the shared processor from running along with the
        // drop.
        ProcessadorScript->clear();
        ProcessadorScript->addLine(tableDropStatement(currentTable(), TipoBanco, shownDatabase()));
        executeProcessadorScript();
        if (refreshTables)
            refreshTables();
        // Multi-select is turned off on the grids that are set, because the selection they held is
        // gone.
        for (DataGrid *grid : { tablesGrid, columnsGrid })
            if (grid)
                grid->setMultiSelect(false);
    } catch (const SqlError &error) {
        // On an error, the success box is skipped and both grids keep their multi-select.
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        return;
    }
    Dialogs::messageBox(u"tab_exc_sucesso", u"mensagem", QMessageBox::Information);
}

void TableActions::script(const QString &kind, Target target)
{
    if (!hasRows(tables) || (target == Target::Page && !newScriptPage))
        return;
    const QString table = currentTable();
    // Only CREATE and DROP count as non-statements. Any other kind goes to GeraScripts for every
    // engine family.
    const bool statement = kind != u"CREATE" && kind != u"DROP";
    QString text;
    if (statement) {
        text = GeraScripts(kind, table);
    } else if (TipoBanco == u"mysql") {
        if (kind == u"DROP") {
            // A text to run later: the session's database then decides where it acts.
            text = tableDropStatement(table, TipoBanco, QString());
        } else {
            WaitCursor wait;
            text = tableCreateText(ObtemDDLTabela(table));
        }
    } else if (target == Target::Clipboard) {
        // For families other than "mysql", CREATE and DROP leave the clipboard as it was, while a
        // page opens with empty text.
        return;
    }
    if (target == Target::Page)
        newScriptPage(text);
    else
        QGuiApplication::clipboard()->setText(text);
}

void TableActions::MenuItem53Click()
{
    script(QStringLiteral("CREATE"), Target::Page);
}

void TableActions::MenuItem56Click()
{
    script(QStringLiteral("DROP"), Target::Page);
}

void TableActions::MenuItem58Click()
{
    script(QStringLiteral("SELECT"), Target::Page);
}

void TableActions::MenuItem59Click()
{
    script(QStringLiteral("INSERT"), Target::Page);
}

void TableActions::MenuItem60Click()
{
    script(QStringLiteral("UPDATE"), Target::Page);
}

void TableActions::MenuItem61Click()
{
    script(QStringLiteral("DELETE"), Target::Page);
}

void TableActions::MenuItem54Click()
{
    script(QStringLiteral("CREATE"), Target::Clipboard);
}

void TableActions::MenuItem63Click()
{
    script(QStringLiteral("DROP"), Target::Clipboard);
}

void TableActions::MenuItem65Click()
{
    script(QStringLiteral("SELECT"), Target::Clipboard);
}

void TableActions::MenuItem66Click()
{
    script(QStringLiteral("INSERT"), Target::Clipboard);
}

void TableActions::MenuItem67Click()
{
    script(QStringLiteral("UPDATE"), Target::Clipboard);
}

void TableActions::MenuItem68Click()
{
    script(QStringLiteral("DELETE"), Target::Clipboard);
}

void TableActions::NovoGatilhoTabelaClick(const QAction *item)
{
    if (!hasRows(tables) || !newScriptPage || !item)
        return;
    // The template is written for "mysql" only. Other families get an empty page. The table is the
    // first field of the tables list's current row.
    newScriptPage(TipoBanco == u"mysql" ? tableTriggerTemplate(item->text(), tables->asString(0))
                                        : QString());
}
