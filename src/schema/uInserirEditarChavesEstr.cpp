/*
 * Builds the dialog that adds a foreign key to a MySQL table or replaces one. Grid1 lists the
 * table's own columns from setTableColumns, and Grid2 lists the referenced table's columns, read
 * from information_schema whenever a table is chosen in ComboBox2. For an edit, the loader
 * reselects the stored table, ticks both column lists and keeps a snapshot of the loaded form in
 * m_original. statements() compares the current form with that snapshot to produce drop, add and
 * restore steps. runStatement runs them in that order and restores the original key when the new
 * one is refused.
 */
#include "uInserirEditarChavesEstr.h"

#include "core/DataUtils.h"
#include "core/LanguageTexts.h"
#include "schema/FormControls.h"
#include "core/uDBUtils.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Result.h"
#include "platform/db/SqlError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "schema/uInserirEditarChaves.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>

QPointer<TfInserirAlterarChavesEstr> fInserirAlterarChavesEstr;

namespace {

// Text keys the DdlDialog frame reads for its own controls; one slot is left empty.
const DdlDialog::Keys foreignKeyFrameKeys { "destr_19", "destr_20", "destr_21", nullptr, "destr_7",
    "destr_3", "destr_4", "destr_5", "destr_6", "destr_1", "destr_2" };

QStringList names(const QList<KeyColumn> &columns)
{
    return keyColumnNames(columns);
}

// The columns of a list as names, read against the table's columns.
QList<KeyColumn> listedColumns(const QString &list, const QStringList &tableColumns)
{
    // Foreign keys have no prefix lengths or orders, so only the names are kept.
    QList<KeyColumn> columns = parseKeyColumns(list, tableColumns);
    for (KeyColumn &column : columns)
        column = KeyColumn { column.name, {}, {} };
    return columns;
}

} // namespace

TfInserirAlterarChavesEstr::TfInserirAlterarChavesEstr(QWidget *parent)
    : DdlDialog(foreignKeyFrameKeys, CommandBar::ToolBar, parent)
    , mCamposChave(std::make_unique<MemDataset>())
    , mCamposChaveEstr(std::make_unique<MemDataset>())
{
    setObjectName(QStringLiteral("fInserirAlterarChavesEstr"));
    mCamposChave->setObjectName(QStringLiteral("mCamposChave"));
    mCamposChaveEstr->setObjectName(QStringLiteral("mCamposChaveEstr"));

    TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
    auto *layout = new QGridLayout(TabSheet1);
    Label1 = named(new QLabel(TabSheet1), "Label1");
    edMYChave = named(new QLineEdit(TabSheet1), "edMYChave");
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(edMYChave, 1, 0, 1, 2);
    Label6 = named(new QLabel(TabSheet1), "Label6");
    Edit1 = named(new QLineEdit(TabSheet1), "Edit1");
    Edit1->setReadOnly(true);
    Label8 = named(new QLabel(TabSheet1), "Label8");
    ComboBox2 = named(new QComboBox(TabSheet1), "ComboBox2");
    layout->addWidget(Label6, 2, 0);
    layout->addWidget(Edit1, 3, 0);
    layout->addWidget(Label8, 2, 1);
    layout->addWidget(ComboBox2, 3, 1);
    Label7 = named(new QLabel(TabSheet1), "Label7");
    Grid1 = named(new DataGrid(TabSheet1), "Grid1");
    Label13 = named(new QLabel(TabSheet1), "Label13");
    Grid2 = named(new DataGrid(TabSheet1), "Grid2");
    // The grids stay editable so their ticks can change; the name column is made read-only by
    // showKeyColumnRows.
    for (DataGrid *grid : { Grid1, Grid2 })
        grid->setReadOnly(false);
    layout->addWidget(Label7, 4, 0);
    layout->addWidget(Grid1, 5, 0);
    layout->addWidget(Label13, 4, 1);
    layout->addWidget(Grid2, 5, 1);
    const QStringList rules { QStringLiteral("CASCADE"), QStringLiteral("NO ACTION"),
        QStringLiteral("RESTRICT"), QStringLiteral("SET NULL") };
    Label12 = named(new QLabel(TabSheet1), "Label12");
    ComboBox3 = named(new QComboBox(TabSheet1), "ComboBox3");
    Label9 = named(new QLabel(TabSheet1), "Label9");
    ComboBox4 = named(new QComboBox(TabSheet1), "ComboBox4");
    for (QComboBox *rule : { ComboBox3, ComboBox4 }) {
        // Both rules start at NO ACTION.
        rule->addItems(rules);
        rule->setCurrentText(QStringLiteral("NO ACTION"));
    }
    layout->addWidget(Label12, 6, 0);
    layout->addWidget(ComboBox3, 7, 0);
    layout->addWidget(Label9, 6, 1);
    layout->addWidget(ComboBox4, 7, 1);
    layout->setRowStretch(5, 1);

    fillKeyColumnRows(*mCamposChave, false, {}, {});
    showKeyColumnRows(Grid1, *mCamposChave, 148);
    fillKeyColumnRows(*mCamposChaveEstr, false, {}, {});
    showKeyColumnRows(Grid2, *mCamposChaveEstr, 148);
    // The referenced list stays closed until a table is chosen, so it reads as having no ticked
    // columns.
    mCamposChaveEstr->close();

    addDefinitionTab(TabSheet1, QStringLiteral("Chave Estrangeira"));
    // activated fires only on a user's choice, not on the programmatic selections below, so the
    // loader calls ComboBox2Change itself.
    connect(
        ComboBox2, &QComboBox::activated, this, &TfInserirAlterarChavesEstr::referencedTableChosen);
    resize(560, 480);
}

