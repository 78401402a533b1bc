/*
 * Checks the data tab's export and print commands against a live test server. Each test queues
 * answers for the format window, the options window and any message box through the dialog seam,
 * in the order the command opens them. It then starts the command and reads back either the
 * written file or the list of shown dialogs. initTestCase builds one scratch database with a
 * 250-row table, a two-row table whose name holds a backtick and a path, and an empty table, and
 * installs the language texts the messages are built from. init opens the 250-row table in the tab
 * before every test, so the grid starts on its first page of 100 rows.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "data/TAbaDados.h"
#include "data/frmBaseConfigExport.h"
#include "data/frmSelectExportFormat.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextLookup.h"
#include "support/FixtureStep.h"
#include "support/DataTabFixture.h"
#include "support/PdfText.h"
#include "support/PreviewExports.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Dropped and recreated when the run starts and dropped again when it ends, so each run starts
// from the same rows.
const QString database = QStringLiteral("vexa_data_export");
// A name that must stay a name in the statement and cannot lead the file elsewhere.
const QString oddTable = QStringLiteral("../odd`name");

// Reads a written file as UTF-8 and splits it on CRLF. A header plus 100 CSV rows ending in a line
// break gives 101 pieces with an empty last one, which is removed, leaving 101. A file with bare
// LF line ends stays one piece. An unreadable file gives the single line "<missing>", so any count
// or content check fails instead of the test crashing.
QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("<missing>") };
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Answers the format window with the format whose language key is given.
void chooseFormat(const char *formatKey, bool *connectionFree = nullptr)
{
    // The handler runs when the next modal window executes. A failed QCOMPARE or QVERIFY inside it
    // returns from the handler only, but the failure is still recorded for the running test.
    DialogSeamTesting::queueExec([formatKey, connectionFree](QDialog &dialog) {
        QCOMPARE(dialog.objectName(), QStringLiteral("frmSelectExportFormat"));
        // Records whether the shared connection was idle while the format window was open.
        // tableListExportStreamsEveryRowAfterTheWindows uses this to require that no rows were
        // opened before the windows were answered.
        if (connectionFree)
            *connectionFree = !Conexao->inUse();
        // The radio buttons carry the language key as their object name, so the key alone picks
        // the format.
        auto *item = dialog.findChild<QRadioButton *>(QString::fromLatin1(formatKey));
        QVERIFY(item);
        item->setChecked(true);
        dialog.findChild<QPushButton *>(QStringLiteral("BOK"))->click();
    });
}

// Answers the options window: the file, then whatever `adjust` does, then OK.
void setOptions(const QString &path, QString *proposed = nullptr,
    const std::function<void(TBaseConfigExportForm &)> &adjust = {})
{
    // The form's proposed file name is read before the path overwrites it, so a test can check the
    // name the form offers, such as "rows.csv" for the table rows.
    DialogSeamTesting::queueExec([path, proposed, adjust](QDialog &dialog) {
        auto *options = qobject_cast<TBaseConfigExportForm *>(&dialog);
        QVERIFY(options);
        if (proposed)
            *proposed = options->FEFileName->text();
        options->FEFileName->setText(path);
        if (adjust)
            adjust(*options);
        options->BOK->click();
    });
}

// Builds a one-row in-memory list whose nome_tabela field holds the given table name.
// MenuItem52Click reads the table to export from such a list.
std::unique_ptr<MemDataset> tableList(const QString &table)
{
    auto list = std::make_unique<MemDataset>();
    list->addField(QStringLiteral("nome_tabela"), FieldType::String, 64);
    list->createDataset();
    list->append();
    list->setValue(u"nome_tabela", table);
    list->post();
    return list;
}

} // namespace

// Each private slot is one QtTest case. The four fixture slots run around every case, and each
// case starts with the table rows open in a fresh tab.
class TestDataTabExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void exportWritesTheShownPageWithTheChosenFields();
    void cancellingAWindowWritesNothing_data();
    void cancellingAWindowWritesNothing();
    void failedWriteShowsTheReasonAndStartsAgain();
    void tableListExportStreamsEveryRowAfterTheWindows();
    void unreadableTableShowsOneMessageAndStops();
    void emptyTableDoesNothingVisible();
    void exportAndPrintFollowTheOpenTable();
    void printedGridReadsBackFromItsPdf();

private:
    // A connection of its own, used only to create and drop the database. It is separate from
    // Conexao, which the tab works on.
    std::unique_ptr<Connection> m_admin;
    DataTabFixture m_fixture;
    // Owned by the fixture and replaced by each init, so it must not be kept between cases.
    TAbaDados *m_tab = nullptr;
    // Every exported file is placed here, and the directory with its contents is removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

void TestDataTabExport::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_admin = TestServer::connect();
    // The drop comes first so that a database left by an interrupted earlier run does not make
    // CREATE fail.
    heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
    heldSession(*m_admin).executeDirect(QStringLiteral("CREATE DATABASE ") + database);
    const QString rows = quoteQualifiedName(database, QStringLiteral("rows"));
    heldSession(*m_admin).executeDirect(
        QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, name VARCHAR(20),"
                       " born DATE)")
            .arg(rows));
    // seq_1_to_250 is the server's sequence table. The ids run from 1 to 250, the names from "name
    // 1" to "name 250", and every row has the same date, so the expected lines can be written out
    // in advance.
    heldSession(*m_admin).executeDirect(
        QStringLiteral("INSERT INTO %1 SELECT seq, CONCAT('name ', seq),"
                       " '2013-06-09' FROM seq_1_to_250")
            .arg(rows));
    // The odd name goes through quoteQualifiedName, so the backtick is quoted and the two-row
    // table really carries the name "../odd`name".
    heldSession(*m_admin).executeDirect(
        QStringLiteral("CREATE TABLE %1 (id INT)").arg(quoteQualifiedName(database, oddTable)));
    heldSession(*m_admin).executeDirect(QStringLiteral("INSERT INTO %1 VALUES (1), (2)")
                                            .arg(quoteQualifiedName(database, oddTable)));
    // An empty table, used by emptyTableDoesNothingVisible.
    heldSession(*m_admin).executeDirect(
        QStringLiteral("CREATE TABLE %1 (id INT)")
            .arg(quoteQualifiedName(database, QStringLiteral("nothing"))));
    // With the mysql engine, the tab builds backtick-quoted statements, which the expected SQL
    // file relies on.
    TipoBanco = QStringLiteral("mysql");
    Traducoes = std::make_unique<LanguageTexts>();
    Traducoes->setText(u"nome_arquivo=Not written.%1Reason:%2\n"
                       u"exp_concluido=%1 rows to %2\nexp_progresso=Rows: %1\n"
                       u"erro_acesso_dados=No data.%1Server:%2");
    installLanguageLookup();
}

void TestDataTabExport::cleanupTestCase()
{
    // The lookup is cleared before the texts it reads are freed.
    setTextLookup({});
    Traducoes.reset();
    // m_admin stays null when initTestCase stopped before connecting, and then there is nothing to
    // drop.
    if (m_admin)
        heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
}

void TestDataTabExport::init()
{
    // The tab's box lists the rows table and the odd table; choosing rows opens its first page.
    m_tab = m_fixture.setUp(database, { QStringLiteral("rows"), oddTable });
    FIXTURE_STEP(m_fixture.choose(QStringLiteral("rows")));
}

void TestDataTabExport::cleanup()
{
    m_fixture.tearDown();
}

void TestDataTabExport::exportWritesTheShownPageWithTheChosenFields()
{
    // The tab shows 100 of the 250 rows, which is the page the CSV is expected to hold.
    QCOMPARE(m_tab->tbDados->recordCount(), 100);
    const QString path = m_dir.filePath(QStringLiteral("page.csv"));
    QString proposed;
    chooseFormat("exp_formato_csv");
    setOptions(path, &proposed, [](TBaseConfigExportForm &options) {
        // Leave "name" out and move "born" before "id".
        QCOMPARE(options.CLBFields->count(), 3);
        // All three fields start checked, in table order: id, name, born.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(options.CLBFields->item(i)->checkState(), Qt::Checked);
        options.CLBFields->item(1)->setCheckState(Qt::Unchecked);
        // born is row 2. The first SBup click moves it to row 1 and the second to row 0, where
        // SBup turns disabled.
        options.CLBFields->setCurrentRow(2);
        options.SBup->click();
        options.SBup->click();
        QVERIFY(!options.SBup->isEnabled());
    });
    // Answers the completion message shown after the file is written.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    FIXTURE_STEP(m_fixture.click("btExportarDados"));
    // Zero pending answers means both windows and the message box were all reached.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("rows.csv"));
    const QStringList lines = fileLines(path);
    // 101 lines are the header plus the 100 shown rows, not all 250 rows of the table.
    QCOMPARE(lines.size(), 101);
    // Columns follow the list order after the move, and the unchecked name is left out.
    QCOMPARE(lines.at(0), QStringLiteral("born,id"));
    QCOMPARE(lines.at(1), QStringLiteral("2013-06-09,1"));
    QCOMPARE(lines.at(100), QStringLiteral("2013-06-09,100"));
}

void TestDataTabExport::cancellingAWindowWritesNothing_data()
{
    QTest::addColumn<bool>("atFormat");
    QTest::newRow("format window") << true;
    QTest::newRow("options window") << false;
}

void TestDataTabExport::cancellingAWindowWritesNothing()
{
    QFETCH(bool, atFormat);
    const QString path = m_dir.filePath(QStringLiteral("cancelled.csv"));
    // With the format window rejected, no other window is queued to be answered.
    if (atFormat) {
        DialogSeamTesting::queueExecResult(QDialog::Rejected);
    } else {
        chooseFormat("exp_formato_csv");
        // The path is filled in before BCancel is clicked, so a file written anyway would show up
        // at that path.
        DialogSeamTesting::queueExec([path](QDialog &dialog) {
            qobject_cast<TBaseConfigExportForm *>(&dialog)->FEFileName->setText(path);
            dialog.findChild<QPushButton *>(QStringLiteral("BCancel"))->click();
        });
    }
    FIXTURE_STEP(m_fixture.click("btExportarDados"));
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QVERIFY(!QFile::exists(path));
    // Cancelling shows no message box at all, neither a success nor an error.
    for (const auto &shown : DialogSeamTesting::shown())
        QVERIFY(shown.kind != DialogSeamTesting::Kind::MessageBox);
}

void TestDataTabExport::failedWriteShowsTheReasonAndStartsAgain()
{
    chooseFormat("exp_formato_json");
    // The folder does not exist, so writing the JSON file fails.
    setOptions(m_dir.filePath(QStringLiteral("no/such/folder/rows.json")));
    // Answers the error box that carries the reason.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    // The command starts again with the format window; cancelling it ends the command.
    DialogSeamTesting::queueExecResult(QDialog::Rejected);
    FIXTURE_STEP(m_fixture.click("btExportarDados"));
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QStringList boxes;
    for (const auto &shown : DialogSeamTesting::shown()) {
        if (shown.kind == DialogSeamTesting::Kind::MessageBox)
            boxes << shown.text;
    }
    // Exactly one box means the failure shows no completion message besides its error.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("Not written.\r\n\r\nReason:\r\n")),
        qPrintable(boxes.first()));
    // The reason itself follows, not only the fixed text.
    QVERIFY2(boxes.first().size() > int(qstrlen("Not written.\r\n\r\nReason:\r\n")),
        qPrintable(boxes.first()));
}

void TestDataTabExport::tableListExportStreamsEveryRowAfterTheWindows()
{
    // Every row, not only the tab's page, from a table whose name holds a backtick and a path.
    const auto list = tableList(oddTable);
    const QString path = m_dir.filePath(QStringLiteral("whole.sql"));
    bool freeDuringFormat = false;
    QString proposed;
    chooseFormat("exp_formato_sql", &freeDuringFormat);
    setOptions(path, &proposed);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    // MenuItem52Click exports the table named in the list's current row, reading it from the
    // server rather than from the tab's page.
    m_tab->MenuItem52Click(*list);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QVERIFY2(freeDuringFormat, "the rows were opened before the windows were answered");
    // The proposed name has no path separator left in it, so the file stays in the proposed
    // folder.
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("_._odd`name.sql"));
    // The proposed folder is already absolute: making it absolute changes nothing.
    QCOMPARE(QFileInfo(proposed).path(), QFileInfo(QFileInfo(proposed).path()).absoluteFilePath());
    // The SQL file uses LF line ends, so fileLines returns it as one piece and the join leaves it
    // as written. The backtick in the name is doubled inside the quoted identifier.
    QCOMPARE(fileLines(path).join(u'|'),
        QStringLiteral("SET NAMES utf8mb4;\n"
                       "INSERT INTO `../odd``name` (`id`) VALUES (1);\n"
                       "INSERT INTO `../odd``name` (`id`) VALUES (2);\n"));
    // The connection is released again once the rows have been written.
    QVERIFY(!Conexao->inUse());

    // The whole table of 250 rows, while the tab shows 100.
    const auto rows = tableList(QStringLiteral("rows"));
    const QString csv = m_dir.filePath(QStringLiteral("whole.csv"));
    chooseFormat("exp_formato_csv");
    setOptions(csv);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    m_tab->MenuItem52Click(*rows);
    // 251 lines are the header plus all 250 rows, while the tab still shows 100.
    QCOMPARE(fileLines(csv).size(), 251);
}

void TestDataTabExport::unreadableTableShowsOneMessageAndStops()
{
    const auto list = tableList(QStringLiteral("no_such_table"));
    // Answers the only window expected: the error box for the missing table.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    m_tab->MenuItem52Click(*list);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    const auto shown = DialogSeamTesting::shown();
    // No format window follows the error; the command stops at the message.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, DialogSeamTesting::Kind::MessageBox);
    QVERIFY(!Conexao->inUse());
}

void TestDataTabExport::emptyTableDoesNothingVisible()
{
    const auto list = tableList(QStringLiteral("nothing"));
    // Nothing is queued, so the empty list of shown dialogs covers windows and message boxes
    // alike.
    m_tab->MenuItem52Click(*list);
    QCOMPARE(DialogSeamTesting::shown().size(), 0);
}

void TestDataTabExport::exportAndPrintFollowTheOpenTable()
{
    // The two tool buttons are checked by object name, and both follow whether a table is open.
    const char *const controls[] = { "btExportarDados", "btImprimirDados" };
    for (const char *name : controls)
        QVERIFY2(m_tab->findChild<QToolButton *>(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(m_tab->MenuItem207->isEnabled() && m_tab->MenuItem208->isEnabled());
    // While the grid is being edited, MenuItem207 and MenuItem208 are disabled, and cancelling the
    // edit enables them again.
    m_tab->btEditarGridDadosClick();
    QVERIFY(!m_tab->MenuItem207->isEnabled() && !m_tab->MenuItem208->isEnabled());
    m_tab->btCancelarGridDadosClick();
    QVERIFY(m_tab->MenuItem207->isEnabled() && m_tab->MenuItem208->isEnabled());
    // Closing the table disables both buttons and both menu items.
    m_tab->closeTable();
    for (const char *name : controls)
        QVERIFY2(!m_tab->findChild<QToolButton *>(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(!m_tab->MenuItem207->isEnabled() && !m_tab->MenuItem208->isEnabled());
}

void TestDataTabExport::printedGridReadsBackFromItsPdf()
{
    const QString pdf = m_dir.filePath(QStringLiteral("grid.pdf"));
    // MenuItem208 opens the print preview, and the preview's previewExportPdf action saves it to
    // the given file.
    exportFromPreview(
        QStringLiteral("previewExportPdf"), pdf, [this] { m_tab->MenuItem208->trigger(); });
    const QString printed = pdfText(pdf);
    for (const char *expected :
        { "rows", "id", "name", "born", "name 1", "2013-06-09", "name 100" })
        QVERIFY2(printed.contains(QLatin1StringView(expected)), expected);
    // Row 101 is missing from the PDF, so only the shown page of 100 rows is printed.
    QVERIFY(!printed.contains(QStringLiteral("name 101")));
}

QTEST_MAIN(TestDataTabExport)
#include "tst_data_tab_export.moc"
