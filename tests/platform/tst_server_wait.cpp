#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlError.h"
#include "platform/ui/DataGrid.h"

#include "support/ServerSessions.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
// Queued (asynchronous) delivery of window-system input is only reachable through Qt's
// platform interface: its test helpers deliver at once, which a wait could not hold back.
#include <qpa/qwindowsysteminterface.h>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

class TestServerWait : public QObject
{
    Q_OBJECT

private slots:
    void init() { REQUIRE_TEST_SERVER(); }

    void queryOpenKeepsTimersRunningAndRefusesTyping();
    void sessionActionDuringAWaitIsRefusedNotReplayed();
    void scrollAndTabSwitchGetThroughDuringASlowRead();
    void escapeStopsAFill();
    void closingAWindowDuringAReadStopsItThenCloses();
    void quitDuringAWaitIsCarriedOutAfterIt();
    void failureIsThrownToTheCaller_data();
    void failureIsThrownToTheCaller();
    void connectionInUseTakesNoSecondStatement();
    void statementFromTheUiThreadDuringAWaitIsRefused_data();
    void statementFromTheUiThreadDuringAWaitIsRefused();
    void offTheMainThreadTheWorkRunsInPlace();
    void sessionKeptPastItsWaitIsRefused();
    void callsThatSkipTheWaitAreCounted_data();
    void callsThatSkipTheWaitAreCounted();
    void whenSessionFreeRunsOnceTheHoldIsLetGo_data();
    void whenSessionFreeRunsOnceTheHoldIsLetGo();
    void whenSessionFreeIsDroppedWithItsContext_data();
    void whenSessionFreeIsDroppedWithItsContext();

    void streamedOpenShowsTheFirstRowsWhileTheServerPauses();
    void rowsThatCameBeforeAPauseAreShownDuringIt_data();
    void rowsThatCameBeforeAPauseAreShownDuringIt();
    void slowViewKeepsUpWithRowsThatComeOneByOne();
    void slowViewGetsEveryRowOnceInOrder_data();
    void slowViewGetsEveryRowOnceInOrder();
    void streamedOpenEndsWithEveryRowExactly_data();
    void streamedOpenEndsWithEveryRowExactly();
    void filterInForcePicksFromTheArrivingRows();
    void stoppedReadKeepsTheRowsReadSoFar();
    void failureInTheMiddleLeavesTheResultClosed();
    void duringAStreamedOpenTheConnectionTakesNoSecondStatement();
    void closedDuringTheReadFreesTheConnection();

    // Last: the application stays told to end.
    void endOfTheEventLoopsDuringAWaitDoesNotSpin();
};

namespace {

// Rows of about 20 KB leave the server's send buffer one by one; the pause after the first
// ones stands for a server that takes its time over the rest.
const QString pausingRead
    = QStringLiteral("SELECT seq, REPEAT('x', 20000) AS pad, SLEEP(IF(seq = 30, 1, 0)) AS paused"
                     " FROM seq_1_to_40");

// A query that shows its rows while they arrive, as the script window's result does.
void showRowsWhileReading(Query &query, const QString &sql)
{
    query.setShowRowsWhileReading(true);
    query.setSql(sql);
}

// Rows of 20 KB reach the client one by one, the first 100 of them 10 ms apart; the server
// pauses 4 s before the 110th (room for a loaded machine to act meanwhile), then sends the
// rest. The tests wait for 20 rows, which come well before the pause.
const QString longPausingRead = QStringLiteral(
    "SELECT seq, REPEAT('x', 20000) AS pad,"
    " SLEEP(IF(seq <= 100, 0.01, IF(seq = 110, 4, 0))) AS paused FROM seq_1_to_2000");

// Input as the window system hands it over: queued, delivered by the event loop that runs next.
void sendKeyLater(QWidget &widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
    const QString &text = {})
{
    QWindow *window = widget.window()->windowHandle();
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QEvent::KeyPress, key, modifiers, text);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QEvent::KeyRelease, key, modifiers, text);
}

