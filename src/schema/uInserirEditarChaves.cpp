/*
 * Builds the dialog that adds a key to a table or replaces one, and the shared helpers that fill
 * and read the column grid used by both key editors. The opener sets the mode and table, then
 * setTableColumns fills mCamposChave: one row per column, with a "sim"/"nao" tick, a name, a
 * prefix length, a permission flag and an ASC/DESC order. FormShow then applies the texts and
 * calls the loader for the engine in TipoBanco, which shows that engine's controls and loads the
 * edited key. keyForm gathers the controls and the ticked rows, and GeraDDLChave turns them into
 * the statement, for MySQL only.
 */
#include "uInserirEditarChaves.h"

#include "catalogue/CreateTableParser.h"
#include "core/DataUtils.h"
#include "core/LanguageTexts.h"
#include "schema/FormControls.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Result.h"
#include "platform/ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

// A QPointer, so it reads null once the dialog is destroyed.
QPointer<TfInserirEditarChave> fInserirEditarChave;

namespace {

// Text keys the DdlDialog frame reads for its own controls; one slot is left empty.
const DdlDialog::Keys keyFrameKeys { "dchav_21", "dchav_22", "dchav_23", nullptr, "dchav_7",
    "dchav_3", "dchav_4", "dchav_5", "dchav_6", "dchav_1", "dchav_2" };

// The two values stored in "marca"; the grid's check box maps ticked to `yes` and unticked to
// `no`.
const QString yes = QStringLiteral("sim");
const QString no = QStringLiteral("nao");

// The types whose columns take a prefix length in a key.
bool takesPrefixLength(const QString &type)
{
    static const QStringList types = QStringLiteral(
        "char,varchar,tinytext,text,mediumtext,longtext,tinyblob,blob,mediumblob,longblob")
                                         .split(u',');
    // Only the bare type name matches, after trimming and lower-casing: " VARCHAR" matches,
    // "varchar(20)" does not.
    return types.contains(type.trimmed().toLower());
}

} // namespace

QString proposedKeyName(const QString &prefix)
{
    // Days since 30 December 1899 in local time.
    const QDateTime now = QDateTime::currentDateTime();
    // Epoch milliseconds shifted by the local UTC offset, divided by a day's milliseconds, then
    // moved from the 1970 day base to the 1899 one by adding 25569.
    const double days
        = (double(now.toMSecsSinceEpoch()) + now.offsetFromUtc() * 1000.0) / 86400000.0 + 25569.0;
    // With 15 significant digits and the dot removed, a count of 45000.5 gives "450005", so the
    // prefix "new_key_" yields "new_key_450005"; a whole count has no dot to remove.
    return prefix + QString::number(days, 'g', 15).remove(u'.');
}

void fillKeyColumnRows(MemDataset &rows, bool withLengths, const QStringList &tableColumns,
    const QList<KeyColumn> &keyColumns, const QStringList &prefixable)
{
    // Rebuilds the field list each time, so one dataset can be refilled for another table or key.
    rows.clear();
    rows.addField(QStringLiteral("marca"), FieldType::String, 3);
    rows.addField(QStringLiteral("campo"), FieldType::String, 2500);
    if (withLengths) {
        rows.addField(QStringLiteral("tamanho"), FieldType::Integer);
        rows.addField(QStringLiteral("permitir"), FieldType::Boolean);
        rows.addField(QStringLiteral("ordem"), FieldType::String, 20);
    }
    // The dataset has fields from here on even when no rows are added, which lets the grid and its
    // labels be set up before any columns are known.
    rows.createDataset();
    const auto add = [&](const QString &name, const KeyColumn *key) {
        rows.append();
        rows.setValue(u"marca", key ? yes : no);
        rows.setValue(u"campo", name);
        if (withLengths) {
            // Permission follows the column's type, not whether the column is in the key, so an
            // unticked text column can still be given a length later.
            const bool allowed = prefixable.contains(name);
            rows.setValue(u"permitir", allowed);
            // A stored length is kept only on a ticked row whose type allows one; an empty length
            // leaves the field null.
            if (key && allowed && !key->length.isEmpty())
                rows.setValue(u"tamanho", key->length.toInt());
            rows.setValue(u"ordem", key ? key->order : QString());
        }
        rows.post();
    };
    // Key columns go first and keep the key's order, so reading the ticked rows in grid order
    // gives the key's column order back.
    for (const KeyColumn &key : keyColumns)
        add(key.name, &key);
    const QStringList keyNames = keyColumnNames(keyColumns);
    // A table column already listed in the key is skipped, so it appears once, ticked.
    for (const QString &name : tableColumns)
        if (!keyNames.contains(name))
            add(name, nullptr);
    rows.first();
}

