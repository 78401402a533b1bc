/*
 * Builds the MySQL tab of the column editor and drives the dialog's load and generation steps.
 * FormShow applies the texts, keeps only the connected engine's tab and calls that engine's
 * loader. The MySQL loader reads the table's columns from information_schema and fills the lists.
 * For an edit it also fills the controls and records the statement as loaded in DDLInicial.
 * cbMyTipoChange keeps the controls in line with the chosen type's rules. mySqlForm gathers the
 * controls, plus the attributes kept from the load, into the form that GeraDDLCampo and
 * generatedStatements turn into SQL.
 */
#include "uInserirEditarCampo.h"

#include "core/DataUtils.h"
#include "core/LanguageTexts.h"
#include "schema/FormControls.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Result.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

// Held as a QPointer, so it reads as null once the dialog it points to has been destroyed.
QPointer<TfInserirEditarCampo> fInserirEditarCampo;

namespace {

// Text keys handed to the DdlDialog frame in the order its Keys type lists them; the fourth slot
// is left null.
const DdlDialog::Keys columnFrameKeys { "dcamp_27", "dcamp_28", "dcamp_29", nullptr, "dcamp_24",
    "dcamp_20", "dcamp_21", "dcamp_22", "dcamp_23", "dcamp_18", "dcamp_19" };

// Fills a list with the items, the first one chosen, without telling its handlers.
void fillItems(QComboBox *list, const QStringList &items)
{
    // Blocking the list's signals keeps clear and addItems from emitting index changes, so a
    // handler such as cbMyTipoChange does not run on a half-filled list.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(items);
}

} // namespace

// Builds the four engine tabs in a fixed order; nothing is loaded here, which waits for FormShow
// once the opener has set the table, mode and column.
TfInserirEditarCampo::TfInserirEditarCampo(QWidget *parent)
    : DdlDialog(columnFrameKeys, CommandBar::ToolBar, parent)
{
    setObjectName(QStringLiteral("fInserirEditarCampo"));
    buildMySqlTab();
    buildPostgresTab();
    buildFirebirdTab();
    buildSqliteTab();
    // The page is set with the tab widget's signals blocked, so no handler tied to its current
    // page runs while the dialog is still being built.
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentIndex(0);
    resize(620, 520);
}

TfInserirEditarCampo::~TfInserirEditarCampo() = default;