TfInserirAlterarChavesEstr::~TfInserirAlterarChavesEstr()
{
    Grid1->setDataset(nullptr);
    Grid2->setDataset(nullptr);
}

void TfInserirAlterarChavesEstr::setTables(const QStringList &tablesAndViews)
{
    const QSignalBlocker quiet(ComboBox2);
    ComboBox2->clear();
    ComboBox2->addItems(tablesAndViews);
    // Index -1 means no referenced table is chosen yet; the blocker keeps the refill silent.
    ComboBox2->setCurrentIndex(-1);
}

void TfInserirAlterarChavesEstr::setTableColumns(const QStringList &names)
{
    m_localColumns = names;
    // Precondition: Modo and ValoresOriginais are set first, since "campos" decides the ticked
    // local columns.
    const QList<KeyColumn> keyColumns = Modo == u'E'
        ? listedColumns(ValoresOriginais.value(QStringLiteral("campos")), names)
        : QList<KeyColumn>();
    fillKeyColumnRows(*mCamposChave, false, names, keyColumns);
    showKeyColumnRows(Grid1, *mCamposChave, 148);
    mCamposChave->setDisplayLabel(u"campo", textOf(u"destr_14"));
}

void TfInserirAlterarChavesEstr::applyTexts()
{
    applyFrameTexts();
    const std::pair<QLabel *, const char *> texts[] = { { Label1, "destr_9" },
        { Label6, "destr_10" }, { Label8, "destr_11" }, { Label7, "destr_12" },
        { Label13, "destr_13" }, { Label12, "destr_15" }, { Label9, "destr_16" } };
    for (const auto &[label, key] : texts)
        label->setText(textOf(QLatin1StringView(key)));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), textOf(u"destr_8"));
    // Guarded because a dataset may hold no "campo" field; only those that do get the label.
    for (MemDataset *rows : { mCamposChave.get(), mCamposChaveEstr.get() })
        if (rows->fieldIndex(u"campo") >= 0)
            rows->setDisplayLabel(u"campo", textOf(u"destr_14"));
}

void TfInserirAlterarChavesEstr::FormShow()
{
    applyTexts();
    if (TipoBanco == u"mysql")
        CarregaChaveEstrangeiraMySQL();
}

void TfInserirAlterarChavesEstr::CarregaChaveEstrangeiraMySQL()
{
    Edit1->setText(NomeTabela);
    if (Modo != u'E') {
        edMYChave->setText(proposedKeyName(QStringLiteral("new_foreign_key_")));
        edMYChave->setFocus();
        return;
    }
    edMYChave->setText(ValoresOriginais.value(QStringLiteral("nome")));
    // The referenced table: one of the list, else "database.table" of another database.
    const QString reference = ValoresOriginais.value(QStringLiteral("tabela_ref"));
    // Exact, case-sensitive match against the listed tables.
    int index = ComboBox2->findText(reference, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A reference not in the list is added with its parts as item data: "other.orders" stores
    // {"other", "orders"}; with no dot, or a leading one, the data is empty and the text is used
    // as a table of the shown database.
    if (index < 0 && !reference.isEmpty()) {
        const qsizetype dot = reference.indexOf(u'.');
        ComboBox2->addItem(reference,
            dot > 0 ? QStringList { reference.left(dot), reference.mid(dot + 1) } : QStringList());
        index = ComboBox2->count() - 1;
    }
    {
        const QSignalBlocker quiet(ComboBox2);
        ComboBox2->setCurrentIndex(index);
    }
    // Called directly, so a server error here passes to FormShow's caller instead of being shown
    // as a message.
    ComboBox2Change();
    // The referenced columns just read are refilled with the stored "campos_ref" ticked and first;
    // a closed list means no table was resolved.
    if (mCamposChaveEstr->isActive()) {
        QStringList referenced;
        for (int row = 0; row < mCamposChaveEstr->recordCount(); ++row)
            referenced << mCamposChaveEstr->valueAt(row, 1).toString();
        fillKeyColumnRows(*mCamposChaveEstr, false, referenced,
            listedColumns(ValoresOriginais.value(QStringLiteral("campos_ref")), referenced));
        showKeyColumnRows(Grid2, *mCamposChaveEstr, 148);
        mCamposChaveEstr->setDisplayLabel(u"campo", textOf(u"destr_14"));
    }
    ComboBox3->setCurrentText(ValoresOriginais.value(QStringLiteral("update_tipo")));
    ComboBox4->setCurrentText(ValoresOriginais.value(QStringLiteral("delete_tipo")));
    // Taken after every control is loaded, so statements() compares the user's changes with the
    // key as loaded.
    m_original = std::make_unique<ForeignKeyForm>(foreignKeyForm());
}

std::pair<QString, QString> TfInserirAlterarChavesEstr::referencedTable() const
{
    const QStringList qualified = ComboBox2->currentData().toStringList();
    // Only items with two-part data name another database; every other item falls back to the
    // shown database.
    if (qualified.size() == 2)
        return { qualified.at(0), qualified.at(1) };
    return { QString(), ComboBox2->currentText() };
}

void TfInserirAlterarChavesEstr::ComboBox2Change()
{
    const auto [schema, table] = referencedTable();
    // Without a table, the referenced grid is closed and no referenced columns are ticked.
    if (table.isEmpty()) {
        mCamposChaveEstr->close();
        return;
    }
    QStringList columns;
    // Without a connection the grid is refilled with no rows.
    if (Conexao) {
        const ResultSet found
            = queryWaiting(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS "
                                          "WHERE TABLE_SCHEMA = ")
                + quoteLiteral(*Conexao, schema.isEmpty() ? shownDatabase() : schema)
                + QStringLiteral(" AND TABLE_NAME = ") + quoteLiteral(*Conexao, table)
                + QStringLiteral(" ORDER BY ORDINAL_POSITION"));
        for (const Row &row : found.rows)
            columns << row.value(0).toString();
    }
    fillKeyColumnRows(*mCamposChaveEstr, false, columns, {});
    showKeyColumnRows(Grid2, *mCamposChaveEstr, 148);
    mCamposChaveEstr->setDisplayLabel(u"campo", textOf(u"destr_14"));
}