QList<KeyColumn> tickedKeyColumns(const MemDataset &rows)
{
    QList<KeyColumn> ticked;
    // Covers a dataset that was closed because no table is chosen yet: nothing is ticked.
    if (!rows.isActive())
        return ticked;
    const int mark = rows.fieldIndex(u"marca");
    const int name = rows.fieldIndex(u"campo");
    // These three read -1 when the rows were filled without lengths, as for foreign keys; the
    // tests below then skip lengths and order.
    const int length = rows.fieldIndex(u"tamanho");
    const int allowed = rows.fieldIndex(u"permitir");
    const int order = rows.fieldIndex(u"ordem");
    for (int row = 0; row < rows.recordCount(); ++row) {
        if (rows.valueAt(row, mark).toString() != yes)
            continue;
        KeyColumn column { rows.valueAt(row, name).toString(), {}, {} };
        // The "permitir" check is needed as well as the null check, because rows edited in the
        // grid can hold a length on a column whose type takes none.
        if (length >= 0 && rows.valueAt(row, allowed).toBool()
            && !rows.valueAt(row, length).isNull())
            column.length = rows.valueAt(row, length).toString();
        if (order >= 0)
            column.order = rows.valueAt(row, order).toString().trimmed().toUpper();
        ticked << column;
    }
    return ticked;
}

void showKeyColumnRows(DataGrid *grid, MemDataset &rows, int nameWidth)
{
    rows.setDisplayLabel(u"marca", QString());
    rows.setFieldReadOnly(u"campo", true);
    // "permitir" exists only with lengths; it drives the checks above and stays hidden from the
    // user.
    if (rows.fieldIndex(u"permitir") >= 0)
        rows.setFieldVisible(u"permitir", false);
    grid->setCheckBoxField(QStringLiteral("marca"), yes, no);
    grid->setDataset(&rows);
    // Widths by position: column 0 is "marca", column 1 is "campo".
    grid->setColumnWidth(0, 36);
    grid->setColumnWidth(1, nameWidth);
}

