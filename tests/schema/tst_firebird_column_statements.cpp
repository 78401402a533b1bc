/*
 * Runs the column editor's Firebird statements against a live test server and reads the results
 * back from the system catalogue. initTestCase creates a database file of its own and sets the
 * globals Traducoes, TipoBanco and Conexao. Before each test, init loads the message texts, opens
 * a scope that records and answers message boxes, drops whatever is left and rebuilds the fixture;
 * cleanup drops everything again afterwards. Tests either run a script from GeraDDLCampoFirebird
 * through runScript or drive TfInserirEditarCampo with open and run. They then compare describe's
 * one-line summary of the column, so each expectation covers type numbers, null rule, default,
 * comment, domain, character set and collation together.
 */
#include "core/LanguageTexts.h"
#include "core/uDBUtils.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Result.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"
#include "schema/FirebirdColumnSql.h"
#include "schema/uInserirEditarCampo.h"
#include "schema/uOpcoesTabela.h"
#include "support/ShownBoxes.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>

namespace {

using FormChange = std::function<void(FirebirdColumnForm &)>;
using DialogChange = std::function<void(TfInserirEditarCampo &)>;

// Key and value lines loaded by Traducoes->setText in init, with %1 and %2 as placeholders. Tests
// compare the shown boxes with these English values, such as Nothing to run., Column changed. and
// the Error caption.
const char *const texts = "erro=Error\n"
                          "mensagem=Message\n"
                          "nao_possivel_acao_sql=Could not run.%1Reason:%2\n"
                          "dcamp_25=New column\n"
                          "dcamp_26=Column\n"
                          "dcamp_28=Nothing to run.\n"
                          "dcamp_29=Column changed.\n";

// The table the tests change: a row whose C is null, a domain column, two
// domains and a generator to choose from.
const char *const fixture[] = {
    "CREATE DOMAIN D_CODE AS INTEGER",
    "CREATE DOMAIN D_WIDE AS BIGINT",
    "CREATE GENERATOR OLD_GEN",
    "CREATE TABLE T (A INTEGER NOT NULL, \"Mixed\" VARCHAR(10) DEFAULT 'a', C "
    "DATE, K D_CODE)",
    "INSERT INTO T (A) VALUES (1)",
};

// Null becomes "-" so describe can tell a missing value from an empty one; other values are
// trimmed because catalogue names come back padded with spaces.
QString text(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("-") : value.toString().trimmed();
}

// The fixture's columns sit at positions A 0, Mixed 1, C 2 and K 3, so the default after of "3-K"
// puts a new column last, at 4 in describe. change is called unconditionally and must be set.
FirebirdColumnForm column(const QString &name, const QString &type, const FormChange &change)
{
    FirebirdColumnForm form;
    form.name = name;
    form.type = type;
    form.after = QStringLiteral("3-K");
    change(form);
    return form;
}

} // namespace

// Needed so the form and the dialog lambda can be data columns read by QFETCH.
Q_DECLARE_METATYPE(FirebirdColumnForm)
Q_DECLARE_METATYPE(DialogChange)

// The column editor's Firebird statements on the Firebird test server: each
// runs through the statement runner, and the server's catalogue reads back the
// column as designed.
class TestFirebirdColumnStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void newColumnReadsBack_data();
    void newColumnReadsBack();
    void autoIncrementFillsTheColumn();
    void editLoadsTheColumn();
    void editedColumnReadsBack_data();
    void editedColumnReadsBack();
    void newColumnThroughTheDialog();
    void refusedStepLeavesTheTableAsBefore();
    void handEditedScriptRuns();
    void whatTheServerRefuses_data();
    void whatTheServerRefuses();
    void tableCommentKeepsQuotesAndBackslashes();

