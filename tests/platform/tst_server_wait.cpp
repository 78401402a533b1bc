#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlError.h"

#include "support/TestServer.h"

#include <QLineEdit>
#include <QTimer>
// Queued (asynchronous) delivery of window-system input is only reachable through Qt's
// platform interface: its test helpers deliver at once, which a wait could not hold back.
#include <qpa/qwindowsysteminterface.h>
#include <QWindow>
#include <QtTest>

#include <thread>

class TestServerWait : public QObject
{
    Q_OBJECT

private slots:
    void init() { REQUIRE_TEST_SERVER(); }

    void queryOpenKeepsTimersRunningAndHoldsBackUserInput();
    void failureIsThrownToTheCaller_data();
    void failureIsThrownToTheCaller();
    void connectionInUseTakesNoSecondStatement();
    void offTheMainThreadTheWorkRunsInPlace();
};

void TestServerWait::queryOpenKeepsTimersRunningAndHoldsBackUserInput()
{
    auto connection = TestServer::connect();
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();

    int ticks = 0;
    bool inUseDuringWait = false;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        ++ticks;
        inUseDuringWait = inUseDuringWait || connection->inUse();
    });
    heartbeat.start(10);
    QTimer::singleShot(100, &edit, [&] {
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            edit.windowHandle(), QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            edit.windowHandle(), QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
    });

    Query query(connection.get());
    query.setWaitOnWorker(true);
    query.setSql(QStringLiteral("SELECT SLEEP(0.6) AS slept, 'answer' AS word"));
    query.open();
    heartbeat.stop();

    // The caller still gets the whole result back from the one call.
    QCOMPARE(query.recordCount(), 1);
    QCOMPARE(query.asString(u"word"), QStringLiteral("answer"));
    // The event loop kept running while the server worked, with the connection in use.
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    QVERIFY(inUseDuringWait);
    QVERIFY(!connection->inUse());
    // The key was held back, not lost.
    QCOMPARE(edit.text(), QString());
    QTRY_COMPARE(edit.text(), QStringLiteral("x"));
}

void TestServerWait::failureIsThrownToTheCaller_data()
{
    QTest::addColumn<bool>("viaQuery");
    QTest::newRow("query open") << true;
    QTest::newRow("plain wait") << false;
}

void TestServerWait::failureIsThrownToTheCaller()
{
    QFETCH(bool, viaQuery);
    auto connection = TestServer::connect();
    const QString wrong = QStringLiteral("SELECT * FROM no_such_table_here");
    try {
        if (viaQuery) {
            Query query(connection.get());
            query.setWaitOnWorker(true);
            query.setSql(wrong);
            query.open();
        } else {
            waitForServer(*connection, [&] { connection->query(wrong); });
        }
        QFAIL("the failing statement passed");
    } catch (const SqlError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("no_such_table_here")),
            qPrintable(error.message()));
    }
    QVERIFY(!connection->inUse());
    QCOMPARE(
        connection->query(QStringLiteral("SELECT 7")).rows.at(0).at(0), QVariant(qlonglong(7)));
}

void TestServerWait::connectionInUseTakesNoSecondStatement()
{
    auto connection = TestServer::connect();
    auto cursor = connection->openCursor(QStringLiteral("SELECT seq FROM seq_1_to_10"));
    QVERIFY(cursor->next());
    bool ran = false;
    QVERIFY_THROWS_EXCEPTION(SqlError, waitForServer(*connection, [&] { ran = true; }));
    QVERIFY(!ran);
    // The pending read goes on undisturbed.
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(qlonglong(2)));
    cursor.reset();
    waitForServer(*connection, [&] { ran = true; });
    QVERIFY(ran);
}

void TestServerWait::offTheMainThreadTheWorkRunsInPlace()
{
    auto connection = TestServer::connect();
    std::thread::id ranOn;
    std::thread worker([&] {
        const ClientThreadScope clientThread;
        // A worker holding the connection may use the same helpers as the UI thread.
        const ConnectionUse use(*connection);
        waitForServer(*connection, [&] {
            ranOn = std::this_thread::get_id();
            connection->query(QStringLiteral("SELECT 1"));
        });
    });
    const std::thread::id workerId = worker.get_id();
    worker.join();
    QCOMPARE(ranOn, workerId);
}

QTEST_MAIN(TestServerWait)
#include "tst_server_wait.moc"