TfInserirEditarChave::TfInserirEditarChave(QWidget *parent)
    : DdlDialog(keyFrameKeys, CommandBar::ToolBar, parent)
    , mCamposChave(std::make_unique<MemDataset>())
{
    setObjectName(QStringLiteral("fInserirEditarChave"));
    mCamposChave->setObjectName(QStringLiteral("mCamposChave"));
    // Starts with an empty but active dataset so the grid has columns before setTableColumns is
    // called.
    fillKeyColumnRows(*mCamposChave, true, {}, {});
    // Runs on every post, including those made by moveRow and markAll. It drops a length the
    // column's type cannot take and keeps the order only as "ASC" or "DESC": " desc " becomes
    // "DESC", "up" becomes empty.
    mCamposChave->beforePost = [](Dataset &rows) {
        if (!rows.value(u"permitir").toBool())
            rows.setValue(u"tamanho", QVariant());
        const QString order = rows.value(u"ordem").toString().trimmed().toUpper();
        rows.setValue(u"ordem", order == u"ASC" || order == u"DESC" ? order : QString());
    };

    TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
    auto *layout = new QGridLayout(TabSheet1);
    Label1 = named(new QLabel(TabSheet1), "Label1");
    edNome = named(new QLineEdit(TabSheet1), "edNome");
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(edNome, 0, 1, 1, 3);
    Label34 = named(new QLabel(TabSheet1), "Label34");
    cbTipo = named(new QComboBox(TabSheet1), "cbTipo");
    cbTipo->addItems({ QStringLiteral("PRIMARY"), QStringLiteral("KEY"), QStringLiteral("UNIQUE"),
        QStringLiteral("FULLTEXT"), QStringLiteral("SPATIAL") });
    cbTipo->setCurrentText(QStringLiteral("KEY"));
    Label18 = named(new QLabel(TabSheet1), "Label18");
    cbAlgoritmoOrdem = named(new QComboBox(TabSheet1), "cbAlgoritmoOrdem");
    cbAlgoritmoOrdem->addItems({ QString(), QStringLiteral("BTREE"), QStringLiteral("HASH") });
    cbAlgoritmoOrdem->setCurrentIndex(0);
    layout->addWidget(Label34, 1, 0);
    layout->addWidget(cbTipo, 1, 1);
    layout->addWidget(Label18, 1, 2);
    layout->addWidget(cbAlgoritmoOrdem, 1, 3);
    edNomeIndice = named(new QLineEdit(TabSheet1), "edNomeIndice");
    // Shown only where cbTipo is not (Firebird), in its place.
    layout->addWidget(edNomeIndice, 1, 1);
    cbUnico = named(new QCheckBox(TabSheet1), "cbUnico");
    cbChavePrimaria = named(new QCheckBox(TabSheet1), "cbChavePrimaria");
    cbClustered = named(new QCheckBox(QStringLiteral("Clustered"), TabSheet1), "cbClustered");
    layout->addWidget(cbUnico, 3, 1);
    layout->addWidget(cbChavePrimaria, 3, 2);
    layout->addWidget(cbClustered, 3, 3);

    Label7 = named(new QLabel(TabSheet1), "Label7");
    layout->addWidget(Label7, 4, 0, 1, 4);
    GridCampos = named(new DataGrid(TabSheet1), "GridCampos");
    GridCampos->setReadOnly(false);
    showRows();
    auto *rowCommands = new QVBoxLayout;
    const auto command = [this, rowCommands](const char *name, QStyle::StandardPixmap picture) {
        auto *button = named(new QToolButton(TabSheet1), name);
        button->setIcon(style()->standardIcon(picture));
        button->setAutoRaise(true);
        rowCommands->addWidget(button);
        return button;
    };
    SpeedButton11 = command("SpeedButton11", QStyle::SP_ArrowUp);
    SpeedButton12 = command("SpeedButton12", QStyle::SP_ArrowDown);
    SpeedButton13 = command("SpeedButton13", QStyle::SP_DialogYesButton);
    SpeedButton14 = command("SpeedButton14", QStyle::SP_DialogNoButton);
    rowCommands->addStretch(1);
    layout->addWidget(GridCampos, 5, 0, 1, 4);
    layout->addLayout(rowCommands, 5, 4);
    Label2 = named(new QLabel(TabSheet1), "Label2");
    edComentario = named(new QPlainTextEdit(TabSheet1), "edComentario");
    edComentario->setMaximumHeight(60);
    layout->addWidget(Label2, 6, 0);
    layout->addWidget(edComentario, 6, 1, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(5, 1);
    // Every engine-specific control starts hidden; FormShow's loader shows only those its engine
    // uses.
    for (QWidget *hidden :
        std::initializer_list<QWidget *> { Label34, cbTipo, Label18, cbAlgoritmoOrdem, Label2,
            edComentario, cbUnico, cbChavePrimaria, cbClustered, edNomeIndice })
        hidden->setVisible(false);

    addDefinitionTab(TabSheet1, QStringLiteral("Chave"));
    connect(SpeedButton11, &QToolButton::clicked, this, &TfInserirEditarChave::SpeedButton11Click);
    connect(SpeedButton12, &QToolButton::clicked, this, &TfInserirEditarChave::SpeedButton12Click);
    connect(SpeedButton13, &QToolButton::clicked, this, &TfInserirEditarChave::SpeedButton13Click);
    connect(SpeedButton14, &QToolButton::clicked, this, &TfInserirEditarChave::SpeedButton14Click);
    resize(560, 480);
}

TfInserirEditarChave::~TfInserirEditarChave()
{
    // The grid is a Qt child and is destroyed by the base QWidget after mCamposChave is already
    // gone, so the dataset is detached here to avoid a dangling pointer.
    GridCampos->setDataset(nullptr);
}

void TfInserirEditarChave::setTableColumns(const QStringList &names, const QStringList &types)
{
    m_tableColumns = names;
    m_prefixable.clear();
    // Names and types are paired by position up to the shorter list; a name without a type is
    // never prefixable.
    for (qsizetype i = 0; i < names.size() && i < types.size(); ++i)
        if (takesPrefixLength(types.at(i)))
            m_prefixable << names.at(i);
    // Precondition: Modo and, for an edit, ValoresOriginais are set before this call, as its
    // "campos" entry decides which rows start ticked.
    const QList<KeyColumn> keyColumns = Modo == u'E'
        ? parseKeyColumns(ValoresOriginais.value(QStringLiteral("campos")), names)
        : QList<KeyColumn>();
    fillKeyColumnRows(*mCamposChave, true, names, keyColumns, m_prefixable);
    // Grid settings are applied again after each refill, since the fill recreates the fields.
    showRows();
}

void TfInserirEditarChave::showRows()
{
    showKeyColumnRows(GridCampos, *mCamposChave, 220);
    // Set after the common widths because the column's position depends on the fields present.
    GridCampos->setColumnWidth(mCamposChave->fieldIndex(u"ordem"), 46);
    mCamposChave->setDisplayLabel(u"campo", textOf(u"dchav_11"));
    mCamposChave->setDisplayLabel(u"tamanho", textOf(u"dchav_12"));
    mCamposChave->setDisplayLabel(u"ordem", textOf(u"dchav_13"));
    // Runs after the labels are set, so each column is wide enough for its translated title.
    GridCampos->widenColumnsToTitles();
}

void TfInserirEditarChave::applyTexts()
{
    applyFrameTexts();
    const std::pair<QObject *, const char *> texts[] = { { Label1, "dchav_9" },
        { Label7, "dchav_10" }, { cbUnico, "dchav_14" }, { cbChavePrimaria, "dchav_15" },
        { Label34, "dchav_16" }, { Label18, "dchav_17" }, { Label2, "dchav_18" } };
    // The "text" property serves both labels and check boxes through one list.
    for (const auto &[control, key] : texts)
        control->setProperty("text", textOf(QLatin1StringView(key)));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), textOf(u"dchav_8"));
    // Refreshes the grid titles in the current language.
    showRows();
}