void clickLater(QWidget &widget, QPoint at)
{
    QWindow *window = widget.window()->windowHandle();
    const QPointF local = widget.mapTo(widget.window(), at);
    const QPointF global = widget.mapToGlobal(at);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

// The platform interface has no queued wheel: posted to the widget, it waits for the event loop
// all the same.
void wheelLater(QWidget &widget, int steps)
{
    const QPointF at = widget.rect().center();
    QCoreApplication::postEvent(&widget,
        new QWheelEvent(at, widget.mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false));
}

// A view whose every repaint takes 50 ms, as a grid's may on a busy machine; it repaints
// whenever rows are added.
class SlowView : public QWidget
{
public:
    explicit SlowView(QAbstractItemModel &model)
    {
        connect(&model, &QAbstractItemModel::rowsInserted, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
};

bool showAndActivate(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Calls `step` once from the event loop, as soon as `ready` holds.
void onceReady(QTimer &probe, std::function<bool()> ready, std::function<void()> step)
{
    QObject::connect(&probe, &QTimer::timeout, [&probe, ready, step] {
        if (ready()) {
            probe.stop();
            step();
        }
    });
    probe.start(5);
}

// The connection answers a plain statement again.
bool answers(Connection &connection)
{
    return !connection.inUse()
        && heldSession(connection).query(QStringLiteral("SELECT 7")).rows.at(0).at(0)
        == QVariant(qlonglong(7));
}

} // namespace

void TestServerWait::queryOpenKeepsTimersRunningAndRefusesTyping()
{
    auto connection = TestServer::connect();
    QLineEdit edit;
    QVERIFY(showAndActivate(edit));
    edit.setFocus();

    int ticks = 0;
    bool inUseDuringWait = false;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        ++ticks;
        inUseDuringWait = inUseDuringWait || connection->inUse();
    });
    heartbeat.start(10);
    QTimer::singleShot(100, &edit, [&] { sendKeyLater(edit, Qt::Key_X, Qt::NoModifier, "x"); });

    Query query(connection.get());
    query.setSql(QStringLiteral("SELECT SLEEP(0.6) AS slept, 'answer' AS word"));
    query.open();
    heartbeat.stop();

    // The caller still gets the whole result back from the one call.
    QCOMPARE(query.recordCount(), 1);
    QCOMPARE(query.asString(u"word"), QStringLiteral("answer"));
    // The event loop kept running while the server worked, with the connection in use (a
    // sixth of the 10 ms ticks is a margin for a loaded machine).
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QVERIFY(inUseDuringWait);
    QVERIFY(!connection->inUse());
    // The key was refused, not held back for later.
    QCoreApplication::processEvents();
    QCOMPARE(edit.text(), QString());
}

void TestServerWait::sessionActionDuringAWaitIsRefusedNotReplayed()
{
    auto connection = TestServer::connect();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("Run"), &window);
    layout->addWidget(button);
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), &window);
    QVERIFY(showAndActivate(window));
    int actions = 0;
    const auto action = [&] {
        ++actions;
        waitForServer(
            *connection, [&](Session &session) { session.query(QStringLiteral("SELECT 1")); });
    };
    QObject::connect(button, &QPushButton::clicked, action);
    QObject::connect(shortcut, &QShortcut::activated, action);
    QTimer::singleShot(100, &window, [&] {
        clickLater(*button, button->rect().center());
        sendKeyLater(*button, Qt::Key_F5);
    });

    int refusedAt = -1;
    waitForServer(
        *connection, [&](Session &session) { session.query(QStringLiteral("SELECT SLEEP(0.6)")); });
    refusedAt = actions;
    QCoreApplication::processEvents();
    QTest::qWait(50);

    QCOMPARE(refusedAt, 0);
    QCOMPARE(actions, 0);
    // Input after the wait reaches the button as usual.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(actions, 1);
}

void TestServerWait::scrollAndTabSwitchGetThroughDuringASlowRead()
{
    auto connection = TestServer::connect();
    Query query(connection.get());
    showRowsWhileReading(query, longPausingRead);
    QTabWidget window;
    auto *grid = new QTableView;
    grid->setModel(&query);
    window.addTab(grid, QStringLiteral("Result"));
    window.addTab(new QLabel(QStringLiteral("Other")), QStringLiteral("Other"));
    window.resize(400, 300);
    QVERIFY(showAndActivate(window));

    // During the server's pause: the grid scrolls, and then the other tab is chosen.
    int scrolledDuringRead = -1;
    int tabDuringRead = -1;
    bool readingWhenChecked = false;
    QTimer probe;
    onceReady(
        probe, [&] { return query.isReading() && query.recordCount() >= 20; },
        [&] {
            wheelLater(*grid->viewport(), 3);
            QTimer::singleShot(150, &window, [&] {
                scrolledDuringRead = grid->verticalScrollBar()->value();
                QTabBar *tabs = window.tabBar();
                clickLater(*tabs, tabs->tabRect(1).center());
                QTimer::singleShot(150, &window, [&] {
                    tabDuringRead = window.currentIndex();
                    readingWhenChecked = query.isReading();
                });
            });
        });
    query.open();

    QVERIFY(readingWhenChecked);
    QVERIFY2(scrolledDuringRead > 0, qPrintable(QString::number(scrolledDuringRead)));
    QCOMPARE(tabDuringRead, 1);
    QCOMPARE(query.recordCount(), 2000);
}

