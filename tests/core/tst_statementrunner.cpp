#include "core/uDBUtils.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SessionControl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextLookup.h"

#include "support/MainThreadCalls.h"
#include "support/ServerSessions.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
// Queued (asynchronous) delivery of window-system input is only reachable through Qt's
// platform interface: its test helpers deliver at once, which a wait could not hold back.
#include <qpa/qwindowsysteminterface.h>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <utility>

class TstStatementRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void wrapperScriptPerEngine_data();
    void wrapperScriptPerEngine();
    void runsInsideTransaction_data();
    void runsInsideTransaction();
    void userTransactionEndsOnlyWhenTheUserAgrees_data();
    void userTransactionEndsOnlyWhenTheUserAgrees();
    void workerRunWaitsAndRefusesUserInput();
    void failureWithoutConnectionIsReported();
    void sessionHeldElsewhereRunsNothing();
    void sqliteRunsAsOneTransaction_data();
    void sqliteRunsAsOneTransaction();
    void theSessionKeepsTheSettingsTheUserGaveIt_data();
    void theSessionKeepsTheSettingsTheUserGaveIt();
    void runKeepsToTheSessionItWasHanded();

private:
    QStringList tableRows() const;
    void checkDefaultTransactionSettings() const;

    std::unique_ptr<Connection> m_observer; // a second session, sees only committed rows
    // What reached the server from the main thread without a wait: nothing may.
    MainThreadCalls m_mainThreadCalls;
};

void TstStatementRunner::initTestCase()
{
    REQUIRE_TEST_SERVER();
    // Boxes read as "key|arguments" so the tests can tell which box was shown.
    setTextLookup([](QStringView key) { return key.toString() + QStringLiteral("|%1|%2"); });
    Conexao = TestServer::connect();
    Conexao->setIsolation(Connection::Isolation::ReadCommitted);
    ProcessadorScript = std::make_unique<ScriptProcessor>(Conexao.get());
    TipoBanco = QStringLiteral("mysql");
    m_observer = TestServer::connect();
    heldSession(*m_observer).executeDirect(QStringLiteral("DROP TABLE IF EXISTS runner_rows"));
    heldSession(*m_observer)
        .executeDirect(QStringLiteral("CREATE TABLE runner_rows (id INT AUTO_INCREMENT "
                                      "PRIMARY KEY, v VARCHAR(40)) ENGINE=InnoDB"));
}

void TstStatementRunner::cleanupTestCase()
{
    if (m_observer) {
        heldSession(*m_observer).executeDirect(QStringLiteral("DROP TABLE IF EXISTS runner_rows"));
        heldSession(*m_observer)
            .executeDirect(QStringLiteral("DROP PROCEDURE IF EXISTS runner_fill"));
    }
    ProcessadorScript.reset();
    Conexao.reset();
    setTextLookup({});
}

void TstStatementRunner::init()
{
    DialogSeamTesting::setEnabled(true);
    DialogSeamTesting::reset();
    if (m_observer) {
        heldSession(*m_observer).executeDirect(QStringLiteral("TRUNCATE TABLE runner_rows"));
        heldSession(*m_observer)
            .executeDirect(QStringLiteral("DROP PROCEDURE IF EXISTS runner_fill"));
    }
    m_mainThreadCalls.mark();
}

void TstStatementRunner::cleanup()
{
    const quint64 slipped = m_mainThreadCalls.since();
    DialogSeamTesting::setEnabled(false);
    TipoBanco = QStringLiteral("mysql");
    // A test that failed inside a transaction of its own must not leave its locks to the next.
    if (Conexao && Conexao->isConnected() && sessionInTransaction(*Conexao))
        sessionExecute(QStringLiteral("ROLLBACK"));
    if (!Conexao) {
        Conexao = TestServer::connect();
        Conexao->setIsolation(Connection::Isolation::ReadCommitted);
    }
    QCOMPARE(slipped, quint64(0));
}