void TfInserirEditarChave::FormShow()
{
    // Texts are applied before the loader, so a loader that sets its own captions, as the Firebird
    // one does, keeps them.
    applyTexts();
    // Any other engine value only gets the texts and the default hidden controls.
    if (TipoBanco == u"sqlite")
        CarregaChaveSQLite();
    else if (TipoBanco == u"postgresql")
        CarregaChavePostgreSQL();
    else if (TipoBanco == u"mysql")
        CarregaChaveMySQL();
    else if (TipoBanco == u"firebird")
        CarregaChaveFirebird();
}

void TfInserirEditarChave::CarregaChavePostgreSQL()
{
    for (QWidget *shown : std::initializer_list<QWidget *> { cbClustered, cbUnico, cbChavePrimaria,
             Label18, cbAlgoritmoOrdem, Label2, edComentario })
        shown->setVisible(true);
    // For a new key: a time-based name is proposed and the rest is left at its defaults.
    if (Modo != u'E') {
        edNome->setText(proposedKeyName(QStringLiteral("new_key_")));
        edNome->setFocus();
        return;
    }
    // Only "true", in any case, counts: "TRUE" is true, while "1" or an empty value is false.
    const auto isTrue = [this](const char *entry) {
        return ValoresOriginais.value(QString::fromLatin1(entry))
                   .compare(u"true", Qt::CaseInsensitive)
            == 0;
    };
    edNome->setText(ValoresOriginais.value(QStringLiteral("nome")));
    {
        // Signals are blocked while the list is rebuilt, so clearing and refilling it emits no
        // change notifications.
        const QSignalBlocker quiet(cbAlgoritmoOrdem);
        cbAlgoritmoOrdem->clear();
        cbAlgoritmoOrdem->addItems({ QString(), QStringLiteral("btree"), QStringLiteral("hash"),
            QStringLiteral("gist"), QStringLiteral("gin"), QStringLiteral("spgist") });
    }
    showOrAdd(cbAlgoritmoOrdem, ValoresOriginais.value(QStringLiteral("algoritmo")));
    cbChavePrimaria->setChecked(isTrue("pri"));
    cbUnico->setChecked(isTrue("indice_unico"));
    cbClustered->setChecked(isTrue("clustered"));
    edComentario->setPlainText(ValoresOriginais.value(QStringLiteral("comentario")));
    // edNome may have been disabled elsewhere; focus goes to it only when it can take input.
    if (edNome->isEnabled())
        edNome->setFocus();
}