void TfInserirEditarCampo::buildMySqlTab()
{
    TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
    auto *layout = new QGridLayout(TabSheet1);
    Label1 = named(new QLabel(TabSheet1), "Label1");
    edMyNome = named(new QLineEdit(TabSheet1), "edMyNome");
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(edMyNome, 0, 1);

    GroupBox1 = named(new QGroupBox(TabSheet1), "GroupBox1");
    auto *position = new QHBoxLayout(GroupBox1);
    rbMyInicio = named(new QRadioButton(GroupBox1), "rbMyInicio");
    rbMyDepois = named(new QRadioButton(GroupBox1), "rbMyDepois");
    cbMyPosicao = named(new QComboBox(GroupBox1), "cbMyPosicao");
    position->addWidget(rbMyInicio);
    position->addWidget(rbMyDepois);
    position->addWidget(cbMyPosicao, 1);
    layout->addWidget(GroupBox1, 1, 0, 1, 2);

    GroupBox2 = named(new QGroupBox(TabSheet1), "GroupBox2");
    auto *parameters = new QGridLayout(GroupBox2);
    // Places a new label and its control side by side in one row of the parameters grid, storing
    // the label through the reference so applyTexts can set its caption later.
    const auto labelled = [this, parameters](QLabel *&label, const char *name, QWidget *control,
                              int row, int column) {
        label = named(new QLabel(GroupBox2), name);
        parameters->addWidget(label, row, column);
        parameters->addWidget(control, row, column + 1);
    };
    cbMyTipo = named(new QComboBox(GroupBox2), "cbMyTipo");
    cbMyTipo->setMaxVisibleItems(20);
    edMyTamanho = named(new QLineEdit(GroupBox2), "edMyTamanho");
    edMyDecimal = named(new QLineEdit(GroupBox2), "edMyDecimal");
    edMyEnumSetValores = named(new QLineEdit(GroupBox2), "edMyEnumSetValores");
    labelled(Label2, "Label2", cbMyTipo, 0, 0);
    labelled(Label3, "Label3", edMyTamanho, 0, 2);
    labelled(Label4, "Label4", edMyDecimal, 0, 4);
    Label5 = named(new QLabel(GroupBox2), "Label5");
    // The values label and its box each span all six columns, under the three label-and-control
    // pairs of row zero.
    parameters->addWidget(Label5, 1, 0, 1, 6);
    parameters->addWidget(edMyEnumSetValores, 2, 0, 1, 6);
    layout->addWidget(GroupBox2, 2, 0, 1, 2);

    PageControl4 = named(new QTabWidget(TabSheet1), "PageControl4");
    TabSheet6 = named(new QWidget(PageControl4), "TabSheet6");
    auto *options = new QGridLayout(TabSheet6);
    const auto option
        = [this, options](QLabel *&label, const char *name, QWidget *control, int row) {
              label = named(new QLabel(TabSheet6), name);
              options->addWidget(label, row, 0);
              options->addWidget(control, row, 1);
          };
    cbMyColacao = named(new QComboBox(TabSheet6), "cbMyColacao");
    cbMyAtributos = named(new QComboBox(TabSheet6), "cbMyAtributos");
    cbMyValorPadrao = named(new QComboBox(TabSheet6), "cbMyValorPadrao");
    // Editable so a default that is not among the type's proposals can be typed.
    cbMyValorPadrao->setEditable(true);
    option(Label6, "Label6", cbMyColacao, 0);
    option(Label7, "Label7", cbMyAtributos, 1);
    option(Label8, "Label8", cbMyValorPadrao, 2);
    cbMyAceitaNulo = named(new QCheckBox(TabSheet6), "cbMyAceitaNulo");
    cbMyAutoIncremento = named(new QCheckBox(TabSheet6), "cbMyAutoIncremento");
    cbMyOnUpdate = named(new QCheckBox(TabSheet6), "cbMyOnUpdate");
    options->addWidget(cbMyAceitaNulo, 3, 1);
    options->addWidget(cbMyAutoIncremento, 4, 1);
    options->addWidget(cbMyOnUpdate, 5, 1);
    PageControl4->addTab(TabSheet6, QString());
    TabSheet7 = named(new QWidget(PageControl4), "TabSheet7");
    auto *commentLayout = new QVBoxLayout(TabSheet7);
    edMyComentario = named(new QPlainTextEdit(TabSheet7), "edMyComentario");
    commentLayout->addWidget(edMyComentario);
    PageControl4->addTab(TabSheet7, QString());
    layout->addWidget(PageControl4, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    addDefinitionTab(TabSheet1, QStringLiteral("MySQL"));
    connect(cbMyTipo, &QComboBox::currentIndexChanged, this, &TfInserirEditarCampo::cbMyTipoChange);
}

void TfInserirEditarCampo::applyTexts()
{
    applyFrameTexts();
    const std::pair<QObject *, const char *> texts[] = { { Label1, "dcamp_1" },
        { GroupBox1, "dcamp_2" }, { rbMyInicio, "dcamp_3" }, { rbMyDepois, "dcamp_4" },
        { GroupBox2, "dcamp_5" }, { Label2, "dcamp_6" }, { Label3, "dcamp_7" },
        { Label4, "dcamp_8" }, { Label5, "dcamp_9" }, { Label6, "dcamp_12" },
        { Label7, "dcamp_13" }, { Label8, "dcamp_14" }, { cbMyAceitaNulo, "dcamp_15" },
        { cbMyOnUpdate, "dcamp_16" }, { cbMyAutoIncremento, "dcamp_17" } };
    // Group boxes take their caption through the title property and every other control in the
    // table through text.
    for (const auto &[control, key] : texts)
        control->setProperty(
            qobject_cast<QGroupBox *>(control) ? "title" : "text", textOf(QLatin1StringView(key)));
    PageControl4->setTabText(0, textOf(u"dcamp_10"));
    PageControl4->setTabText(1, textOf(u"dcamp_11"));
}

void TfInserirEditarCampo::FormShow()
{
    applyTexts();
    // Only the engine's own tab stays beside the script tab.
    QWidget *kept = TabSheet1;
    // Any engine name not matched below keeps the MySQL tab.
    if (TipoBanco == u"sqlite")
        kept = TabSheet3;
    else if (TipoBanco == u"postgresql")
        kept = TabSheet2;
    else if (TipoBanco == u"firebird")
        kept = TabSheet4;
    for (QWidget *tab : { TabSheet1, TabSheet2, TabSheet4, TabSheet3 })
        if (tab != kept)
            removeDefinitionTab(tab);
    // An engine not listed here loads nothing, leaving the controls as built.
    if (TipoBanco == u"sqlite")
        CarregaCampoSQLite();
    else if (TipoBanco == u"postgresql")
        CarregaCampoPostgreSQL();
    else if (TipoBanco == u"mysql")
        CarregaCampoMySQL();
    else if (TipoBanco == u"firebird")
        CarregaCampoFirebird();
}

QString TfInserirEditarCampo::proposedColumnName(const QStringList &columns)
{
    QString name = QStringLiteral("new_field");
    // Matches by substring over the joined names, so a table with new_fields or old_new_field also
    // gets the suffix. The suffix is the current time in days since the epoch plus a fixed offset,
    // printed with ten decimals and the point removed, leaving only digits.
    if (columns.join(u',').contains(name))
        name += u'_'
            + QString::number(QDateTime::currentMSecsSinceEpoch() / 86400000.0 + 25569.0, 'f', 10)
                  .remove(u'.');
    return name;
}

void TfInserirEditarCampo::CarregaCampoMySQL()
{
    // The title first says a new column; an edit replaces it below with the column's quoted name.
    const int tab = PageControl1->indexOf(TabSheet1);
    PageControl1->setTabText(tab, textOf(u"dcamp_25"));
    QStringList types;
    // The type list is lower-cased, matching the lower-case int chosen below for a new column.
    for (const QString &type : TiposDadosMySQL.split(u','))
        types << type.toLower();
    fillItems(cbMyTipo, types);
    // An empty first entry lets the collation be left unset; empty pieces of the list are dropped.
    fillItems(
        cbMyColacao, QStringList { QString() } + ListaColacoes.split(u',', Qt::SkipEmptyParts));

    // The table's columns in their order, read where the main window shows the table.
    const ResultSet columns = queryWaiting(
        QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, COLUMN_DEFAULT, IS_NULLABLE, EXTRA, "
                       "COLUMN_COMMENT, COLLATION_NAME, GENERATION_EXPRESSION "
                       "FROM information_schema.COLUMNS "
                       "WHERE TABLE_SCHEMA = ")
        + quoteLiteral(*Conexao, shownDatabase()) + QStringLiteral(" AND TABLE_NAME = ")
        + quoteLiteral(*Conexao, NomeTabela) + QStringLiteral(" ORDER BY ORDINAL_POSITION"));
    // Position list: every column in ordinal order; an edit removes its own column below.
    QStringList names;
    for (const Row &row : columns.rows)
        names << row.value(0).toString();
    fillItems(cbMyPosicao, names);

    if (Modo == u'E') {
        const QString column = ValoresOriginais.value(QStringLiteral("nome_campo"));
        PageControl1->setTabText(tab, textOf(u"dcamp_26") + u' ' + quoteIdentifier(column));
        // Worked case: with columns id, name, email and email being edited, at is 2. The list left
        // is id, name, and index 1 selects name, so the column stays after name. An at of 0, or a
        // column not found (at -1), chooses the start instead.
        const qsizetype at = names.indexOf(column);
        cbMyPosicao->removeItem(int(at));
        if (at <= 0) {
            rbMyInicio->setChecked(true);
        } else {
            cbMyPosicao->setCurrentIndex(int(at - 1));
            rbMyDepois->setChecked(true);
        }
        // Controls are filled only when the catalogue returned the column.
        if (at >= 0) {
            const Row &row = columns.rows.at(at);
            const MySqlColumnType type = parseColumnType(row.value(1).toString());
            edMyNome->setText(column);
            showOrAdd(cbMyTipo, type.type);
            // Called directly, whether or not selecting the type emitted a change, and before the
            // values are placed. It refills the attribute and default lists and sets which
            // controls are enabled, and the rules then decide which parsed parts are shown.
            cbMyTipoChange();
            const MySqlTypeRules rules = mySqlTypeRules(type.type);
            if (rules.values)
                edMyEnumSetValores->setText(type.values);
            // A size of 0 is left out so the box stays empty.
            if (rules.size && type.size != u"0")
                edMyTamanho->setText(type.size);
            if (rules.decimals)
                edMyDecimal->setText(type.decimals);
            if (rules.collation)
                showOrAdd(cbMyColacao, row.value(6).toString());
            if (rules.attribute)
                showOrAdd(cbMyAtributos, type.attribute);
            // The catalogue gives the default as SQL: literals quoted, expressions as such.
            m_loadedDefault = row.value(2).isNull() ? QString() : row.value(2).toString();
            // A null catalogue default becomes empty text, so the box shows nothing; the loaded
            // text then goes with every form as loadedDefault.
            cbMyValorPadrao->setCurrentText(m_loadedDefault);
            // EXTRA is lower-cased so the auto_increment and on update tests match whatever case
            // the server uses.
            const QString extra = row.value(4).toString().toLower();
            cbMyAceitaNulo->setChecked(row.value(3).toString() == u"YES");
            cbMyAutoIncremento->setChecked(extra.contains(u"auto_increment"));
            cbMyOnUpdate->setChecked(extra.contains(u"on update"));
            edMyComentario->setPlainText(row.value(5).toString());
            // Kept in m_kept so that mySqlForm copies these parts into each form it builds.
            m_kept = keptAttributes(column, type, extra, row.value(7).toString());
            // The loaded type and comment are stored in ValoresOriginais beside the column name
            // the opener put there.
            ValoresOriginais.insert(QStringLiteral("tipo_campo"), type.type);
            ValoresOriginais.insert(QStringLiteral("comentario"), row.value(5).toString());
        }
        // Built from the form just as loaded, so comparing it with a later statement shows whether
        // anything was changed.
        DDLInicial = mySqlColumnStatement(shownDatabase(), NomeTabela, false, mySqlForm(),
            ValoresOriginais, Conexao->backslashMode());
    } else {
        // A new column defaults to int, placed after the last column when the table has any and at
        // the start otherwise.
        showOrAdd(cbMyTipo, QStringLiteral("int"));
        cbMyPosicao->setCurrentIndex(cbMyPosicao->count() - 1);
        (cbMyPosicao->count() > 0 ? rbMyDepois : rbMyInicio)->setChecked(true);
        edMyNome->setText(proposedColumnName(names));
        cbMyTipoChange();
    }
}