void TestServerWait::escapeStopsAFill()
{
    auto connection = TestServer::connect();
    Query query(connection.get());
    showRowsWhileReading(query, longPausingRead);
    QTableView grid;
    grid.setModel(&query);
    QVERIFY(showAndActivate(grid));
    grid.setFocus();
    QTimer probe;
    onceReady(
        probe, [&] { return query.isReading() && query.recordCount() >= 20; },
        [&] { sendKeyLater(grid, Qt::Key_Escape); });
    query.open();

    QVERIFY(!query.isReading());
    // The rows read before Esc stay; the rest were never kept.
    QVERIFY2(query.recordCount() >= 20 && query.recordCount() < 2000,
        qPrintable(QString::number(query.recordCount())));
    QVERIFY(answers(*connection));
}

void TestServerWait::closingAWindowDuringAReadStopsItThenCloses()
{
    auto connection = TestServer::connect();
    Query query(connection.get());
    showRowsWhileReading(query, longPausingRead);
    QTableView grid;
    grid.setModel(&query);
    QVERIFY(showAndActivate(grid));
    bool visibleAfterRead = false;
    QTimer probe;
    onceReady(
        probe, [&] { return query.isReading() && query.recordCount() >= 20; },
        [&] {
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                grid.windowHandle());
        });
    query.open();
    visibleAfterRead = grid.isVisible();

    QVERIFY2(query.recordCount() < 2000, qPrintable(QString::number(query.recordCount())));
    // The window went on showing the read to its end, and closes after it.
    QVERIFY(visibleAfterRead);
    QTRY_VERIFY(!grid.isVisible());
    QVERIFY(answers(*connection));
}

void TestServerWait::quitDuringAWaitIsCarriedOutAfterIt()
{
    auto connection = TestServer::connect();
    // Stands for the application's own handling of a quit, which would end the test.
    struct QuitRecorder : QObject
    {
        int seen = 0;
        int depthWhenSeen = -1;
        bool eventFilter(QObject *receiver, QEvent *event) override
        {
            if (event->type() != QEvent::Quit || receiver != QCoreApplication::instance())
                return false;
            ++seen;
            depthWhenSeen = serverWaitDepth();
            return true;
        }
    } recorder;
    QCoreApplication::instance()->installEventFilter(&recorder);
    QTimer::singleShot(100, QCoreApplication::instance(), [] {
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    });

    QVariant slept;
    waitForServer(*connection, [&](Session &session) {
        slept = session.query(QStringLiteral("SELECT SLEEP(0.6) + 5")).rows.at(0).at(0);
    });
    const int seenDuringWait = recorder.seen;

    QCOMPARE(slept.toInt(), 5);
    QCOMPARE(seenDuringWait, 0);
    QTRY_COMPARE(recorder.seen, 1);
    QCOMPARE(recorder.depthWhenSeen, 0);
    QCoreApplication::instance()->removeEventFilter(&recorder);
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
            query.setSql(wrong);
            query.open();
        } else {
            waitForServer(*connection, [&](Session &session) { session.query(wrong); });
        }
        QFAIL("the failing statement passed");
    } catch (const SqlError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("no_such_table_here")),
            qPrintable(error.message()));
    }
    QVERIFY(!connection->inUse());
    QCOMPARE(heldSession(*connection).query(QStringLiteral("SELECT 7")).rows.at(0).at(0),
        QVariant(qlonglong(7)));
}

void TestServerWait::connectionInUseTakesNoSecondStatement()
{
    auto connection = TestServer::connect();
    auto cursor
        = heldSession(*connection).openCursor(QStringLiteral("SELECT seq FROM seq_1_to_10"));
    QVERIFY(cursor->next());
    bool ran = false;
    QVERIFY_THROWS_EXCEPTION(SqlError, waitForServer(*connection, [&](Session &) { ran = true; }));
    QVERIFY(!ran);
    // The pending read goes on undisturbed.
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(qlonglong(2)));
    cursor.reset();
    waitForServer(*connection, [&](Session &) { ran = true; });
    QVERIFY(ran);
}

void TestServerWait::statementFromTheUiThreadDuringAWaitIsRefused_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("query") << "query";
    QTest::newRow("executeDirect") << "executeDirect";
    QTest::newRow("openCursor") << "openCursor";
    QTest::newRow("commit") << "commit";
}

