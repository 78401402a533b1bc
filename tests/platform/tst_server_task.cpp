#include "platform/db/Connection.h"
#include "platform/db/ServerTask.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlError.h"

#include "support/HeldSession.h"
#include "support/ServerSessions.h"
#include "support/TestServer.h"

#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>

Q_DECLARE_METATYPE(ServerTask::Runner)

namespace {

int scalarInt(Connection &connection, const QString &sql)
{
    return heldSession(connection).query(sql).rows.at(0).at(0).toInt();
}

} // namespace

class TestServerTask : public QObject
{
    Q_OBJECT

private slots:
    void init() { REQUIRE_TEST_SERVER(); }

    void cancelStopsTheStatementOnTheServerAndTheRestIsNotSent();
    void progressRunsOnTheUiThreadInOrderBeforeTheEnd();
    void taskThatCannotHoldTheSessionSendsNothing_data();
    void taskThatCannotHoldTheSessionSendsNothing();
    void endingTheSessionUnderATaskIsRefused();
};

// The task's own thread runs a long statement; Cancel, from the UI thread, has it stopped by the
// server from a second session. The statement after it is never sent, the session stays, and
// the report says cancelled rather than failed.
void TestServerTask::cancelStopsTheStatementOnTheServerAndTheRestIsNotSent()
{
    auto session = TestServer::connect();
    auto admin = TestServer::connect();
    const qint64 id = sessionId(*session);
    const GeneralLog log;
    const QString sleeping = QStringLiteral("SELECT SLEEP(60)");
    const QString after = QStringLiteral("SELECT 'sent after the cancel'");
    // SLEEP() gives 1 when the server interrupts it, 0 when it slept its whole time.
    QString slept;
    ServerTask task(*session, [&](ServerTask &self, Session &held) {
        self.statement([&] { slept = held.query(sleeping).rows.at(0).at(0).toString(); });
        self.statement([&] { held.query(after); });
    });
    bool endTold = false;
    ServerTask::Report told;
    task.start(ServerTask::Runner::OwnThread, nullptr, [&](const ServerTask::Report &report) {
        endTold = true;
        told = report;
    });
    const QString running = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                           "WHERE ID = %1 AND INFO = 'SELECT SLEEP(60)'")
                                .arg(id);
    QTRY_COMPARE_WITH_TIMEOUT(scalarInt(*admin, running), 1, 20000);
    QVERIFY(session->inUse());
    QVERIFY(task.cancel());
    const ServerTask::Report &report = task.wait();

    // Stopped by the server: an interrupted SLEEP, or the server's error for a stopped
    // statement, which the report takes for the cancel.
    QVERIFY2(slept.isEmpty() || slept == u"1", qPrintable(slept));
    QCOMPARE(report.outcome, ServerTask::Outcome::Cancelled);
    QVERIFY(!report.failure);
    QVERIFY(endTold);
    QCOMPARE(told.outcome, ServerTask::Outcome::Cancelled);
    QVERIFY(!session->inUse());
    const QStringList sent = log.queries(id);
    QVERIFY2(sent.contains(sleeping), qPrintable(sent.join(u'\n')));
    QVERIFY2(!sent.contains(after), qPrintable(sent.join(u'\n')));
    // KILL QUERY left the session itself alone.
    QCOMPARE(sessionId(*session), id);
}

// The body hands its steps over and goes on: they run on the UI thread, in order, and the end is
// told after the last of them, so that whatever the end shows comes after what they showed.
void TestServerTask::progressRunsOnTheUiThreadInOrderBeforeTheEnd()
{
    auto session = TestServer::connect();
    QThread *const uiThread = QThread::currentThread();
    QList<int> shown;
    bool allOnUiThread = true;
    QList<int> shownAtEnd;
    std::atomic<bool> bodyWentOn = false;
    ServerTask task(*session, [&](ServerTask &self, Session &held) {
        for (int step = 1; step <= 3; ++step) {
            self.progress([&, step] {
                allOnUiThread = allOnUiThread && QThread::currentThread() == uiThread;
                shown.append(step);
            });
            held.query(QStringLiteral("SELECT %1").arg(step));
        }
        bodyWentOn = true;
    });
    task.start(ServerTask::Runner::OwnThread, nullptr,
        [&](const ServerTask::Report &) { shownAtEnd = shown; });
    const ServerTask::Report &report = task.wait();

    QCOMPARE(report.outcome, ServerTask::Outcome::Succeeded);
    QVERIFY(bodyWentOn);
    QVERIFY(allOnUiThread);
    QCOMPARE(shownAtEnd, QList<int>({ 1, 2, 3 }));
}