QStringList TstStatementRunner::tableRows() const
{
    QStringList rows;
    const auto result
        = heldSession(*m_observer).query(QStringLiteral("SELECT v FROM runner_rows ORDER BY id"));
    for (const auto &row : result.rows)
        rows << row.at(0).toString();
    return rows;
}

// Asked of the server itself: the Connection's own idea of its settings could be stale.
void TstStatementRunner::checkDefaultTransactionSettings() const
{
    const auto result = sessionQuery(QStringLiteral("SELECT @@autocommit, @@tx_isolation"));
    QCOMPARE(result.rows.at(0).at(0).toLongLong(), 1);
    QCOMPARE(result.rows.at(0).at(1).toString(), "READ-COMMITTED");
    QVERIFY(Conexao->autoCommit());
    QCOMPARE(Conexao->isolation(), Connection::Isolation::ReadCommitted);
}

void TstStatementRunner::wrapperScriptPerEngine_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("autoCommitAfter");
    QTest::addColumn<QStringList>("lines");

    const QString text = QStringLiteral("UPDATE t SET a = 1");
    QTest::newRow("mysql") << "mysql" << true
                           << QStringList { "SET AUTOCOMMIT=OFF;", "START TRANSACTION;", text,
                                  "; COMMIT;", "SET AUTOCOMMIT=ON;" };
    // The session had auto-commit off before the run: it ends as it was.
    QTest::newRow("mysql, auto-commit off before")
        << "mysql" << false
        << QStringList { "SET AUTOCOMMIT=OFF;", "START TRANSACTION;", text, "; COMMIT;",
               "SET AUTOCOMMIT=OFF;" };
    QTest::newRow("postgresql") << "postgresql" << true
                                << QStringList { "BEGIN;", text, "; COMMIT;" };
    QTest::newRow("firebird") << "firebird" << true << QStringList { text, "; COMMIT;" };
    QTest::newRow("sqlite") << "sqlite" << true
                            << QStringList { "BEGIN TRANSACTION;", text, "; COMMIT;" };
    QTest::newRow("unknown family sends nothing") << "oracle" << true << QStringList {};
}

void TstStatementRunner::wrapperScriptPerEngine()
{
    QFETCH(QString, family);
    QFETCH(bool, autoCommitAfter);
    QFETCH(QStringList, lines);
    QCOMPARE(
        TSQLThread::wrapperLines(QStringLiteral("UPDATE t SET a = 1"), family, autoCommitAfter),
        lines);
}

void TstStatementRunner::runsInsideTransaction_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<QString>("errorPart"); // in the error box when the run fails

    QTest::newRow("last statement without semicolon")
        << "INSERT INTO runner_rows (v) VALUES ('a');\n"
           "INSERT INTO runner_rows (v) VALUES ('b')"
        << true << QStringList { "a", "b" } << "";
    QTest::newRow("DELIMITER block, then DELIMITER ;")
        << "DELIMITER $$\n"
           "CREATE PROCEDURE runner_fill() BEGIN\n"
           "  INSERT INTO runner_rows (v) VALUES ('p1');\n"
           "  INSERT INTO runner_rows (v) VALUES ('p2');\n"
           "END$$\n"
           "CALL runner_fill()$$\n"
           "DELIMITER ;"
        << true << QStringList { "p1", "p2" } << "";
    QTest::newRow("second of three fails, first rolled back")
        << "INSERT INTO runner_rows (v) VALUES ('one');\n"
           "INSERT INTO runner_missing (v) VALUES ('two');\n"
           "INSERT INTO runner_rows (v) VALUES ('three');"
        << false << QStringList {} << "SQL Error: Table";
    QTest::newRow("parameter marks sent as typed")
        << "INSERT INTO runner_rows (v) VALUES (':name'), ('?'), (CONCAT('a', "
           "'?', ':b'));"
        << true << QStringList { ":name", "?", "a?:b" } << "";
    QTest::newRow("syntax error") << "INSERT INTO runner_rows VALUES (" << false << QStringList {}
                                  << "SQL Error: You have an error in your SQL syntax";
}