void TestServerWait::statementFromTheUiThreadDuringAWaitIsRefused()
{
    QFETCH(QString, call);
    const GeneralLog log;
    auto connection = TestServer::connect();
    const qint64 session = sessionId(*connection);
    const QString held = QStringLiteral("SELECT 'the worker holds the session'");
    const QString intruder = QStringLiteral("SELECT 'sent from the UI thread during the wait'");

    // A timer fires in the wait's event loop while the worker holds the session between two
    // of its statements.
    std::atomic<bool> tried = false;
    QString refusal;
    QTimer::singleShot(0, [&] {
        try {
            if (call == u"query")
                heldSession(*connection).query(intruder);
            else if (call == u"executeDirect")
                heldSession(*connection).executeDirect(intruder);
            else if (call == u"openCursor")
                heldSession(*connection).openCursor(intruder);
            else
                heldSession(*connection).commit();
        } catch (const SqlError &error) {
            refusal = error.serverMessage();
        }
        tried = true;
    });
    waitForServer(*connection, [&](Session &session) {
        session.query(held);
        for (int i = 0; !tried && i < 6000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        session.query(held);
    });

    QVERIFY(tried);
    QCOMPARE(refusal, connectionBusyError().serverMessage());
    // Nothing of it reached the server; the worker's statements did.
    const QStringList sent = log.queries(session);
    QCOMPARE(sent.count(held), 2);
    QVERIFY2(!sent.contains(intruder), qPrintable(sent.join(u'\n')));
    QVERIFY2(!sent.contains(QStringLiteral("COMMIT"), Qt::CaseInsensitive),
        qPrintable(sent.join(u'\n')));
    QVERIFY(answers(*connection));
}

void TestServerWait::offTheMainThreadTheWorkRunsInPlace()
{
    auto connection = TestServer::connect();
    std::thread::id ranOn;
    std::thread worker([&] {
        const ClientThreadScope clientThread;
        // A worker holding the connection may use the same helpers as the UI thread.
        const HeldSession held(*connection);
        waitForServer(*connection, [&](Session &session) {
            ranOn = std::this_thread::get_id();
            session.query(QStringLiteral("SELECT 1"));
        });
    });
    const std::thread::id workerId = worker.get_id();
    worker.join();
    QCOMPARE(ranOn, workerId);
}

// The Session a wait hands its work serves that work only: kept and used once the wait has
// returned, on the UI thread or any other, it refuses before anything is sent.
void TestServerWait::sessionKeptPastItsWaitIsRefused()
{
    auto connection = TestServer::connect();
    Session *kept = nullptr;
    waitForServer(*connection, [&](Session &session) { kept = &session; });
    QVERIFY(kept);
    QVERIFY_THROWS_EXCEPTION(SqlError, kept->executeDirect(QStringLiteral("SET @kept = 'ui'")));
    bool refusedElsewhere = false;
    std::thread worker([&] {
        const ClientThreadScope clientThread;
        try {
            kept->executeDirect(QStringLiteral("SET @kept = 'worker'"));
        } catch (const SqlError &) {
            refusedElsewhere = true;
        }
    });
    worker.join();
    QVERIFY(refusedElsewhere);
    QVERIFY(connection->isConnected());
    QVERIFY(
        heldSession(*connection).query(QStringLiteral("SELECT @kept")).rows.at(0).at(0).isNull());
}

void TestServerWait::callsThatSkipTheWaitAreCounted_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("counted");
    QTest::newRow("query on the main thread") << "query" << 1;
    QTest::newRow("statement on the main thread") << "executeDirect" << 1;
    QTest::newRow("reconnect on the main thread") << "reconnect" << 1;
    QTest::newRow("disconnect on the main thread") << "disconnect" << 1;
    QTest::newRow("disconnect through a wait") << "disconnectWaiting" << 0;
    QTest::newRow("session setting, sent through a wait") << "setAutoCommit" << 0;
    QTest::newRow("two statements on the main thread") << "twice" << 2;
    QTest::newRow("statements in a wait") << "waitForServer" << 0;
    QTest::newRow("result of a wait") << "waitForResult" << 0;
    QTest::newRow("streamed read") << "StreamedRows" << 0;
    QTest::newRow("query") << "Query" << 0;
    QTest::newRow("query's statement without rows") << "execSql" << 0;
    QTest::newRow("query's row written at once") << "writeNow" << 0;
    QTest::newRow("a thread of its own") << "thread" << 0;
}