// Order matters: the typed default is read before the list is refilled and set back afterwards,
// since refilling makes the first proposal current. The attribute list is refilled too, which
// drops any attribute chosen before.
void TfInserirEditarCampo::cbMyTipoChange()
{
    const MySqlTypeRules rules = mySqlTypeRules(cbMyTipo->currentText());
    const QString typedDefault = cbMyValorPadrao->currentText();
    fillItems(cbMyValorPadrao, rules.defaults);
    cbMyValorPadrao->setCurrentText(typedDefault);
    Label6->setEnabled(rules.collation);
    cbMyColacao->setEnabled(rules.collation);
    for (QWidget *size : { static_cast<QWidget *>(Label3), static_cast<QWidget *>(edMyTamanho) })
        size->setEnabled(rules.size);
    for (QWidget *decimals :
        { static_cast<QWidget *>(Label4), static_cast<QWidget *>(edMyDecimal) })
        decimals->setEnabled(rules.decimals);
    edMyEnumSetValores->setEnabled(rules.values);
    Label7->setEnabled(rules.attribute);
    cbMyAtributos->setEnabled(rules.attribute);
    fillItems(cbMyAtributos, rules.attributes);
    // Disabling the box leaves its tick; mySqlForm only honours the tick when the rules allow auto
    // increment.
    cbMyAutoIncremento->setEnabled(rules.autoIncrement);
}

