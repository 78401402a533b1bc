#include "core/ApplicationTitle.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/EditorWindows.h"
#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlText.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"
#include "scripts/DumpWriter.h"
#include "scripts/ScriptRunReport.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "scripts/uThreadExecScript.h"
#include "schema/ObjectScripts.h"
#include "support/ServerSessions.h"
#include "support/SourceTree.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

using DialogSeamTesting::queueButton;

namespace {

const QString stars160(160, u'*');

const QString successSummary = QStringLiteral("\r\n/********************************/\r\n"
                                              "/* Script finished successfully */\r\n"
                                              "/********************************/\r\n");
const QString failureSummary = QStringLiteral("\r\n/*******************************/\r\n"
                                              "/* Script finished with errors */\r\n"
                                              "/*******************************/\r\n");

// What the dialog showed when its run had ended (or when the test stopped it).
struct Outcome
{
    bool ended = false; // the button offered to close
    QString memo;
    QString label;
    QString button;
    int value = -1;
    int maximum = -1;
    bool errorState = false;
    bool workerEndedBeforeClose = false;
    bool connectionInUse = false; // while the worker ran
};

Outcome readDialog(TfThreadExecScripts &form)
{
    Outcome outcome;
    outcome.memo = form.Memo1->text();
    outcome.label = form.Label1->text();
    outcome.button = form.BitBtn1->text();
    outcome.value = form.ProgressBar1->value();
    outcome.maximum = form.ProgressBar1->maximum();
    outcome.errorState = form.progressInErrorState();
    return outcome;
}

QString scalar(Connection &connection, const QString &sql)
{
    const ResultSet set = heldSession(connection).query(sql);
    return set.rows.isEmpty() ? QStringLiteral("<none>") : set.rows.first().value(0).toString();
}

} // namespace

class TestScriptWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void delimiterBlocksRunAndStayOnTheServer();
    void crLfInsideStatementsReachesTheServerAsLf();
    void reportOfARun_data();
    void reportOfARun();
    void escapeClosesTheEndedReportFromItsText();
    void cancelStopsTheRunningStatementOnTheServer_data();
    void cancelStopsTheRunningStatementOnTheServer();
    void failureOutsideAStatementEndsTheRunInRed();
    void sessionHeldElsewhereRunsNothing();
    void sqliteRunsTheWholeScriptAsOneText_data();
    void sqliteRunsTheWholeScriptAsOneText();
    void runAsScriptFromTheScriptWindow();
    void openedFileRunsExactlyItsStatements();
    void clientCommandsAndAModeSwitchAreFollowed();
    void aCommandReachingOutsideStopsTheRun();
    void openedFileReachesTheServerInTheSetItDeclares_data();
    void openedFileReachesTheServerInTheSetItDeclares();
    void typedScriptGoesInTheSetInForce();
    void warningsAreReportedAndTheEndLineSaysSo();
    void dumpOfObjectsMadeByOtherClientsReloadsThroughTheWindow_data();
    void dumpOfObjectsMadeByOtherClientsReloadsThroughTheWindow();
    void preparationFailureLandsInTheMessages();
    void postgresCreatesADatabase();
    void transactionOpenBeforeTheRunIsTheScripts_data();
    void transactionOpenBeforeTheRunIsTheScripts();
    void lostSessionStopsTheRun_data();
    void lostSessionStopsTheRun();
    void editScriptPutsTheSessionSettingsBack_data();
    void editScriptPutsTheSessionSettingsBack();
    void runKeepsToTheInputsItWasHanded();
    // Last: the application stays told to end.
    void cancelAfterTheProgramWasToldToEndLetsTheWorkerFinish();

private:
    // Runs the prepared processor through the dialog, as the script window does, waits for
    // the run's end inside the dialog and closes it. `prepare` fills the processor.
    Outcome runThroughDialog(const std::function<void()> &prepare);
    Outcome runScript(const QString &script);
    // Runs `script` through the dialog; once the session shows a statement starting with
    // `running` in the server's process list, `meanwhile` acts on the dialog, and the run is
    // then waited out (or, when `meanwhile` closed the dialog, taken as ended).
    Outcome runAndActWhile(const QString &script, const QString &running,
        const std::function<void(TfThreadExecScripts &)> &meanwhile);
    // Opens the file in the script window and runs it with F9 on Conexao; the run's report.
    QString runFileThroughTheWindow(const QString &file);
    void checkAutoCommitOn();

    std::unique_ptr<DialogSeamTesting::Scope> m_seam;
    std::unique_ptr<Connection> m_admin;
};

void TestScriptWorker::initTestCase()
{
    Traducoes = std::make_unique<LanguageTexts>();
    QVERIFY(
        Traducoes->loadFromFile(sourceTreeFile(QStringLiteral("resources/linguagens/ingles.dat"))));
    installLanguageLookup();
    dm = std::make_unique<Tdm>();
    ProcessadorScript = std::make_unique<ScriptProcessor>();
}

void TestScriptWorker::init()
{
    // The last test's scope ends first (a test skipped in init() has no cleanup()): a scope
    // ending after the new one began would turn the seam off under it.
    m_seam.reset();
    m_seam = std::make_unique<DialogSeamTesting::Scope>();
    TipoBanco = QStringLiteral("mysql");
    if (QByteArray(QTest::currentTestFunction()).startsWith("sqlite"))
        return;
    if (QByteArray(QTest::currentTestFunction()).startsWith("postgres")) {
        REQUIRE_POSTGRES_TEST_SERVER();
        TipoBanco = QStringLiteral("postgresql");
        Conexao = PostgresTestServer::connect();
        ProcessadorScript->setConnection(Conexao.get());
        return;
    }
    REQUIRE_TEST_SERVER();
    m_admin = TestServer::connect();
    for (const char *sql : {
             "DROP TABLE IF EXISTS worker_items, worker_log, worker_marker",
             "DROP PROCEDURE IF EXISTS worker_add",
             "DROP PROCEDURE IF EXISTS worker_fail",
             "DROP PROCEDURE IF EXISTS worker_echo",
             "DROP PROCEDURE IF EXISTS worker_two_results",
             "CREATE TABLE worker_marker (id INT)",
             "CREATE PROCEDURE worker_fail(IN message VARCHAR(200)) "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = message",
             "CREATE PROCEDURE worker_echo() SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
             "'Stopped. The SQL: call WORKER_ECHO();The SQL: CALL worker_echo();'",
             "CREATE PROCEDURE worker_two_results() BEGIN SELECT 1; SELECT 2, 3; END",
         })
        heldSession(*m_admin).executeDirect(QString::fromLatin1(sql));
    Conexao = TestServer::connect();
    ProcessadorScript->setConnection(Conexao.get());
}

void TestScriptWorker::cleanup()
{
    delete fScriptSQL.data();
    PaineisScript.clear();
    QVERIFY(!fThreadExecScripts);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    m_seam.reset();
    ProcessadorScript->setConnection(nullptr);
    ProcessadorScript->clear();
    Conexao.reset();
    m_admin.reset();
    TipoBanco = QStringLiteral("mysql");
}

Outcome TestScriptWorker::runThroughDialog(const std::function<void()> &prepare)
{
    Outcome outcome;
    DialogSeamTesting::queueExec([&outcome](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        QCOMPARE(form.objectName(), QStringLiteral("fThreadExecScripts"));
        QCOMPARE(fThreadExecScripts.data(), &form);
        // QTRY spins the event loop: that is where the worker's steps run.
        QTRY_VERIFY_WITH_TIMEOUT(form.BitBtn1->text() == textOf("dtred_3"), 20000);
        outcome = readDialog(form);
        outcome.ended = true;
        form.BitBtn1->click();
        QVERIFY(!form.isVisible());
    });
    Conexao->setAutoCommit(false);
    prepare();
    TfThreadExecScripts::executeModal(nullptr, *Conexao, *ProcessadorScript);
    return outcome;
}

Outcome TestScriptWorker::runScript(const QString &script)
{
    return runThroughDialog([&script] {
        ProcessadorScript->setParamCheck(false);
        ProcessadorScript->clear();
        ProcessadorScript->setScript(script);
    });
}

Outcome TestScriptWorker::runAndActWhile(const QString &script, const QString &running,
    const std::function<void(TfThreadExecScripts &)> &meanwhile)
{
    const quint64 session = serverSessionId(*Conexao);
    const QString runningCount
        = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 AND "
                         "INFO LIKE %2")
              .arg(session)
              .arg(quoteLiteral(running + u'%'));
    Outcome outcome;
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(scalar(*m_admin, runningCount), QStringLiteral("1"), 20000);
        meanwhile(form);
        if (!form.isVisible()) {
            outcome = readDialog(form);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(form.BitBtn1->text() == textOf("dtred_3"), 20000);
        outcome = readDialog(form);
        outcome.ended = true;
        form.BitBtn1->click();
    });
    ProcessadorScript->setParamCheck(false);
    ProcessadorScript->clear();
    ProcessadorScript->setScript(script);
    TfThreadExecScripts::executeModal(nullptr, *Conexao, *ProcessadorScript);
    return outcome;
}

void TestScriptWorker::checkAutoCommitOn()
{
    QVERIFY(Conexao->autoCommit());
    QCOMPARE(scalar(*Conexao, QStringLiteral("SELECT @@autocommit")), QStringLiteral("1"));
}

