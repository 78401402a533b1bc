/*
 * Drives the table options dialog against a live test server. Each test creates tables in the
 * fixture database, opens the dialog on one of them, edits its widgets and clicks the run button.
 * It then reads information_schema or SHOW CREATE TABLE to see what the server did. Message boxes
 * and file pickers go through DialogSeamTesting: the answers are queued before the action, and the
 * shown boxes and unused answers are checked after it. init loads the message texts, a new box
 * scope and an empty table list, and points the shared session at the fixture database. cleanup
 * drops every table left there and fails the test if any main-thread call slipped through.
 */
#include "catalogue/uMetadadosMariaDB.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Result.h"
#include "platform/db/SqlText.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"
#include "schema/uOpcoesTabela.h"
#include "support/MainThreadCalls.h"
#include "support/ObjectListsDatabase.h"
#include "support/ShownBoxes.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Every test's tables live here, and cleanup empties it. Several queries below name it literally
// as 'vexa_table_options', so a new name must be changed in those strings too.
const QString fixtureDatabase = QStringLiteral("vexa_table_options");
// Created empty in initTestCase and dropped in cleanupTestCase. Only
// runsOnTheShownDatabaseAfterUse puts a table in it, and that test drops the table itself.
const QString otherDatabase = QStringLiteral("vexa_table_options_other");

using Change = std::function<void(TfOpcoesTabela &)>;

// Key=value lines loaded into Traducoes by init. The box texts that the tests expect are these
// values with %1 and %2 filled in. For example, dtbop_numero_invalido with AVG_ROW_LENGTH and
// 4294967295 reads "AVG_ROW_LENGTH takes 0 to 4294967295.".
const char *const texts = "erro=Error\n"
                          "mensagem=Message\n"
                          "confirmacao=Confirm\n"
                          "atencao=Warning\n"
                          "nao_possivel_acao_sql=Could not run.%1Reason:%2\n"
                          "dtbop_8=Discard the hand edits?\n"
                          "dtbop_9=Nothing to run.\n"
                          "dtbop_10=Options changed.\n"
                          "dtbop_23=Close without running?\n"
                          "dtbop_merge_com_linhas=The table holds %1 rows.\n"
                          "dtbop_numero_invalido=%1 takes 0 to %2.\n";

} // namespace

// Registers the std::function alias so it can be a QTest data column and be fetched with QFETCH in
// changesReachTheServer.
Q_DECLARE_METATYPE(Change)

// The table options dialog on tables of the test server: what it loads, what it runs and
// what the server made of it.
class TestTableOptionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void changesReachTheServer_data();
    void changesReachTheServer();
    void mergeTableOpensAndSavesUnchanged();
    void switchingToMergeKeepsRows_data();
    void switchingToMergeKeepsRows();
    void runsOnTheShownDatabaseAfterUse();
    void serverErrorKeepsTheDialogOpen();
    void numericOptionsAreCheckedFirst_data();
    void numericOptionsAreCheckedFirst();
    void nothingChangedHasNothingToRun();
    void scriptTabRegeneratesUnlessEditedByHand();
    void handEditedTextRunsOnlyFromTheScriptTab();
    void uncheckingEditAsksOverModifiedText_data();
    void uncheckingEditAsksOverModifiedText();
    void commandsFollowTheEditor();
    void saveWritesTheScript();
    void closingWithChangesAsks_data();
    void closingWithChangesAsks();

private:
    // Opens the dialog on the named table and shows it; fatal when the table is not in the freshly
    // loaded list.
    std::unique_ptr<TfOpcoesTabela> open(const QString &table);
    // Returns the first column of the first row of an admin query, or "(none)" when there is no
    // row.
    QString read(const QString &sql) const;
    // Returns the server's own CREATE TABLE text for a fixture table.
    QString definition(const QString &table) const;
    // Clicks the run button after queueing one Ok for each box the run is expected to show.
    void run(TfOpcoesTabela &dialog, int boxes = 1);

    // Owns the fixture database. admin() is the connection used here for setup, checks and
    // teardown.
    ObjectListsDatabase m_database { fixtureDatabase };
    // Created in init and released in cleanup before the tables are dropped, so queued answers and
    // shown boxes belong to one test.
    std::unique_ptr<DialogSeamTesting::Scope> m_boxes;
    // The table list that the dialog reads through TabelasRef. It is recreated in init and filled
    // again by each open call.
    std::unique_ptr<MemDataset> m_tables;
    // What reached the server from the main thread without a wait: nothing may.
    MainThreadCalls m_mainThreadCalls;
};