void TestServerTask::taskThatCannotHoldTheSessionSendsNothing_data()
{
    QTest::addColumn<ServerTask::Runner>("runner");
    QTest::addColumn<bool>("heldByAWait"); // else by another thread

    QTest::newRow("own thread, session held by another thread")
        << ServerTask::Runner::OwnThread << false;
    QTest::newRow("shared worker, session held by another thread")
        << ServerTask::Runner::SharedWorker << false;
    QTest::newRow("own thread, started during a wait on the session")
        << ServerTask::Runner::OwnThread << true;
    // The shared worker holds the session for the wait below: a second task there must not
    // queue behind it.
    QTest::newRow("shared worker, started during a wait on the session")
        << ServerTask::Runner::SharedWorker << true;
}

// Refused at once: the body never runs, nothing reaches the server, and the report is the busy
// error, told on the UI thread as any end is.
void TestServerTask::taskThatCannotHoldTheSessionSendsNothing()
{
    QFETCH(ServerTask::Runner, runner);
    QFETCH(bool, heldByAWait);

    auto session = TestServer::connect();
    const qint64 id = sessionId(*session);
    const GeneralLog log;
    const QString marker = QStringLiteral("SELECT 'sent by a refused task'");
    bool bodyRan = false;
    bool endTold = false;
    ServerTask::Report report;
    const auto tryTask = [&] {
        ServerTask task(*session, [&](ServerTask &, Session &held) {
            bodyRan = true;
            held.query(marker);
        });
        task.start(runner, nullptr, [&](const ServerTask::Report &) { endTold = true; });
        QVERIFY(task.ended());
        report = task.wait();
    };
    if (heldByAWait) {
        QTimer during;
        during.setSingleShot(true);
        QObject::connect(&during, &QTimer::timeout, tryTask);
        during.start(0);
        waitForServer(
            *session, [&](Session &held) { held.query(QStringLiteral("SELECT SLEEP(0.3)")); });
        QVERIFY(!during.isActive());
    } else {
        const WorkerHold holder(*session);
        tryTask();
    }
    QTRY_VERIFY(endTold);

    QVERIFY(!bodyRan);
    QCOMPARE(report.outcome, ServerTask::Outcome::Failed);
    QVERIFY(report.failure);
    try {
        std::rethrow_exception(report.failure);
    } catch (const SqlError &error) {
        QCOMPARE(error.message(), connectionBusyError().message());
    }
    QCOMPARE(log.timesSent(marker), 0);
    QVERIFY(!session->inUse());
    QCOMPARE(sessionId(*session), id);
}

// Ending the session is a call on the Session like a statement: from the UI thread, while a task
// holds the session, it is refused as busy, and the task's next statement runs on the same
// session.
void TestServerTask::endingTheSessionUnderATaskIsRefused()
{
    auto session = TestServer::connect();
    const qint64 id = sessionId(*session);
    std::atomic<Session *> taskSession = nullptr;
    std::atomic<bool> goOn = false;
    QString ranOn;
    ServerTask task(*session, [&](ServerTask &, Session &held) {
        taskSession = &held;
        while (!goOn)
            QThread::msleep(5);
        ranOn = held.query(QStringLiteral("SELECT CONNECTION_ID()")).rows.at(0).at(0).toString();
    });
    task.start(ServerTask::Runner::OwnThread);
    // However the checks below end, the task is let go on before it is waited for.
    const auto letGo = qScopeGuard([&] { goOn = true; });
    QTRY_VERIFY(taskSession.load() != nullptr);

    const quint64 callsBefore = mainThreadCalls(*session);
    try {
        taskSession.load()->disconnect();
        QFAIL("the session was ended under the task that holds it");
    } catch (const SqlError &error) {
        QCOMPARE(error.message(), connectionBusyError().message());
    }
    QCOMPARE(mainThreadCalls(*session), callsBefore);
    goOn = true;
    const ServerTask::Report &report = task.wait();

    QCOMPARE(report.outcome, ServerTask::Outcome::Succeeded);
    QCOMPARE(ranOn, QString::number(id));
    QVERIFY(session->isConnected());
}

QTEST_MAIN(TestServerTask)
#include "tst_server_task.moc"