void TestScriptWorker::delimiterBlocksRunAndStayOnTheServer()
{
    const QString script = QStringLiteral(
        "CREATE TABLE worker_items (id INT PRIMARY KEY, name VARCHAR(40));\n"
        "CREATE TABLE worker_log (note VARCHAR(60));\n"
        "DELIMITER $$\n"
        "CREATE PROCEDURE worker_add(IN n INT)\n"
        "BEGIN\n"
        "  -- the body's own semicolons stay in it\n"
        "  INSERT INTO worker_items VALUES (n, CONCAT('item ', n));\n"
        "  SELECT COUNT(*) FROM worker_items;\n"
        "END$$\n"
        "DELIMITER ;\n"
        "DELIMITER //\n"
        "CREATE TRIGGER worker_items_ai AFTER INSERT ON worker_items FOR EACH ROW\n"
        "BEGIN\n"
        "  INSERT INTO worker_log VALUES (CONCAT('added ', NEW.id));\n"
        "END//\n"
        "DELIMITER ;\n"
        "CALL worker_add(1);\n"
        "CALL worker_add(2);\n"
        "INSERT INTO worker_items VALUES (3, 'three');\n");

    const Outcome outcome = runScript(script);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.memo, successSummary);
    QCOMPARE(outcome.label, QStringLiteral("Finished"));
    QCOMPARE(outcome.button, QStringLiteral("Close"));
    QCOMPARE(outcome.maximum, 7);
    QCOMPARE(outcome.value, 7);
    QVERIFY(!outcome.errorState);

    QCOMPARE(scalar(*m_admin,
                 QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE "
                                "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = 'worker_add'")),
        QStringLiteral("1"));
    QCOMPARE(scalar(*m_admin,
                 QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                                "TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME = "
                                "'worker_items_ai'")),
        QStringLiteral("1"));
    QCOMPARE(
        scalar(*m_admin, QStringLiteral("SELECT GROUP_CONCAT(note ORDER BY note) FROM worker_log")),
        QStringLiteral("added 1,added 2,added 3"));
    checkAutoCommitOn();
    // The dialog's close leaves nothing of the script in the shared processor.
    QVERIFY(ProcessadorScript->script().isEmpty());
}

// The mariadb client reads a script by lines and joins them with LF: a value or a body written
// across CR LF lines is stored as the client stores it.
void TestScriptWorker::crLfInsideStatementsReachesTheServerAsLf()
{
    const QString script = QStringLiteral(
        "CREATE TABLE worker_items (id INT PRIMARY KEY, name VARCHAR(40));\r\n"
        "CREATE TABLE worker_log (note VARCHAR(60));\r\n"
        "DELIMITER $$\r\n"
        "CREATE TRIGGER worker_items_ai AFTER INSERT ON worker_items FOR EACH ROW\r\n"
        "BEGIN\r\n"
        "  INSERT INTO worker_log VALUES ('added\r\nrow');\r\n"
        "END$$\r\n"
        "DELIMITER ;\r\n"
        "INSERT INTO worker_items VALUES (1, 'two\r\nlines');\r\n");

    const Outcome outcome = runScript(script);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.memo, successSummary);
    QCOMPARE(scalar(*m_admin, QStringLiteral("SELECT HEX(name) FROM worker_items")),
        QStringLiteral("74776F0A6C696E6573"));
    QCOMPARE(scalar(*m_admin, QStringLiteral("SELECT HEX(note) FROM worker_log")),
        QStringLiteral("61646465640A726F77"));
    QCOMPARE(scalar(*m_admin,
                 QStringLiteral("SELECT LOCATE(CHAR(13), ACTION_STATEMENT) FROM "
                                "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
                                "AND TRIGGER_NAME = 'worker_items_ai'")),
        QStringLiteral("0"));
}

void TestScriptWorker::reportOfARun_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("statements");
    QTest::addColumn<QString>("rows"); // the ids in worker_items afterwards

    const QString database = TestServer::database();
    QTest::newRow("failing statement in the middle")
        << QStringLiteral("CREATE TABLE worker_items (id INT);\n"
                          "INSERT INTO worker_items VALUES (1);\n"
                          "INSERT INTO worker_missing VALUES (1);\n"
                          "INSERT INTO worker_items VALUES (2);\n")
        << QStringLiteral("/* Statement # 3 */\r\n"
                          "INSERT INTO worker_missing VALUES (1)\r\n"
                          "/* Error # 3\r\n"
                          "SQL Error: Table '%1.worker_missing' doesn't exist")
                .arg(database)
            + stars160 + QStringLiteral("*/\r\n") + failureSummary
        << 4 << QStringLiteral("1,2");
    // The blank at the 50th character already ends the first line.
    QTest::newRow("long error wrapped from the fiftieth character")
        << QStringLiteral("CREATE TABLE worker_items (id INT);\n"
                          "CALL worker_fail('The first part of this message is long enough, so "
                          "it wraps after the fiftieth character, and then again, later on');\n"
                          "INSERT INTO worker_items VALUES (1);")
        << QStringLiteral("/* Statement # 2 */\r\n"
                          "CALL worker_fail('The first part of this message is long enough, so "
                          "it wraps after the fiftieth character, and then again, later on')\r\n"
                          "/* Error # 2\r\n"
                          "SQL Error: The first part of this message is long \r\n"
                          "enough, so it wraps after the fiftieth character, \r\n"
                          "and then again, later on")
            + stars160 + QStringLiteral("*/\r\n") + failureSummary
        << 3 << QStringLiteral("1");
    QTest::newRow("statement repeated after The SQL is left out")
        << QStringLiteral("CREATE TABLE worker_items (id INT);\n"
                          "CALL worker_echo();\n"
                          "INSERT INTO worker_items VALUES (1);\n"
                          "CALL worker_echo();\n")
        << QStringLiteral("/* Statement # 2 */\r\n"
                          "CALL worker_echo()\r\n"
                          "/* Error # 2\r\n"
                          "SQL Error: Stopped.")
            + stars160
            + QStringLiteral("*/\r\n"
                             "/* Statement # 4 */\r\n"
                             "CALL worker_echo()\r\n"
                             "/* Error # 4\r\n"
                             "SQL Error: Stopped.")
            + stars160 + QStringLiteral("*/\r\n") + failureSummary
        << 4 << QStringLiteral("1");
    QTest::newRow("results of a SELECT and a CALL are read")
        << QStringLiteral("CREATE TABLE worker_items (id INT);\n"
                          "SELECT 1, 2 UNION SELECT 3, 4;\n"
                          "CALL worker_two_results();\n"
                          "INSERT INTO worker_items VALUES (5);\n"
                          "SELECT * FROM worker_items;\n"
                          "INSERT INTO worker_items VALUES (6);\n")
        << successSummary << 6 << QStringLiteral("5,6");
    QTest::newRow("empty script") << QString() << successSummary << 0 << QString();
    QTest::newRow("comments only")
        << QStringLiteral("-- nothing to run\n/* at all */\n") << successSummary << 0 << QString();
}

void TestScriptWorker::reportOfARun()
{
    QFETCH(QString, script);
    QFETCH(QString, memo);
    QFETCH(int, statements);
    QFETCH(QString, rows);

    const Outcome outcome = runScript(script);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.memo, memo);
    QCOMPARE(outcome.label, textOf("dtred_13"));
    // A bar without statements still ends full, not in its busy animation.
    QCOMPARE(outcome.maximum, qMax(statements, 1));
    QCOMPARE(outcome.value, outcome.maximum);
    QVERIFY(!outcome.errorState);
    if (!rows.isEmpty()) {
        QCOMPARE(scalar(*m_admin,
                     QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM worker_items")),
            rows);
    }
    checkAutoCommitOn();
}

// The report is what has the focus once the run ended: Escape there closes the dialog as it
// does everywhere else, and the window is named in the task bar like the program's others.
void TestScriptWorker::escapeClosesTheEndedReportFromItsText()
{
    bool closed = false;
    QString title;
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(form.BitBtn1->text() == textOf("dtred_3"), 20000);
        title = form.windowTitle();
        form.Memo1->setFocus();
        QTest::keyClick(form.Memo1, Qt::Key_Escape);
        closed = !form.isVisible();
        if (!closed)
            form.BitBtn1->click();
    });
    Conexao->setAutoCommit(false);
    ProcessadorScript->setParamCheck(false);
    ProcessadorScript->clear();
    ProcessadorScript->setScript(u"SELECT 1;"_qs);
    TfThreadExecScripts::executeModal(nullptr, *Conexao, *ProcessadorScript);
    QVERIFY(closed);
    QCOMPARE(title, applicationTitle());
    QVERIFY(!title.isEmpty());
}