void TestTableOptionsDialog::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_database.create();
    // Dropping before creating means a copy left over from an earlier run starts empty.
    heldSession(m_database.admin()).executeDirect(u"DROP DATABASE IF EXISTS "_qs + otherDatabase);
    heldSession(m_database.admin()).executeDirect(u"CREATE DATABASE "_qs + otherDatabase);
    CarregaCollations();
}

void TestTableOptionsDialog::init()
{
    // Reloaded for every test, before any dialog exists, so the box texts always match the strings
    // the tests expect.
    Traducoes->setText(QString::fromUtf8(texts));
    m_boxes = std::make_unique<DialogSeamTesting::Scope>();
    m_tables = std::make_unique<MemDataset>();
    // Every test starts with the shared session in the fixture database;
    // runsOnTheShownDatabaseAfterUse moves it away on purpose.
    sessionExecute(u"USE "_qs + fixtureDatabase);
    // Starts the count that cleanup reads back with since().
    m_mainThreadCalls.mark();
}

void TestTableOptionsDialog::cleanup()
{
    // The count is read first and compared last, so a nonzero count still lets every table be
    // dropped before the test fails.
    const quint64 slipped = m_mainThreadCalls.since();
    m_tables.reset();
    m_boxes.reset();
    const auto tables
        = heldSession(m_database.admin())
              .query(u"SELECT table_name FROM information_schema.tables WHERE table_schema = '"_qs
                  + fixtureDatabase + u"'"_qs);
    // Each name goes through quoteQualifiedName, so tables such as it's or new`name, which tests
    // leave behind, are dropped too.
    for (const Row &row : tables.rows)
        heldSession(m_database.admin())
            .executeDirect(
                u"DROP TABLE "_qs + quoteQualifiedName(fixtureDatabase, row.value(0).toString()));
    QCOMPARE(slipped, quint64(0));
}

void TestTableOptionsDialog::cleanupTestCase()
{
    // Without a server, initTestCase made nothing, so there is nothing to drop.
    if (!TestServer::available())
        return;
    m_database.drop();
    heldSession(*TestServer::connect())
        .executeDirect(u"DROP DATABASE IF EXISTS "_qs + otherDatabase);
}

std::unique_ptr<TfOpcoesTabela> TestTableOptionsDialog::open(const QString &table)
{
    // Loaded again on every call, so tables created by the test after init are listed.
    CarregaTabelas(QString(), nullptr, m_tables.get());
    // Moves the list to the named table; FormShow below works from the list that TabelasRef points
    // at, so TabelasRef is set first.
    if (!m_tables->locate(u"nome_tabela", table))
        qFatal("no table %s", qPrintable(table));
    // The dialog refers to m_tables, so it must be gone before cleanup resets the list; test
    // locals are destroyed first.
    auto dialog = std::make_unique<TfOpcoesTabela>();
    dialog->TabelasRef = m_tables.get();
    dialog->FormShow();
    dialog->show();
    return dialog;
}

QString TestTableOptionsDialog::read(const QString &sql) const
{
    const auto rows = heldSession(m_database.admin()).query(sql).rows;
    // "(none)" lets a test check that something does not exist, such as a database that a typed
    // statement would have made.
    return rows.isEmpty() ? QStringLiteral("(none)") : rows.first().value(0).toString();
}

QString TestTableOptionsDialog::definition(const QString &table) const
{
    // Column 1 of SHOW CREATE TABLE is the statement. The first row is taken without a check, so
    // the table must exist.
    return heldSession(m_database.admin())
        .query(u"SHOW CREATE TABLE "_qs + quoteQualifiedName(fixtureDatabase, table))
        .rows.first()
        .value(1)
        .toString();
}

void TestTableOptionsDialog::run(TfOpcoesTabela &dialog, int boxes)
{
    // The answers are queued before the click because the boxes appear while the click is being
    // handled.
    for (int box = 0; box < boxes; ++box)
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    // Every queued answer must be used, so a run that shows fewer boxes than expected fails here.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
}