void TfInserirEditarChave::CarregaChaveFirebird()
{
    // Firebird names the constraint and its index apart, and orders the whole index.
    Label1->setText(QStringLiteral("Nome da Chave (Restrição):"));
    Label34->setText(QStringLiteral("Nome do Índice"));
    Label18->setText(QStringLiteral("Ordenação"));
    {
        // The ordering choice replaces the algorithm list; Ascendente is selected first.
        const QSignalBlocker quiet(cbAlgoritmoOrdem);
        cbAlgoritmoOrdem->clear();
        cbAlgoritmoOrdem->addItems({ QStringLiteral("Ascendente"), QStringLiteral("Descendente") });
        cbAlgoritmoOrdem->setCurrentIndex(0);
    }
    for (QWidget *shown :
        std::initializer_list<QWidget *> { Label34, edNomeIndice, Label18, cbAlgoritmoOrdem })
        shown->setVisible(true);
}

void TfInserirEditarChave::CarregaChaveSQLite()
{
    cbUnico->setVisible(true);
}

void TfInserirEditarChave::CarregaChaveMySQL()
{
    for (QWidget *shown :
        std::initializer_list<QWidget *> { Label34, cbTipo, Label18, cbAlgoritmoOrdem })
        shown->setVisible(true);
    if (Modo != u'E') {
        edNome->setText(proposedKeyName(QStringLiteral("new_key_")));
        edNome->setFocus();
        return;
    }
    const QString name = ValoresOriginais.value(QStringLiteral("nome"));
    edNome->setText(name);
    // KEY is the fallback kind; the tests below raise it to PRIMARY, UNIQUE, SPATIAL or FULLTEXT.
    cbTipo->setCurrentText(QStringLiteral("KEY"));
    // The primary key's name and kind cannot change, so both controls are locked.
    if (name == u"PRIMARY") {
        edNome->setEnabled(false);
        cbTipo->setEnabled(false);
        cbTipo->setCurrentText(QStringLiteral("PRIMARY"));
    } else if (ValoresOriginais.value(QStringLiteral("indice_unico"))
                   .compare(u"true", Qt::CaseInsensitive)
        == 0) {
        cbTipo->setCurrentText(QStringLiteral("UNIQUE"));
    }
    const QString indexType = ValoresOriginais.value(QStringLiteral("tipo_indice"));
    // The stored index type is either a kind (SPATIAL, FULLTEXT) or an algorithm such as BTREE or
    // HASH, and goes to the matching control.
    if (indexType == u"SPATIAL" || indexType == u"FULLTEXT")
        cbTipo->setCurrentText(indexType);
    else
        showOrAdd(cbAlgoritmoOrdem, indexType);
    // The key list does not carry the comment: it is read where the window shows the table.
    QString comment = ValoresOriginais.value(QStringLiteral("comentario"));
    // The server is asked only when the key row has no "comentario" entry at all; an empty entry
    // that is present skips the query.
    if (Conexao && !ValoresOriginais.contains(QStringLiteral("comentario"))) {
        const ResultSet found
            = queryWaiting(QStringLiteral("SELECT INDEX_COMMENT FROM information_schema.STATISTICS "
                                          "WHERE TABLE_SCHEMA = ")
                + quoteLiteral(*Conexao, shownDatabase()) + QStringLiteral(" AND TABLE_NAME = ")
                + quoteLiteral(*Conexao, NomeTabela) + QStringLiteral(" AND INDEX_NAME = ")
                + quoteLiteral(*Conexao, name) + QStringLiteral(" LIMIT 1"));
        // No matching row leaves the comment empty.
        if (!found.rows.isEmpty())
            comment = found.rows.first().value(0).toString();
    }
    edComentario->setPlainText(comment);
    // The key is dropped and added again: what the form does not show (IGNORED, the block
    // size, the parser) is read from the table's definition and written back.
    if (Conexao) {
        const ResultSet shown = queryWaiting(
            QStringLiteral("SHOW CREATE TABLE ") + quoteQualifiedName(shownDatabase(), NomeTabela));
        // Column 1 of SHOW CREATE TABLE holds the statement; the key is matched by exact name.
        if (!shown.rows.isEmpty())
            for (const KeyDefinition &key :
                parseKeyDefinitions(shown.rows.first().value(1).toString()))
                if (key.nome == name) {
                    m_keptOptions = key.opcoes;
                    // The engine's default index type stays unwritten.
                    if (key.tipoIndiceImplicito)
                        showOrAdd(cbAlgoritmoOrdem, QString());
                }
    }
    // The change test compares the form with the key as shown now.
    const OriginalValues shown = keyOriginalValues(keyForm());
    for (auto value = shown.begin(); value != shown.end(); ++value)
        ValoresOriginais.insert(value.key(), value.value());
    if (edNome->isEnabled())
        edNome->setFocus();
}