void TestScriptWorker::cancelStopsTheRunningStatementOnTheServer_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("running"); // the statement cancelled while it runs
    QTest::addColumn<QString>("label"); // the dialog's label meanwhile
    QTest::addColumn<QString>("markers"); // worker_marker's ids afterwards
    QTest::addColumn<QString>("outcome"); // the summary's line, also in the box

    const QString sleeps = QStringLiteral("INSERT INTO worker_marker VALUES (1);\n"
                                          "SELECT SLEEP(60);\n"
                                          "INSERT INTO worker_marker VALUES (2);\n"
                                          "SELECT SLEEP(60);\n"
                                          "INSERT INTO worker_marker VALUES (3);\n");
    const QString sleepStopped = QStringLiteral(
        "Script cancelled: 1 of 5 statements ran; the server stopped statement 2, which left no "
        "change on transactional tables (InnoDB)");
    QTest::newRow("cancel button") << false << sleeps << QStringLiteral("SELECT SLEEP(60)")
                                   << QStringLiteral("Running statement 2 of 5: SELECT SLEEP(60)")
                                   << QStringLiteral("1") << sleepStopped;
    QTest::newRow("escape key") << true << sleeps << QStringLiteral("SELECT SLEEP(60)")
                                << QStringLiteral("Running statement 2 of 5: SELECT SLEEP(60)")
                                << QStringLiteral("1") << sleepStopped;
    // One SLEEP per row: the statement runs 5 s unless stopped, and InnoDB undoes what it did.
    const QString update = QStringLiteral("UPDATE worker_items SET a=a+10000 WHERE SLEEP(1)=0");
    QTest::newRow("update of InnoDB rows")
        << false << update + QStringLiteral(";\nINSERT INTO worker_marker VALUES (2);\n") << update
        << QStringLiteral("Running statement 1 of 2: ") + update << QString()
        << QStringLiteral("Script cancelled: 0 of 2 statements ran; the server stopped statement "
                          "1, which left no change on transactional tables (InnoDB)");
}

void TestScriptWorker::cancelStopsTheRunningStatementOnTheServer()
{
    QFETCH(bool, escape);
    QFETCH(QString, script);
    QFETCH(QString, running);
    QFETCH(QString, label);
    QFETCH(QString, markers);
    QFETCH(QString, outcome);

    heldSession(*m_admin).executeDirect(
        QStringLiteral("CREATE TABLE worker_items (id INT PRIMARY KEY, a INT) "
                       "ENGINE=InnoDB"));
    heldSession(*m_admin).executeDirect(
        QStringLiteral("INSERT INTO worker_items VALUES (1, 1), (2, 2), (3, 3), (4, 4), (5, 5)"));
    const quint64 session = serverSessionId(*Conexao);
    QVERIFY(session != 0);
    const QString runningCount
        = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 AND "
                         "INFO LIKE %2")
              .arg(session)
              .arg(quoteLiteral(running + u'%'));

    Outcome seen;
    QString labelWhileRunning;
    bool inUse = false;
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        // The server's own process list says when the statement runs; QTRY spins the event
        // loop, where the worker's steps run.
        QTRY_COMPARE_WITH_TIMEOUT(scalar(*m_admin, runningCount), QStringLiteral("1"), 20000);
        // The worker handed the label over before it sent the statement; the dialog shows it
        // once this thread has handled what is pending.
        QCoreApplication::processEvents();
        labelWhileRunning = form.Label1->text();
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("Cancel"));
        inUse = Conexao->inUse();
        queueButton(QMessageBox::Ok);
        if (escape)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            form.BitBtn1->click();
        // The click came back only once the worker had ended; the dialog is still there.
        seen = readDialog(form);
        seen.workerEndedBeforeClose = !form.ThreadScript || form.ThreadScript->isFinished();
        QVERIFY(!form.isVisible());
    });
    Conexao->setAutoCommit(false);
    ProcessadorScript->clear();
    ProcessadorScript->setScript(script);
    TfThreadExecScripts::executeModal(nullptr, *Conexao, *ProcessadorScript);

    QCOMPARE(labelWhileRunning, label);
    QVERIFY(seen.workerEndedBeforeClose);
    // The worker held the connection while it ran, and let go of it when it ended.
    QVERIFY(inUse);
    QVERIFY(!Conexao->inUse());
    // Stopped on the server, not waited out: gone from its process list, no row changed by
    // it, and nothing after it ran.
    QTRY_COMPARE_WITH_TIMEOUT(scalar(*m_admin, runningCount), QStringLiteral("0"), 5000);
    QCOMPARE(
        scalar(*m_admin, QStringLiteral("SELECT GROUP_CONCAT(a ORDER BY id) FROM worker_items")),
        QStringLiteral("1,2,3,4,5"));
    QCOMPARE(
        scalar(*m_admin, QStringLiteral("SELECT GROUP_CONCAT(id) FROM worker_marker")), markers);
    // Cancelled: red bar, the button never offered to close, and the summary says which
    // statements ran and which one the server stopped, never that the script finished.
    QVERIFY(seen.errorState);
    QCOMPARE(seen.button, QStringLiteral("Cancel"));
    QVERIFY(seen.label.startsWith(QStringLiteral("Cancelled")));
    QCOMPARE(seen.memo, scriptSummary(u' ' + outcome + u' '));
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 2); // the dialog, then the box
    QCOMPARE(shown.at(1).text,
        QStringLiteral("The script run was cancelled by the user.\r\n\r\n") + outcome);
    checkAutoCommitOn();
}

void TestScriptWorker::failureOutsideAStatementEndsTheRunInRed()
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("missing.sql"));
    queueButton(QMessageBox::Ok);
    const Outcome outcome = runThroughDialog([&missing] {
        ProcessadorScript->clear();
        ProcessadorScript->setScriptFile(missing);
    });
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.label, QStringLiteral("The script run failed"));
    QVERIFY(outcome.errorState);
    QCOMPARE(outcome.value, outcome.maximum);
    QVERIFY(outcome.memo.isEmpty());
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(1).text.contains(missing), qPrintable(shown.at(1).text));
    checkAutoCommitOn();
}

// The worker cannot take the session (another thread holds it): the run ends in red at once,
// with nothing of the script sent, not even the auto-commit switch a failed run puts back.
void TestScriptWorker::sessionHeldElsewhereRunsNothing()
{
    const qint64 session = sessionId(*Conexao);
    const GeneralLog log;
    Outcome outcome;
    DialogSeamTesting::queueExec([&outcome](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(form.BitBtn1->text() == textOf("dtred_3"), 20000);
        outcome = readDialog(form);
        outcome.ended = true;
        form.BitBtn1->click();
    });
    queueButton(QMessageBox::Ok);
    ProcessadorScript->setParamCheck(false);
    ProcessadorScript->clear();
    ProcessadorScript->setScript(QStringLiteral("CREATE TABLE held_elsewhere (a INT);"));
    {
        const WorkerHold worker(*Conexao);
        TfThreadExecScripts::executeModal(nullptr, *Conexao, *ProcessadorScript);
    }
    QVERIFY(outcome.ended);
    QVERIFY(outcome.errorState);
    QVERIFY(outcome.memo.isEmpty());
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).icon, QMessageBox::Critical);
    QCOMPARE(log.queries(session), QStringList());
    checkAutoCommitOn();
}

void TestScriptWorker::sqliteRunsTheWholeScriptAsOneText_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("tables"); // the tables there afterwards

    QTest::newRow("success") << QStringLiteral("CREATE TABLE a (x INT);\n"
                                               "INSERT INTO a VALUES (1);\n"
                                               "INSERT INTO a VALUES (2)")
                             << false << QStringLiteral("a");
    QTest::newRow("failure rolls back") << QStringLiteral("CREATE TABLE a (x INT);\n"
                                                          "INSERT INTO nosuch VALUES (1);\n")
                                        << true << QString();
}

void TestScriptWorker::sqliteRunsTheWholeScriptAsOneText()
{
    QFETCH(QString, script);
    QFETCH(bool, fails);
    QFETCH(QString, tables);

    QTemporaryDir folder;
    TipoBanco = QStringLiteral("sqlite");
    Conexao = std::make_unique<Connection>();
    Conexao->setProtocol(QStringLiteral("sqlite-3"));
    Conexao->setDatabase(folder.filePath(QStringLiteral("worker.db")));
    heldSession(*Conexao).connect();
    ProcessadorScript->setConnection(Conexao.get());

    if (fails)
        queueButton(QMessageBox::Ok);
    const Outcome outcome = runScript(script);
    QVERIFY(outcome.ended);
    // No report and no summary: the script ran as one text.
    QVERIFY(outcome.memo.isEmpty());
    QCOMPARE(outcome.errorState, fails);
    QCOMPARE(outcome.label, fails ? textOf("dtred_14") : textOf("dtred_13"));
    if (fails) {
        QCOMPARE(DialogSeamTesting::shown().last().text,
            QStringLiteral("SQL Error: no such table: nosuch"));
    }
    QVERIFY(Conexao->autoCommit());
    heldSession(*Conexao).reconnect();
    QCOMPARE(scalar(*Conexao,
                 QStringLiteral("SELECT COALESCE(GROUP_CONCAT(name), '') FROM sqlite_master "
                                "WHERE type = 'table'")),
        tables);
}