void TestServerWait::callsThatSkipTheWaitAreCounted()
{
    QFETCH(QString, call);
    QFETCH(int, counted);
    auto connection = TestServer::connect();
    Connection &session = *connection;
    const QString sql = QStringLiteral("SELECT 1");
    if (call == u"writeNow")
        heldSession(session).executeDirect(
            QStringLiteral("CREATE TEMPORARY TABLE written_at_once (id INT PRIMARY KEY, v INT)"));
    const quint64 before = mainThreadCalls(session);
    if (call == u"query") {
        heldSession(session).query(sql);
    } else if (call == u"executeDirect") {
        heldSession(session).executeDirect(sql);
    } else if (call == u"reconnect") {
        heldSession(session).reconnect();
    } else if (call == u"disconnect") {
        heldSession(session).disconnect();
    } else if (call == u"disconnectWaiting") {
        waitForServer(session, [](Session &session) { session.disconnect(); });
    } else if (call == u"setAutoCommit") {
        session.setAutoCommit(false);
    } else if (call == u"twice") {
        heldSession(session).query(sql);
        heldSession(session).executeDirect(sql);
    } else if (call == u"waitForServer") {
        waitForServer(session, [&](Session &session) {
            session.query(sql);
            session.setAutoCommit(false);
            session.reconnect();
        });
    } else if (call == u"waitForResult") {
        QCOMPARE(waitForResult(session, [&](Session &session) { return session.query(sql); })
                     .rows.size(),
            1);
    } else if (call == u"StreamedRows") {
        StreamedRows rows(session, QStringLiteral("SELECT seq FROM seq_1_to_10"));
        RowStore store;
        while (rows.nextRows(store)) { }
        QCOMPARE(store.size(), 10);
    } else if (call == u"Query") {
        Query query(&session);
        query.setSql(sql);
        query.open();
        QCOMPARE(query.recordCount(), 1);
    } else if (call == u"execSql") {
        Query query(&session);
        query.setSql(QStringLiteral("DO 1"));
        query.execSql();
    } else if (call == u"writeNow") {
        Query query(&session);
        query.setSql(QStringLiteral("SELECT id, v FROM written_at_once"));
        query.setUpdateMode(Query::UpdateMode::Immediate);
        query.setUpdateTable(QStringLiteral("written_at_once"));
        query.open();
        query.append();
        query.setValue(u"id", 1);
        query.setValue(u"v", 2);
        query.post();
        QCOMPARE(waitForResult(session,
                     [](Session &session) {
                         return session.query(QStringLiteral("SELECT v FROM written_at_once"));
                     })
                     .rows.value(0)
                     .value(0)
                     .toInt(),
            2);
    } else {
        std::thread worker([&] {
            const ClientThreadScope clientThread;
            heldSession(session).query(sql);
        });
        worker.join();
    }
    QCOMPARE(mainThreadCalls(session) - before, quint64(counted));
}

void TestServerWait::whenSessionFreeRunsOnceTheHoldIsLetGo_data()
{
    QTest::addColumn<QString>("holder");
    QTest::newRow("a worker's use, no wait") << "worker";
    QTest::newRow("a pending cursor") << "cursor";
    QTest::newRow("a wait") << "wait";
    QTest::newRow("nothing") << "none";
}

void TestServerWait::whenSessionFreeRunsOnceTheHoldIsLetGo()
{
    QFETCH(QString, holder);
    auto connection = TestServer::connect();
    QObject context;
    int runs = 0;
    bool heldWhenRun = true;
    int depthWhenRun = -1;
    const auto ask = [&] {
        whenSessionFree(&context, *connection, [&] {
            ++runs;
            heldWhenRun = connection->inUse();
            depthWhenRun = serverWaitDepth();
        });
    };

    if (holder == u"worker") {
        const WorkerHold worker(*connection);
        ask();
        QTest::qWait(200);
        QCOMPARE(runs, 0);
    } else if (holder == u"cursor") {
        auto cursor
            = heldSession(*connection).openCursor(QStringLiteral("SELECT seq FROM seq_1_to_3"));
        QVERIFY(cursor->next());
        ask();
        QTest::qWait(200);
        QCOMPARE(runs, 0);
        while (cursor->next()) { }
    } else if (holder == u"wait") {
        // Asked from a timer while the wait's worker holds the session.
        QTimer::singleShot(0, &context, ask);
        waitForServer(*connection,
            [&](Session &session) { session.query(QStringLiteral("SELECT SLEEP(0.3)")); });
        QCOMPARE(runs, 0);
    } else {
        ask();
    }

    QTRY_COMPARE(runs, 1);
    QVERIFY(!heldWhenRun);
    QCOMPARE(depthWhenRun, 0);
    // Once: neither a later hold nor its end runs it again.
    waitForServer(
        *connection, [&](Session &session) { session.query(QStringLiteral("SELECT 1")); });
    QTest::qWait(100);
    QCOMPARE(runs, 1);
}

void TestServerWait::whenSessionFreeIsDroppedWithItsContext_data()
{
    QTest::addColumn<bool>("lookedFirst"); // found the session held before the context went
    QTest::newRow("gone before the first look") << false;
    QTest::newRow("gone while the session is held") << true;
}

void TestServerWait::whenSessionFreeIsDroppedWithItsContext()
{
    QFETCH(bool, lookedFirst);
    auto connection = TestServer::connect();
    auto cursor = heldSession(*connection).openCursor(QStringLiteral("SELECT seq FROM seq_1_to_3"));
    QVERIFY(cursor->next());
    bool ran = false;
    auto context = std::make_unique<QObject>();
    whenSessionFree(context.get(), *connection, [&] { ran = true; });
    if (lookedFirst)
        QTest::qWait(100);
    context.reset();
    cursor.reset();
    QTest::qWait(200);
    QVERIFY(!ran);

    // The connection let go, a later ask runs.
    QObject other;
    whenSessionFree(&other, *connection, [&] { ran = true; });
    QTRY_VERIFY(ran);
}

