/*
 * Tests the SQL dump wizard end to end through the main window, against a live test server and a
 * throwaway latin1 database that `init` rebuilds with two rows before every test. Each test
 * connects, opens the wizard from the menu, and drives its controls from a callback that runs
 * while the dialog is shown. Every message box the program would show is answered from a queue of
 * buttons and recorded, so a test must queue one button for each box it expects. It then checks
 * the recorded boxes, the written file or the clipboard, and the shared session left behind.
 */
#include "app/uPrincipal.h"
#include "connections/ConnectionsPanel.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "scripts/uDatabaseDumpSQL.h"
#include "support/FixtureStep.h"
#include "support/ProgramFixture.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every test uses this database, and both `init` and `cleanup` drop it, so no state carries over
// from one test to the next.
const QString database = QStringLiteral("vexa_dump_wizard");

// A file that cannot be opened reads as empty, so a content check fails instead of the test
// stopping.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns only from this helper, so a failed open is recorded as a failure while the
// caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestDumpWizard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dumpToFile();
    void failedDumpKeepsTheFile_data();
    void failedDumpKeepsTheFile();
    void dumpToClipboard();
    void clipboardTakesBinaryValuesOnlyAsText();
    void clipboardRefusesObjectsItWouldChange_data();
    void clipboardRefusesObjectsItWouldChange();
    void fileNameNeeded();
    void launcherNeedsConnection();

private:
    void startConnected();
    // Opens the wizard from the main menu; `work` runs while it is shown.
    void openWizard(const std::function<void(TfDatabaseDumpSQL &)> &work);
    // Dumps to the file at `path`, then, in the same wizard, to the clipboard; each box is
    // answered with OK, and the wizard is closed.
    void dumpToFileThenToClipboard(const QString &path);

    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

// The database is made latin1 / latin1_swedish_ci so that `dumpToFile` can see those names reach
// the wizard and the script header rather than the server's defaults.
void TestDumpWizard::init()
{
    REQUIRE_TEST_SERVER();
    m_program.setUp();
    auto server = TestServer::connect();
    heldSession(*server).executeDirect(
        QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(database));
    heldSession(*server).executeDirect(QStringLiteral("CREATE DATABASE ")
        + quoteIdentifier(database)
        + QStringLiteral(" CHARACTER SET latin1 COLLATE latin1_swedish_ci"));
    heldSession(*server).executeDirect(QStringLiteral("CREATE TABLE ")
        + quoteQualifiedName(database, u"pets"_qs)
        + QStringLiteral(" (id INT PRIMARY KEY, name VARCHAR(20))"));
    heldSession(*server).executeDirect(QStringLiteral("INSERT INTO ")
        + quoteQualifiedName(database, u"pets"_qs)
        + QStringLiteral(" VALUES (1, 'Rex'), (2, 'Tom')"));
}

// The window is closed before the fixture is torn down. The drop is skipped when no server is
// available, because `init` then stopped at REQUIRE_TEST_SERVER without creating anything.
void TestDumpWizard::cleanup()
{
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
    if (TestServer::available())
        heldSession(*TestServer::connect())
            .executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(database));
}

// Clearing the record here means later box counts and indexes start after whatever boxes startup
// showed.
void TestDumpWizard::startConnected()
{
    FIXTURE_STEP(m_program.startConnectedToTestServer(m_window, database));
    QVERIFY(Conexao->isConnected());
    DialogSeamTesting::clearShown();
}

// The callback is queued before the trigger, because the menu action shows the dialog modally and
// the queued handler runs in its place. `ran` catches a trigger that opened no dialog, and QVERIFY
// inside the lambda ends only the lambda.
void TestDumpWizard::openWizard(const std::function<void(TfDatabaseDumpSQL &)> &work)
{
    bool ran = false;
    DialogSeamTesting::queueExec([&](QDialog &shown) {
        auto *wizard = qobject_cast<TfDatabaseDumpSQL *>(&shown);
        QVERIFY(wizard);
        ran = true;
        work(*wizard);
    });
    QVERIFY(m_window->MenuItem255->isEnabled());
    m_window->MenuItem255->trigger();
    QVERIFY(ran);
}

// Each BitBtn1 click runs one dump, and each dump shows one box, so an Ok is queued before each
// click. Index 1 of ComboBox2 sends the second dump to the clipboard, as `dumpToClipboard` shows.
void TestDumpWizard::dumpToFileThenToClipboard(const QString &path)
{
    openWizard([&](TfDatabaseDumpSQL &wizard) {
        wizard.edFileName->setText(path);
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        wizard.BitBtn1->click();
        wizard.ComboBox2->setCurrentIndex(1);
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        wizard.BitBtn1->click();
        wizard.BitBtn2->click();
    });
}