void TestScriptWorker::runAsScriptFromTheScriptWindow()
{
    TfScriptSQL::showFromMainWindow(nullptr);
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QVERIFY(window);
    QVERIFY(window->btedExecutarScript->isEnabled());
    QVERIFY(window->MenuItem64->isEnabled());
    QVERIFY(window->MenuItem77->isEnabled());
    TfScriptSQLPanel *panel = window->currentPanel();
    panel->mMensagens->setPlainText(QStringLiteral("from an earlier run"));
    const QString script = QStringLiteral("INSERT INTO worker_marker VALUES (7);\n"
                                          "INSERT INTO worker_missing VALUES (1);\n"
                                          "INSERT INTO worker_marker VALUES (8);\n");
    panel->SynMemo1->setText(script);

    QString memo;
    DialogSeamTesting::queueExec([&memo](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(form.BitBtn1->text() == textOf("dtred_3"), 20000);
        memo = form.Memo1->text();
        form.BitBtn1->click();
    });
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    panel->SynMemo1->setFocus();
    QTest::keyClick(panel->SynMemo1, Qt::Key_F9);

    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QVERIFY(!fThreadExecScripts);
    QVERIFY2(memo.startsWith(QStringLiteral("/* Statement # 2 */\r\n"
                                            "INSERT INTO worker_missing VALUES (1)\r\n")),
        qPrintable(memo));
    QVERIFY(memo.endsWith(failureSummary));
    QCOMPARE(scalar(*m_admin,
                 QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM "
                                "worker_marker")),
        QStringLiteral("7,8"));
    // The run's outcome is the dialog's to show; the page's messages are only cleared.
    QVERIFY(panel->mMensagens->toPlainText().isEmpty());
    QVERIFY(!panel->resultAreaVisible());
    QCOMPARE(panel->SynMemo1->text(), script);
    checkAutoCommitOn();
}

// A file opened in the window and run with F9: the run reads the editor's own bytes, and the
// server gets exactly the statements the file holds, as splitting its text gives them: the
// routine between DELIMITER lines whole, multi-byte text intact across the splitter's reads,
// CR LF inside a statement as LF. The editor is read-only while the run reads it.
void TestScriptWorker::openedFileRunsExactlyItsStatements()
{
    QByteArray bytes = "-- a dump of sorts, a\xc3\xa7\xc3\xa3o\r\n"
                       "CREATE TABLE worker_items (id INT PRIMARY KEY, name VARCHAR(40));\r\n"
                       "DELIMITER $$\r\n"
                       "CREATE PROCEDURE worker_add(IN n INT)\r\nBEGIN\r\n"
                       "  # \xe6\x97\xa5\xe6\x9c\xac; the body keeps its comment\r\n"
                       "  INSERT INTO worker_items VALUES (n, 'added;\xf0\x9d\x84\x9e');\r\n"
                       "END$$\r\n"
                       "DELIMITER ;\r\n";
    for (int i = 1; i <= 2000; ++i)
        bytes += "INSERT INTO worker_items VALUES (" + QByteArray::number(i)
            + ", 'r\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e \\'; " + QByteArray::number(i) + "');\n";
    bytes += "CALL worker_add(0);\r\n/*!40101 INSERT INTO worker_marker VALUES (1) */;";
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("items.sql"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    ScriptProcessor expected;
    expected.setScript(QString::fromUtf8(bytes));
    expected.parse();
    QStringList statements;
    for (const ScriptStatement &statement : expected.statements())
        statements << QString(statement.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(statements.size(), 2004);

    TfScriptSQL::showFromMainWindow(nullptr);
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QVERIFY(window);
    DialogSeamTesting::queueFileName(file);
    window->btedAbrirClick();
    SqlEditor *editor = window->currentPanel()->SynMemo1;
    QCOMPARE(editor->text(), QString::fromUtf8(bytes));

    const GeneralLog log;
    bool readOnlyWhileRunning = false;
    QString memo;
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        readOnlyWhileRunning = editor->isReadOnly();
        QTRY_VERIFY_WITH_TIMEOUT(form.BitBtn1->text() == textOf("dtred_3"), 60000);
        memo = form.Memo1->text();
        form.BitBtn1->click();
    });
    window->btedExecutarScriptClick();
    QCOMPARE(memo, successSummary);
    QVERIFY(readOnlyWhileRunning);
    QVERIFY(!editor->isReadOnly());
    QCOMPARE(editor->text(), QString::fromUtf8(bytes));

    // The general log keeps a character of four UTF-8 bytes as its escaped bytes; the rows
    // below show it arrived whole.
    for (QString &statement : statements)
        statement.replace(QStringLiteral("𝄞"), QStringLiteral("\\xF0\\x9D\\x84\\x9E"));
    const QStringList sent = log.queries(sessionId(*Conexao));
    const qsizetype first = sent.indexOf(statements.first());
    QVERIFY2(first >= 0, qPrintable(sent.join(u'\n').left(2000)));
    QCOMPARE(sent.mid(first, statements.size()), statements);
    QCOMPARE(scalar(*m_admin, QStringLiteral("SELECT name FROM worker_items WHERE id = 1999")),
        QStringLiteral("ré€𝄞 '; 1999"));
    QCOMPARE(scalar(*m_admin, QStringLiteral("SELECT name FROM worker_items WHERE id = 0")),
        QStringLiteral("added;𝄞"));
    QCOMPARE(scalar(*m_admin, QStringLiteral("SELECT COUNT(*) FROM worker_items")),
        QStringLiteral("2001"));
    QCOMPARE(scalar(*m_admin, QStringLiteral("SELECT COUNT(*) FROM worker_marker")),
        QStringLiteral("1"));
    checkAutoCommitOn();
}

// A DBA's script as the mariadb client runs it: "use" without a delimiter changes the
// database, "\\G" ends a statement, a NO_BACKSLASH_ESCAPES switch changes how the rest is cut,
// and nothing after "\\q" is sent.
void TestScriptWorker::clientCommandsAndAModeSwitchAreFollowed()
{
    const QString other = QStringLiteral("worker_other");
    heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + other);
    heldSession(*m_admin).executeDirect(QStringLiteral("CREATE DATABASE ") + other);
    const auto dropOther = qScopeGuard([&] {
        heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + other);
    });
    const QString script = QStringLiteral("CREATE TABLE worker_items (id INT, name VARCHAR(40));\n"
                                          "use worker_other\n"
                                          "CREATE TABLE worker_items (id INT, name VARCHAR(40));\n"
                                          "INSERT INTO worker_items VALUES (1, 'C:\\\\dir') \\G\n"
                                          "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
                                          "INSERT INTO worker_items VALUES (2, 'C:\\');\n"
                                          "INSERT INTO worker_items VALUES (3, 'D:\\');\n"
                                          "\\q\n"
                                          "DROP TABLE worker_items;\n");

    const GeneralLog log;
    const Outcome outcome = runScript(script);
    QVERIFY(outcome.ended);
    QCOMPARE(outcome.memo, successSummary);
    QCOMPARE(outcome.value, outcome.maximum);
    // The session's own settings around the run aside, exactly these, and no DROP.
    const QStringList sent = log.queries(sessionId(*Conexao));
    const qsizetype first
        = sent.indexOf(u"CREATE TABLE worker_items (id INT, name VARCHAR(40))"_qs);
    QVERIFY2(first >= 0, qPrintable(sent.join(u'\n')));
    QVERIFY2(sent.filter(QStringLiteral("DROP")).isEmpty(), qPrintable(sent.join(u'\n')));
    QCOMPARE(sent.mid(first, 7),
        QStringList({ QStringLiteral("CREATE TABLE worker_items (id INT, name VARCHAR(40))"),
            QStringLiteral("USE `worker_other`"),
            QStringLiteral("CREATE TABLE worker_items (id INT, name VARCHAR(40))"),
            QStringLiteral("INSERT INTO worker_items VALUES (1, 'C:\\\\dir')"),
            QStringLiteral("SET sql_mode = 'NO_BACKSLASH_ESCAPES'"),
            QStringLiteral("INSERT INTO worker_items VALUES (2, 'C:\\')"),
            QStringLiteral("INSERT INTO worker_items VALUES (3, 'D:\\')") }));
    QCOMPARE(scalar(*m_admin,
                 QStringLiteral("SELECT GROUP_CONCAT(name ORDER BY id SEPARATOR '|') "
                                "FROM worker_other.worker_items")),
        QStringLiteral("C:\\dir|C:\\|D:\\"));
    QCOMPARE(
        scalar(*m_admin, QStringLiteral("SELECT COUNT(*) FROM worker_items")), QStringLiteral("0"));
}

void TestScriptWorker::aCommandReachingOutsideStopsTheRun()
{
    const QString script = QStringLiteral("CREATE TABLE worker_items (id INT);\n"
                                          "INSERT INTO worker_items VALUES (1);\n"
                                          "source /tmp/other.sql\n"
                                          "INSERT INTO worker_items VALUES (2);\n");
    const GeneralLog log;
    const Outcome outcome = runScript(script);
    QVERIFY(outcome.ended);
    QVERIFY2(outcome.memo.contains(QStringLiteral("/* Statement # 3 */\r\nsource /tmp/other.sql")),
        qPrintable(outcome.memo));
    // The report wraps the message; its start names the command and its line.
    const QString message
        = textOf("script_comando_cliente_recusado").arg(QStringLiteral("source"), u"3"_qs);
    QVERIFY2(
        outcome.memo.contains(message.left(message.indexOf(u' ', 40))), qPrintable(outcome.memo));
    QVERIFY(outcome.memo.endsWith(failureSummary));
    QCOMPARE(log.queries(sessionId(*Conexao)).filter(QStringLiteral("worker_items")).size(), 2);
    QCOMPARE(scalar(*m_admin, QStringLiteral("SELECT GROUP_CONCAT(id) FROM worker_items")),
        QStringLiteral("1"));
    checkAutoCommitOn();
}