private:
    // The column as the catalogue describes it: "position | type sub length
    // precision scale segment | null rule | default | comment | domain |
    // character set/collation | computed".
    QString describe(const QString &name) const;
    // Runs a query and returns the first column of every row, trimmed.
    QStringList names(const char *sql) const;
    void dropEverything();
    static QString databaseFile();
    // Mode 'E' edits the named column and 'I' inserts a new one.
    std::unique_ptr<TfInserirEditarCampo> open(QChar mode, const QString &column = {});
    // Clicks OK and reports whether the dialog closed as accepted; a failed run leaves the dialog
    // open.
    bool run(TfInserirEditarCampo &dialog);
    // Runs a script through the statement runner; a failure leaves its box's text.
    static QString runScript(const QString &script);

    // Records and answers message boxes for one test; a fresh scope per test keeps one test's
    // boxes out of the next.
    std::unique_ptr<DialogSeamTesting::Scope> m_boxes;
};

// TipoBanco is set to firebird and Traducoes created here, once for the whole run; init only
// replaces the texts.
void TestFirebirdColumnStatements::initTestCase()
{
    REQUIRE_FIREBIRD_TEST_SERVER();
    Traducoes = std::make_unique<LanguageTexts>();
    installLanguageLookup();
    TipoBanco = QStringLiteral("firebird");
    // A database of its own: the tests drop whatever they find in it.
    QFile::remove(databaseFile());
    {
        Connection creator;
        FirebirdTestServer::configure(creator, databaseFile());
        // The property carries a CREATE DATABASE statement with the test server's SYSDBA password
        // and UTF8 as the default character set; the path and the password go through
        // quoteLiteral, so quotes in them are doubled.
        creator.setProperties({ u"CreateNewDatabase=CREATE DATABASE "_qs
            + quoteLiteral(databaseFile(), u"firebird"_qs) + u" USER 'SYSDBA' PASSWORD "_qs
            + quoteLiteral(FirebirdTestServer::password(), u"firebird"_qs)
            + u" DEFAULT CHARACTER SET UTF8"_qs });
        heldSession(creator).connect();
    }
    Conexao = FirebirdTestServer::connect(databaseFile());
}

// Texts are set again for each test and the box scope is made before anything can show a box. The
// fixture statements then run in order, so the domains and the generator exist before the table
// that uses D_CODE.
void TestFirebirdColumnStatements::init()
{
    Traducoes->setText(QString::fromUtf8(texts));
    m_boxes = std::make_unique<DialogSeamTesting::Scope>();
    dropEverything(); // what a run that stopped halfway left
    for (const char *statement : fixture)
        heldSession(*Conexao).executeDirect(QString::fromUtf8(statement));
}

// The box scope goes first, then the database is emptied so the next test starts from nothing.
void TestFirebirdColumnStatements::cleanup()
{
    m_boxes.reset();
    dropEverything();
}