void TfInserirEditarChave::moveRow(int step)
{
    Dataset &rows = *mCamposChave;
    const int from = rows.recNo();
    const int to = from + step;
    // Nothing moves past either end: on the first row a step of -1 gives -1 and returns.
    if (rows.isEmpty() || from < 0 || to < 0 || to >= rows.recordCount())
        return;
    // A pending edit is posted first, so the values read below are the ones the user typed.
    rows.post();
    // The name is read-only for the user only.
    rows.setFieldReadOnly(u"campo", false);
    // Swaps the two rows' values. With rows A, B, C, the cursor on B and step 1, row 2 gets B and
    // row 1 gets C.
    const Row moving = rows.currentValues();
    rows.moveTo(to);
    const Row other = rows.currentValues();
    const auto store = [&rows](const Row &values) {
        rows.edit();
        for (int field = 0; field < rows.fieldCount(); ++field)
            rows.setValue(field, values.value(field));
        rows.post();
    };
    store(moving);
    rows.moveTo(from);
    store(other);
    // The cursor ends on the moved row, so repeated clicks keep moving the same column.
    rows.moveTo(to);
    rows.setFieldReadOnly(u"campo", true);
}

void TfInserirEditarChave::SpeedButton11Click()
{
    moveRow(-1);
}

void TfInserirEditarChave::SpeedButton12Click()
{
    moveRow(1);
}

void TfInserirEditarChave::markAll(const QString &mark)
{
    Dataset &rows = *mCamposChave;
    rows.post();
    // Grid updates are held off while every row is edited, then released once after the cursor
    // returns to the first row.
    rows.disableControls();
    for (int row = 0; row < rows.recordCount(); ++row) {
        rows.moveTo(row);
        rows.edit();
        rows.setValue(u"marca", mark);
        rows.post();
    }
    rows.first();
    rows.enableControls();
}

void TfInserirEditarChave::SpeedButton13Click()
{
    markAll(yes);
}

void TfInserirEditarChave::SpeedButton14Click()
{
    markAll(no);
}

KeyForm TfInserirEditarChave::keyForm() const
{
    KeyForm form;
    form.name = edNome->text();
    form.kind = cbTipo->currentText();
    form.algorithm = cbAlgoritmoOrdem->currentText();
    form.comment = edComentario->toPlainText();
    // Hidden controls are read as well; the statement builder decides which fields count for the
    // engine.
    form.columns = tickedKeyColumns(*mCamposChave);
    // Options the form does not show are carried so the rewritten key keeps them.
    form.options = m_keptOptions;
    return form;
}

QString TfInserirEditarChave::GeraDDLChave() const
{
    // Empty unless the engine is MySQL, a connection exists and the mode is insert or edit.
    if (TipoBanco != u"mysql" || !Conexao || (Modo != u'I' && Modo != u'E'))
        return QString();
    // ValoresOriginais lets the builder compare an edit with the key as loaded; the connection's
    // backslash mode governs how literals are quoted.
    return GeraDDLChaveMySQL(shownDatabase(), NomeTabela, Modo == u'I', keyForm(), ValoresOriginais,
        Conexao->backslashMode());
}