QString TestScriptWorker::runFileThroughTheWindow(const QString &file)
{
    if (!fScriptSQL)
        TfScriptSQL::showFromMainWindow(nullptr);
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    if (!window)
        return QStringLiteral("no script window");
    DialogSeamTesting::queueFileName(file);
    window->btedAbrirClick();
    QString memo;
    DialogSeamTesting::queueExec([&memo](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(form.BitBtn1->text() == textOf("dtred_3"), 60000);
        memo = form.Memo1->text();
        form.BitBtn1->click();
    });
    window->btedExecutarScriptClick();
    return memo;
}

void TestScriptWorker::openedFileReachesTheServerInTheSetItDeclares_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("stored"); // HEX(v) of the rows, in id order

    const QByteArray table = "CREATE TABLE worker_items (id INT PRIMARY KEY, v VARCHAR(40)) "
                             "CHARACTER SET utf8mb4;\n";
    QTest::newRow("latin-1 file declaring latin1") << QByteArray(
        "SET NAMES latin1;\n" + table + "INSERT INTO worker_items VALUES (1, 'caf\xe9');\n")
                                                   << QStringList { QStringLiteral("636166C3A9") };
    // The client sends a file's bytes whatever the script declares: UTF-8 bytes read as
    // latin1 are two characters each.
    QTest::newRow("utf-8 file declaring latin1")
        << QByteArray("SET NAMES latin1;\n" + table
               + "INSERT INTO worker_items VALUES (1, 'caf\xc3\xa9');\n")
        << QStringList { QStringLiteral("636166C383C2A9") };
    // As a dump holds objects made by clients of other sets: each stretch in its own set,
    // the set changed by SET NAMES, by SET character_set_client inside executable comments
    // and back from a variable.
    QTest::newRow("stretches in the set declared before each")
        << QByteArray("/*!40101 SET NAMES utf8mb4 */;\n" + table
               + "INSERT INTO worker_items VALUES (1, 'caf\xc3\xa9');\n"
                 "/*!40101 SET character_set_client = latin1 */;\n"
                 "INSERT INTO worker_items VALUES (2, 'Gr\xfc\xdf"
                 "e');\n"
                 "SET @saved_cs_client = @@character_set_client;\n"
                 "/*!50003 SET character_set_client = cp1251 */;\n"
                 "INSERT INTO worker_items VALUES (3, '\xcf\xf0\xe8\xe2\xe5\xf2');\n"
                 "SET character_set_client = @saved_cs_client;\n"
                 "INSERT INTO worker_items VALUES (4, '\xe9');\n"
                 "SET NAMES utf8mb4;\n"
                 "INSERT INTO worker_items VALUES (5, '\xe2\x82\xac');\n")
        << QStringList { QStringLiteral("636166C3A9"), QStringLiteral("4772C3BCC39F65"),
               QStringLiteral("D09FD180D0B8D0B2D0B5D182"), QStringLiteral("C3A9"),
               QStringLiteral("E282AC") };
}

// A file run with F9 stores what the mariadb client stores when it loads the same file: each
// statement reaches the server as the file's bytes, read in the set the script declared.
void TestScriptWorker::openedFileReachesTheServerInTheSetItDeclares()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, stored);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("declared.sql"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    const QString rows
        = QStringLiteral("SELECT GROUP_CONCAT(HEX(v) ORDER BY id) FROM worker_items");
    QCOMPARE(TestServer::loadWithClient(TestServer::database(), file,
                 { QStringLiteral("--default-character-set=utf8mb4") }),
        QString());
    QCOMPARE(scalar(*m_admin, rows), stored.join(u','));
    heldSession(*m_admin).executeDirect(QStringLiteral("DROP TABLE worker_items"));

    QCOMPARE(runFileThroughTheWindow(file), successSummary);
    QCOMPARE(scalar(*m_admin, rows), stored.join(u','));
    // The program's own session reads as it did before the script changed its set.
    QCOMPARE(scalar(*Conexao, QStringLiteral("SELECT @@character_set_client")),
        QStringLiteral("utf8mb4"));
    QCOMPARE(scalar(*Conexao, QStringLiteral("SELECT v FROM worker_items WHERE id = 1")),
        QString::fromUtf8(QByteArray::fromHex(stored.first().toLatin1())));
    checkAutoCommitOn();
}

// A script typed in a page that was never a file has characters, not bytes: each statement
// is written in the set the script declared for it.
void TestScriptWorker::typedScriptGoesInTheSetInForce()
{
    TfScriptSQL::showFromMainWindow(nullptr);
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QVERIFY(window);
    window->currentPanel()->SynMemo1->setText(QStringLiteral(
        "SET NAMES latin1;\n"
        "CREATE TABLE worker_items (id INT PRIMARY KEY, v VARCHAR(40)) CHARACTER SET utf8mb4;\n"
        "INSERT INTO worker_items VALUES (1, 'café €');\n"
        "SET NAMES cp1251;\n"
        "INSERT INTO worker_items VALUES (2, 'Привет');\n"
        "SET NAMES utf8mb4;\n"
        "INSERT INTO worker_items VALUES (3, 'ソ𝄞');\n"));
    QString memo;
    DialogSeamTesting::queueExec([&memo](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(form.BitBtn1->text() == textOf("dtred_3"), 20000);
        memo = form.Memo1->text();
        form.BitBtn1->click();
    });
    window->btedExecutarScriptClick();
    QCOMPARE(memo, successSummary);
    QCOMPARE(scalar(*m_admin,
                 QStringLiteral("SELECT GROUP_CONCAT(v ORDER BY id SEPARATOR '|') FROM "
                                "worker_items")),
        QStringLiteral("café €|Привет|ソ𝄞"));
    checkAutoCommitOn();
}

// A latin1 file without SET NAMES under a mode that is not strict: the server stores what it can
// and says so in warnings; the run reports them as the client's --show-warnings does, and its
// end line does not claim success. SHOW WARNINGS goes only after the statement that had some.
void TestScriptWorker::warningsAreReportedAndTheEndLineSaysSo()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("latin1.sql"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("SET sql_mode = '';\n"
                  "CREATE TABLE worker_items (id INT PRIMARY KEY, v VARCHAR(40)) "
                  "CHARACTER SET utf8mb4;\n"
                  "INSERT INTO worker_items VALUES (1, 'caf\xe9');\n"
                  "INSERT INTO worker_items VALUES (2, 'plain');\n");
    }
    const qint64 session = sessionId(*Conexao);
    const GeneralLog log;
    const QString memo = runFileThroughTheWindow(file);
    const QString warningsSummary = QStringLiteral("\r\n/*********************************/\r\n"
                                                   "/* Script finished with warnings */\r\n"
                                                   "/*********************************/\r\n");
    const QString head = QStringLiteral("/* Statement # 3 */\r\n"
                                        "INSERT INTO worker_items VALUES (1, 'café')\r\n"
                                        "/* Warnings # 3\r\n"
                                        "Warning (Code 1366): Incorrect string value: ");
    QVERIFY2(memo.startsWith(head), qPrintable(memo));
    QVERIFY2(memo.contains(QStringLiteral("Incorrect string value: '\\xE9'")), qPrintable(memo));
    QVERIFY2(
        memo.endsWith(stars160 + QStringLiteral("*/\r\n") + warningsSummary), qPrintable(memo));
    QCOMPARE(memo.count(QStringLiteral("/* Statement #")), 1);
    QCOMPARE(scalar(*m_admin,
                 QStringLiteral("SELECT GROUP_CONCAT(HEX(v) ORDER BY id) FROM "
                                "worker_items")),
        QStringLiteral("6361663F,706C61696E"));
    // Read right after the statement that had them, and after no other.
    const QStringList sent = log.queries(session);
    QCOMPARE(sent.filter(QStringLiteral("SHOW WARNINGS")).size(), 1);
    const qsizetype shown = sent.indexOf(QStringLiteral("SHOW WARNINGS"));
    QVERIFY2(shown > 0 && sent.at(shown - 1).startsWith(u"INSERT INTO worker_items VALUES (1,"),
        qPrintable(sent.join(u'\n')));
    checkAutoCommitOn();
}