void TestServerWait::streamedOpenShowsTheFirstRowsWhileTheServerPauses()
{
    auto connection = TestServer::connect();
    Query query(connection.get());
    showRowsWhileReading(query, pausingRead);
    int rowsAtOpen = -1;
    bool readingAtOpen = false;
    query.afterOpen = [&](Dataset &) {
        rowsAtOpen = query.recordCount();
        readingAtOpen = query.isReading();
    };
    std::vector<int> countsWhileReading;
    QObject::connect(&query, &QAbstractItemModel::rowsInserted, [&] {
        if (query.isReading())
            countsWhileReading.push_back(query.rowCount());
    });
    query.open();

    // The result opened with the rows before the pause, the read still going.
    QVERIFY(readingAtOpen);
    QVERIFY2(rowsAtOpen >= 1 && rowsAtOpen < 30, qPrintable(QString::number(rowsAtOpen)));
    QVERIFY(!countsWhileReading.empty());
    QVERIFY(std::is_sorted(countsWhileReading.begin(), countsWhileReading.end()));
    // open() returns with the whole result, the connection free.
    QVERIFY(!query.isReading());
    QCOMPARE(query.recordCount(), 40);
    QCOMPARE(query.rowCount(), 40);
    QCOMPARE(query.valueAt(39, 0), QVariant(qlonglong(40)));
    QVERIFY(answers(*connection));
}

void TestServerWait::rowsThatCameBeforeAPauseAreShownDuringIt_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("checkAtMs");
    QTest::addColumn<int>("shownAtLeast");
    QTest::addColumn<int>("rows");
    // Rows 1 to 30 come at once, then the server pauses 3 s before row 31. The end of row 30
    // may wait in the server's send buffer meanwhile.
    QTest::newRow("rows at once") << QStringLiteral(
        "SELECT seq, REPEAT('x', 20000) AS pad, SLEEP(IF(seq = 31, 3, 0))"
        " AS paused FROM seq_1_to_40")
                                  << 1500 << 29 << 40;
    // Rows 1 to 100 come 10 ms apart, each handed over alone; the next ones come at once and
    // wait for a later hand-over when the server pauses 3 s before row 110. The head of a row
    // after them is already in the socket then, its tail still on the server: the server's own
    // client shows row 107 before the pause.
    QTest::newRow("rows at once after a slow start") << QStringLiteral(
        "SELECT seq, REPEAT('x', 20000) AS pad,"
        " SLEEP(IF(seq <= 100, 0.01, IF(seq = 110, 3, 0))) AS paused"
        " FROM seq_1_to_120") << 2500 << 106 << 120;
}

void TestServerWait::rowsThatCameBeforeAPauseAreShownDuringIt()
{
    QFETCH(QString, sql);
    QFETCH(int, checkAtMs);
    QFETCH(int, shownAtLeast);
    QFETCH(int, rows);
    auto connection = TestServer::connect();
    Query query(connection.get());
    showRowsWhileReading(query, sql);
    int rowsDuringThePause = -1;
    bool readingThen = false;
    QTimer::singleShot(checkAtMs, &query, [&] {
        rowsDuringThePause = query.recordCount();
        readingThen = query.isReading();
    });
    query.open();

    QVERIFY(readingThen);
    QVERIFY2(rowsDuringThePause >= shownAtLeast, qPrintable(QString::number(rowsDuringThePause)));
    QCOMPARE(query.recordCount(), rows);
}

void TestServerWait::slowViewKeepsUpWithRowsThatComeOneByOne()
{
    // Rows 1 to 60 come 10 ms apart, each in a hand-over of its own; then the server pauses
    // 3 s. A view that takes 50 ms per repaint must not leave the window one row per repaint
    // behind what has come.
    auto connection = TestServer::connect();
    Query query(connection.get());
    showRowsWhileReading(query,
        QStringLiteral("SELECT seq, REPEAT('x', 20000) AS pad,"
                       " SLEEP(IF(seq <= 60, 0.01, IF(seq = 61, 3, 0))) AS paused"
                       " FROM seq_1_to_80"));
    SlowView view(query);
    QVERIFY(showAndActivate(view));
    int rowsDuringThePause = -1;
    bool readingThen = false;
    QTimer::singleShot(2000, &query, [&] {
        rowsDuringThePause = query.recordCount();
        readingThen = query.isReading();
    });
    query.open();

    QVERIFY(readingThen);
    QVERIFY2(rowsDuringThePause >= 59, qPrintable(QString::number(rowsDuringThePause)));
    QCOMPARE(query.recordCount(), 80);
}

void TestServerWait::slowViewGetsEveryRowOnceInOrder_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("shown");
    QTest::newRow("unfiltered") << QString() << 300000;
    QTest::newRow("filter in force") << QStringLiteral("seq > 100 and seq < 299901") << 299800;
}