// The database the main window shows goes to the file, whatever a script page did to the
// shared session, which the dump leaves alone; the file replaces the one that was there.
void TestDumpWizard::dumpToFile()
{
    startConnected();
    QTemporaryDir folder;
    // These session changes stand for what a script page may leave on the shared connection, and
    // the check at the end proves the dump put them back.
    heldSession(*Conexao).executeDirect(QStringLiteral("USE mysql"));
    heldSession(*Conexao).executeDirect(
        QStringLiteral("SET time_zone = '+03:00', sql_mode = 'ANSI_QUOTES'"));
    const QString path = folder.filePath(QStringLiteral("pets.sql"));
    // An existing file at the path lets the test show that the dump replaces it rather than
    // appending to it.
    writeFile(path, "an older dump");

    openWizard([&](TfDatabaseDumpSQL &wizard) {
        QCOMPARE(wizard.ConjCaracBanco, QStringLiteral("latin1"));
        QCOMPARE(wizard.ColacaoBanco, QStringLiteral("latin1_swedish_ci"));
        QCOMPARE(wizard.ComboBox1->count(), 4);
        QCOMPARE(wizard.ComboBox2->count(), 2);
        QVERIFY(!wizard.CheckBox10->isChecked());
        wizard.edFileName->setText(path);
        wizard.CheckBox10->setChecked(true);
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        wizard.BitBtn1->click();
        // After a successful dump the wizard stays open, and only BitBtn2 closes it.
        QVERIFY(wizard.isVisible()); // open for another dump
        wizard.BitBtn2->click();
    });
    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 2);
    // The recorded box at index 1 is the dump's own result message.
    QCOMPARE(boxes[1].text, textOf("ddump_c1"));

    const QString script = QString::fromUtf8(readFile(path));
    QVERIFY(script.startsWith(QStringLiteral("-- ---")));
    QVERIFY(script.contains(QStringLiteral("-- Database        :  vexa_dump_wizard\r\n")));
    QVERIFY(script.contains(
        QStringLiteral("-- Software        :  Vexa Admin for MariaDB [Linux]\r\n")));
    QVERIFY(script.contains(QStringLiteral("  DEFAULT CHARACTER SET latin1\r\n"
                                           "  DEFAULT COLLATE latin1_swedish_ci;\r\n")));
    QVERIFY(script.contains(
        QStringLiteral("INSERT INTO `pets` (`id`, `name`) VALUES ('2', 'Tom');\r\n")));
    const Row session
        = heldSession(*Conexao)
              .query(QStringLiteral("SELECT DATABASE(), @@time_zone, @@sql_mode, @@autocommit"))
              .rows.first();
    // The database, time zone, SQL mode and autocommit all read as they were set before the dump.
    QCOMPARE(session.at(0).toString(), QStringLiteral("mysql"));
    QCOMPARE(session.at(1).toString(), QStringLiteral("+03:00"));
    QCOMPARE(session.at(2).toString(), QStringLiteral("ANSI_QUOTES"));
    QCOMPARE(session.at(3).toInt(), 1);
}

// A dump that fails leaves the file that was there as it was, and nothing beside it.
void TestDumpWizard::failedDumpKeepsTheFile_data()
{
    QTest::addColumn<bool>("databaseGone");
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<bool>("rowTooLarge");
    QTest::addColumn<QString>("messageKey");
    // Each row names which failure to force and which message key the error box must start with: a
    // database dropped mid-wizard, a target folder that does not exist, or a row whose single
    // INSERT exceeds the packet limit.
    QTest::newRow("the server fails") << true << QString() << false << u"ddump_c2"_qs;
    QTest::newRow("the folder is not there")
        << false << u"no such folder"_qs << false << u"erro_salvar_arquivo"_qs;
    QTest::newRow("a row too large for one statement")
        << false << QString() << true << u"ddump_c2"_qs;
}

