/*
 * Tests the column editor (TfInserirEditarCampo) and the key editor (TfInserirEditarChave) when
 * the globals TipoBanco and Conexao name PostgreSQL, SQLite or Firebird. Each test first sets
 * those globals and creates or recreates a real table, using a live test server or a SQLite file
 * in a temporary folder. It then opens a dialog through FormShow and show. The tests check the
 * tabs, control values and enabled or visible states. They also check that running a hand-edited
 * script changes the catalogue. init and cleanup reset the shared globals, the message texts and
 * the dialog answer scope around every test, so no engine or connection leaks into the next one.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Result.h"
#include "platform/db/ServerWait.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"
#include "schema/EngineColumns.h"
#include "schema/ObjectScripts.h"
#include "schema/uInserirEditarCampo.h"
#include "schema/uInserirEditarChaves.h"
#include "support/Components.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Message table loaded into Traducoes before every test. The dialogs' messages are compared
// against these texts, for example "Nothing to run." for dcamp_28 and "Column saved." for
// dcamp_29.
const char *const texts = "mensagem=Message\n"
                          "erro=Error\n"
                          "nao_possivel_acao_sql=Could not run.%1Reason:%2\n"
                          "dcamp_25=New column\n"
                          "dcamp_26=Edit column\n"
                          "dcamp_27=Keep the edited text?\n"
                          "dcamp_28=Nothing to run.\n"
                          "dcamp_29=Column saved.\n"
                          "dchav_21=Keep the edited text?\n"
                          "dchav_22=Nothing to run.\n"
                          "dchav_23=Key saved.\n";

// PostgreSQL table rebuilt by usePostgres and dropped in cleanupTestCase. openColumn gives it to
// the dialog for every engine except sqlite.
const QString pgTable = QStringLiteral("vexa_engine_columns");

// One column as the page shows it: its controls' texts, and which of size, decimals and
// collation are enabled.
struct ShownColumn
{
    QString type;
    QString size;
    QString decimals;
    QString collation;
    QString defaultValue;
    bool nulls = false;
    QString enabled; // "S" size, "D" decimals, "C" collation, "-" disabled
};

// Captions come in index order, so one comparison checks both which tabs remain and their order. A
// widget with no tabs yields an empty list.
QStringList tabCaptions(const QTabWidget *tabs)
{
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    return captions;
}

// Builds the same three-mark code used by the data rows' enabled column. For example, size and
// collation enabled with decimals disabled gives "S-C".
QString enabledMarks(const QWidget *size, const QWidget *decimals, const QWidget *collation)
{
    return QString(size->isEnabled() ? u'S' : u'-') + (decimals->isEnabled() ? u'D' : u'-')
        + (collation->isEnabled() ? u'C' : u'-');
}

} // namespace

// The column and key editors under PostgreSQL, SQLite and Firebird, opened with the engine's
// label on a session to its server (or file): each keeps only its engine's tab, loads the
// column or key as the catalogue holds it, and runs a statement edited by hand on that server.
class TestEngineEditors : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once and cleanupTestCase at the end. It calls init and cleanup
    // around each test function, once per data row for data-driven ones.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Each _data function feeds the rows of the slot with the same name but without the suffix.
    void postgresTypeRules_data();
    void postgresTypeRules();
    void sqliteTypeRules_data();
    void sqliteTypeRules();
    void sqliteTriggerHeadRenamed_data();
    void sqliteTriggerHeadRenamed();

    void postgresColumnLoads_data();
    void postgresColumnLoads();
    void postgresNewColumnRunsEditedText();
    void sqliteColumnLoads_data();
    void sqliteColumnLoads();
    void sqliteNewColumnRunsEditedText();
    void keyLoadersShowTheirEnginesControls_data();
    void keyLoadersShowTheirEnginesControls();
    void firebirdKeyRunsEditedText();

private:
    void usePostgres();
    void useSqlite();
    std::unique_ptr<TfInserirEditarCampo> openColumn(QChar mode, const QString &column = {});
    void runEdited(DdlDialog &dialog, const QString &statement);

    // Created fresh in init and destroyed in cleanup, so answers queued with
    // DialogSeamTesting::queueButton and messages read with shown() belong to one test.
    std::unique_ptr<DialogSeamTesting::Scope> m_boxes;
    // Holds the SQLite database file. QTemporaryDir removes the folder when the test object is
    // destroyed.
    QTemporaryDir m_folder;
};

void TestEngineEditors::initTestCase()
{
    // An existing Traducoes is kept; one is created only when none is set yet.
    if (!Traducoes)
        Traducoes = std::make_unique<LanguageTexts>();
    installLanguageLookup();
}

void TestEngineEditors::init()
{
    // Reloaded per test so every test looks messages up in the same table.
    Traducoes->setText(QString::fromUtf8(texts));
    m_boxes = std::make_unique<DialogSeamTesting::Scope>();
}

void TestEngineEditors::cleanup()
{
    // The answer scope and the connection are released first. TipoBanco then falls back to
    // "mysql", so a test that sets no engine never inherits the previous one.
    m_boxes.reset();
    Conexao.reset();
    TipoBanco = QStringLiteral("mysql");
}

void TestEngineEditors::cleanupTestCase()
{
    // Without an available server nothing was created, so there is nothing to drop.
    if (PostgresTestServer::available())
        heldSession(*PostgresTestServer::connect())
            .executeDirect(u"DROP TABLE IF EXISTS "_qs + pgTable);
}

// Drops and recreates the table on each call, so every data row reads the same columns whatever an
// earlier row or test added.
void TestEngineEditors::usePostgres()
{
    REQUIRE_POSTGRES_TEST_SERVER();
    const auto admin = PostgresTestServer::connect();
    heldSession(*admin).executeDirect(u"DROP TABLE IF EXISTS "_qs + pgTable);
    // Each column feeds a postgresColumnLoads row: varchar(40) gives size 40, numeric(10,2) gives
    // size 10 and decimals 2, text[] gives element type text with one dimension, and timestamp(3)
    // gives precision 3 as the size.
    heldSession(*admin).executeDirect(
        u"CREATE TABLE %1 (id int4 PRIMARY KEY, name varchar(40) COLLATE \"C\" NOT NULL "
        u"DEFAULT 'it''s', price numeric(10,2) DEFAULT 0, tags text[], stamp timestamp(3), "
        u"flag bool)"_qs.arg(pgTable));
    // The doubled quote makes the stored comment read "the 'shown' name", which is the text the
    // name row expects in the comment box.
    heldSession(*admin).executeDirect(
        u"COMMENT ON COLUMN %1.name IS 'the ''shown'' name'"_qs.arg(pgTable));
    // The dialogs use this second connection; the admin one only prepares the table.
    Conexao = PostgresTestServer::connect();
    TipoBanco = QStringLiteral("postgresql");
    // Sets the collation list to C and POSIX; C is the collation given to name.
    ListaColacoes = QStringLiteral("C,POSIX");
}

void TestEngineEditors::useSqlite()
{
    QVERIFY(m_folder.isValid());
    const QString file = m_folder.filePath(u"columns.db"_qs);
    // Removing the file first gives each call an empty database, so CREATE TABLE never meets an
    // existing table.
    QFile::remove(file);
    auto connection = std::make_unique<Connection>();
    connection->setProtocol(QStringLiteral("sqlite-3"));
    connection->setDatabase(file);
    heldSession(*connection).connect();
    // The table name, odd "t, holds a blank and a quote, doubled inside the quotes. The
    // bracket-quoted new_field column means the name a new column would get is already taken.
    heldSession(*connection)
        .executeDirect(
            u"CREATE TABLE \"odd \"\"t\" (id INTEGER PRIMARY KEY, name VARCHAR(30) NOT NULL "
            u"COLLATE NOCASE DEFAULT 'a', amount NUMERIC(10, 2), body text COLLATE RTRIM, "
            u"[new_field] INT)"_qs);
    Conexao = std::move(connection);
    TipoBanco = QStringLiteral("sqlite");
}

// Builds a column editor for the current engine. Mode 'E' edits the column named under nome_campo
// in ValoresOriginais; mode 'I' adds one. FormShow runs before show so controls hold the loaded
// values when the window appears.
std::unique_ptr<TfInserirEditarCampo> TestEngineEditors::openColumn(
    QChar mode, const QString &column)
{
    auto dialog = std::make_unique<TfInserirEditarCampo>();
    // SQLite gets the raw table name, odd "t, not the quoted form used in SQL text.
    dialog->NomeTabela = TipoBanco == u"sqlite" ? u"odd \"t"_qs : pgTable;
    dialog->Modo = mode;
    if (mode == u'E')
        dialog->ValoresOriginais.insert(u"nome_campo"_qs, column);
    dialog->FormShow();
    dialog->show();
    return dialog;
}

// Puts a hand-written statement in the script tab and clicks BitBtn1. The queued Ok must be used
// up, so the click has to raise exactly one message box; if none appears, one answer stays pending
// and the comparison fails.
void TestEngineEditors::runEdited(DdlDialog &dialog, const QString &statement)
{
    dialog.PageControl1->setCurrentWidget(dialog.TabSheet5);
    // CheckBox7 is ticked before the text is set, matching how a user edits the script.
    dialog.CheckBox7->setChecked(true);
    dialog.ScriptSQL->setText(statement);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
}

// Each row gives a PostgreSQL type name and the expected marks for size, decimals and collation.
void TestEngineEditors::postgresTypeRules_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("enabled"); // size, decimals, collation
    QTest::newRow("int4") << "int4"
                          << "---";
    QTest::newRow("varchar") << "varchar"
                             << "S-C";
    QTest::newRow("bpchar") << "bpchar"
                            << "S-C";
    QTest::newRow("text") << "text"
                          << "--C";
    QTest::newRow("numeric") << "numeric"
                             << "SD-";
    // Same marks as lower-case numeric: the PostgreSQL lookup ignores case.
    QTest::newRow("NUMERIC, any case") << "NUMERIC"
                                       << "SD-";
    QTest::newRow("timestamptz") << "timestamptz"
                                 << "S--";
    QTest::newRow("varbit") << "varbit"
                            << "S-C";
    // Unlike varchar, the spelled-out name gets a size but no collation.
    QTest::newRow("character varying: no collation") << "character varying"
                                                     << "S--";
}

void TestEngineEditors::postgresTypeRules()
{
    QFETCH(QString, type);
    QFETCH(QString, enabled);
    // The leading :: reaches the free function hidden by this slot of the same name.
    const EngineTypeRules rules = ::postgresTypeRules(type);
    QCOMPARE(QString(rules.size ? u'S' : u'-') + (rules.decimals ? u'D' : u'-')
            + (rules.collation ? u'C' : u'-'),
        enabled);
}

void TestEngineEditors::sqliteTypeRules_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("enabled");
    QTest::newRow("INTEGER") << "INTEGER"
                             << "---";
    QTest::newRow("VARCHAR") << "VARCHAR"
                             << "S-C";
    QTest::newRow("NUMERIC") << "NUMERIC"
                             << "SD-";
    QTest::newRow("BLOB") << "BLOB"
                          << "--C";
    // The SQLite lookup is case-sensitive: lower-case varchar matches no rule, so nothing is
    // enabled.
    QTest::newRow("lower case is another type") << "varchar"
                                                << "---";
}

void TestEngineEditors::sqliteTypeRules()
{
    QFETCH(QString, type);
    QFETCH(QString, enabled);
    const EngineTypeRules rules = ::sqliteTypeRules(type);
    QCOMPARE(QString(rules.size ? u'S' : u'-') + (rules.decimals ? u'D' : u'-')
            + (rules.collation ? u'C' : u'-'),
        enabled);
}

// Only the trigger's name is replaced, after any TEMP, IF NOT EXISTS or schema prefix. The new
// name is always double-quoted with inner quotes doubled, so x"y becomes "x""y". The body is kept
// as written. Text that creates no trigger gives an empty string.
void TestEngineEditors::sqliteTriggerHeadRenamed_data()
{
    QTest::addColumn<QString>("create");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("expected");
    const QString body = u" AFTER INSERT ON t BEGIN SELECT 'trg'; END"_qs;
    QTest::newRow("bare") << u"CREATE TRIGGER trg"_qs + body << "renamed"
                          << u"CREATE TRIGGER \"renamed\""_qs + body;
    QTest::newRow("brackets, blank in the new name") << u"create trigger [my trg]"_qs
            + body << "new trg" << u"create trigger \"new trg\""_qs + body;
    QTest::newRow("quoted with a doubled quote, temporary, if not exists")
        << u"CREATE TEMP TRIGGER IF NOT EXISTS \"a\"\"b\""_qs + body << "x\"y"
        << u"CREATE TEMP TRIGGER IF NOT EXISTS \"x\"\"y\""_qs + body;
    QTest::newRow("schema kept") << u"CREATE TRIGGER main.trg"_qs + body << "n"
                                 << u"CREATE TRIGGER main.\"n\""_qs + body;
    QTest::newRow("not a trigger") << u"CREATE VIEW v AS SELECT 1"_qs << "n" << QString();
}

void TestEngineEditors::sqliteTriggerHeadRenamed()
{
    QFETCH(QString, create);
    QFETCH(QString, newName);
    QFETCH(QString, expected);
    QCOMPARE(sqliteTriggerRenameCreate(create, newName), expected);
}

// Expected values are the texts the page shows. The default keeps the catalogue's form, for
// example 'it''s'::character varying for name.
void TestEngineEditors::postgresColumnLoads_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<bool>("nulls");
    QTest::addColumn<int>("dimensions");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("enabled");

    QTest::newRow("varchar with collation, default and comment")
        << "name"
        << "varchar"
        << "40"
        << ""
        << "C"
        << "'it''s'::character varying" << false << 0 << "the 'shown' name"
        << "S-C";
    QTest::newRow("numeric") << "price"
                             << "numeric"
                             << "10"
                             << "2"
                             << ""
                             << "0" << true << 0 << ""
                             << "SD-";
    // The combo shows the element type, text; the array is expressed by one dimension in
    // edPgMatriz.
    QTest::newRow("array: the element type") << "tags"
                                             << "text"
                                             << ""
                                             << ""
                                             << ""
                                             << "" << true << 1 << ""
                                             << "--C";
    QTest::newRow("timestamp precision") << "stamp"
                                         << "timestamp"
                                         << "3"
                                         << ""
                                         << ""
                                         << "" << true << 0 << ""
                                         << "S--";
    // A plain int4 key column enables none of size, decimals or collation, and it is NOT NULL
    // through PRIMARY KEY.
    QTest::newRow("primary key int4") << "id"
                                      << "int4"
                                      << ""
                                      << ""
                                      << ""
                                      << "" << false << 0 << ""
                                      << "---";
}

void TestEngineEditors::postgresColumnLoads()
{
    QFETCH(QString, column);
    QFETCH(QString, type);
    QFETCH(QString, size);
    QFETCH(QString, decimals);
    QFETCH(QString, collation);
    QFETCH(QString, defaultValue);
    QFETCH(bool, nulls);
    QFETCH(int, dimensions);
    QFETCH(QString, comment);
    QFETCH(QString, enabled);
    usePostgres();
    // The column is read from the catalogue through a wait, the window repainting meanwhile.
    const quint64 before = mainThreadCalls(*Conexao);

    const auto dialog = openColumn(u'E', column);
    // An equal count after opening is what proves the catalogue was read without extra main-thread
    // calls on Conexao.
    QCOMPARE(mainThreadCalls(*Conexao), before);
    // Only two tabs remain: the engine page, titled with the edit text and the column name, and
    // the script tab.
    QCOMPARE(tabCaptions(dialog->PageControl1),
        QStringList({ u"Edit column "_qs + column, u"SQL Script"_qs }));
    // For PostgreSQL the engine page is TabSheet2, and it is the one selected on opening.
    QCOMPARE(dialog->PageControl1->currentWidget(), dialog->TabSheet2);
    const QObject *form = dialog.get();
    QCOMPARE(component<QLineEdit>(form, u"edPgNome"_qs)->text(), column);
    QCOMPARE(component<QComboBox>(form, u"cbPgTipo"_qs)->currentText(), type);
    auto *sizeEdit = component<QLineEdit>(form, u"edPgTamanho"_qs);
    auto *decimalsEdit = component<QLineEdit>(form, u"edPgDecimal"_qs);
    auto *collationList = component<QComboBox>(form, u"cbPgColacao"_qs);
    QCOMPARE(sizeEdit->text(), size);
    QCOMPARE(decimalsEdit->text(), decimals);
    QCOMPARE(collationList->currentText(), collation);
    QCOMPARE(enabledMarks(sizeEdit, decimalsEdit, collationList), enabled);
    QCOMPARE(component<QComboBox>(form, u"edPgValorPadrao"_qs)->currentText(), defaultValue);
    QCOMPARE(component<QCheckBox>(form, u"cbPgAceitaNulo"_qs)->isChecked(), nulls);
    QCOMPARE(component<QSpinBox>(form, u"edPgMatriz"_qs)->value(), dimensions);
    QCOMPARE(component<QPlainTextEdit>(form, u"edPgComentario"_qs)->toPlainText(), comment);

    // A type without a size takes away the one shown.
    if (!size.isEmpty()) {
        component<QComboBox>(form, u"cbPgTipo"_qs)->setCurrentText(u"int8"_qs);
        QVERIFY(sizeEdit->text().isEmpty() && !sizeEdit->isEnabled());
    }
}

void TestEngineEditors::postgresNewColumnRunsEditedText()
{
    usePostgres();
    // The table's columns, for the name proposed, are read through a wait.
    const quint64 before = mainThreadCalls(*Conexao);
    const auto dialog = openColumn(u'I');
    QCOMPARE(mainThreadCalls(*Conexao), before);
    QCOMPARE(
        tabCaptions(dialog->PageControl1), QStringList({ u"New column"_qs, u"SQL Script"_qs }));
    // The PostgreSQL table has no column named new_field, so the proposal is used unchanged.
    QCOMPARE(component<QLineEdit>(dialog.get(), u"edPgNome"_qs)->text(), u"new_field"_qs);
    QCOMPARE(component<QComboBox>(dialog.get(), u"cbPgTipo"_qs)->currentText(), u"int4"_qs);
    QVERIFY(!component<QCheckBox>(dialog.get(), u"cbPgAceitaNulo"_qs)->isChecked());

    // The engine's statement is not generated: running the form says so.
    QVERIFY(dialog->generate().isEmpty());
    DialogSeamTesting::clearShown();
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::shown().last().text, u"Nothing to run."_qs);

    // The hand-edited ALTER is run on the server; success shows "Column saved." and accepts the
    // dialog.
    runEdited(*dialog, u"ALTER TABLE %1 ADD COLUMN added int8 NOT NULL DEFAULT 7"_qs.arg(pgTable));
    QCOMPARE(DialogSeamTesting::shown().last().text, u"Column saved."_qs);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // A separate connection reads the catalogue, so the check does not go through the dialog's own
    // session. The default reads 7 with no quotes.
    const OriginalValues added = postgresColumnValues(
        heldSession(*PostgresTestServer::connect()).session(), pgTable, u"added"_qs);
    QCOMPARE(added.value(u"tipo_campo"_qs), u"int8"_qs);
    QCOMPARE(added.value(u"aceita_nulo"_qs), u"NO"_qs);
    QCOMPARE(added.value(u"valor_padrao"_qs), u"7"_qs);
}

void TestEngineEditors::sqliteColumnLoads_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<bool>("notNull");
    QTest::addColumn<bool>("primary");
    QTest::addColumn<QString>("enabled");

    // SQLite expected values: declared types appear in upper case, so body's "text" shows as TEXT.
    QTest::newRow("varchar, not null, collation") << "name"
                                                  << "VARCHAR"
                                                  << "30"
                                                  << ""
                                                  << "NOCASE"
                                                  << "'a'" << true << false << "S-C";
    QTest::newRow("numeric with decimals") << "amount"
                                           << "NUMERIC"
                                           << "10"
                                           << "2"
                                           << ""
                                           << "" << false << false << "SD-";
    QTest::newRow("lower-case text") << "body"
                                     << "TEXT"
                                     << ""
                                     << ""
                                     << "RTRIM"
                                     << "" << false << false << "--C";
    // INTEGER PRIMARY KEY ticks the primary box while the not-null box stays clear.
    QTest::newRow("primary key") << "id"
                                 << "INTEGER"
                                 << ""
                                 << ""
                                 << ""
                                 << "" << false << true << "---";
}

void TestEngineEditors::sqliteColumnLoads()
{
    QFETCH(QString, column);
    QFETCH(QString, type);
    QFETCH(QString, size);
    QFETCH(QString, decimals);
    QFETCH(QString, collation);
    QFETCH(QString, defaultValue);
    QFETCH(bool, notNull);
    QFETCH(bool, primary);
    QFETCH(QString, enabled);
    useSqlite();
    const quint64 before = mainThreadCalls(*Conexao);

    const auto dialog = openColumn(u'E', column);
    QCOMPARE(mainThreadCalls(*Conexao), before);
    QCOMPARE(tabCaptions(dialog->PageControl1),
        QStringList({ u"Edit column "_qs + column, u"SQL Script"_qs }));
    const QObject *form = dialog.get();
    QCOMPARE(component<QLineEdit>(form, u"edSqNome"_qs)->text(), column);
    QCOMPARE(component<QComboBox>(form, u"cbSqTipo"_qs)->currentText(), type);
    auto *sizeEdit = component<QLineEdit>(form, u"edSqTamanho"_qs);
    auto *decimalsEdit = component<QLineEdit>(form, u"edSqDecimal"_qs);
    auto *collationList = component<QComboBox>(form, u"cbSqColacao"_qs);
    QCOMPARE(sizeEdit->text(), size);
    QCOMPARE(decimalsEdit->text(), decimals);
    QCOMPARE(collationList->currentText(), collation);
    QCOMPARE(enabledMarks(sizeEdit, decimalsEdit, collationList), enabled);
    QCOMPARE(component<QComboBox>(form, u"cbSqValorPadrao"_qs)->currentText(), defaultValue);
    QCOMPARE(component<QCheckBox>(form, u"cbSqNaoNulo"_qs)->isChecked(), notNull);
    QCOMPARE(component<QCheckBox>(form, u"cbSqChavePrimaria"_qs)->isChecked(), primary);
}

void TestEngineEditors::sqliteNewColumnRunsEditedText()
{
    useSqlite();
    const quint64 before = mainThreadCalls(*Conexao);
    const auto dialog = openColumn(u'I');
    QCOMPARE(mainThreadCalls(*Conexao), before);
    QCOMPARE(
        tabCaptions(dialog->PageControl1), QStringList({ u"New column"_qs, u"SQL Script"_qs }));
    // A column called new_field is there already.
    const QString proposed = component<QLineEdit>(dialog.get(), u"edSqNome"_qs)->text();
    // new_field already exists, so the proposal must be new_field followed by an underscore and
    // digits. The failure message prints the actual proposal.
    QVERIFY2(QRegularExpression(u"^new_field_\\d+$"_qs).match(proposed).hasMatch(),
        qPrintable(proposed));
    QCOMPARE(component<QComboBox>(dialog.get(), u"cbSqTipo"_qs)->currentText(), u"INTEGER"_qs);

    // In SQL the table name is quoted, with its inner quote doubled.
    runEdited(*dialog, u"ALTER TABLE \"odd \"\"t\" ADD COLUMN added VARCHAR(12) DEFAULT 'z'"_qs);
    QCOMPARE(DialogSeamTesting::shown().last().text, u"Column saved."_qs);
    // SQLite values come back under their own keys: tipo, tamanho and valor_padrao. The default
    // keeps its quotes, 'z'.
    const OriginalValues added
        = sqliteColumnValues(heldSession(*Conexao).session(), u"odd \"t"_qs, u"added"_qs);
    QCOMPARE(added.value(u"tipo"_qs), u"VARCHAR"_qs);
    QCOMPARE(added.value(u"tamanho"_qs), u"12"_qs);
    QCOMPARE(added.value(u"valor_padrao"_qs), u"'z'"_qs);
}

// For each engine, lists the key editor controls that must be visible and those that must be
// hidden after showing.
void TestEngineEditors::keyLoadersShowTheirEnginesControls_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("postgresql") << "postgresql"
                                << QStringList { "cbClustered", "cbUnico", "cbChavePrimaria",
                                       "Label18", "cbAlgoritmoOrdem", "Label2", "edComentario" }
                                << QStringList { "Label34", "cbTipo", "edNomeIndice" };
    QTest::newRow("firebird") << "firebird"
                              << QStringList { "Label34", "edNomeIndice", "Label18",
                                     "cbAlgoritmoOrdem" }
                              << QStringList { "cbTipo", "cbUnico", "cbClustered", "edComentario" };
    QTest::newRow("sqlite") << "sqlite" << QStringList { "cbUnico" }
                            << QStringList { "Label34", "cbTipo", "Label18", "cbAlgoritmoOrdem",
                                   "cbClustered", "edNomeIndice", "edComentario" };
}

void TestEngineEditors::keyLoadersShowTheirEnginesControls()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    // No connection is opened: the dialog gets its values from ValoresOriginais and
    // setTableColumns only.
    TipoBanco = engine;
    TfInserirEditarChave dialog;
    dialog.NomeTabela = u"t"_qs;
    dialog.Modo = u'E';
    // Flags are passed as the strings "True" and "False".
    dialog.ValoresOriginais = { { u"nome"_qs, u"k_b"_qs }, { u"indice_unico"_qs, u"True"_qs },
        { u"pri"_qs, u"False"_qs }, { u"clustered"_qs, u"True"_qs },
        { u"algoritmo"_qs, u"hash"_qs }, { u"comentario"_qs, u"kept"_qs } };
    dialog.setTableColumns({ u"a"_qs, u"b"_qs }, { u"int4"_qs, u"int4"_qs });
    dialog.FormShow();
    dialog.show();
    for (const QString &name : shown)
        QVERIFY2(component<QWidget>(&dialog, name)->isVisible(), qPrintable(name));
    for (const QString &name : hidden)
        QVERIFY2(!component<QWidget>(&dialog, name)->isVisible(), qPrintable(name));
    // No statement is generated for these engines.
    QVERIFY(dialog.generate().isEmpty());

    if (engine == u"postgresql") {
        QCOMPARE(dialog.edNome->text(), u"k_b"_qs);
        QCOMPARE(dialog.cbAlgoritmoOrdem->currentText(), u"hash"_qs);
        // PostgreSQL offers six ordering choices, while Firebird offers two.
        QCOMPARE(dialog.cbAlgoritmoOrdem->count(), 6);
        QVERIFY(dialog.cbUnico->isChecked() && dialog.cbClustered->isChecked());
        QVERIFY(!dialog.cbChavePrimaria->isChecked());
        QCOMPARE(dialog.edComentario->toPlainText(), u"kept"_qs);
    } else if (engine == u"firebird") {
        // The Firebird row checks the label captions and an order list whose current text is
        // "Ascendente", even though the map gives "hash".
        QCOMPARE(dialog.Label1->text(), u"Nome da Chave (Restrição):"_qs);
        QCOMPARE(dialog.Label34->text(), u"Nome do Índice"_qs);
        QCOMPARE(dialog.cbAlgoritmoOrdem->currentText(), u"Ascendente"_qs);
        QCOMPARE(dialog.cbAlgoritmoOrdem->count(), 2);
    }
}

void TestEngineEditors::firebirdKeyRunsEditedText()
{
    // The table is dropped only when RDB$RELATIONS lists it, so a first run on a clean database
    // does not fail. The unquoted name is matched as stored, in upper case.
    REQUIRE_FIREBIRD_TEST_SERVER();
    {
        const auto admin = FirebirdTestServer::connect();
        const ResultSet found = heldSession(*admin).query(
            u"SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VEXA_KEYS'"_qs);
        if (!found.rows.isEmpty())
            heldSession(*admin).executeDirect(u"DROP TABLE VEXA_KEYS"_qs);
        heldSession(*admin).executeDirect(
            u"CREATE TABLE VEXA_KEYS (A INTEGER NOT NULL, B INTEGER)"_qs);
    }
    Conexao = FirebirdTestServer::connect();
    TipoBanco = QStringLiteral("firebird");
    auto dialog = std::make_unique<TfInserirEditarChave>();
    dialog->NomeTabela = u"VEXA_KEYS"_qs;
    dialog->Modo = u'I';
    // Insert mode needs the table's column names and types; no edit values are given.
    dialog->setTableColumns({ u"A"_qs, u"B"_qs }, { u"INTEGER"_qs, u"INTEGER"_qs });
    dialog->FormShow();
    dialog->show();
    runEdited(*dialog, u"ALTER TABLE VEXA_KEYS ADD CONSTRAINT PK_VEXA_KEYS PRIMARY KEY (A)"_qs);
    QCOMPARE(DialogSeamTesting::shown().last().text, u"Key saved."_qs);
    // The dialog and its connection are released before a fresh connection reads the constraint
    // back.
    dialog.reset();
    Conexao.reset();
    const auto check = FirebirdTestServer::connect();
    // TRIM strips the padding of the fixed-width type column, so it compares equal to "PRIMARY
    // KEY".
    const ResultSet constraints = heldSession(*check).query(
        u"SELECT TRIM(RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS WHERE "
        u"RDB$RELATION_NAME = 'VEXA_KEYS' AND RDB$CONSTRAINT_NAME = "
        u"'PK_VEXA_KEYS'"_qs);
    QCOMPARE(constraints.rows.size(), 1);
    QCOMPARE(constraints.rows.first().value(0).toString(), u"PRIMARY KEY"_qs);
    // The table is dropped here because cleanupTestCase only handles the PostgreSQL table.
    heldSession(*check).executeDirect(u"DROP TABLE VEXA_KEYS"_qs);
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot. The moc
// include supplies the Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(TestEngineEditors)
#include "tst_engine_editors.moc"