// A view that repaints slowly takes the rows that came meanwhile together, each row once, in
// order, each step adding rows after the last ones, with or without a filter in force.
void TestServerWait::slowViewGetsEveryRowOnceInOrder()
{
    QFETCH(QString, filter);
    QFETCH(int, shown);
    auto connection = TestServer::connect();
    Query query(connection.get());
    showRowsWhileReading(query, QStringLiteral("SELECT seq FROM seq_1_to_300000"));
    query.setFiltered(true);
    query.setFilter(filter);
    SlowView view(query);
    QVERIFY(showAndActivate(view));
    int steps = 0;
    QString outOfPlace;
    QObject::connect(
        &query, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
            ++steps;
            if (first != query.rowCount() - (last - first + 1) && outOfPlace.isEmpty())
                outOfPlace = QStringLiteral("rows %1 to %2 of %3")
                                 .arg(first)
                                 .arg(last)
                                 .arg(query.rowCount());
        });
    query.open();

    QVERIFY2(outOfPlace.isEmpty(), qPrintable(outOfPlace));
    QVERIFY(!query.isReading());
    QCOMPARE(query.recordCount(), shown);
    const qlonglong firstValue = filter.isEmpty() ? 1 : 101;
    for (int row = 0; row < shown; ++row) {
        if (query.valueAt(row, 0) != QVariant(qlonglong(row) + firstValue))
            QFAIL(qPrintable(
                QStringLiteral("row %1 holds %2").arg(row).arg(query.valueAt(row, 0).toString())));
    }
    QVERIFY(steps > 0);
    QVERIFY(answers(*connection));
}

void TestServerWait::streamedOpenEndsWithEveryRowExactly_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("fewer than a screenful") << 7;
    QTest::newRow("many hand-overs") << 150000;
}

void TestServerWait::streamedOpenEndsWithEveryRowExactly()
{
    QFETCH(int, rows);
    auto connection = TestServer::connect();
    // Texts with NULLs and characters beyond Latin-1, exact decimals, times, binary values
    // with NUL bytes, and now and then a row of more than 64 KiB.
    const QString sql = QStringLiteral(
        "SELECT seq, IF(seq MOD 7 = 0, NULL, CONCAT('ção-', seq)) AS t, seq * 1.25 AS d,"
        " CAST(seq AS DECIMAL(20,3)) / 3 AS q, '2024-01-01' + INTERVAL seq MINUTE AS at,"
        " CONCAT(CHAR(0), UNHEX(HEX(seq))) AS b,"
        " IF(seq MOD 50000 = 3, REPEAT('y', 70000), '') AS big"
        " FROM seq_1_to_%1")
                            .arg(rows);
    const ResultSet expected = heldSession(*TestServer::connect()).query(sql);
    QCOMPARE(expected.rows.size(), rows);

    Query query(connection.get());
    showRowsWhileReading(query, sql);
    DataGrid grid;
    grid.setDataset(&query);
    grid.show();
    query.open();

    QCOMPARE(query.recordCount(), rows);
    QCOMPARE(grid.model()->rowCount(), rows);
    QCOMPARE(query.fieldCount(), int(expected.columns.size()));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < query.fieldCount(); ++column) {
            const QVariant value = query.valueAt(row, column);
            const QVariant &wanted = expected.rows.at(row).at(column);
            if (value != wanted || value.isNull() != wanted.isNull())
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: %3 instead of %4")
                                     .arg(row)
                                     .arg(column)
                                     .arg(value.toString().left(40), wanted.toString().left(40))));
        }
    }
    QCOMPARE(query.recNo(), 0);
    QVERIFY(answers(*connection));
}

// A result read again keeps its filter: rows that arrive after the first ones are shown only
// when they pass it.
void TestServerWait::filterInForcePicksFromTheArrivingRows()
{
    auto connection = TestServer::connect();
    Query query(connection.get());
    showRowsWhileReading(query, QStringLiteral("SELECT seq FROM seq_1_to_200000"));
    query.setFiltered(true);
    query.setFilter(QStringLiteral("seq < 4 or seq > 199997"));
    DataGrid grid;
    grid.setDataset(&query);
    grid.show();
    query.open();

    QCOMPARE(query.recordCount(), 6);
    QCOMPARE(grid.model()->rowCount(), 6);
    const qlonglong expected[] = { 1, 2, 3, 199998, 199999, 200000 };
    for (int row = 0; row < 6; ++row)
        QCOMPARE(query.valueAt(row, 0), QVariant(expected[row]));
    // Without the filter every row is there.
    query.setFilter(QString());
    QCOMPARE(query.recordCount(), 200000);
}