// A dump that fails says why and leaves the file that was there as it was, nothing beside it.
void TestDumpWizard::failedDumpKeepsTheFile()
{
    QFETCH(bool, databaseGone);
    QFETCH(QString, subfolder);
    QFETCH(bool, rowTooLarge);
    QFETCH(QString, messageKey);
    startConnected();
    auto server = TestServer::connect();
    QString packetLimit;
    // The guard restores the global limit only when one was read, which happens only in the
    // row-too-large case. It runs even when a QVERIFY returns early.
    const auto restore = qScopeGuard([&] {
        if (!packetLimit.isEmpty())
            heldSession(*server).executeDirect(
                QStringLiteral("SET GLOBAL max_allowed_packet=") + packetLimit);
    });
    if (rowTooLarge) {
        // A megabyte of NUL bytes, each written as two, at a limit of a megabyte and a half.
        heldSession(*server).executeDirect(QStringLiteral("INSERT INTO ")
            + quoteQualifiedName(database, u"pets"_qs) + QStringLiteral(" VALUES (3, 'Zed')"));
        heldSession(*server).executeDirect(QStringLiteral("CREATE TABLE ")
            + quoteQualifiedName(database, u"photos"_qs)
            + QStringLiteral(" (id INT PRIMARY KEY, photo LONGBLOB)"));
        // A megabyte of NUL bytes is 1048576 bytes, and written escaped each byte takes two,
        // giving 2097152. Adding the 61 bytes of "INSERT INTO `photos` (`id`, `photo`) VALUES
        // ('1', _binary '')" gives the expected 2097213.
        heldSession(*server).executeDirect(QStringLiteral("INSERT INTO ")
            + quoteQualifiedName(database, u"photos"_qs)
            + QStringLiteral(" VALUES (1, REPEAT(UNHEX('00'), 1048576))"));
        packetLimit = heldSession(*server)
                          .query(QStringLiteral("SELECT @@GLOBAL.max_allowed_packet"))
                          .rows.first()
                          .at(0)
                          .toString();
        // 1572864 bytes is 1.5 MiB: above the raw value but below its escaped statement.
        heldSession(*server).executeDirect(QStringLiteral("SET GLOBAL max_allowed_packet=1572864"));
    }
    QTemporaryDir folder;
    const QString kept = folder.filePath(QStringLiteral("keep.sql"));
    writeFile(kept, "a good dump");
    openWizard([&](TfDatabaseDumpSQL &wizard) {
        // The database is dropped from a separate session while the wizard is already open, so the
        // failure comes from the server during the dump.
        if (databaseGone)
            heldSession(*TestServer::connect())
                .executeDirect(QStringLiteral("DROP DATABASE ") + quoteIdentifier(database));
        wizard.edFileName->setText(
            subfolder.isEmpty() ? kept : folder.filePath(subfolder + QStringLiteral("/keep.sql")));
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        wizard.BitBtn1->click();
        wizard.BitBtn2->click();
    });
    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].icon, QMessageBox::Critical);
    // Only the text before the first '%' is compared, since the rest of the message is filled in
    // with details of the failure.
    QVERIFY(boxes[1].text.startsWith(textOf(messageKey).section(u'%', 0, 0)));
    if (rowTooLarge) {
        QVERIFY2(boxes[1].text.contains(
                     textOf("ddump_linha_grande").arg(u"photos"_qs, u"2097213"_qs, u"1572864"_qs)),
            qPrintable(boxes[1].text));
    }
    // The old file keeps its bytes, and the listing that follows shows no temporary or partial
    // file was left in the folder.
    QCOMPARE(readFile(kept), QByteArray("a good dump"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("keep.sql") });
}

void TestDumpWizard::dumpToClipboard()
{
    startConnected();
    // The clipboard is cleared first so that text left there before the test cannot satisfy the
    // checks.
    QApplication::clipboard()->clear();
    openWizard([&](TfDatabaseDumpSQL &wizard) {
        wizard.ComboBox2->setCurrentIndex(1);
        // Index 3 of ComboBox1 gives REPLACE INTO statements, and unticking CheckBox3 leaves
        // CREATE TABLE out, as the checks below show.
        wizard.ComboBox1->setCurrentIndex(3);
        wizard.CheckBox3->setChecked(false);
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        wizard.BitBtn1->click();
        wizard.BitBtn2->click();
    });
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("ddump_c1"));
    const QString script = QApplication::clipboard()->text();
    QVERIFY(!script.contains(QStringLiteral("CREATE TABLE")));
    QVERIFY(script.contains(
        QStringLiteral("REPLACE INTO `pets` (`id`, `name`) VALUES ('1', 'Rex');\r\n")));
}