void TestTableOptionsDialog::changesReachTheServer_data()
{
    QTest::addColumn<QString>("create");
    QTest::addColumn<QString>("sqlMode");
    QTest::addColumn<Change>("change");
    // An SQL query run after the dialog; read() compares its first value with expected.
    QTest::addColumn<QString>("check"); // a query of the table after the run
    QTest::addColumn<QString>("expected");

    // The table is named it's, so every row also shows that the dialog's ALTER quotes a name that
    // holds a quote.
    const QString plain = u"CREATE TABLE `it's` (a VARCHAR(10)) COLLATE utf8mb4_general_ci"_qs;
    const QString binTable = u"CREATE TABLE `it's` (a VARCHAR(10)) COLLATE utf8mb4_bin"_qs;
    const QString tableCollation = u"SELECT table_collation FROM information_schema.tables "
                                   "WHERE table_schema = 'vexa_table_options'"_qs;
    const QString columnCollation = u"SELECT collation_name FROM information_schema.columns "
                                    "WHERE table_schema = 'vexa_table_options'"_qs;
    const QString comment = u"SELECT table_comment FROM information_schema.tables "
                            "WHERE table_schema = 'vexa_table_options'"_qs;
    // As a C++ literal this holds a quote, a backslash before a quote and a trailing backslash.
    // The comment read back must equal it character for character.
    const QString hostile = u"it's a \\ path\\'s end\\"_qs;
    const Change setComment = [hostile](TfOpcoesTabela &d) { d.edMYComent->setPlainText(hostile); };

    QTest::newRow("comment with quotes and backslashes")
        << plain << QString() << setComment << comment << hostile;
    // The same comment with NO_BACKSLASH_ESCAPES set on the dialog's session, where a backslash is
    // plain text. Both modes must store the same value.
    QTest::newRow("comment, backslashes ordinary")
        << plain << u"NO_BACKSLASH_ESCAPES"_qs << setComment << comment << hostile;
    // The new name holds a backtick, which must reach the server as part of the name.
    QTest::newRow("rename to a hostile name")
        << plain << QString()
        << Change([](TfOpcoesTabela &d) { d.edMYNome->setText(u"new`name"_qs); })
        << u"SELECT table_name FROM information_schema.tables "
           "WHERE table_schema = 'vexa_table_options'"_qs
        << u"new`name"_qs;
    const Change toBin
        = [](TfOpcoesTabela &d) { d.cbMyColacao->setCurrentText(u"utf8mb4_bin"_qs); };
    // Changing only the collation changes the table's default.
    QTest::newRow("collation alone: the table's default")
        << plain << QString() << toBin << tableCollation << u"utf8mb4_bin"_qs;
    // The existing column keeps utf8mb4_general_ci when convert is not ticked.
    QTest::newRow("collation alone: the columns stay")
        << plain << QString() << toBin << columnCollation << u"utf8mb4_general_ci"_qs;
    // With cbMyConverter ticked, the columns are converted to the new collation too.
    QTest::newRow("collation converted: the columns follow")
        << plain << QString() << Change([](TfOpcoesTabela &d) {
               d.cbMyColacao->setCurrentText(u"utf8mb4_bin"_qs);
               d.cbMyConverter->setChecked(true);
           })
        << columnCollation << u"utf8mb4_bin"_qs;
    // Ticking convert on a utf8mb4_bin table, with the collation untouched, must keep utf8mb4_bin
    // on the columns.
    QTest::newRow("convert alone keeps a collation that is not the default")
        << binTable << QString()
        << Change([](TfOpcoesTabela &d) { d.cbMyConverter->setChecked(true); }) << columnCollation
        << u"utf8mb4_bin"_qs;
    // Two options in one run; create_options must show checksum=1 after the switch to MyISAM.
    QTest::newRow("engine and checksum")
        << plain << QString() << Change([](TfOpcoesTabela &d) {
               d.cbMyEngine->setCurrentText(u"MyISAM"_qs);
               d.cbMyChecksum->setChecked(true);
           })
        << u"SELECT concat(engine, ' ', create_options) FROM information_schema.tables "
           "WHERE table_schema = 'vexa_table_options'"_qs
        << u"MyISAM checksum=1"_qs;
}