void TestFirebirdColumnStatements::dropEverything()
{
    // Whatever a test made, dependants first.
    const auto drop = [](const QString &kind, const QStringList &objects) {
        for (const QString &name : objects)
            heldSession(*Conexao).executeDirect(
                u"DROP "_qs + kind + u' ' + quoteIdentifier(name, u"firebird"_qs));
    };
    // Procedures may call GEN_ID on a generator and tables may use a domain, so both are dropped
    // before what they depend on. Only non-system objects are chosen, and domains whose names
    // start with RDB$ are skipped.
    drop(u"PROCEDURE"_qs,
        names("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES "
              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    drop(u"TABLE"_qs,
        names("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    drop(u"GENERATOR"_qs,
        names("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    drop(u"DOMAIN"_qs,
        names("SELECT RDB$FIELD_NAME FROM RDB$FIELDS WHERE "
              "COALESCE(RDB$SYSTEM_FLAG, "
              "0) = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'"));
}

// Globals are released, and the file is removed only when the server was there to create it.
void TestFirebirdColumnStatements::cleanupTestCase()
{
    Conexao.reset();
    Traducoes.reset();
    if (FirebirdTestServer::available())
        QFile::remove(databaseFile());
}

// One fixed file in the server's data folder, shared by every test in this run.
QString TestFirebirdColumnStatements::databaseFile()
{
    return FirebirdTestServer::dataFolder() + u"/column_editor.fdb"_qs;
}

QStringList TestFirebirdColumnStatements::names(const char *sql) const
{
    QStringList found;
    for (const Row &row : heldSession(*Conexao).query(QString::fromUtf8(sql)).rows)
        found << row.value(0).toString().trimmed();
    return found;
}

// Position is the name's index in RDB$FIELD_POSITION order, counted from 0. The character set is
// joined through the field, and the collation through the column's own collation id or else the
// field's. A source starting with RDB$ is the column's own implicit domain and shows as "-"; any
// other source is a domain name. The name is matched exactly, case included. Example: a first
// VARCHAR(20) UTF8 column reads "0 | 37 0 20 - 0 - | …".
QString TestFirebirdColumnStatements::describe(const QString &name) const
{
    const QStringList order = names("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
                                    "WHERE RDB$RELATION_NAME = 'T' ORDER BY RDB$FIELD_POSITION");
    const ResultSet result = heldSession(*Conexao).query(
        u"SELECT f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$CHARACTER_LENGTH, "
        "f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE, f.RDB$SEGMENT_LENGTH, "
        "r.RDB$NULL_FLAG, "
        "r.RDB$DEFAULT_SOURCE, r.RDB$DESCRIPTION, r.RDB$FIELD_SOURCE, "
        "c.RDB$CHARACTER_SET_NAME, "
        "o.RDB$COLLATION_NAME, f.RDB$COMPUTED_SOURCE "
        "FROM RDB$RELATION_FIELDS r JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
        "r.RDB$FIELD_SOURCE "
        "LEFT JOIN RDB$CHARACTER_SETS c ON c.RDB$CHARACTER_SET_ID = "
        "f.RDB$CHARACTER_SET_ID "
        "LEFT JOIN RDB$COLLATIONS o ON o.RDB$CHARACTER_SET_ID = "
        "f.RDB$CHARACTER_SET_ID "
        "AND o.RDB$COLLATION_ID = COALESCE(r.RDB$COLLATION_ID, "
        "f.RDB$COLLATION_ID) "
        "WHERE r.RDB$RELATION_NAME = 'T' AND r.RDB$FIELD_NAME = "_qs
        + quoteLiteral(*Conexao, name));
    // An absent column gives a readable line instead of an empty one, so a failing compare names
    // the column.
    if (result.rows.isEmpty())
        return u"no column "_qs + name;
    const Row &row = result.rows.first();
    const QString source = text(row.value(9));
    return QStringList { QString::number(order.indexOf(name)),
        QStringList { text(row.value(0)), text(row.value(1)), text(row.value(2)),
            text(row.value(3)), text(row.value(4)), text(row.value(5)) }
            .join(u' '),
        row.value(6).toInt() == 1 ? u"not null"_qs : u"null"_qs, text(row.value(7)),
        text(row.value(8)), source.startsWith(u"RDB$") ? u"-"_qs : source,
        text(row.value(10)) + u'/' + text(row.value(11)), text(row.value(12)) }
        .join(u" | "_qs);
}

// Only nome_campo is preset. FormShow loads the rest of the column from the server, as
// editLoadsTheColumn checks, and it runs before the tests touch the widgets.
std::unique_ptr<TfInserirEditarCampo> TestFirebirdColumnStatements::open(
    QChar mode, const QString &column)
{
    auto dialog = std::make_unique<TfInserirEditarCampo>();
    dialog->NomeTabela = u"T"_qs;
    dialog->Modo = mode;
    if (!column.isEmpty())
        dialog->ValoresOriginais.insert(u"nome_campo"_qs, column);
    dialog->FormShow();
    dialog->show();
    return dialog;
}

// The OK answer is queued before the click because the run shows a box, on success or on error,
// during the click.
bool TestFirebirdColumnStatements::run(TfInserirEditarCampo &dialog)
{
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    return dialog.result() == QDialog::Accepted;
}

// ExecutaSQLThread runs the script. On success the unused queued answer is dropped and an empty
// string returned; on failure the box texts and the script come back, so a QCOMPARE against an
// empty string prints both.
QString TestFirebirdColumnStatements::runScript(const QString &script)
{
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    if (ExecutaSQLThread(script, false)) {
        DialogSeamTesting::reset();
        return QString();
    }
    return shownBoxTexts().join(u'\n') + u"\n"_qs + script;
}

// Expected lines follow describe's layout, and default sources keep their DEFAULT keyword because
// the catalogue stores them that way.
void TestFirebirdColumnStatements::newColumnReadsBack_data()
{
    QTest::addColumn<FirebirdColumnForm>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    QTest::newRow("varchar first, every option")
        << column("V", "VARCHAR",
               [](auto &f) {
                   f.first = true;
                   f.size = "20";
                   f.charset = "UTF8";
                   f.collation = "UNICODE_CI";
                   f.defaultValue = "'x'";
                   f.notNull = true;
                   f.check = "V <> ''";
                   f.comment = "it's C:\\";
               })
        << "V"
        << "0 | 37 0 20 - 0 - | not null | DEFAULT 'x' | it's C:\\ | - | "
           "UTF8/UNICODE_CI | -";
    // After "1-Mixed" places the column third (A 0, Mixed 1, the new column 2, then C and K), and
    // NUMERIC(9,2) reads back as precision 9 and scale -2.
    QTest::newRow("mixed-case name after the second column")
        << column("Mixed Case", "NUMERIC",
               [](auto &f) {
                   f.after = "1-Mixed";
                   f.size = "9";
                   f.decimals = "2";
                   f.defaultValue = "0";
               })
        << "Mixed Case"
        << "2 | 8 1 - 9 -2 - | null | DEFAULT 0 | - | - | -/- | -";
    QTest::newRow("text blob with its segment size")
        << column("B", "BLOB",
               [](auto &f) {
                   f.subtype = "TEXT";
                   f.size = "80";
                   f.charset = "UTF8";
               })
        << "B"
        << "4 | 261 1 - - 0 80 | null | - | - | - | UTF8/UTF8 | -";
    QTest::newRow("primary key, collation after it")
        << column("P", "VARCHAR",
               [](auto &f) {
                   f.size = "5";
                   f.charset = "UTF8";
                   f.collation = "UNICODE";
                   f.defaultValue = "'k'";
                   f.notNull = true;
                   f.primaryKey = true;
               })
        << "P"
        << "4 | 37 0 5 - 0 - | not null | DEFAULT 'k' | - | - | UTF8/UNICODE | -";
    // The type is left empty because a domain column takes its type from D_CODE.
    QTest::newRow("domain") << column("D", "",
        [](auto &f) {
            f.kind = FirebirdColumnKind::Domain;
            f.domain = "D_CODE";
            f.defaultValue = "7";
            f.notNull = true;
            f.comment = "code";
        }) << "D"
                            << "4 | 8 0 - 0 0 - | not null | DEFAULT 7 | code | D_CODE | -/- | -";
    // The server derives the computed column's type from A * 2 and stores the expression in
    // parentheses.
    QTest::newRow("computed") << column("TWICE", "",
        [](auto &f) {
            f.kind = FirebirdColumnKind::Computed;
            f.expression = "A * 2";
            f.comment = "a twice";
        }) << "TWICE"
                              << "4 | 16 0 - 18 0 - | null | - | a twice | - | -/- | (A * 2)";
}

void TestFirebirdColumnStatements::newColumnReadsBack()
{
    QFETCH(FirebirdColumnForm, form);
    QFETCH(QString, name);
    QFETCH(QString, description);

    const QString script = GeraDDLCampoFirebird(u"T"_qs, true, form, {});
    QCOMPARE(runScript(script), QString());
    QCOMPARE(describe(name), description);
}

// The generator starts at 5, and both the trigger and the procedure are made.
void TestFirebirdColumnStatements::autoIncrementFillsTheColumn()
{
    FirebirdColumnForm form = column("ID", "BIGINT", [](auto &f) { f.first = true; });
    form.autoIncrement.enabled = true;
    form.autoIncrement.newGeneratorName = u"GEN_T_ID"_qs;
    form.autoIncrement.initialValue = 5;
    form.autoIncrement.trigger = true;
    form.autoIncrement.triggerName = u"TG_T_BI"_qs;
    form.autoIncrement.procedure = true;
    form.autoIncrement.procedureName = u"SP_T_ID"_qs;
    QCOMPARE(runScript(GeraDDLCampoFirebird(u"T"_qs, true, form, {})), QString());

    QCOMPARE(describe(u"ID"_qs), u"0 | 16 0 - 0 0 - | null | - | - | - | -/- | -"_qs);
    // The trigger must be registered on T and be active.
    QCOMPARE(names("SELECT RDB$RELATION_NAME FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                   "'TG_T_BI' AND RDB$TRIGGER_TYPE = 1 AND RDB$TRIGGER_INACTIVE = 0"),
        QStringList { u"T"_qs });
    // The trigger fills a row without a value and follows one given above the
    // generator.
    heldSession(*Conexao).executeDirect(u"INSERT INTO T (A) VALUES (2)"_qs);
    heldSession(*Conexao).executeDirect(u"INSERT INTO T (ID, A) VALUES (40, 3)"_qs);
    heldSession(*Conexao).executeDirect(u"INSERT INTO T (A) VALUES (4)"_qs);
    // The fixture row A 1 existed before the column, so its ID stays null and reads 0. A 2 takes
    // 6. The explicit 40 is above the generator, so the trigger advances it to 40, and A 4 then
    // takes 41. The procedure's next value is therefore 42.
    QCOMPARE(names("SELECT A || ':' || COALESCE(ID, 0) FROM T ORDER BY A"),
        (QStringList { u"1:0"_qs, u"2:6"_qs, u"3:40"_qs, u"4:41"_qs }));
    QCOMPARE(names("EXECUTE PROCEDURE SP_T_ID"), QStringList { u"42"_qs });
}

// Mixed is VARCHAR(10) UTF8 with default 'a'. Its position list holds the other three columns, and
// "0-A" is the one before it.
void TestFirebirdColumnStatements::editLoadsTheColumn()
{
    heldSession(*Conexao).executeDirect(u"COMMENT ON COLUMN T.\"Mixed\" IS 'said'"_qs);
    auto dialog = open(u'E', u"Mixed"_qs);
    TfInserirEditarCampo &d = *dialog;
    QCOMPARE(d.PageControl1->count(), 2);
    QCOMPARE(d.PageControl1->currentWidget(), d.TabSheet4);
    QCOMPARE(d.edFbNome->text(), u"Mixed"_qs);
    QVERIFY(d.rbFbDepois->isChecked());
    QCOMPARE(d.cbFbPosicao->currentText(), u"0-A"_qs);
    QCOMPARE(d.cbFbPosicao->count(), 3);
    QVERIFY(d.rbFbTipoBasico->isChecked());
    QCOMPARE(d.cbFbTipo->currentText(), u"VARCHAR"_qs);
    QCOMPARE(d.edFbTamanho->text(), u"10"_qs);
    QCOMPARE(d.cbFbTabCaracteres->currentText(), u"UTF8"_qs);
    QCOMPARE(d.cbFbValorPadrao->currentText(), u"'a'"_qs);
    QCOMPARE(d.edFbComentario->toPlainText(), u"said"_qs);
    // cbFBAceitaNulo is unchecked for Mixed, which accepts nulls, and checked further down for A,
    // which is NOT NULL.
    QVERIFY(!d.cbFBAceitaNulo->isChecked());
    QVERIFY(d.cbFbDominios->findText(u"D_WIDE"_qs) >= 0);
    QVERIFY(d.ComboBox1->findText(u"OLD_GEN"_qs) >= 0);
    // The character set's collations, from the server.
    QVERIFY(d.cbFbColacao->findText(u"UNICODE_CI"_qs) >= 0);
    // An unchanged load must generate nothing, and clicking OK then shows only the Nothing to run.
    // box.
    QVERIFY(d.generate().trimmed().isEmpty());
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(shownBoxTexts(), QStringList { u"Nothing to run."_qs });

    auto domainColumn = open(u'E', u"K"_qs);
    QVERIFY(domainColumn->rbFbDominio->isChecked());
    QCOMPARE(domainColumn->cbFbDominios->currentText(), u"D_CODE"_qs);
    QVERIFY(domainColumn->rbFbDepois->isChecked());
    QCOMPARE(domainColumn->cbFbPosicao->currentText(), u"2-C"_qs);

    // A is first, so its list starts with the next column, numbered from 0.
    auto first = open(u'E', u"A"_qs);
    QVERIFY(first->rbFbInicio->isChecked());
    QVERIFY(first->cbFBAceitaNulo->isChecked());
    QCOMPARE(first->cbFbPosicao->itemText(0), u"0-Mixed"_qs);

    // Columns added straight on the server must also load back so that an untouched edit generates
    // no script.
    heldSession(*Conexao).executeDirect(
        u"ALTER TABLE T ADD BIN BLOB SUB_TYPE BINARY, ADD N NUMERIC(9,2), "
        "ADD TWICE COMPUTED BY (A * 2)"_qs);
    auto blob = open(u'E', u"BIN"_qs);
    QCOMPARE(blob->cbFbSubTipo->currentText(), u"BINARY"_qs);
    QVERIFY(!blob->cbFbTabCaracteres->isEnabled());
    QVERIFY(blob->generate().trimmed().isEmpty());
    auto numeric = open(u'E', u"N"_qs);
    QCOMPARE(numeric->cbFbTipo->currentText(), u"NUMERIC"_qs);
    QCOMPARE(numeric->edFbTamanho->text(), u"9"_qs);
    QCOMPARE(numeric->edFbDecimal->text(), u"2"_qs);
    QVERIFY(numeric->generate().trimmed().isEmpty());
    auto computed = open(u'E', u"TWICE"_qs);
    QVERIFY(computed->rbFbProcessado->isChecked());
    QCOMPARE(computed->Memo1->toPlainText(), u"A * 2"_qs);
    QVERIFY(computed->cbFBAceitaNulo->isHidden());
    QVERIFY(computed->generate().trimmed().isEmpty());
}

void TestFirebirdColumnStatements::editedColumnReadsBack_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<DialogChange>("change");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    const auto choose
        = [](QComboBox *list, const QString &text) { list->setCurrentIndex(list->findText(text)); };
    QTest::newRow("renamed and commented")
        << "Mixed" << DialogChange([](TfInserirEditarCampo &d) {
               d.edFbNome->setText(u"Other"_qs);
               d.edFbComentario->setPlainText(u"it's C:\\"_qs);
           })
        << "Other"
        << "1 | 37 0 10 - 0 - | null | DEFAULT 'a' | it's C:\\ | - | UTF8/UTF8 | "
           "-";
    QTest::newRow("moved first") << "C" << DialogChange([](TfInserirEditarCampo &d) {
        d.rbFbInicio->setChecked(true);
    }) << "C"
                                 << "0 | 12 - - - 0 - | null | - | - | - | -/- | -";
    // A's list holds Mixed 0, C 1 and K 2; after "1-C", A ends at index 2, behind Mixed and C.
    QTest::newRow("moved after a later column")
        << "A" << DialogChange([choose](TfInserirEditarCampo &d) {
               d.rbFbDepois->setChecked(true);
               choose(d.cbFbPosicao, u"1-C"_qs);
           })
        << "A"
        << "2 | 8 0 - 0 0 - | not null | - | - | - | -/- | -";
    QTest::newRow("nulls refused")
        << "Mixed"
        << DialogChange([](TfInserirEditarCampo &d) { d.cbFBAceitaNulo->setChecked(true); })
        << "Mixed"
        << "1 | 37 0 10 - 0 - | not null | DEFAULT 'a' | - | - | UTF8/UTF8 | -";
    QTest::newRow("nulls allowed again")
        << "A" << DialogChange([](TfInserirEditarCampo &d) { d.cbFBAceitaNulo->setChecked(false); })
        << "A"
        << "0 | 8 0 - 0 0 - | null | - | - | - | -/- | -";
    QTest::newRow("default changed") << "Mixed" << DialogChange([](TfInserirEditarCampo &d) {
        d.cbFbValorPadrao->setCurrentText(u"'it''s'"_qs);
    }) << "Mixed"
                                     << "1 | 37 0 10 - 0 - | null | DEFAULT 'it''s' | - | - | "
                                        "UTF8/UTF8 | -";
    QTest::newRow("default removed")
        << "Mixed"
        << DialogChange([](TfInserirEditarCampo &d) { d.cbFbValorPadrao->setCurrentText({}); })
        << "Mixed"
        << "1 | 37 0 10 - 0 - | null | - | - | - | UTF8/UTF8 | -";
    // CURRENT_DATE on a DATE column is written as typed, without quotes.
    QTest::newRow("default of a type outside the old groups")
        << "C" << DialogChange([](TfInserirEditarCampo &d) {
               d.cbFbValorPadrao->setCurrentText(u"CURRENT_DATE"_qs);
           })
        << "C"
        << "2 | 12 - - - 0 - | null | DEFAULT CURRENT_DATE | - | - | -/- | -";
    // The domain page has its own default field; the column keeps position 3 and now reads
    // D_WIDE's type.
    QTest::newRow("another domain") << "K" << DialogChange([choose](TfInserirEditarCampo &d) {
        choose(d.cbFbDominios, u"D_WIDE"_qs);
        d.cbFbValorPadraoPaginaDominio->setCurrentText(u"3"_qs);
    }) << "K"
                                    << "3 | 16 0 - 0 0 - | null | DEFAULT 3 | - | D_WIDE | -/- | -";
    // Switching A to a domain keeps its NOT NULL.
    QTest::newRow("basic column becomes a domain column")
        << "A" << DialogChange([choose](TfInserirEditarCampo &d) {
               d.rbFbDominio->setChecked(true);
               choose(d.cbFbDominios, u"D_CODE"_qs);
           })
        << "A"
        << "0 | 8 0 - 0 0 - | not null | - | - | D_CODE | -/- | -";
}

void TestFirebirdColumnStatements::editedColumnReadsBack()
{
    QFETCH(QString, column);
    QFETCH(DialogChange, change);
    QFETCH(QString, name);
    QFETCH(QString, description);

    auto dialog = open(u'E', column);
    change(*dialog);
    // On failure the message shows the generated script and the box texts; on success exactly one
    // box must appear.
    QVERIFY2(run(*dialog), qPrintable(dialog->generate() + shownBoxTexts().join(u'\n')));
    QCOMPARE(shownBoxTexts(), QStringList { u"Column changed."_qs });
    QCOMPARE(describe(name), description);
}

// A new column starts as INTEGER after the last column, and choosing index 0 puts N after A, at
// position 1.
void TestFirebirdColumnStatements::newColumnThroughTheDialog()
{
    auto dialog = open(u'I');
    TfInserirEditarCampo &d = *dialog;
    QCOMPARE(d.PageControl1->count(), 2);
    QCOMPARE(d.cbFbTipo->currentText(), u"INTEGER"_qs);
    QVERIFY(d.rbFbDepois->isChecked());
    QCOMPARE(d.cbFbPosicao->currentText(), u"3-K"_qs);
    d.edFbNome->setText(u"N"_qs);
    d.cbFbTipo->setCurrentIndex(d.cbFbTipo->findText(u"VARCHAR"_qs));
    d.edFbTamanho->setText(u"12"_qs);
    d.cbFbTabCaracteres->setCurrentIndex(d.cbFbTabCaracteres->findText(u"UTF8"_qs));
    d.cbFbColacao->setCurrentIndex(d.cbFbColacao->findText(u"UNICODE_CI_AI"_qs));
    d.cbFbPosicao->setCurrentIndex(0);
    d.CheckBox1->setChecked(true); // no auto-increment tab for VARCHAR: nothing made
    QVERIFY(run(d));
    QCOMPARE(
        describe(u"N"_qs), u"1 | 37 0 12 - 0 - | null | - | - | - | UTF8/UNICODE_CI_AI | -"_qs);
    // Only OLD_GEN remains, so the checked auto-increment option made no generator.
    QVERIFY(names("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                  "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")
                .size()
        == 1);
}

// C is null in the fixture row, which makes SET NOT NULL fail. Afterwards the comment and the
// default are absent too, so none of the script's steps may stay applied. One Error box is
// expected, the dialog stays open and four columns remain.
void TestFirebirdColumnStatements::refusedStepLeavesTheTableAsBefore()
{
    const QString before = describe(u"C"_qs);
    auto dialog = open(u'E', u"C"_qs);
    TfInserirEditarCampo &d = *dialog;
    // The comment would go through, the nulls rule cannot: the row's C is null.
    d.edFbComentario->setPlainText(u"kept out"_qs);
    d.cbFbValorPadrao->setCurrentText(u"CURRENT_DATE"_qs);
    d.cbFBAceitaNulo->setChecked(true);
    QVERIFY(!run(d));
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QCOMPARE(DialogSeamTesting::shown().first().caption, u"Error"_qs);
    QVERIFY(d.isVisible());
    QCOMPARE(describe(u"C"_qs), before);
    QCOMPARE(names("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE "
                   "RDB$RELATION_NAME = 'T'")
                 .size(),
        4);
}

// With CheckBox7 on and the script tab edited, the typed ScriptSQL runs in place of the generated
// one, so the comment reads by hand, not generated.
void TestFirebirdColumnStatements::handEditedScriptRuns()
{
    auto dialog = open(u'E', u"Mixed"_qs);
    TfInserirEditarCampo &d = *dialog;
    d.edFbComentario->setPlainText(u"generated"_qs);
    d.PageControl1->setCurrentWidget(d.TabSheet5);
    d.CheckBox7->setChecked(true);
    d.ScriptSQL->setText(u"COMMENT ON COLUMN T.\"Mixed\" IS 'by hand';"_qs);
    QVERIFY(run(d));
    QCOMPARE(describe(u"Mixed"_qs),
        u"1 | 37 0 10 - 0 - | null | DEFAULT 'a' | by hand | - | UTF8/UTF8 | -"_qs);
}

void TestFirebirdColumnStatements::whatTheServerRefuses_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("refusal");

    // Why the script quotes its names, changes a column by ALTER COLUMN and
    // writes COLLATE last.
    QTest::newRow("an unquoted name is upper-cased")
        << "ALTER TABLE T ALTER COLUMN Mixed SET DEFAULT 'b'"
        << "MIXED";
    QTest::newRow("the catalogue is not written to")
        << "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE "
           "RDB$RELATION_NAME = 'T' AND "
           "RDB$FIELD_NAME = 'C'"
        << "not allowed for system table";
    // The reason a blob without a size gets no SEGMENT SIZE clause.
    QTest::newRow("a segment size of nothing")
        << "ALTER TABLE T ADD B BLOB SUB_TYPE 0 SEGMENT SIZE "
        << "Unexpected end of command";
    // The server names PRIMARY in its refusal once COLLATE comes before the constraint.
    QTest::newRow("collate before a constraint")
        << "ALTER TABLE T ADD P VARCHAR(5) CHARACTER SET UTF8 NOT NULL COLLATE "
           "UNICODE PRIMARY KEY"
        << "PRIMARY";
}

// executeDirect throws SqlError when the server refuses. Reaching QFAIL means the statement was
// accepted, and each refusal is matched as a substring of the message.
void TestFirebirdColumnStatements::whatTheServerRefuses()
{
    QFETCH(QString, statement);
    QFETCH(QString, refusal);

    try {
        heldSession(*Conexao).executeDirect(statement);
        QFAIL("the server took it");
    } catch (const SqlError &error) {
        QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
    }
}

// TfOpcoesTabela reads the table's row from the dataset in TabelasRef, with columns aliased
// nome_tabela and COMENTARIO, and writes the comment back on OK; the saved text must read back
// unchanged.
void TestFirebirdColumnStatements::tableCommentKeepsQuotesAndBackslashes()
{
    heldSession(*Conexao).executeDirect(u"COMMENT ON TABLE T IS 'was'"_qs);
    MemDataset tables;
    tables.copyFrom(heldSession(*Conexao).query(
        u"SELECT TRIM(RDB$RELATION_NAME) AS \"nome_tabela\", RDB$DESCRIPTION AS \"COMENTARIO\" "
        "FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'"_qs));
    TfOpcoesTabela dialog;
    dialog.TabelasRef = &tables;
    dialog.FormShow();
    dialog.show();
    QCOMPARE(dialog.edFBComent->toPlainText(), u"was"_qs);

    // On Firebird a backslash is an ordinary character; only the quote is doubled.
    const QString comment = u"it's C:\\dir\\ and \\'"_qs;
    dialog.edFBComent->setPlainText(comment);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(names("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE "
                   "RDB$RELATION_NAME = 'T'"),
        QStringList { comment });
}

QTEST_MAIN(TestFirebirdColumnStatements)
#include "tst_firebird_column_statements.moc"