// A row that loads only with its binary value as raw bytes goes to a file; the clipboard,
// which holds text, is refused it rather than given bytes it would change.
void TestDumpWizard::clipboardTakesBinaryValuesOnlyAsText()
{
    startConnected();
    auto server = TestServer::connect();
    heldSession(*server).executeDirect(QStringLiteral("CREATE TABLE ")
        + quoteQualifiedName(database, u"photos"_qs)
        + QStringLiteral(" (id INT PRIMARY KEY, photo LONGBLOB)"));
    heldSession(*server).executeDirect(QStringLiteral("INSERT INTO ")
        + quoteQualifiedName(database, u"photos"_qs)
        + QStringLiteral(" VALUES (1, REPEAT(UNHEX('C3FF'), 393216))"));
    const QString packetLimit = heldSession(*server)
                                    .query(QStringLiteral("SELECT @@GLOBAL.max_allowed_packet"))
                                    .rows.first()
                                    .at(0)
                                    .toString();
    const auto restore = qScopeGuard([&] {
        heldSession(*server).executeDirect(
            QStringLiteral("SET GLOBAL max_allowed_packet=") + packetLimit);
    });
    // Hex digits make the row 1.5 MB, its bytes 0.75 MB.
    heldSession(*server).executeDirect(QStringLiteral("SET GLOBAL max_allowed_packet=1048576"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photos.sql"));
    // Known text on the clipboard shows at the end that the refused dump left it untouched.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    dumpToFileThenToClipboard(path);
    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes[1].text, textOf("ddump_c1"));
    // The file holds the value as raw bytes after _binary, which keeps its statement under the
    // limit.
    QVERIFY(readFile(path).contains(
        "INSERT INTO `photos` (`id`, `photo`) VALUES ('1', _binary '\xc3\xff\xc3\xff"));
    QCOMPARE(boxes[2].icon, QMessageBox::Critical);
    QVERIFY2(boxes[2].text.contains(
                 textOf("ddump_linha_grande").arg(u"photos"_qs, u"1572917"_qs, u"1048576"_qs)),
        qPrintable(boxes[2].text));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestDumpWizard::clipboardRefusesObjectsItWouldChange_data()
{
    QTest::addColumn<QString>("clientCharset");
    QTest::addColumn<QByteArray>("statement");
    QTest::addColumn<QString>("object");
    // Each row gives the statement to run, the client character set to run it under, the object
    // name the refusal must quote, and the bytes the file must hold.
    QTest::addColumn<QByteArray>("kept"); // the object's bytes, as the file holds them
    QTest::newRow("a procedure made by a latin1 client")
        << u"latin1"_qs
        << QByteArray("CREATE PROCEDURE `greet`() SELECT 'Gr\xfc\xdf"
                      "e' AS `g`")
        << u"PROCEDURE `vexa_dump_wizard`.`greet`"_qs
        << QByteArray("'Gr\xfc\xdf"
                      "e'");
    QTest::newRow("a view made by a cp1251 client")
        << u"cp1251"_qs
        << QByteArray("CREATE VIEW `hello` AS SELECT '\xcf\xf0\xe8\xe2\xe5\xf2' AS `h`")
        << u"VIEW `vexa_dump_wizard`.`hello`"_qs << QByteArray("'\xcf\xf0\xe8\xe2\xe5\xf2'");
}

// An object whose text is kept in the character set of the client that made it goes to a
// file byte for byte; the clipboard, which carries only UTF-8 text, would change those bytes,
// so the dump to it is refused, naming the object, and the clipboard stays as it was.
void TestDumpWizard::clipboardRefusesObjectsItWouldChange()
{
    QFETCH(QString, clientCharset);
    QFETCH(QByteArray, statement);
    QFETCH(QString, object);
    QFETCH(QByteArray, kept);
    QTemporaryDir folder;
    const QString made = folder.filePath(QStringLiteral("made.sql"));
    // The trailing ";\n" lets the command-line client run the statement, and the client character
    // set decides how the server stores the object's text.
    writeFile(made, statement + ";\n");
    // An empty string from loadWithClient means the client loaded the file without error.
    QCOMPARE(TestServer::loadWithClient(
                 database, made, { QStringLiteral("--default-character-set=") + clientCharset }),
        QString());
    startConnected();
    const QString path = folder.filePath(QStringLiteral("dump.sql"));
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    dumpToFileThenToClipboard(path);
    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes[1].text, textOf("ddump_c1"));
    QVERIFY(readFile(path).contains(kept));
    QCOMPARE(boxes[2].icon, QMessageBox::Critical);
    QVERIFY2(boxes[2].text.contains(textOf("ddump_area_nao_utf8").arg(object)),
        qPrintable(boxes[2].text));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestDumpWizard::fileNameNeeded()
{
    startConnected();
    openWizard([&](TfDatabaseDumpSQL &wizard) {
        // A name made only of blanks counts as no name at all: the wizard shows the ddump_c3 box
        // and stays open.
        wizard.edFileName->setText(QStringLiteral("   "));
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        wizard.BitBtn1->click();
        QVERIFY(wizard.isVisible());
        wizard.BitBtn2->click();
    });
    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].text, textOf("ddump_c3"));
}

// The program starts without connecting, so the dump menu item is disabled. The panel's launcher
// is triggered directly and must show only the "needs connection" box, and no wizard.
void TestDumpWizard::launcherNeedsConnection()
{
    FIXTURE_STEP(m_program.prepareSettingsFile());
    FIXTURE_STEP(ProgramFixture::startProgram(m_window));
    DialogSeamTesting::clearShown();
    QVERIFY(!m_window->MenuItem255->isEnabled());
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    m_window->pgBancosEsquemasConexoes->MenuItem231->trigger();
    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, textOf("precisa_conexao"));
}

// QTEST_MAIN builds a full QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TestDumpWizard)
#include "tst_dump_wizard.moc"