void TstStatementRunner::runsInsideTransaction()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, text);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, rowsAfter);
    QFETCH(QString, errorPart);

    if (!succeeds)
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    QCOMPARE(ExecutaSQLThread(text, false), succeeds);
    QVERIFY(!statementRunInProgress());

    const auto shown = DialogSeamTesting::shown();
    if (succeeds) {
        QCOMPARE(shown.size(), 0);
    } else {
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().onGuiThread, "the box belongs to the UI thread");
        QCOMPARE(shown.first().caption, "erro|%1|%2");
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        QVERIFY2(shown.first().text.startsWith("nao_possivel_acao_sql|\r\n\r\n|\r\n" + errorPart),
            qPrintable(shown.first().text));
    }
    QCOMPARE(tableRows(), rowsAfter);
    checkDefaultTransactionSettings();
}

// A transaction the user opened on the session (a script page's START TRANSACTION) would be
// committed by the wrapper's own START TRANSACTION, and table locks the user took (LOCK TABLES)
// released by it: the run asks first, and on No sends nothing at all.
void TstStatementRunner::userTransactionEndsOnlyWhenTheUserAgrees_data()
{
    QTest::addColumn<QStringList>("userStatements");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("agree");

    const QStringList transaction { QStringLiteral("START TRANSACTION"),
        QStringLiteral("INSERT INTO runner_rows (v) VALUES ('user')") };
    const QStringList locks { QStringLiteral("LOCK TABLES runner_rows WRITE") };
    const QString aboutTransaction = QStringLiteral("transacao_usuario_aberta_confirmar");
    const QString aboutLocks = QStringLiteral("transacao_usuario_bloqueios_confirmar");
    QTest::newRow("transaction declined") << transaction << aboutTransaction << false;
    QTest::newRow("transaction agreed") << transaction << aboutTransaction << true;
    QTest::newRow("table locks declined") << locks << aboutLocks << false;
    QTest::newRow("table locks agreed") << locks << aboutLocks << true;
}

void TstStatementRunner::userTransactionEndsOnlyWhenTheUserAgrees()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QStringList, userStatements);
    QFETCH(QString, question);
    QFETCH(bool, agree);
    const GeneralLog log;

    for (const QString &sql : std::as_const(userStatements))
        sessionExecute(sql);
    const bool userTransaction = userStatements.first() == u"START TRANSACTION";
    DialogSeamTesting::queueButton(agree ? QMessageBox::Yes : QMessageBox::No);
    const bool ran
        = ExecutaSQLThread(QStringLiteral("INSERT INTO runner_rows (v) VALUES ('wrapped')"), false);
    QCOMPARE(ran, agree);
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().text.startsWith(question + u'|'), qPrintable(shown.first().text));
    // Enter keeps the user's transaction and locks.
    QCOMPARE(shown.first().defaultButton, QMessageBox::No);

    const QStringList sent = log.queries(serverSessionId(*Conexao));
    if (agree) {
        // Ended with the user's consent, the wrapped statement committed.
        QCOMPARE(tableRows(),
            userTransaction ? QStringList({ "user", "wrapped" }) : QStringList({ "wrapped" }));
        QVERIFY(!sessionInTransaction(*Conexao));
        QVERIFY(!Conexao->holdsTableLocks());
    } else {
        QCOMPARE(sent, userStatements);
        if (userTransaction) {
            QCOMPARE(tableRows(), QStringList());
            QVERIFY(sessionInTransaction(*Conexao));
            sessionExecute(QStringLiteral("ROLLBACK"));
        } else {
            QVERIFY(Conexao->holdsTableLocks());
            sessionExecute(QStringLiteral("UNLOCK TABLES"));
            QCOMPARE(tableRows(), QStringList());
        }
    }
    checkDefaultTransactionSettings();
}