void TfInserirAlterarChavesEstr::referencedTableChosen()
{
    try {
        ComboBox2Change();
    } catch (const SqlError &error) {
        // The referenced list is closed so columns of the previously chosen table do not linger
        // after the failure.
        mCamposChaveEstr->close();
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
    }
}

ForeignKeyForm TfInserirAlterarChavesEstr::foreignKeyForm() const
{
    ForeignKeyForm form;
    form.name = edMYChave->text();
    form.columns = names(tickedKeyColumns(*mCamposChave));
    const auto [schema, table] = referencedTable();
    form.refSchema = schema;
    form.refTable = table;
    form.refColumns = names(tickedKeyColumns(*mCamposChaveEstr));
    form.onUpdate = ComboBox3->currentText();
    form.onDelete = ComboBox4->currentText();
    return form;
}

ForeignKeyStatements TfInserirAlterarChavesEstr::statements() const
{
    // Empty outside MySQL and outside the insert and edit modes.
    if (TipoBanco != u"mysql" || (Modo != u'I' && Modo != u'E'))
        return {};
    // An edit needs the snapshot made by the loader; without it there is nothing to compare or
    // restore.
    if (Modo == u'E' && !m_original)
        return {};
    return foreignKeyStatements(
        shownDatabase(), NomeTabela, foreignKeyForm(), Modo == u'E' ? m_original.get() : nullptr);
}

QString TfInserirAlterarChavesEstr::GeraDDLChaveEstrangeira() const
{
    return statements().text();
}

bool TfInserirAlterarChavesEstr::runStatement(const QString &statement, bool generated)
{
    const ForeignKeyStatements parts = statements();
    // The drop, add and restore sequence applies only to a generated edit; an insert or a
    // hand-edited statement runs as given through the base class.
    if (!generated || parts.drop.isEmpty())
        return DdlDialog::runStatement(statement, generated);
    // If the drop fails, the original key is still in place and nothing else runs.
    if (!ExecutaSQLStatements({ parts.drop }, false))
        return false;
    // Drop and add run as separate calls, so the table has no key between them until one of them
    // succeeds.
    if (ExecutaSQLStatements({ parts.add }, false))
        return true;
    // The new constraint was refused (the runner said why): the original goes back. A session
    // the server ended meanwhile is renewed by the run; a restore that met the end itself (the
    // session is lost now) is tried once more, on a new session.
    bool restored = ExecutaSQLStatements({ parts.restore }, false);
    if (!restored && Conexao && Conexao->isLost())
        restored = ExecutaSQLStatements({ parts.restore }, false);
    // Restored: the user is told the old key is back, and false keeps the dialog open.
    if (restored) {
        Dialogs::messageBox(u"destr_22", u"mensagem", QMessageBox::Information);
        return false;
    }
    // The original is gone from the table: said plainly, with the statement that adds it back,
    // and the lists no longer show it.
    const QString addBack = parts.restore.trimmed();
    const QString paragraph = QStringLiteral("\r\n\r\n");
    Dialogs::messageBox(u"destr_23", u"erro", QMessageBox::Critical, QMessageBox::Ok,
        { m_original ? m_original->name : QString(), paragraph, paragraph + addBack });
    // Both callbacks are optional: one opens the restore statement in a script page, the other
    // lets the key lists be refreshed.
    if (newScriptPage)
        newScriptPage(addBack);
    if (afterKeyLost)
        afterKeyLost();
    return false;
}