void TestServerWait::stoppedReadKeepsTheRowsReadSoFar()
{
    auto connection = TestServer::connect();
    Query query(connection.get());
    showRowsWhileReading(query, QStringLiteral("SELECT seq FROM seq_1_to_2000000"));
    DataGrid grid;
    grid.setDataset(&query);
    grid.show();
    bool stopped = false;
    QObject::connect(&query, &QAbstractItemModel::rowsInserted, [&] {
        if (!stopped) {
            stopped = true;
            query.stopReading();
        }
    });
    query.open();

    QVERIFY(stopped);
    QVERIFY(query.isActive());
    QVERIFY(!query.isReading());
    const int rows = query.recordCount();
    QVERIFY2(rows > 0 && rows < 2000000, qPrintable(QString::number(rows)));
    QCOMPARE(grid.model()->rowCount(), rows);
    // The rows kept are the first ones, each once, in order.
    for (int row = 0; row < rows; ++row) {
        if (query.valueAt(row, 0) != QVariant(qlonglong(row + 1)))
            QFAIL(qPrintable(
                QStringLiteral("row %1 holds %2").arg(row).arg(query.valueAt(row, 0).toString())));
    }
    QVERIFY(answers(*connection));
}

void TestServerWait::failureInTheMiddleLeavesTheResultClosed()
{
    auto connection = TestServer::connect();
    Query query(connection.get());
    // The correlated subquery gives two rows, an error, only from row 3000 on.
    showRowsWhileReading(query,
        QStringLiteral("SELECT t.seq, IF(t.seq < 3000, t.seq, (SELECT s.seq FROM seq_1_to_2 s"
                       " WHERE s.seq <= t.seq)) AS v FROM seq_1_to_5000 t"));
    DataGrid grid;
    grid.setDataset(&query);
    grid.show();
    try {
        query.open();
        QFAIL("the failing read passed");
    } catch (const SqlError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("more than 1 row")),
            qPrintable(error.message()));
    }
    QVERIFY(!query.isActive());
    QVERIFY(!query.isReading());
    QCOMPARE(grid.model()->rowCount(), 0);
    QVERIFY(answers(*connection));
}

void TestServerWait::duringAStreamedOpenTheConnectionTakesNoSecondStatement()
{
    auto connection = TestServer::connect();
    Query query(connection.get());
    showRowsWhileReading(query, pausingRead);
    Query second(connection.get());
    showRowsWhileReading(second, QStringLiteral("SELECT 1"));
    bool tried = false;
    bool ran = false;
    int refusals = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (tried || !query.isReading() || query.isEmpty())
            return;
        tried = true;
        QVERIFY(connection->inUse());
        try {
            waitForServer(*connection, [&](Session &) { ran = true; });
        } catch (const SqlError &) {
            ++refusals;
        }
        try {
            second.open();
        } catch (const SqlError &) {
            ++refusals;
        }
    });
    probe.start(5);
    query.open();
    probe.stop();

    QVERIFY(tried);
    QVERIFY(!ran);
    QCOMPARE(refusals, 2);
    QVERIFY(!second.isActive());
    // The read went on undisturbed.
    QCOMPARE(query.recordCount(), 40);
    QVERIFY(answers(*connection));
    second.open();
    QCOMPARE(second.recordCount(), 1);
}

void TestServerWait::closedDuringTheReadFreesTheConnection()
{
    auto connection = TestServer::connect();
    Query query(connection.get());
    showRowsWhileReading(query, QStringLiteral("SELECT seq FROM seq_1_to_2000000"));
    bool closed = false;
    QObject::connect(&query, &QAbstractItemModel::rowsInserted, [&] {
        if (!closed) {
            closed = true;
            query.close(); // as a refresh from a timer would
        }
    });
    query.open();

    QVERIFY(closed);
    QVERIFY(!query.isActive());
    QVERIFY(!query.isReading());
    QVERIFY(answers(*connection));
    // And the query opens again as usual.
    query.setSql(QStringLiteral("SELECT seq FROM seq_1_to_3"));
    query.open();
    QCOMPARE(query.recordCount(), 3);
}

void TestServerWait::endOfTheEventLoopsDuringAWaitDoesNotSpin()
{
    auto connection = TestServer::connect();
    // Told to end, every event loop's exec() returns at once from then on; a wait built on one
    // would go round at full speed until the server answers.
    QTimer::singleShot(100, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    timespec cpuBefore {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
    QVariant slept;
    waitForServer(*connection, [&](Session &session) {
        slept = session.query(QStringLiteral("SELECT SLEEP(1.5) + 5")).rows.at(0).at(0);
    });
    timespec cpuAfter {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
    const double cpuSeconds = double(cpuAfter.tv_sec - cpuBefore.tv_sec)
        + double(cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e9;

    QCOMPARE(slept.toInt(), 5);
    // A spinning wait would take about the 1.5 s of the sleep; a waiting one takes very little.
    QVERIFY2(cpuSeconds < 0.5, qPrintable(QString::number(cpuSeconds)));
}

QTEST_MAIN(TestServerWait)
#include "tst_server_wait.moc"