void TestTableOptionsDialog::changesReachTheServer()
{
    QFETCH(QString, create);
    QFETCH(QString, sqlMode);
    QFETCH(Change, change);
    QFETCH(QString, check);
    QFETCH(QString, expected);

    // The admin connection is pointed at the fixture database so the unqualified create lands
    // there.
    heldSession(m_database.admin()).executeDirect(u"USE "_qs + fixtureDatabase);
    heldSession(m_database.admin()).executeDirect(create);
    // Held for the rest of the test, so the mode is in force on Conexao while the dialog runs.
    std::unique_ptr<SessionSqlMode> mode;
    if (!sqlMode.isEmpty())
        mode = std::make_unique<SessionSqlMode>(*Conexao, sqlMode);
    // Opened after the table is created, since open reloads the list.
    const auto dialog = open(u"it's"_qs);
    change(*dialog);
    run(*dialog);
    // Exactly one box, the success message, and the dialog then closes as accepted.
    QCOMPARE(shownBoxTexts(), QStringList { u"Options changed."_qs });
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(read(check), expected);
}

void TestTableOptionsDialog::mergeTableOpensAndSavesUnchanged()
{
    auto &admin = m_database.admin();
    heldSession(admin).executeDirect(u"USE "_qs + fixtureDatabase);
    heldSession(admin).executeDirect(u"CREATE TABLE m1 (a INT) ENGINE=MyISAM"_qs);
    heldSession(admin).executeDirect(u"CREATE TABLE m2 (a INT) ENGINE=MyISAM"_qs);
    // The comment holds INSERT_METHOD=FIRST as text, while the real option is LAST. The dialog
    // must show LAST and keep the comment untouched.
    heldSession(admin).executeDirect(u"CREATE TABLE mm (a INT) ENGINE=MERGE UNION=(m1,m2) "
                                     "INSERT_METHOD=LAST COMMENT='INSERT_METHOD=FIRST'"_qs);
    const QString before = definition(u"mm"_qs);

    const auto dialog = open(u"mm"_qs);
    QCOMPARE(dialog->cbMyEngine->currentText(), u"MERGE"_qs);
    QCOMPARE(dialog->cbMyMetodoInserir->currentText(), u"LAST"_qs);
    QCOMPARE(dialog->edMyUniao->toPlainText(), u"`m1`,`m2`"_qs);
    QVERIFY(dialog->edMyUniao->isEnabled());
    // Reading a MERGE table's options must not count as a change: generate() gives empty text, so
    // the run reports nothing to do.
    QCOMPARE(dialog->generate(), QString());
    run(*dialog);
    QCOMPARE(shownBoxTexts(), QStringList { u"Nothing to run."_qs });

    // Only the insert method changes; the definition afterwards keeps the same UNION list in the
    // same order.
    dialog->cbMyMetodoInserir->setCurrentText(u"FIRST"_qs);
    // Clears the first run's box so the next check sees only the second run's box.
    DialogSeamTesting::clearShown();
    run(*dialog);
    QCOMPARE(shownBoxTexts(), QStringList { u"Options changed."_qs });
    QVERIFY(before.contains(u"INSERT_METHOD=LAST UNION=(`m1`,`m2`)"_qs));
    QVERIFY(definition(u"mm"_qs).contains(u"INSERT_METHOD=FIRST UNION=(`m1`,`m2`)"_qs));
}

void TestTableOptionsDialog::switchingToMergeKeepsRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("engine");

    // A table with rows is refused, with the row count in the message, and stays MyISAM. An empty
    // table switches, and the server reports its engine as MRG_MyISAM.
    QTest::newRow("rows: refused") << 3 << u"The table holds 3 rows."_qs << u"MyISAM"_qs;
    QTest::newRow("empty: switched") << 0 << u"Options changed."_qs << u"MRG_MyISAM"_qs;
}

void TestTableOptionsDialog::switchingToMergeKeepsRows()
{
    QFETCH(int, rows);
    QFETCH(QString, shown);
    QFETCH(QString, engine);

    auto &admin = m_database.admin();
    heldSession(admin).executeDirect(u"USE "_qs + fixtureDatabase);
    heldSession(admin).executeDirect(u"CREATE TABLE filled (a INT) ENGINE=MyISAM"_qs);
    for (int row = 0; row < rows; ++row)
        heldSession(admin).executeDirect(u"INSERT INTO filled VALUES (%1)"_qs.arg(row));

    const auto dialog = open(u"filled"_qs);
    dialog->cbMyEngine->setCurrentText(u"MERGE"_qs);
    run(*dialog);
    QCOMPARE(shownBoxTexts(), QStringList { shown });
    // Accepted only in the empty case; a refused switch leaves the dialog open.
    QCOMPARE(dialog->result() == QDialog::Accepted, rows == 0);
    QCOMPARE(read(u"SELECT engine FROM information_schema.tables WHERE table_schema = "
                  "'vexa_table_options' AND table_name = 'filled'"_qs),
        engine);
    // After a refusal, every row is still in the table.
    if (rows > 0)
        QCOMPARE(read(u"SELECT COUNT(*) FROM filled"_qs), QString::number(rows));
}

