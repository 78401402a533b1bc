/*
 * Builds the table options dialog's four engine pages, fills the one matching TipoBanco from the
 * tables dataset, and turns that page back into DDL. The opener calls FormShow, which sets
 * NomeTabela and picks a loader by engine family. Each loader fills its controls, records the
 * loaded values in ValoresOriginais, and removes the other pages through keepOnlyTab.
 * GeraDDLOpcoesTabela passes the page's controls and ValoresOriginais to the generator of the same
 * family. mayRun checks the MySQL form before a generated statement runs, and the MySQL loader
 * also reads the collation table that its generator takes.
 */
#include "uOpcoesTabela.h"

#include "core/DataUtils.h"
#include "core/LanguageTexts.h"
#include "schema/FormControls.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Result.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

// The open dialog. QPointer becomes null by itself once the dialog is destroyed.
QPointer<TfOpcoesTabela> fOpcoesTabela;

namespace {

// Text keys for the shared dialog frame, handed to the DdlDialog constructor.
const DdlDialog::Keys tableOptionsFrameKeys { "dtbop_8", "dtbop_9", "dtbop_10", "dtbop_23",
    "dtbop_7", "dtbop_3", "dtbop_4", "dtbop_5", "dtbop_6", "dtbop_1", "dtbop_2" };

QPlainTextEdit *shortMemo(QWidget *parent, const char *name)
{
    // A small multi-line edit, at most 60 pixels high, where Tab moves focus instead of typing a
    // tab character.
    auto *made = named(new QPlainTextEdit(parent), name);
    made->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    made->setTabChangesFocus(true);
    made->setMaximumHeight(60);
    return made;
}

QComboBox *dropDownList(QWidget *parent, const char *name, const QStringList &items)
{
    auto *made = named(new QComboBox(parent), name);
    made->addItems(items);
    return made;
}

// Shows the item of a drop-down list that reads exactly as the text; no item (an empty text)
// when the list has none.
void showItem(QComboBox *list, const QString &text)
{
    // findText returns -1 when nothing matches, and index -1 clears the current item.
    list->setCurrentIndex(list->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

QString engineFamily()
{
    // Loaders and generators compare this against the lowercase family names "sqlite",
    // "postgresql", "mysql" and "firebird".
    return TipoBanco;
}

} // namespace

TfOpcoesTabela::TfOpcoesTabela(QWidget *parent)
    : DdlDialog(tableOptionsFrameKeys, CommandBar::FlatButtons, parent)
{
    setObjectName(QStringLiteral("fOpcoesTabela"));
    // The pages are built before FormCreate, which sets texts on the labels they create.
    buildMySqlTab();
    buildOtherTabs();
    {
        // Blocked so that no page-change handler runs while the dialog is still being built.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    resize(560, 520);
    FormCreate();
}

TfOpcoesTabela::~TfOpcoesTabela() = default;

void TfOpcoesTabela::buildMySqlTab()
{
    TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
    auto *grid = new QGridLayout(TabSheet1);
    // Stores the new label in the member through the reference and also returns it, so one call
    // can both keep the label and place it.
    const auto label = [this](QLabel *&member, const char *name) {
        member = named(new QLabel(TabSheet1), name);
        return member;
    };
    edMYNome = named(new QLineEdit(TabSheet1), "edMYNome");
    edMYComent = shortMemo(TabSheet1, "edMYComent");
    cbMyColacao = dropDownList(TabSheet1, "cbMyColacao", {});
    cbMyConverter
        = named(new QCheckBox(QStringLiteral("Converter dados"), TabSheet1), "cbMyConverter");
    cbMyEngine = dropDownList(TabSheet1, "cbMyEngine",
        { QStringLiteral("ARCHIVE"), QStringLiteral("CSV"), QStringLiteral("InnoDB"),
            QStringLiteral("MEMORY"), QStringLiteral("MERGE"), QStringLiteral("MyISAM") });
    cbMyFormatoLinha = dropDownList(TabSheet1, "cbMyFormatoLinha",
        { QStringLiteral("COMPACT"), QStringLiteral("COMPRESSED"), QStringLiteral("DEFAULT"),
            QStringLiteral("DYNAMIC"), QStringLiteral("FIXED"), QStringLiteral("REDUNDANT") });
    // A freshly built page starts on DEFAULT rather than on no row format.
    showItem(cbMyFormatoLinha, QStringLiteral("DEFAULT"));
    cbMyChecksum = named(new QCheckBox(TabSheet1), "cbMyChecksum");
    edMyAutoInc = named(new QLineEdit(TabSheet1), "edMyAutoInc");
    edMyCompLinha = named(new QLineEdit(TabSheet1), "edMyCompLinha");
    edMyNumLinhas = named(new QLineEdit(TabSheet1), "edMyNumLinhas");
    edMyUniao = shortMemo(TabSheet1, "edMyUniao");
    cbMyMetodoInserir = dropDownList(TabSheet1, "cbMyMetodoInserir",
        { QStringLiteral("NO"), QStringLiteral("FIRST"), QStringLiteral("LAST") });

    int row = 0;
    // Puts a caption in column 0 and its control across columns 1 to 3, then moves to the next
    // row.
    const auto line = [grid, &row](QLabel *caption, QWidget *control) {
        grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(control, row, 1, 1, 3);
        ++row;
    };
    line(label(Label1, "Label1"), edMYNome);
    line(label(Label2, "Label2"), edMYComent);
    line(label(Label3, "Label3"), cbMyColacao);
    // The check boxes carry their own captions, so they take a row of their own with column 0 left
    // empty.
    grid->addWidget(cbMyConverter, row++, 1, 1, 3);
    line(label(Label4, "Label4"), cbMyEngine);
    line(label(Label8, "Label8"), cbMyFormatoLinha);
    grid->addWidget(cbMyChecksum, row++, 1, 1, 3);
    line(label(Label5, "Label5"), edMyAutoInc);
    line(label(Label6, "Label6"), edMyCompLinha);
    line(label(Label7, "Label7"), edMyNumLinhas);
    line(label(Label9, "Label9"), edMyUniao);
    line(label(Label10, "Label10"), cbMyMetodoInserir);
    // Stretching the row after the last control keeps the controls at the top, and stretching
    // column 1 widens the controls.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    addDefinitionTab(TabSheet1, QStringLiteral("MySQL"));

    // The MySQL loader blocks this signal while it selects the loaded engine and then calls
    // cbMyEngineChange itself.
    connect(cbMyEngine, &QComboBox::currentIndexChanged, this, &TfOpcoesTabela::cbMyEngineChange);
}

void TfOpcoesTabela::buildOtherTabs()
{
    // These pages keep the captions they were designed with.
    const auto page = [this](QWidget *&member, const char *name) {
        member = named(new QWidget(PageControl1), name);
        return new QFormLayout(member);
    };
    QFormLayout *postgres = page(TabSheet2, "TabSheet2");
    edPGNome = named(new QLineEdit(TabSheet2), "edPGNome");
    edPGComent = shortMemo(TabSheet2, "edPGComent");
    cbPGProprietario = dropDownList(TabSheet2, "cbPGProprietario", {});
    cbPGEspaco = dropDownList(TabSheet2, "cbPGEspaco", {});
    edPGFator = named(new QLineEdit(TabSheet2), "edPGFator");
    cbPGOids = named(new QCheckBox(QStringLiteral("Incluir OIDs"), TabSheet2), "cbPGOids");
    postgres->addRow(QStringLiteral("Nome"), edPGNome);
    postgres->addRow(QStringLiteral("Comentário"), edPGComent);
    postgres->addRow(QStringLiteral("Proprietário"), cbPGProprietario);
    postgres->addRow(QStringLiteral("Espaço de tabela"), cbPGEspaco);
    postgres->addRow(QStringLiteral("Fator de preenchimento"), edPGFator);
    postgres->addRow(QString(), cbPGOids);
    addDefinitionTab(TabSheet2, QStringLiteral("PostgreSQL"));

    QFormLayout *firebird = page(TabSheet4, "TabSheet4");
    edFBComent = shortMemo(TabSheet4, "edFBComent");
    firebird->addRow(QStringLiteral("Comentário"), edFBComent);
    addDefinitionTab(TabSheet4, QStringLiteral("Firebird"));

    QFormLayout *sqlite = page(TabSheet3, "TabSheet3");
    edSQLiteNome = named(new QLineEdit(TabSheet3), "edSQLiteNome");
    sqlite->addRow(QStringLiteral("Nome"), edSQLiteNome);
    addDefinitionTab(TabSheet3, QStringLiteral("SQLite"));
}

void TfOpcoesTabela::FormCreate()
{
    applyFrameTexts();
    const std::pair<QLabel *, const char *> labels[] = { { Label1, "dtbop_11" },
        { Label2, "dtbop_12" }, { Label3, "dtbop_13" }, { Label4, "dtbop_15" },
        { Label9, "dtbop_16" }, { Label10, "dtbop_17" }, { Label5, "dtbop_18" },
        { Label6, "dtbop_19" }, { Label7, "dtbop_20" }, { Label8, "dtbop_22" } };
    // The keys are Latin-1 C strings, read as views for the text lookup.
    for (const auto &[label, key] : labels)
        label->setText(textOf(QLatin1StringView(key)));
    cbMyConverter->setText(textOf(u"dtbop_14"));
    cbMyChecksum->setText(textOf(u"dtbop_21"));
    // The union tooltip is two texts on separate lines.
    edMyUniao->setToolTip(textOf(u"dtbop_24") + QStringLiteral("\r\n") + textOf(u"dtbop_25"));
}

QString TfOpcoesTabela::field(const char *name) const
{
    const QString fieldName = QString::fromLatin1(name);
    // An empty string when there is no dataset or it lacks the column, so each loader can ask for
    // fields that the list may not carry. For example, field("fillfactor") gives "" on a list
    // without that column.
    if (!TabelasRef || TabelasRef->fieldIndex(fieldName) < 0)
        return QString();
    return TabelasRef->asString(fieldName);
}

void TfOpcoesTabela::FormShow()
{
    // Set before the loader runs, since the loaders, the generators and mayRun all use it. An
    // unknown family runs no loader and leaves all four pages in place.
    NomeTabela = field("nome_tabela");
    setWindowTitle(textOf(u"dtbop_titulo") + u' ' + NomeTabela);
    const QString family = engineFamily();
    if (family == u"sqlite")
        CarregaOpcoesTabelaSQLite();
    else if (family == u"postgresql")
        CarregaOpcoesTabelaPostgreSQL();
    else if (family == u"mysql")
        CarregaOpcoesTabelaMySQL();
    else if (family == u"firebird")
        CarregaOpcoesTabelaFirebird();
}

void TfOpcoesTabela::keepOnlyTab(QWidget *kept)
{
    for (QWidget *page : { TabSheet1, TabSheet2, TabSheet4, TabSheet3 }) {
        if (page != kept)
            removeDefinitionTab(page);
    }
    // The page that is kept takes the generic dtbop_0 caption in place of its engine name.
    PageControl1->setTabText(PageControl1->indexOf(kept), textOf(u"dtbop_0"));
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentWidget(kept);
}

void TfOpcoesTabela::CarregaOpcoesTabelaMySQL()
{
    // Starts from the options parsed out of create_options. The values read below are then stored
    // as the controls show them. For example, a collation missing from ListaColacoes is stored as
    // "", just as the combo shows it.
    OriginalValues values = parseCreateOptions(field("create_options"));
    {
        const QSignalBlocker quiet(cbMyColacao);
        cbMyColacao->clear();
        // ListaColacoes is comma-separated, and SkipEmptyParts drops empty entries. For example,
        // "a,,b," gives the items a and b.
        cbMyColacao->addItems(ListaColacoes.split(u',', Qt::SkipEmptyParts));
    }
    edMYNome->setText(field("nome_tabela"));
    values.insert(QStringLiteral("name"), edMYNome->text());
    edMYComent->setPlainText(field("table_comment"));
    values.insert(QStringLiteral("comment"), edMYComent->toPlainText());
    showItem(cbMyColacao, field("table_collation"));
    values.insert(QStringLiteral("collation"), cbMyColacao->currentText());
    edMyAutoInc->setText(field("auto_increment"));
    values.insert(QStringLiteral("auto_increment"), edMyAutoInc->text());

    // The checksum box is ticked only when the parsed value is exactly "1".
    cbMyChecksum->setChecked(values.value(QStringLiteral("checksum")) == u"1");
    edMyCompLinha->setText(values.value(QStringLiteral("avg_row_length")));
    edMyNumLinhas->setText(values.value(QStringLiteral("max_rows")));

    showItem(cbMyFormatoLinha, values.value(QStringLiteral("row_format")));
    // A row format that is missing or not in the list falls back to DEFAULT. The value is then
    // stored as shown.
    if (cbMyFormatoLinha->currentText().trimmed().isEmpty())
        showItem(cbMyFormatoLinha, QStringLiteral("DEFAULT"));
    values.insert(QStringLiteral("row_format"), cbMyFormatoLinha->currentText());

    {
        const QSignalBlocker quiet(cbMyEngine);
        // Blocked so that cbMyEngineChange does not run here; it runs once, explicitly, after the
        // page is kept.
        showItem(cbMyEngine, listedEngine(field("engine")));
    }
    values.insert(QStringLiteral("engine"), cbMyEngine->currentText());

    keepOnlyTab(TabSheet1);
    // This must come before the MERGE values are read: for MERGE it resets the insert method to
    // NO, and for other engines it clears the union and the insert method.
    cbMyEngineChange();

    // The server lists a MERGE table's union and insert method only in its definition.
    if (cbMyEngine->currentText() == u"MERGE") {
        // Not inside the try, so server errors reach the caller. Column 1 of the result is the
        // definition, and an empty result gives default MergeTableOptions.
        const ResultSet definition = queryWaiting(
            QStringLiteral("SHOW CREATE TABLE ") + quoteQualifiedName(shownDatabase(), NomeTabela));
        const MergeTableOptions merge = definition.rows.isEmpty()
            ? MergeTableOptions()
            : mergeTableOptions(definition.rows.first().value(1).toString());
        showItem(cbMyMetodoInserir, merge.insertMethod);
        edMyUniao->setPlainText(merge.unionTables);
        values.insert(QStringLiteral("insert_method"), cbMyMetodoInserir->currentText());
        values.insert(QStringLiteral("union"), edMyUniao->toPlainText());
    }
    // Assigned once, after every loaded value is in place.
    ValoresOriginais = values;

    try {
        // If this fails, the error is only shown and m_collations keeps its previous contents.
        m_collations
            = waitForResult(*Conexao, [](Session &session) { return readCollationTable(session); });
    } catch (const SqlError &error) {
        // Without the table no conversion is written; the rest of the dialog works.
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
    }
}

void TfOpcoesTabela::cbMyEngineChange()
{
    const bool merge = cbMyEngine->currentText() == u"MERGE";
    for (QWidget *control : { static_cast<QWidget *>(Label9), static_cast<QWidget *>(edMyUniao),
             static_cast<QWidget *>(Label10), static_cast<QWidget *>(cbMyMetodoInserir) })
        control->setEnabled(merge);
    if (merge) {
        // Index 0 is NO.
        cbMyMetodoInserir->setCurrentIndex(0);
    } else {
        edMyUniao->clear();
        // With no current item, mySqlForm reports an empty insert method.
        cbMyMetodoInserir->setCurrentIndex(-1);
    }
}

void TfOpcoesTabela::CarregaOpcoesTabelaPostgreSQL()
{
    // Cleared first so that the lists are not filled twice. If a query fails, the error is shown
    // and loading goes on with whatever was listed.
    cbPGProprietario->clear();
    cbPGEspaco->clear();
    try {
        for (const Row &row :
            queryWaiting(QStringLiteral("SELECT u.usename AS \"user_name\" FROM "
                                        "pg_catalog.pg_user u ORDER BY u.usename"))
                .rows)
            cbPGProprietario->addItem(row.value(0).toString());
        for (const Row &row :
            queryWaiting(QStringLiteral("SELECT spcname as spc_nome FROM pg_catalog.pg_tablespace"))
                .rows)
            cbPGEspaco->addItem(row.value(0).toString());
    } catch (const SqlError &error) {
        Dialogs::errorBox(u"men_sistema", error.message(), textOf(u"dtbop_26"));
    }
    OriginalValues values;
    edPGNome->setText(field("nome_tabela"));
    values.insert(QStringLiteral("name"), edPGNome->text());
    edPGComent->setPlainText(field("table_comment"));
    values.insert(QStringLiteral("comment"), edPGComent->toPlainText());
    // Selects a matching item if there is one. The stored value is whatever the combo shows
    // afterwards.
    cbPGProprietario->setCurrentText(field("proprietario"));
    values.insert(QStringLiteral("proprietario"), cbPGProprietario->currentText());
    cbPGEspaco->setCurrentText(field("espaco_tabela"));
    values.insert(QStringLiteral("espaco_tabela"), cbPGEspaco->currentText());
    edPGFator->setText(field("fillfactor"));
    values.insert(QStringLiteral("fillfactor"), edPGFator->text());
    // Ticked only when the column exists and is true. The stored original is the field's raw text.
    cbPGOids->setChecked(TabelasRef && TabelasRef->fieldIndex(u"tem_oids") >= 0
        && TabelasRef->asBoolean(u"tem_oids"));
    values.insert(QStringLiteral("tem_oids"), field("tem_oids"));
    ValoresOriginais = values;
    keepOnlyTab(TabSheet2);
}

void TfOpcoesTabela::CarregaOpcoesTabelaFirebird()
{
    // This family reads the comment from an upper-case field name.
    edFBComent->setPlainText(field("COMENTARIO"));
    ValoresOriginais = { { QStringLiteral("comment"), edFBComent->toPlainText() } };
    keepOnlyTab(TabSheet4);
}

void TfOpcoesTabela::CarregaOpcoesTabelaSQLite()
{
    edSQLiteNome->setText(field("nome_tabela"));
    ValoresOriginais = { { QStringLiteral("name"), edSQLiteNome->text() } };
    keepOnlyTab(TabSheet3);
}

MySqlTableOptions TfOpcoesTabela::mySqlForm() const
{
    MySqlTableOptions form;
    form.name = edMYNome->text();
    form.comment = edMYComent->toPlainText();
    form.collation = cbMyColacao->currentText();
    form.convert = cbMyConverter->isChecked();
    form.engine = cbMyEngine->currentText();
    form.rowFormat = cbMyFormatoLinha->currentText();
    form.checksum = cbMyChecksum->isChecked();
    form.autoIncrement = edMyAutoInc->text();
    form.avgRowLength = edMyCompLinha->text();
    form.maxRows = edMyNumLinhas->text();
    form.unionTables = edMyUniao->toPlainText();
    form.insertMethod = cbMyMetodoInserir->currentText();
    return form;
}

QString TfOpcoesTabela::GeraDDLOpcoesTabela() const
{
    const QString family = engineFamily();
    if (family == u"sqlite")
        return GeraDDLOpcoesTabelaSQLite(NomeTabela, edSQLiteNome->text(), ValoresOriginais);
    if (family == u"postgresql")
        return QString();
    if (family == u"mysql") {
        // Without a connection, backslashes are treated as escapes.
        const BackslashMode mode = Conexao ? Conexao->backslashMode() : BackslashMode::Escape;
        return GeraDDLOpcoesTabelaMySQL(
            shownDatabase(), NomeTabela, mySqlForm(), ValoresOriginais, mode, m_collations);
    }
    if (family == u"firebird")
        return GeraDDLOpcoesTabelaFirebird(NomeTabela, edFBComent->toPlainText(), ValoresOriginais);
    return QString();
}

bool TfOpcoesTabela::mayRun(const QString &, bool generated)
{
    if (generated && engineFamily() == u"mysql") {
        // An empty option name means the numbers are acceptable. Otherwise the message names the
        // option and its largest allowed value, and the statement does not run.
        const NumericOptionProblem problem = checkNumericOptions(mySqlForm(), ValoresOriginais);
        if (!problem.option.isEmpty()) {
            Dialogs::messageBox(u"dtbop_numero_invalido", u"atencao", QMessageBox::Warning,
                QMessageBox::Ok, { problem.option, problem.largest });
            return false;
        }
    }
    // Rows are counted only for a generated MySQL statement that switches a table that was not
    // MERGE to MERGE; everything else runs.
    if (!generated || engineFamily() != u"mysql" || cbMyEngine->currentText() != u"MERGE"
        || ValoresOriginais.value(QStringLiteral("engine")) == u"MERGE")
        return true;
    // A MERGE table holds no rows of its own: the server drops every row it had.
    qlonglong rows = 0;
    try {
        WaitCursor wait;
        const ResultSet count = queryWaiting(QStringLiteral("SELECT COUNT(*) FROM ")
            + quoteQualifiedName(shownDatabase(), NomeTabela));
        // An empty result counts as no rows. For example, a count of 3 refuses the change with the
        // message showing "3", while 0 lets it run.
        rows = count.rows.isEmpty() ? 0 : count.rows.first().value(0).toLongLong();
    } catch (const SqlError &error) {
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        // A failed count refuses the statement instead of risking the rows.
        return false;
    }
    if (rows == 0)
        return true;
    Dialogs::messageBox(u"dtbop_merge_com_linhas", u"atencao", QMessageBox::Warning,
        QMessageBox::Ok, { QString::number(rows) });
    return false;
}

QString TfOpcoesTabela::tableName() const
{
    if (TipoBanco == u"mysql")
        return mySqlForm().name;
    if (TipoBanco == u"postgresql")
        return edPGNome->text();
    if (TipoBanco == u"sqlite")
        return edSQLiteNome->text();
    // Firebird's page has no name field, so the name comes from the tables list.
    return field("nome_tabela");
}