MySqlColumnForm TfInserirEditarCampo::keptAttributes(const QString &column,
    const MySqlColumnType &type, const QString &extra, const QString &generationExpression) const
{
    MySqlColumnForm kept;
    kept.compressed = type.compressed;
    // Flags come from the lower-cased EXTRA text passed in: invisible and generated by substring,
    // and a generated column without stored counts as VIRTUAL.
    kept.invisible = extra.contains(u"invisible");
    if (extra.contains(u"generated")) {
        kept.generation
            = extra.contains(u"stored") ? QStringLiteral("STORED") : QStringLiteral("VIRTUAL");
        kept.generationExpression = generationExpression;
    }
    // Only a column-level check constraint named after the column is looked up, and only the first
    // row returned is kept; no row leaves check empty.
    const ResultSet check = queryWaiting(
        QStringLiteral("SELECT CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS "
                       "WHERE CONSTRAINT_SCHEMA = ")
        + quoteLiteral(*Conexao, shownDatabase()) + QStringLiteral(" AND TABLE_NAME = ")
        + quoteLiteral(*Conexao, NomeTabela)
        + QStringLiteral(" AND LEVEL = 'Column' AND CONSTRAINT_NAME = ")
        + quoteLiteral(*Conexao, column));
    if (!check.rows.isEmpty())
        kept.check = check.rows.first().value(0).toString();
    return kept;
}