void TestTableOptionsDialog::runsOnTheShownDatabaseAfterUse()
{
    auto &admin = m_database.admin();
    heldSession(admin).executeDirect(u"CREATE TABLE %1.t (a INT)"_qs.arg(fixtureDatabase));
    heldSession(admin).executeDirect(u"CREATE TABLE %1.t (a INT)"_qs.arg(otherDatabase));
    // The dialog is opened while the session is still in the fixture database.
    const auto dialog = open(u"t"_qs);
    // A script page moved the shared session elsewhere.
    sessionExecute(u"USE "_qs + otherDatabase);
    dialog->edMYNome->setText(u"renamed"_qs);
    dialog->edMYComent->setPlainText(u"here"_qs);
    run(*dialog);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    const QString tables = u"SELECT GROUP_CONCAT(concat(table_name, ':', table_comment)) FROM "
                           "information_schema.tables WHERE table_schema = '%1'"_qs;
    QCOMPARE(read(tables.arg(fixtureDatabase)), u"renamed:here"_qs);
    // The other database's t keeps its name and empty comment, so both changes went to the
    // database the dialog was opened on.
    QCOMPARE(read(tables.arg(otherDatabase)), u"t:"_qs);
    heldSession(admin).executeDirect(u"DROP TABLE %1.t"_qs.arg(otherDatabase));
}

void TestTableOptionsDialog::serverErrorKeepsTheDialogOpen()
{
    heldSession(m_database.admin())
        .executeDirect(u"CREATE TABLE %1.t (a INT)"_qs.arg(fixtureDatabase));
    heldSession(m_database.admin())
        .executeDirect(u"CREATE TABLE %1.taken (a INT)"_qs.arg(fixtureDatabase));
    const auto dialog = open(u"t"_qs);
    // Renaming to an existing table fails on the server, and the comment sent in the same run must
    // not be applied either.
    dialog->edMYNome->setText(u"taken"_qs);
    dialog->edMYComent->setPlainText(u"kept"_qs);
    run(*dialog);
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().caption, u"Error"_qs);
    // The error box carries the server's reason, which names the table that clashes.
    QVERIFY(shown.first().text.contains(u"taken"_qs));
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->result() != QDialog::Accepted);
    // The form keeps the user's edit, so the run can be tried again.
    QCOMPARE(dialog->edMYComent->toPlainText(), u"kept"_qs);
    // An empty comment shows that neither change reached the table.
    QCOMPARE(read(u"SELECT table_comment FROM information_schema.tables WHERE table_schema = "
                  "'vexa_table_options'"_qs),
        QString());
}

void TestTableOptionsDialog::numericOptionsAreCheckedFirst_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The range in each message is per option: 18446744073709551615 (2^64-1) for AUTO_INCREMENT
    // and MAX_ROWS, 4294967295 (2^32-1) for AVG_ROW_LENGTH.
    QTest::newRow("statement after the number")
        << "edMyAutoInc"
        << "7; CREATE DATABASE inj_autoinc"
        << "AUTO_INCREMENT takes 0 to 18446744073709551615.";
    // Only plain digits count: a sign, an exponent such as 1e3 and a blank are all refused.
    QTest::newRow("negative") << "edMyCompLinha"
                              << "-5"
                              << "AVG_ROW_LENGTH takes 0 to 4294967295.";
    // One above the 32-bit limit is refused.
    QTest::newRow("above the range") << "edMyCompLinha"
                                     << "4294967296"
                                     << "AVG_ROW_LENGTH takes 0 to 4294967295.";
    QTest::newRow("not a whole number") << "edMyNumLinhas"
                                        << "1e3"
                                        << "MAX_ROWS takes 0 to 18446744073709551615.";
    QTest::newRow("blank") << "edMyNumLinhas"
                           << " "
                           << "MAX_ROWS takes 0 to 18446744073709551615.";
}