void TstStatementRunner::workerRunWaitsAndRefusesUserInput()
{
    REQUIRE_TEST_SERVER();
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();

    int keysDuringRun = 0;
    bool postedDuringRun = false;
    bool inUseDuringRun = false;
    struct KeyCounter : QObject
    {
        int *count;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress && statementRunInProgress())
                ++*count;
            return false;
        }
    } counter;
    counter.count = &keysDuringRun;
    edit.installEventFilter(&counter);

    // Fires inside the runner's wait: timers still run there, typing is refused.
    QTimer::singleShot(200, &edit, [&] {
        postedDuringRun = statementRunInProgress();
        inUseDuringRun = Conexao->inUse();
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            edit.windowHandle(), QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            edit.windowHandle(), QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
    });

    QVERIFY(
        ExecutaSQLThread("SELECT SLEEP(1);\nINSERT INTO runner_rows (v) VALUES ('after')", false));
    // Returned only once the worker had committed its last statement.
    QCOMPARE(tableRows(), QStringList { "after" });
    QVERIFY(postedDuringRun);
    // The worker held the connection in use while it ran, and only then.
    QVERIFY(inUseDuringRun);
    QVERIFY(!Conexao->inUse());
    QCOMPARE(keysDuringRun, 0);
    QCOMPARE(edit.text(), QString());

    // The key typed during the run was refused, not replayed afterwards: whatever input is
    // still pending reaches the field now, and one typed now is the only one it gets.
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
    QCOMPARE(edit.text(), QString());
    QTest::keyClick(&edit, Qt::Key_Y);
    QCOMPARE(edit.text(), "y");
    checkDefaultTransactionSettings();
}

void TstStatementRunner::failureWithoutConnectionIsReported()
{
    REQUIRE_TEST_SERVER();
    waitForServer(*Conexao, [](Session &session) { session.disconnect(); });
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    QVERIFY(!ExecutaSQLThread("INSERT INTO runner_rows (v) VALUES ('x')", false));
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QVERIFY(DialogSeamTesting::shown().first().text.startsWith("nao_possivel_acao_sql|"));
    waitForServer(*Conexao, [](Session &session) { session.connect(); });
    checkDefaultTransactionSettings();
    QCOMPARE(tableRows(), QStringList {});
}

// Another thread holds the session (a worker's run): the run takes no turn of its own on it,
// sends nothing and says so.
void TstStatementRunner::sessionHeldElsewhereRunsNothing()
{
    REQUIRE_TEST_SERVER();
    qint64 session = 0;
    waitForServer(*Conexao, [&session](Session &held) { session = sessionId(held); });
    const GeneralLog log;
    {
        const WorkerHold worker(*Conexao);
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        QVERIFY(!ExecutaSQLThread("INSERT INTO runner_rows (v) VALUES ('x')", false));
    }
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QVERIFY(DialogSeamTesting::shown().first().text.startsWith("nao_possivel_acao_sql|"));
    QCOMPARE(log.queries(session), QStringList());
    QCOMPARE(tableRows(), QStringList {});
    checkDefaultTransactionSettings();
}

void TstStatementRunner::sqliteRunsAsOneTransaction_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<qlonglong>("rowsAfter");

    QTest::newRow("both statements")
        << "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)" << true << 2LL;
    QTest::newRow("second fails, first rolled back")
        << "INSERT INTO t VALUES (1); INSERT INTO missing VALUES (2)" << false << 0LL;
}