namespace {

// What a database holds that a client's character set can change: every routine's, trigger's
// and view's definition (the database's own name left out) and the set it was made in, what each
// gives, and the rows, as hex.
QStringList encodedObjects(Connection &session, const QString &database)
{
    QStringList found;
    // A missing object is a difference, not the end of the test.
    try {
        const QString quoted = quoteIdentifier(database);
        for (const char *kind : { "FUNCTION", "PROCEDURE" }) {
            const ResultSet names = heldSession(session).query(
                QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                               "ROUTINE_SCHEMA = %1 AND ROUTINE_TYPE = '%2' ORDER BY 1")
                    .arg(quoteLiteral(session, database), QLatin1String(kind)));
            for (const Row &name : names.rows) {
                const QString routine = quoted + u'.' + quoteIdentifier(name.at(0).toString());
                const Row create
                    = heldSession(session)
                          .query(
                              QStringLiteral("SHOW CREATE %1 %2").arg(QLatin1String(kind), routine))
                          .rows.first();
                found << QStringLiteral("%1 %2: %3 [%4 %5]")
                             .arg(QLatin1String(kind), name.at(0).toString(),
                                 create.at(2).toString().toUtf8().toHex(), create.at(3).toString(),
                                 create.at(4).toString());
                if (QLatin1String(kind) == u"FUNCTION")
                    found << scalar(session, QStringLiteral("SELECT HEX(%1())").arg(routine));
            }
        }
        const ResultSet triggers = heldSession(session).query(
            QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                           "TRIGGER_SCHEMA = %1 ORDER BY 1")
                .arg(quoteLiteral(session, database)));
        for (const Row &name : triggers.rows) {
            const Row create = heldSession(session)
                                   .query(QStringLiteral("SHOW CREATE TRIGGER %1.%2")
                                              .arg(quoted, quoteIdentifier(name.at(0).toString())))
                                   .rows.first();
            found << QStringLiteral("TRIGGER %1: %2 [%3 %4]")
                         .arg(name.at(0).toString(), create.at(2).toString().toUtf8().toHex(),
                             create.at(3).toString(), create.at(4).toString());
        }
        const ResultSet views
            = heldSession(session).query(QStringLiteral(
                "SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = %1 "
                "ORDER BY 1")
                                             .arg(quoteLiteral(session, database)));
        for (const Row &name : views.rows) {
            const QString view = quoted + u'.' + quoteIdentifier(name.at(0).toString());
            const Row create = heldSession(session)
                                   .query(QStringLiteral("SHOW CREATE VIEW %1").arg(view))
                                   .rows.first();
            found << QStringLiteral("VIEW %1: %2 [%3 %4]")
                         .arg(name.at(0).toString(),
                             create.at(1)
                                 .toString()
                                 .replace(database, QStringLiteral("db"))
                                 .toUtf8()
                                 .toHex(),
                             create.at(2).toString(), create.at(3).toString());
            found << scalar(session, QStringLiteral("SELECT HEX(word) FROM %1").arg(view));
        }
        // The procedure's row passes the trigger: both bodies at work.
        heldSession(session).executeDirect(QStringLiteral("CALL %1.remember()").arg(quoted));
        found << scalar(session,
            QStringLiteral("SELECT GROUP_CONCAT(HEX(w) ORDER BY w) FROM %1.words").arg(quoted));
    } catch (const SqlError &error) {
        found << error.message();
    }
    return found;
}

void recreateDatabase(Connection &admin, const QString &name)
{
    heldSession(admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    heldSession(admin).executeDirect(QStringLiteral("CREATE DATABASE ") + name
        + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"));
}

} // namespace

void TestScriptWorker::dumpOfObjectsMadeByOtherClientsReloadsThroughTheWindow_data()
{
    QTest::addColumn<bool>("ours"); // our dump, else mariadb-dump's

    QTest::newRow("our dump") << true;
    QTest::newRow("mariadb-dump") << false;
}

// Objects made by latin1, cp1251 and sjis clients, dumped and loaded back through the window's F9,
// come back as the mariadb client loads the same dump: same definitions, same values.
void TestScriptWorker::dumpOfObjectsMadeByOtherClientsReloadsThroughTheWindow()
{
    QFETCH(bool, ours);
    const QString source = QStringLiteral("vexa_worker_made");
    const QString byClient = QStringLiteral("vexa_worker_client");
    const QString byWindow = QStringLiteral("vexa_worker_window");
    for (const QString &name : { source, byClient, byWindow })
        recreateDatabase(*m_admin, name);
    const auto dropAll = qScopeGuard([this, source, byClient, byWindow] {
        for (const QString &name : { source, byClient, byWindow })
            heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    });

    QTemporaryDir folder;
    const auto load = [&folder, &source](const char *charset, const QByteArray &script) {
        const QString path = folder.filePath(QString::fromLatin1(charset) + QStringLiteral(".sql"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(script);
        out.close();
        QCOMPARE(TestServer::loadWithClient(source, path,
                     { QStringLiteral("--default-character-set=") + QLatin1String(charset) }),
            QString());
    };
    load("latin1",
        "CREATE TABLE words (w VARCHAR(20)) CHARACTER SET latin1;\n"
        "INSERT INTO words VALUES ('caf\xe9');\n"
        "CREATE FUNCTION greeting() RETURNS VARCHAR(20) DETERMINISTIC RETURN 'Gr\xfc\xdf"
        "e';\n"
        "CREATE VIEW latin1_view AS SELECT 'd\xe9j\xe0' AS word;\n"
        "CREATE TRIGGER words_mark BEFORE INSERT ON words FOR EACH ROW "
        "SET NEW.w = CONCAT(NEW.w, ' \xa7');\n"
        "DELIMITER ;;\n"
        "CREATE PROCEDURE remember() BEGIN INSERT INTO words VALUES ('\xe0 bient\xf4t'); END;;\n"
        "DELIMITER ;\n");
    load("cp1251",
        "CREATE FUNCTION privet() RETURNS VARCHAR(20) DETERMINISTIC "
        "RETURN '\xcf\xf0\xe8\xe2\xe5\xf2';\n"
        "CREATE VIEW cp1251_view AS SELECT '\xec\xe8\xf0' AS word;\n");
    // Shift JIS: a character whose second byte is no ASCII character, and one whose second
    // byte reads as a backslash (83 5C, ソ), which a dump writes between its own switches of
    // the client's set.
    load("sjis",
        "CREATE FUNCTION konnichiwa() RETURNS VARCHAR(20) DETERMINISTIC "
        "RETURN '\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd';\n"
        "CREATE VIEW sjis_view AS SELECT '\x83\x5c' AS word;\n");
    // A routine made under ANSI_QUOTES: its dump writes its names in double quotes after its
    // own switch of the mode, a backslash in them no escape.
    load("utf8mb4",
        "SET sql_mode = 'ANSI_QUOTES';\n"
        "DELIMITER ;;\n"
        "CREATE PROCEDURE \"quoted\\\"() BEGIN SELECT 'it''s' AS \"x\\\"; END;;\n"
        "DELIMITER ;\n");
    if (QTest::currentTestFailed())
        return;

    const QString dumpFile = folder.filePath(QStringLiteral("dump.sql"));
    if (ours) {
        auto session = TestServer::connect(source);
        QFile out(dumpFile);
        QVERIFY(out.open(QIODevice::WriteOnly));
        HeldSession dumpSession(*session);
        DumpWriter writer(dumpSession, source, out);
        writer.write();
    } else {
        QProcess dumper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), TestServer::password());
        dumper.setProcessEnvironment(environment);
        dumper.setStandardOutputFile(dumpFile);
        dumper.start(QStringLiteral("mariadb-dump"),
            { QStringLiteral("--no-defaults"), QStringLiteral("--host=") + TestServer::host(),
                QStringLiteral("--port=") + QString::number(TestServer::port()),
                QStringLiteral("--user=") + TestServer::user(), QStringLiteral("--routines"),
                source });
        QVERIFY(dumper.waitForFinished(60000));
        QCOMPARE(dumper.exitCode(), 0);
    }

    QCOMPARE(TestServer::loadWithClient(byClient, dumpFile), QString());
    Conexao = TestServer::connect(byWindow);
    ProcessadorScript->setConnection(Conexao.get());
    QCOMPARE(runFileThroughTheWindow(dumpFile), successSummary);

    const QStringList made = encodedObjects(*m_admin, source);
    QCOMPARE(encodedObjects(*m_admin, byClient), made);
    QCOMPARE(encodedObjects(*m_admin, byWindow), made);
}

void TestScriptWorker::preparationFailureLandsInTheMessages()
{
    TfScriptSQL::showFromMainWindow(nullptr);
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QVERIFY(window);
    TfScriptSQLPanel *panel = window->currentPanel();
    panel->SynMemo1->setText(QStringLiteral("INSERT INTO worker_marker VALUES (1);"));
    QVERIFY(!panel->resultAreaVisible());

    // The session is gone and no new one can be opened: renewing it before the run, the first
    // thing that talks to the server, is what fails. No dialog opens (none is answered here).
    const QString session = scalar(*Conexao, QStringLiteral("SELECT CONNECTION_ID()"));
    const QString password = Conexao->password();
    Conexao->setPassword(QStringLiteral("not the password"));
    heldSession(*m_admin).executeDirect(QStringLiteral("KILL ") + session);
    window->btedExecutarScript->click();
    Conexao->setPassword(password);

    QVERIFY(!fThreadExecScripts);
    const QString messages = panel->mMensagens->toPlainText();
    QVERIFY2(messages.startsWith(QStringLiteral("SQL Error: ")), qPrintable(messages));
    QCOMPARE(panel->mMensagens->palette().color(QPalette::Text), QColor(Qt::red));
    QVERIFY(panel->resultAreaVisible());
    QVERIFY(window->btedPainelInferior->isChecked());
    QCOMPARE(panel->PageControl1->currentWidget(), panel->TabSheet2);
    QVERIFY(Conexao->autoCommit());
    QCOMPARE(scalar(*m_admin, QStringLiteral("SELECT COUNT(*) FROM worker_marker")),
        QStringLiteral("0"));
}

// CREATE DATABASE refuses to run inside a transaction block: the run takes it out of the one
// the connection keeps open, and the statements after it still run.
void TestScriptWorker::postgresCreatesADatabase()
{
    const QString created = QStringLiteral("vexa_worker_created");
    const auto server = PostgresTestServer::connect();
    const auto dropCreated = [&server, &created] {
        heldSession(*server).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + created);
    };
    dropCreated();
    const auto dropAfterwards = qScopeGuard(dropCreated);
    const QString exists
        = QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = '") + created + u'\'';

    const Outcome outcome = runScript(
        QStringLiteral("CREATE DATABASE ") + created + QStringLiteral(";\nSELECT 1;\n"));
    QVERIFY(outcome.ended);
    QVERIFY2(!outcome.errorState, qPrintable(outcome.memo));
    QCOMPARE(outcome.label, textOf("dtred_13"));
    // The run's own window, and no box.
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, DialogSeamTesting::Kind::ModalDialog);
    QCOMPARE(scalar(*server, exists), QStringLiteral("1"));
    QVERIFY(Conexao->autoCommit());
}