// A number field that holds anything but a number in range is refused before anything is
// sent: the box says which, the dialog stays open and the table as it was.
void TestTableOptionsDialog::numericOptionsAreCheckedFirst()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    auto &admin = m_database.admin();
    // The database named in the typed text is dropped first, so its absence afterwards shows that
    // the appended statement never ran.
    heldSession(admin).executeDirect(u"DROP DATABASE IF EXISTS inj_autoinc"_qs);
    heldSession(admin).executeDirect(
        u"CREATE TABLE %1.t (a INT) COMMENT 'before'"_qs.arg(fixtureDatabase));
    const QString before = definition(u"t"_qs);
    const auto dialog = open(u"t"_qs);
    // The field column holds the widget's objectName, which findChild looks up.
    dialog->findChild<QLineEdit *>(field)->setText(typed);
    // A valid comment change made alongside must be held back as well: the whole run is refused,
    // not just the field.
    dialog->edMYComent->setPlainText(u"after"_qs);
    run(*dialog);
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().caption, u"Warning"_qs);
    QCOMPARE(shown.first().text, message);
    QVERIFY(dialog->isVisible());
    // The definition is unchanged, so the comment stays 'before'.
    QCOMPARE(definition(u"t"_qs), before);
    QCOMPARE(read(u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = "
                  "'inj_autoinc'"_qs),
        u"(none)"_qs);
    heldSession(admin).executeDirect(u"DROP DATABASE IF EXISTS inj_autoinc"_qs);
}

void TestTableOptionsDialog::nothingChangedHasNothingToRun()
{
    heldSession(m_database.admin())
        .executeDirect(
            u"CREATE TABLE %1.t (a INT) CHECKSUM=1 ROW_FORMAT=DYNAMIC COMMENT='c'"_qs.arg(
                fixtureDatabase));
    const auto dialog = open(u"t"_qs);
    QVERIFY(dialog->cbMyChecksum->isChecked());
    QCOMPARE(dialog->cbMyFormatoLinha->currentText(), u"DYNAMIC"_qs);
    // The page control shows two tabs for this table.
    QCOMPARE(dialog->PageControl1->count(), 2);
    run(*dialog);
    QCOMPARE(shownBoxTexts(), QStringList { u"Nothing to run."_qs });
    QVERIFY(dialog->isVisible());
}

void TestTableOptionsDialog::scriptTabRegeneratesUnlessEditedByHand()
{
    heldSession(m_database.admin())
        .executeDirect(u"CREATE TABLE %1.t (a INT)"_qs.arg(fixtureDatabase));
    const auto dialog = open(u"t"_qs);
    // The generated script starts with the fully qualified ALTER TABLE and a CRLF. Each option
    // follows indented two spaces, and the last one ends with a semicolon.
    const QString head = u"ALTER TABLE `vexa_table_options`.`t`\r\n"_qs;
    dialog->edMYNome->setText(u"u"_qs);
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet5);
    // Entering TabSheet5 regenerates ScriptSQL from the form, and the text stays read-only while
    // CheckBox7 is unticked.
    QCOMPARE(dialog->ScriptSQL->text(), head + u"  RENAME TO `vexa_table_options`.`u`;"_qs);
    QVERIFY(dialog->ScriptSQL->isReadOnly());

    dialog->PageControl1->setCurrentIndex(0);
    // Renaming back to t drops the RENAME clause, so only AUTO_INCREMENT=7 is left on the next
    // visit.
    dialog->edMYNome->setText(u"t"_qs);
    dialog->edMyAutoInc->setText(u"7"_qs);
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet5);
    QCOMPARE(dialog->ScriptSQL->text(), head + u"  AUTO_INCREMENT=7;"_qs);

    // By hand: the text stays over a visit to the other tab.
    dialog->CheckBox7->setChecked(true);
    QVERIFY(!dialog->ScriptSQL->isReadOnly());
    dialog->ScriptSQL->setText(u"SELECT 1"_qs);
    dialog->PageControl1->setCurrentIndex(0);
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet5);
    QVERIFY(dialog->CheckBox7->isChecked());
    QCOMPARE(dialog->ScriptSQL->text(), u"SELECT 1"_qs);

    // Unticking over the typed text asks; Yes generates again.
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    // The queued Yes answers the discard question, and the script is built again from the form.
    dialog->CheckBox7->setChecked(false);
    QCOMPARE(dialog->ScriptSQL->text(), head + u"  AUTO_INCREMENT=7;"_qs);
    // Ticked but unchanged: leaving the tab ends manual editing without asking.
    dialog->CheckBox7->setChecked(true);
    // The text was not edited after ticking, so leaving the tab unticks CheckBox7 without a box.
    dialog->PageControl1->setCurrentIndex(0);
    QVERIFY(!dialog->CheckBox7->isChecked());
    QVERIFY(dialog->ScriptSQL->isReadOnly());
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    // The one box shown is the earlier discard question.
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
}