// The wrapper brings its own BEGIN and COMMIT: the run must not have opened a transaction
// of its own before sending them.
void TstStatementRunner::sqliteRunsAsOneTransaction()
{
    QFETCH(QString, text);
    QFETCH(bool, succeeds);
    QFETCH(qlonglong, rowsAfter);

    QTemporaryDir folder;
    auto sqlite = std::make_unique<Connection>();
    sqlite->setProtocol(QStringLiteral("sqlite-3"));
    sqlite->setDatabase(folder.filePath(QStringLiteral("runner.db")));
    heldSession(*sqlite).connect();
    heldSession(*sqlite).executeDirect(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    std::swap(Conexao, sqlite);
    TipoBanco = QStringLiteral("sqlite");
    const auto restore = qScopeGuard([&] { std::swap(Conexao, sqlite); });

    if (!succeeds)
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    // The run, its reconnects included, goes to the file on the waits' worker.
    MainThreadCalls calls;
    calls.mark();
    QCOMPARE(ExecutaSQLThread(text, false), succeeds);
    QCOMPARE(calls.since(), quint64(0));
    QCOMPARE(DialogSeamTesting::shown().size(), succeeds ? 0 : 1);
    QVERIFY(Conexao->autoCommit());
    QCOMPARE(sessionQuery(QStringLiteral("SELECT COUNT(*) FROM t")).rows.at(0).at(0).toLongLong(),
        rowsAfter);
}

// The user switched auto-commit off or set the session's isolation level (F5 on a script page,
// no transaction open yet), then a dialog ran its statement through the runner: the session
// keeps both, whichever way the run ends, so that the user's next INSERT still waits for the
// user's COMMIT. Nothing is asked: nothing of the user's ends.
void TstStatementRunner::theSessionKeepsTheSettingsTheUserGaveIt_data()
{
    QTest::addColumn<QStringList>("userStatements");
    QTest::addColumn<bool>("wholeStatements"); // ExecutaSQLStatements, else ExecutaSQLThread
    QTest::addColumn<bool>("succeeds");

    const QStringList autoCommitOff { QStringLiteral("SET autocommit=0") };
    const QStringList serializable { QStringLiteral(
        "SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE") };
    const QStringList both = autoCommitOff + serializable;
    for (const bool whole : { false, true }) {
        const char *kind = whole ? "statements" : "script";
        QTest::addRow("auto-commit off, %s", kind) << autoCommitOff << whole << true;
        QTest::addRow("serializable, %s", kind) << serializable << whole << true;
        QTest::addRow("both, %s", kind) << both << whole << true;
        QTest::addRow("both, %s that fails", kind) << both << whole << false;
        QTest::addRow("auto-commit off, %s that fails", kind) << autoCommitOff << whole << false;
    }
}

void TstStatementRunner::theSessionKeepsTheSettingsTheUserGaveIt()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QStringList, userStatements);
    QFETCH(bool, wholeStatements);
    QFETCH(bool, succeeds);
    const auto restore = qScopeGuard([] {
        sessionExecute(QStringLiteral("ROLLBACK"));
        sessionExecute(QStringLiteral("SET autocommit=1"));
        sessionExecute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    });
    for (const QString &sql : std::as_const(userStatements))
        sessionExecute(sql);
    const QString before = sessionQuery(QStringLiteral("SELECT CONCAT(@@autocommit, ' ', "
                                                       "@@tx_isolation)"))
                               .rows.at(0)
                               .at(0)
                               .toString();
    qint64 session = 0;
    waitForServer(*Conexao, [&session](Session &held) { session = sessionId(held); });
    const GeneralLog log;

    const QString insert = succeeds ? QStringLiteral("INSERT INTO runner_rows (v) VALUES ('run')")
                                    : QStringLiteral("INSERT INTO runner_missing (v) VALUES (1)");
    if (!succeeds)
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    QCOMPARE(
        wholeStatements ? ExecutaSQLStatements({ insert }, false) : ExecutaSQLThread(insert, false),
        succeeds);
    QCOMPARE(DialogSeamTesting::shown().size(), succeeds ? 0 : 1);

    QCOMPARE(serverSessionId(*Conexao), quint64(session));
    QCOMPARE(sessionQuery(QStringLiteral("SELECT CONCAT(@@autocommit, ' ', @@tx_isolation)"))
                 .rows.at(0)
                 .at(0)
                 .toString(),
        before);
    for (const QString &sent : log.queries(session)) {
        QVERIFY2(!sent.contains(u"ISOLATION LEVEL", Qt::CaseInsensitive), qPrintable(sent));
        if (userStatements.contains(QStringLiteral("SET autocommit=0")))
            QVERIFY2(!sent.contains(u"AUTOCOMMIT=1", Qt::CaseInsensitive)
                    && !sent.contains(u"AUTOCOMMIT=ON", Qt::CaseInsensitive),
                qPrintable(sent));
    }
    QCOMPARE(tableRows(), succeeds ? QStringList { "run" } : QStringList {});
    // The user's next write: only the user's COMMIT makes it final when auto-commit is off.
    sessionExecute(QStringLiteral("INSERT INTO runner_rows (v) VALUES ('user')"));
    const bool autoCommitOff = userStatements.contains(QStringLiteral("SET autocommit=0"));
    QCOMPARE(tableRows().contains(QStringLiteral("user")), !autoCommitOff);
    // The connection's own settings, which a new session starts with, are the program's.
    QVERIFY(Conexao->autoCommit());
    QCOMPARE(Conexao->isolation(), Connection::Isolation::ReadCommitted);
}