// A transaction a page opened before F9 belongs to the user: the run neither commits it (by
// switching auto-commit on, say) nor ends it otherwise; the script's own COMMIT or ROLLBACK
// ends it as it says. A second session and the general log tell.
void TestScriptWorker::transactionOpenBeforeTheRunIsTheScripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("seen"); // worker_items' a for a second session afterwards
    QTest::addColumn<bool>("stillOpen"); // the page's transaction is open after the run

    QTest::newRow("rollback") << QStringLiteral("ROLLBACK;\n") << QStringLiteral("1") << false;
    QTest::newRow("commit") << QStringLiteral("COMMIT;\n") << QStringLiteral("2") << false;
    QTest::newRow("statements inside it")
        << QStringLiteral("UPDATE worker_items SET a = a + 10 WHERE id = 1;\nSELECT 1;\n")
        << QStringLiteral("1") << true;
    QTest::newRow("failing statement") << QStringLiteral("INSERT INTO worker_missing VALUES (1);\n")
                                       << QStringLiteral("1") << true;
}

void TestScriptWorker::transactionOpenBeforeTheRunIsTheScripts()
{
    QFETCH(QString, script);
    QFETCH(QString, seen);
    QFETCH(bool, stillOpen);

    heldSession(*m_admin).executeDirect(
        QStringLiteral("CREATE TABLE worker_items (id INT PRIMARY KEY, a INT) ENGINE=InnoDB"));
    heldSession(*m_admin).executeDirect(QStringLiteral("INSERT INTO worker_items VALUES (1, 1)"));
    TfScriptSQL::showFromMainWindow(nullptr);
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QVERIFY(window);
    const GeneralLog log;
    heldSession(*Conexao).executeDirect(QStringLiteral("START TRANSACTION"));
    heldSession(*Conexao).executeDirect(
        QStringLiteral("UPDATE worker_items SET a = 2 WHERE id = 1"));
    QVERIFY(sessionInTransaction(*Conexao));

    window->currentPanel()->SynMemo1->setText(script);
    DialogSeamTesting::queueExec([](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(form.BitBtn1->text() == textOf("dtred_3"), 20000);
        form.BitBtn1->click();
    });
    window->btedExecutarScriptClick();

    QCOMPARE(sessionInTransaction(*Conexao), stillOpen);
    QCOMPARE(scalar(*m_admin, QStringLiteral("SELECT a FROM worker_items WHERE id = 1")), seen);
    const QStringList sent = log.queries(sessionId(*Conexao));
    for (const QString &statement : sent)
        QVERIFY2(!statement.contains(u"autocommit", Qt::CaseInsensitive), qPrintable(statement));
    if (stillOpen) {
        // Still the page's to end: its ROLLBACK undoes what the run did inside it too.
        heldSession(*Conexao).executeDirect(QStringLiteral("ROLLBACK"));
        QCOMPARE(scalar(*Conexao, QStringLiteral("SELECT a FROM worker_items WHERE id = 1")),
            QStringLiteral("1"));
    }
    checkAutoCommitOn();
}

// The server ends the run's session (KILL from a second client) while a statement runs: the run
// stops there, nothing after it reaches the server on any session, and the summary says whose
// work stays and whose went with the transaction.
void TestScriptWorker::lostSessionStopsTheRun_data()
{
    QTest::addColumn<QString>("before"); // sent on the session before the run
    QTest::addColumn<QString>("script"); // %1: the other database
    QTest::addColumn<QStringList>("lines"); // the summary's text after its box
    QTest::addColumn<QString>("lostLine");

    const QString fresh = QStringLiteral("The next statement opens a new session, on the "
                                         "database the main window shows; the script's "
                                         "database, settings and temporary tables are not "
                                         "there.");
    QTest::newRow("transaction opened by the script")
        << QString()
        << QStringLiteral("USE %1;\nSTART TRANSACTION;\nINSERT INTO worker_items VALUES (10);\n"
                          "SELECT SLEEP(30);\nINSERT INTO worker_items VALUES (11);\n"
                          "CREATE TABLE worker_after_kill (id INT);\nCOMMIT;\n")
        << QStringList { QStringLiteral("No statement of the script left work that stays."),
               QStringLiteral("The transaction open since statement 2 was never committed: the "
                              "server undid its work when the session ended."),
               QStringLiteral("Statements whose work was undone with it: 2-3."), fresh }
        << QStringLiteral("Connection to the server lost at statement 4 of 7: it did not "
                          "complete, and no statement after it was sent");
    QTest::newRow("no transaction")
        << QString()
        << QStringLiteral("USE %1;\nINSERT INTO worker_items VALUES (10);\n"
                          "INSERT INTO worker_missing VALUES (1);\nSELECT SLEEP(30);\n"
                          "CREATE TABLE worker_after_kill (id INT);\n")
        << QStringList { QStringLiteral("Statements whose work stays: 2."), fresh }
        << QStringLiteral("Connection to the server lost at statement 4 of 5: it did not "
                          "complete, and no statement after it was sent");
    // What lives only in the session (the database chosen, a setting, a temporary table, a
    // read) went with it: none of it is work that stays.
    QTest::newRow("only the session's own")
        << QString()
        << QStringLiteral("USE %1;\nSET @marker = 1;\nSET SESSION sql_mode = 'ANSI_QUOTES';\n"
                          "CREATE TEMPORARY TABLE worker_scratch (id INT);\nSELECT 1;\n"
                          "SELECT SLEEP(30);\nCREATE TABLE worker_after_kill (id INT);\n")
        << QStringList { QStringLiteral("No statement of the script left work that stays."), fresh }
        << QStringLiteral("Connection to the server lost at statement 6 of 7: it did not "
                          "complete, and no statement after it was sent");
    QTest::newRow("transaction open before the run")
        << QStringLiteral("START TRANSACTION")
        << QStringLiteral("INSERT INTO %1.worker_items VALUES (10);\nSELECT SLEEP(30);\n"
                          "CREATE TABLE worker_after_kill (id INT);\n")
        << QStringList { QStringLiteral("No statement of the script left work that stays."),
               QStringLiteral("The transaction open before the run was never committed: the "
                              "server undid its work when the session ended."),
               QStringLiteral("Statements whose work was undone with it: 1."), fresh }
        << QStringLiteral("Connection to the server lost at statement 2 of 3: it did not "
                          "complete, and no statement after it was sent");
}

void TestScriptWorker::lostSessionStopsTheRun()
{
    QFETCH(QString, before);
    QFETCH(QString, script);
    QFETCH(QStringList, lines);
    QFETCH(QString, lostLine);

    const QString other = QStringLiteral("vexa_worker_other");
    heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + other);
    heldSession(*m_admin).executeDirect(QStringLiteral("CREATE DATABASE ") + other);
    const auto dropOther = qScopeGuard([&] {
        heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + other);
    });
    heldSession(*m_admin).executeDirect(
        QStringLiteral("CREATE TABLE %1.worker_items (id INT) ENGINE=InnoDB").arg(other));
    heldSession(*m_admin).executeDirect(QStringLiteral("DROP TABLE IF EXISTS worker_after_kill"));
    if (!before.isEmpty())
        heldSession(*Conexao).executeDirect(before);

    const GeneralLog log;
    const qint64 session = sessionId(*Conexao);
    const Outcome outcome = runAndActWhile(script.arg(other), QStringLiteral("SELECT SLEEP"),
        [&](TfThreadExecScripts &) { QVERIFY(killSession(*m_admin, session)); });
    QVERIFY(outcome.ended);

    // Nothing after the lost statement reached the server, on any session.
    QVERIFY(
        log.sessionsThatSent(QStringLiteral("CREATE TABLE worker_after_kill (id INT)")).isEmpty());
    for (const QString &database : { other, TestServer::database() })
        QCOMPARE(scalar(*m_admin,
                     QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                    "TABLE_SCHEMA = %1 AND TABLE_NAME = 'worker_after_kill'")
                         .arg(quoteLiteral(database))),
            QStringLiteral("0"));
    const bool kept = lines.first().endsWith(u"stays: 2.");
    QCOMPARE(scalar(*m_admin, QStringLiteral("SELECT COUNT(*) FROM %1.worker_items").arg(other)),
        kept ? QStringLiteral("1") : QStringLiteral("0"));
    QVERIFY(Conexao->isLost());

    // The run ended as a failed run: red, "failed", and the summary says what happened.
    QVERIFY(outcome.errorState);
    QCOMPARE(outcome.label, textOf("dtred_14"));
    QString expected = scriptSummary(u' ' + lostLine + u' ');
    for (const QString &line : std::as_const(lines))
        expected += QStringLiteral("/* ") + line + QStringLiteral(" */\r\n");
    QVERIFY2(outcome.memo.endsWith(expected), qPrintable(outcome.memo));
    const qsizetype lostAt = lostLine.section(u' ', 7, 7).toLongLong();
    QVERIFY2(outcome.memo.contains(
                 QStringLiteral("/* Statement # %1 */\r\nSELECT SLEEP(30)\r\n").arg(lostAt)),
        qPrintable(outcome.memo));

    // The next statement renews the session, on the main window's database.
    QCOMPARE(scalar(*Conexao, QStringLiteral("SELECT DATABASE()")), TestServer::database());
}