void TestTableOptionsDialog::handEditedTextRunsOnlyFromTheScriptTab()
{
    heldSession(m_database.admin())
        .executeDirect(u"CREATE TABLE %1.t (a INT)"_qs.arg(fixtureDatabase));
    const auto dialog = open(u"t"_qs);
    // The form and the typed text disagree on the comment, which shows which of the two a run
    // uses.
    dialog->edMYComent->setPlainText(u"generated"_qs);
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet5);
    dialog->CheckBox7->setChecked(true);
    dialog->ScriptSQL->setText(u"ALTER TABLE t COMMENT='typed'"_qs);

    // From the definition tab the form speaks, although the typed text is kept.
    dialog->PageControl1->setCurrentIndex(0);
    QVERIFY(dialog->CheckBox7->isChecked());
    // Run from the first tab, the form's "generated" comment wins over the typed text.
    run(*dialog);
    const QString comment = u"SELECT table_comment FROM information_schema.tables WHERE "
                            "table_schema = 'vexa_table_options'"_qs;
    QCOMPARE(read(comment), u"generated"_qs);

    // A new dialog that runs from the script tab with typed text sends that text as it stands.
    const auto again = open(u"t"_qs);
    again->PageControl1->setCurrentWidget(again->TabSheet5);
    again->CheckBox7->setChecked(true);
    again->ScriptSQL->setText(u"ALTER TABLE t COMMENT='typed'"_qs);
    run(*again);
    QCOMPARE(read(comment), u"typed"_qs);

    // Empty typed text on the script tab runs nothing, even though the form has a change. The
    // comment keeps "typed".
    const auto emptied = open(u"t"_qs);
    emptied->edMYComent->setPlainText(u"other"_qs);
    emptied->PageControl1->setCurrentWidget(emptied->TabSheet5);
    emptied->CheckBox7->setChecked(true);
    emptied->ScriptSQL->setText(QString());
    DialogSeamTesting::clearShown();
    run(*emptied);
    QCOMPARE(shownBoxTexts(), QStringList { u"Nothing to run."_qs });
    QCOMPARE(read(comment), u"typed"_qs);
}

void TestTableOptionsDialog::uncheckingEditAsksOverModifiedText_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stillEditing");
    QTest::addColumn<QString>("text");

    // No leaves CheckBox7 ticked and the text editable. Yes unticks it, makes the text read-only
    // and regenerates it from the form, where AUTO_INCREMENT is 5.
    QTest::newRow("No keeps the typed text") << int(QMessageBox::No) << true << u"typed"_qs;
    QTest::newRow("Yes generates again")
        << int(QMessageBox::Yes) << false
        << u"ALTER TABLE `vexa_table_options`.`t`\r\n  AUTO_INCREMENT=5;"_qs;
}

void TestTableOptionsDialog::uncheckingEditAsksOverModifiedText()
{
    QFETCH(int, answer);
    QFETCH(bool, stillEditing);
    QFETCH(QString, text);

    heldSession(m_database.admin())
        .executeDirect(u"CREATE TABLE %1.t (a INT)"_qs.arg(fixtureDatabase));
    const auto dialog = open(u"t"_qs);
    dialog->edMyAutoInc->setText(u"5"_qs);
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet5);
    dialog->CheckBox7->setChecked(true);
    dialog->ScriptSQL->setText(u"typed"_qs);
    DialogSeamTesting::queueButton(QMessageBox::StandardButton(answer));
    dialog->CheckBox7->setChecked(false);
    QCOMPARE(shownBoxTexts(), QStringList { u"Discard the hand edits?"_qs });
    QCOMPARE(dialog->CheckBox7->isChecked(), stillEditing);
    QCOMPARE(dialog->ScriptSQL->isReadOnly(), !stillEditing);
    QCOMPARE(dialog->ScriptSQL->text(), text);
}