// The run's work keeps to the session its task holds: the program's shared connection pointed
// elsewhere while the run is under way changes nothing of what the run sends or puts back.
void TstStatementRunner::runKeepsToTheSessionItWasHanded()
{
    REQUIRE_TEST_SERVER();
    qint64 session = 0;
    waitForServer(*Conexao, [&session](Session &held) { session = sessionId(held); });
    // The run's first statement waits for a lock the observer holds: the global changes while
    // the run is under way, and the run goes on once the lock is let go.
    const QString lock = QStringLiteral("'runner_inputs'");
    QCOMPARE(heldSession(*m_observer)
                 .query(QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(lock))
                 .rows.at(0)
                 .at(0)
                 .toLongLong(),
        1);
    const QString waiting
        = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 AND "
                         "INFO LIKE 'SELECT GET_LOCK%'")
              .arg(session);
    std::unique_ptr<Connection> original;
    const auto putBack = qScopeGuard([&] {
        if (original)
            Conexao = std::move(original);
        heldSession(*m_observer).executeDirect(QStringLiteral("DO RELEASE_LOCK(%1)").arg(lock));
    });
    // Timers still fire inside the runner's wait.
    QTimer swap;
    connect(&swap, &QTimer::timeout, this, [&] {
        if (heldSession(*m_observer).query(waiting).rows.at(0).at(0).toLongLong() == 0)
            return;
        swap.stop();
        original = std::exchange(Conexao, std::make_unique<Connection>());
        Conexao->setAutoCommit(false);
        heldSession(*m_observer).executeDirect(QStringLiteral("DO RELEASE_LOCK(%1)").arg(lock));
    });
    swap.start(10);
    const GeneralLog log;

    QVERIFY(ExecutaSQLThread(QStringLiteral("SELECT GET_LOCK(%1, 60);\n"
                                            "INSERT INTO runner_rows (v) VALUES ('after')")
                                 .arg(lock),
        false));
    QVERIFY(original);
    // Nothing of the run touched what the global pointed at meanwhile.
    QVERIFY(!Conexao->autoCommit());
    QVERIFY(!Conexao->isOpen());
    Conexao = std::move(original);

    QCOMPARE(tableRows(), QStringList { "after" });
    const QStringList sent = log.queries(session);
    const qsizetype first = sent.indexOf(QStringLiteral("SET AUTOCOMMIT=OFF"));
    QVERIFY2(first >= 0, qPrintable(sent.join(u'\n')));
    // Joined, so that a difference shows the statements themselves.
    const QStringList expected { QStringLiteral("SET AUTOCOMMIT=OFF"),
        QStringLiteral("START TRANSACTION"), QStringLiteral("SELECT GET_LOCK(%1, 60)").arg(lock),
        QStringLiteral("INSERT INTO runner_rows (v) VALUES ('after')"), QStringLiteral("COMMIT"),
        QStringLiteral("SET AUTOCOMMIT=ON"), QStringLiteral("COMMIT") };
    QCOMPARE(sent.mid(first).join(u'\n'), expected.join(u'\n'));
    checkDefaultTransactionSettings();
}

QTEST_MAIN(TstStatementRunner)
#include "tst_statementrunner.moc"