// An edit script the program wrote keeps the session's settings, sets the object's and puts the
// session's back at its end. However the run ends short of that end, the session gets its own
// settings back; a script's own SET, without the program's save, stays.
void TestScriptWorker::editScriptPutsTheSessionSettingsBack_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("cancel"); // cancelled during its SELECT SLEEP
    QTest::addColumn<QString>("mode"); // the session's sql_mode afterwards; empty: as before

    const ObjectModes modes { QStringLiteral("NO_BACKSLASH_ESCAPES,PIPES_AS_CONCAT"),
        QStringLiteral("latin1"), QStringLiteral("latin1_swedish_ci"), true };
    const auto edit = [&modes](const QString &body) {
        return withObjectModes(
            objectEditScript(SchemaObject::Routine,
                QStringLiteral("CREATE FUNCTION `worker_fn`() RETURNS varchar(20) RETURN ") + body,
                QStringLiteral("worker_fn"), TestServer::database(), true,
                QStringLiteral("FUNCTION")),
            modes);
    };
    QTest::newRow("edited unchanged") << edit(QStringLiteral("'a\\' || 'b'")) << false << QString();
    QTest::newRow("quote left open swallows the rest")
        << edit(QStringLiteral("'never closed")) << false << QString();
    QTest::newRow("refused by the server")
        << edit(QStringLiteral("no_such_column")) << false << QString();
    QTest::newRow("cancelled before the restore") << QStringLiteral("DELIMITER $$\r\n")
            + sessionModesSaveStatement() + QStringLiteral(" $$\r\n") + objectModesStatement(modes)
            + QStringLiteral(" $$\r\nSELECT SLEEP(60) $$\r\n") + sessionModesRestoreStatement()
            + QStringLiteral(" $$\r\nDELIMITER ;") << true
                                                  << QString();
    QTest::newRow("the script's own mode stays")
        << QStringLiteral("SET SESSION sql_mode = 'ANSI_QUOTES';\nSELECT 'not closed;\n") << false
        << QStringLiteral("ANSI_QUOTES");
}

void TestScriptWorker::editScriptPutsTheSessionSettingsBack()
{
    QFETCH(QString, script);
    QFETCH(bool, cancel);
    QFETCH(QString, mode);

    heldSession(*m_admin).executeDirect(QStringLiteral("DROP FUNCTION IF EXISTS worker_fn"));
    const QString settings = QStringLiteral(
        "SELECT CONCAT_WS('|', @@SESSION.sql_mode, @@SESSION.character_set_client, "
        "@@SESSION.collation_connection)");
    const QString before = scalar(*Conexao, settings);
    QVERIFY(!before.contains(u"PIPES_AS_CONCAT"));
    QVERIFY(!before.contains(u"latin1"));

    if (cancel) {
        const Outcome outcome
            = runAndActWhile(script, QStringLiteral("SELECT SLEEP"), [](TfThreadExecScripts &form) {
                  queueButton(QMessageBox::Ok);
                  form.BitBtn1->click();
              });
        QVERIFY(outcome.errorState);
    } else {
        QVERIFY(runScript(script).ended);
    }
    QString expected = before;
    if (!mode.isEmpty())
        expected = mode + before.mid(before.indexOf(u'|'));
    QCOMPARE(scalar(*Conexao, settings), expected);
    checkAutoCommitOn();
    heldSession(*m_admin).executeDirect(QStringLiteral("DROP FUNCTION IF EXISTS worker_fn"));
}

// The run keeps to what it was handed when it began: the program's shared connection, its
// script processor, its engine and its language pointed elsewhere while the run is under way
// change nothing of what the run sends, on which session, or what its report says.
void TestScriptWorker::runKeepsToTheInputsItWasHanded()
{
    // The run's first statement waits for a lock this test holds: the globals change while the
    // run is under way, and it goes on once the lock is let go.
    const QString lock = QStringLiteral("'worker_inputs'");
    QCOMPARE(
        scalar(*m_admin, QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(lock)), QStringLiteral("1"));
    const QStringList statements { QStringLiteral("SELECT GET_LOCK(%1, 60)").arg(lock),
        QStringLiteral("INSERT INTO worker_marker VALUES (1)"), QStringLiteral("COMMIT"),
        QStringLiteral("INSERT INTO worker_marker VALUES (2)"),
        QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(lock) };
    const qint64 session = sessionId(*Conexao);
    const QString waiting
        = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 AND "
                         "INFO LIKE 'SELECT GET_LOCK%'")
              .arg(session);

    // What the globals held when the run began, while they point elsewhere.
    std::unique_ptr<Connection> connection;
    std::unique_ptr<ScriptProcessor> processor;
    std::unique_ptr<LanguageTexts> texts;
    const auto putBack = [&] {
        if (connection)
            Conexao = std::move(connection);
        if (processor)
            ProcessadorScript = std::move(processor);
        if (texts)
            Traducoes = std::move(texts);
        TipoBanco = QStringLiteral("mysql");
    };
    const auto putBackAtEnd = qScopeGuard([&] {
        putBack();
        scalar(*m_admin, QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(lock));
    });

    const GeneralLog log;
    Outcome outcome;
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(scalar(*m_admin, waiting), QStringLiteral("1"), 20000);
        connection = std::exchange(Conexao, std::make_unique<Connection>());
        Conexao->setAutoCommit(false);
        processor = std::exchange(ProcessadorScript, std::make_unique<ScriptProcessor>());
        texts = std::exchange(Traducoes, std::make_unique<LanguageTexts>());
        QVERIFY(Traducoes->loadFromFile(
            sourceTreeFile(QStringLiteral("resources/linguagens/portugues_brasil.dat"))));
        // An engine whose sessions are renewed after a COMMIT and after a script.
        TipoBanco = QStringLiteral("firebird");
        scalar(*m_admin, QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(lock));
        QTRY_VERIFY_WITH_TIMEOUT(form.ThreadScript && form.ThreadScript->isFinished(), 20000);
        outcome = readDialog(form);
        outcome.ended = true;
        // The dialog closes on what it was handed too.
        form.BitBtn1->click();
        QVERIFY(!form.isVisible());
        // Nothing of the run touched what the globals pointed at meanwhile.
        QVERIFY(!Conexao->autoCommit());
        QVERIFY(!Conexao->isOpen());
        QVERIFY(ProcessadorScript->connection() == nullptr);
        putBack();
    });
    Conexao->setAutoCommit(false);
    ProcessadorScript->setParamCheck(false);
    ProcessadorScript->clear();
    ProcessadorScript->setScript(statements.join(QStringLiteral(";\n")) + u';');
    TfThreadExecScripts::executeModal(nullptr, *Conexao, *ProcessadorScript);

    QVERIFY(outcome.ended);
    QCOMPARE(outcome.memo, successSummary);
    QVERIFY(!outcome.errorState);
    // Every statement went on the session the run began on, one after the other.
    const QStringList sent = log.queries(session);
    const qsizetype first = sent.indexOf(statements.first());
    QVERIFY2(first >= 0, qPrintable(sent.join(u'\n')));
    QCOMPARE(sent.mid(first, statements.size()), statements);
    QCOMPARE(
        scalar(*m_admin, QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM worker_marker")),
        QStringLiteral("1,2"));
    QCOMPARE(sessionId(*Conexao), session);
    checkAutoCommitOn();
}

// Told to end, every event loop's exec() returns at once. The dialog's cancel still waits for the
// worker's end while answering its calls to this thread, or the two would wait on each other.
void TestScriptWorker::cancelAfterTheProgramWasToldToEndLetsTheWorkerFinish()
{
    const quint64 session = serverSessionId(*Conexao);
    QVERIFY(session != 0);
    const QString runningCount
        = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 AND "
                         "INFO LIKE 'SELECT SLEEP%'")
              .arg(session);
    bool workerEnded = false;
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(scalar(*m_admin, runningCount), QStringLiteral("1"), 20000);
        QCoreApplication::exit(0);
        queueButton(QMessageBox::Ok);
        form.BitBtn1->click();
        workerEnded = !form.ThreadScript || form.ThreadScript->isFinished();
    });
    Conexao->setAutoCommit(false);
    ProcessadorScript->setParamCheck(false);
    ProcessadorScript->clear();
    ProcessadorScript->setScript(QStringLiteral("SELECT SLEEP(30);\nSELECT 2;\n"));
    TfThreadExecScripts::executeModal(nullptr, *Conexao, *ProcessadorScript);

    QVERIFY(workerEnded);
    QVERIFY(!Conexao->inUse());
    QTRY_COMPARE_WITH_TIMEOUT(scalar(*m_admin, runningCount), QStringLiteral("0"), 5000);
}

QTEST_MAIN(TestScriptWorker)
#include "tst_script_worker.moc"