void TestTableOptionsDialog::commandsFollowTheEditor()
{
    heldSession(m_database.admin())
        .executeDirect(u"CREATE TABLE %1.t (a INT)"_qs.arg(fixtureDatabase));
    const auto dialog = open(u"t"_qs);
    const auto enabled = [&dialog](const char *name) {
        return dialog->findChild<QWidget *>(QString::fromLatin1(name))->isEnabled();
    };
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet5);
    // With nothing changed, the script is empty, so save, select and copy are off, and so are the
    // matching menu items.
    QVERIFY(dialog->ScriptSQL->text().isEmpty());
    QVERIFY(!enabled("btSalvar") && !enabled("btSel") && !enabled("btCopy"));
    QVERIFY(!dialog->saveItem->isEnabled() && !dialog->copyItem->isEnabled());

    dialog->PageControl1->setCurrentIndex(0);
    dialog->edMYComent->setPlainText(u"c"_qs);
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet5);
    // Once there is text, save and select come on; copy waits for a selection, which btSel makes.
    QVERIFY(enabled("btSalvar") && enabled("btSel") && !enabled("btCopy"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"btSel"_qs), Qt::LeftButton);
    QVERIFY(enabled("btCopy") && dialog->copyItem->isEnabled());
}

void TestTableOptionsDialog::saveWritesTheScript()
{
    heldSession(m_database.admin())
        .executeDirect(u"CREATE TABLE %1.t (a INT)"_qs.arg(fixtureDatabase));
    const auto dialog = open(u"t"_qs);
    dialog->edMYComent->setPlainText(u"c"_qs);
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet5);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"options"_qs);
    // The queued name has no extension: the file is written as path + ".sql", with CRLF line ends
    // and a final CRLF.
    DialogSeamTesting::queueFileName(path);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"btSalvar"_qs), Qt::LeftButton);
    QFile file(path + u".sql"_qs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(
        file.readAll(), QByteArray("ALTER TABLE `vexa_table_options`.`t`\r\n  COMMENT='c';\r\n"));
    // The save picker suggests script.sql.
    QCOMPARE(DialogSeamTesting::shown().first().defaultName, u"script.sql"_qs);
}

void TestTableOptionsDialog::closingWithChangesAsks_data()
{
    QTest::addColumn<bool>("changed");
    // When true, Escape is pressed in ScriptSQL; otherwise BitBtn2 is clicked.
    QTest::addColumn<bool>("escape"); // else "Cancelar"
    // -1 queues no answer and expects no box.
    QTest::addColumn<int>("answer"); // -1: no question
    QTest::addColumn<bool>("closes");

    QTest::newRow("unchanged closes") << false << false << -1 << true;
    QTest::newRow("changed, Yes closes") << true << false << int(QMessageBox::Yes) << true;
    QTest::newRow("changed, No stays") << true << false << int(QMessageBox::No) << false;
    QTest::newRow("Escape in the editor asks too") << true << true << int(QMessageBox::No) << false;
    QTest::newRow("Escape, Yes closes") << true << true << int(QMessageBox::Yes) << true;
}

void TestTableOptionsDialog::closingWithChangesAsks()
{
    QFETCH(bool, changed);
    QFETCH(bool, escape);
    QFETCH(int, answer);
    QFETCH(bool, closes);

    heldSession(m_database.admin())
        .executeDirect(u"CREATE TABLE %1.t (a INT)"_qs.arg(fixtureDatabase));
    const auto dialog = open(u"t"_qs);
    if (changed)
        dialog->edMyCompLinha->setText(u"10"_qs);
    if (answer >= 0)
        DialogSeamTesting::queueButton(QMessageBox::StandardButton(answer));
    if (escape) {
        dialog->PageControl1->setCurrentWidget(dialog->TabSheet5);
        QTest::keyClick(dialog->ScriptSQL, Qt::Key_Escape);
    } else {
        QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
    }
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    // A box appears exactly when an answer was queued, which is only when the form changed.
    QCOMPARE(shownBoxTexts().size(), answer >= 0 ? 1 : 0);
    QCOMPARE(dialog->isVisible(), !closes);
    // Whether it closes or not, the dialog is never accepted.
    QVERIFY(dialog->result() != QDialog::Accepted);
}

QTEST_MAIN(TestTableOptionsDialog)
#include "tst_table_options_dialog.moc"