MySqlColumnForm TfInserirEditarCampo::mySqlForm() const
{
    const MySqlTypeRules rules = mySqlTypeRules(cbMyTipo->currentText());
    // Parts the type's rules disable are sent empty, so text left in a disabled box from an
    // earlier type is not written.
    const auto when = [](bool enabled, const QString &text) { return enabled ? text : QString(); };
    MySqlColumnForm form;
    form.name = edMyNome->text();
    form.type = cbMyTipo->currentText();
    form.size = when(rules.size, edMyTamanho->text());
    form.decimals = when(rules.decimals, edMyDecimal->text());
    form.values = when(rules.values, edMyEnumSetValores->text());
    form.attribute = when(rules.attribute, cbMyAtributos->currentText());
    form.nullable = cbMyAceitaNulo->isChecked();
    form.autoIncrement = rules.autoIncrement && cbMyAutoIncremento->isChecked();
    form.defaultValue = cbMyValorPadrao->currentText();
    form.loadedDefault = m_loadedDefault;
    form.onUpdate = cbMyOnUpdate->isChecked();
    form.comment = edMyComentario->toPlainText();
    form.collation = when(rules.collation, cbMyColacao->currentText());
    form.first = rbMyInicio->isChecked();
    // Choosing the start leaves after empty; otherwise after is the chosen column's name.
    form.after = form.first ? QString() : cbMyPosicao->currentText();
    // These parts come from the load; for a new column m_kept is default-constructed.
    form.compressed = m_kept.compressed;
    form.invisible = m_kept.invisible;
    form.generation = m_kept.generation;
    form.generationExpression = m_kept.generationExpression;
    form.check = m_kept.check;
    return form;
}

QString TfInserirEditarCampo::GeraDDLCampo() const
{
    // Firebird is generated from its own form without the connection. MySQL needs Conexao for the
    // backslash mode, and every other engine yields an empty text.
    if (TipoBanco == u"firebird")
        return GeraDDLCampoFirebird(NomeTabela, Modo == u'I', firebirdForm(), ValoresOriginais);
    if (TipoBanco != u"mysql" || !Conexao)
        return QString();
    return GeraDDLCampoMySQL(shownDatabase(), NomeTabela, Modo == u'I', mySqlForm(),
        ValoresOriginais, DDLInicial, Conexao->backslashMode());
}

QStringList TfInserirEditarCampo::generatedStatements() const
{
    // Firebird's text is a script of several statements in the runner's own terms.
    if (TipoBanco != u"mysql" || !Conexao)
        return {};
    // MySQL's statement list is built from the same inputs as GeraDDLCampoMySQL.
    return mySqlColumnStatements(shownDatabase(), NomeTabela, Modo == u'I', mySqlForm(),
        ValoresOriginais, DDLInicial, Conexao->backslashMode());
}
