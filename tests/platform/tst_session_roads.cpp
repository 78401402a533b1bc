/*
 * Checks that the program follows, from the statements sent on a connection, whether a transaction
 * is open, auto-commit is off, table locks are held, temporary tables exist and a session
 * isolation was set, and checks this against what the server reports. It also checks which part of
 * that state each SessionRoad would take. Every test opens a fresh READ COMMITTED connection
 * through readCommittedSession, runs its statements through heldSession(...).executeDirect, and
 * then reads userSessionState or sessionTakenBy. initTestCase must create roads_rows before any
 * row runs, because the INSERT and LOCK TABLES statements need it; cleanupTestCase drops it again.
 */
#include "platform/db/Connection.h"
#include "platform/db/SessionRoads.h"

#include "support/HeldSession.h"
#include "support/TestServer.h"

#include <QtTest>

namespace {

// A session to the test server whose connection sets READ COMMITTED, as the program's does.
std::unique_ptr<Connection> readCommittedSession()
{
    // The isolation is chosen before connect(), and the "nothing" row expects the server to report
    // READ-COMMITTED, so the level is in force from the session's first statement and serves as
    // the baseline that the user did not set.
    auto connection = std::make_unique<Connection>();
    TestServer::configure(*connection);
    connection->setIsolation(Connection::Isolation::ReadCommitted);
    heldSession(*connection).connect();
    return connection;
}

} // namespace

// What the user made of a session, as the program follows it from the statements sent on it
// and the server's answers, and what each kind of road would take of it; against the test
// server, with what the server itself says beside it.
class TestSessionRoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsWhatTheStatementsMadeOfTheSession_data();
    void followsWhatTheStatementsMadeOfTheSession();
    void eachRoadTakesItsPart_data();
    void eachRoadTakesItsPart();
    void aNewSessionHasNothingOfTheOld();
};

void TestSessionRoads::initTestCase()
{
    // The table is dropped and made again so each run starts from an empty roads_rows, and the
    // INSERTs of ids 1 and 2 cannot meet rows left by an earlier run under the primary key.
    REQUIRE_TEST_SERVER();
    const auto admin = TestServer::connect();
    heldSession(*admin).executeDirect(QStringLiteral("DROP TABLE IF EXISTS roads_rows"));
    heldSession(*admin).executeDirect(
        QStringLiteral("CREATE TABLE roads_rows (id INT PRIMARY KEY) ENGINE=InnoDB"));
}

void TestSessionRoads::cleanupTestCase()
{
    // With no server, initTestCase had nothing to create, so there is nothing to drop.
    if (!TestServer::available())
        return;
    heldSession(*TestServer::connect())
        .executeDirect(QStringLiteral("DROP TABLE IF EXISTS roads_rows"));
}

void TestSessionRoads::followsWhatTheStatementsMadeOfTheSession_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("transaction");
    QTest::addColumn<bool>("autoCommitOff");
    QTest::addColumn<bool>("locks");
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<QString>("isolation"); // as the program reports it
    QTest::addColumn<QString>("serverIsolation"); // @@tx_isolation afterwards

    // The server spells the connection's own level with a dash. The program reports a level it did
    // not set as an empty string.
    const QString committed = QStringLiteral("READ-COMMITTED");
    QTest::newRow("nothing") << QStringList { "SELECT 1" } << false << false << false << false << ""
                             << committed;
    QTest::newRow("transaction") << QStringList { "START TRANSACTION",
        "INSERT INTO roads_rows VALUES (1)" }
                                 << true << false << false << false << "" << committed;
    // SET autocommit=0 alone opens nothing: the server's @@in_transaction stays 0 until the first
    // write, and the program must agree.
    QTest::newRow("auto-commit off, nothing written yet")
        << QStringList { "SET autocommit=0" } << false << true << false << false << "" << committed;
    QTest::newRow("auto-commit off, then a write")
        << QStringList { "SET autocommit=0", "INSERT INTO roads_rows VALUES (1)" } << true << true
        << false << false << "" << committed;
    QTest::newRow("table locks") << QStringList { "LOCK TABLES roads_rows WRITE" } << false << false
                                 << true << false << "" << committed;
    // UNLOCK TABLES must clear the locks that the earlier LOCK TABLES set.
    QTest::newRow("locks let go") << QStringList { "LOCK TABLES roads_rows READ", "UNLOCK TABLES" }
                                  << false << false << false << false << "" << committed;
    QTest::newRow("temporary table") << QStringList { "CREATE TEMPORARY TABLE roads_tmp (a INT)" }
                                     << false << false << false << true << "" << committed;
    // A leading block comment and OR REPLACE must not hide that the statement creates a temporary
    // table.
    QTest::newRow("temporary table, replaced, behind a comment")
        << QStringList { "/* work */ CREATE OR REPLACE TEMPORARY TABLE roads_tmp (a INT)" } << false
        << false << false << true << "" << committed;
    QTest::newRow("a plain table is no temporary one")
        << QStringList { "CREATE TABLE IF NOT EXISTS roads_rows (id INT)" } << false << false
        << false << false << "" << committed;
    QTest::newRow("session isolation")
        << QStringList { "SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE" } << false << false
        << false << false << "SERIALIZABLE"
        << "SERIALIZABLE";
    // The two spellings differ. The program reports "REPEATABLE READ" with a blank, while
    // @@tx_isolation reads "REPEATABLE-READ" with a dash.
    QTest::newRow("isolation through the variable")
        << QStringList { "SET @@SESSION.tx_isolation = 'REPEATABLE-READ'" } << false << false
        << false << false << "REPEATABLE READ"
        << "REPEATABLE-READ";
    // Without SESSION, the server still reports READ-COMMITTED afterwards, and the program must
    // report no session level.
    QTest::newRow("the variable without a scope: the next transaction only")
        << QStringList { "SET @@tx_isolation = 'REPEATABLE-READ'" } << false << false << false
        << false << "" << committed;
    // The isolation must be found inside a comma list of assignments. The user variable and
    // sql_mode next to it do not count as session state.
    QTest::newRow("isolation among other settings")
        << QStringList { "SET @x = 1, SESSION tx_isolation = 'READ-UNCOMMITTED', sql_mode = ''" }
        << false << false << false << false << "READ UNCOMMITTED"
        << "READ-UNCOMMITTED";
    // Going back to the connection's own level leaves nothing for the program to report, even
    // though a different level was set in between.
    QTest::newRow("isolation set back to the connection's own")
        << QStringList { "SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE",
               "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED" }
        << false << false << false << false << "" << committed;
    QTest::newRow("the next transaction only")
        << QStringList { "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE" } << false << false << false
        << false << "" << committed;
    // A GLOBAL assignment leaves this session's level untouched on both sides.
    QTest::newRow("the server's default for new sessions")
        << QStringList { "SET GLOBAL tx_isolation = @@GLOBAL.tx_isolation" } << false << false
        << false << false << "" << committed;
}

void TestSessionRoads::followsWhatTheStatementsMadeOfTheSession()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, transaction);
    QFETCH(bool, autoCommitOff);
    QFETCH(bool, locks);
    QFETCH(bool, temporary);
    QFETCH(QString, isolation);
    QFETCH(QString, serverIsolation);

    // A new connection for each row keeps state from earlier rows from showing up in this one.
    const auto connection = readCommittedSession();
    // The connection's own setting is not one the user made.
    QVERIFY(connection->isolationSetOnSession().isEmpty());
    for (const QString &sql : std::as_const(statements))
        heldSession(*connection).executeDirect(sql);

    const UserSessionState state = userSessionState(*connection);
    QCOMPARE(state.transactionOpen, transaction);
    QCOMPARE(state.autoCommitOff, autoCommitOff);
    QCOMPARE(state.tableLocks, locks);
    QCOMPARE(state.temporaryTables, temporary);
    QCOMPARE(state.isolation, isolation);
    // any() must be true exactly when at least one of the five parts is set. For example, "table
    // locks" has only locks true, so any() is true.
    QCOMPARE(
        state.any(), transaction || autoCommitOff || locks || temporary || !isolation.isEmpty());
    // The server agrees.
    const Row row
        = heldSession(*connection)
              .query(QStringLiteral("SELECT @@in_transaction, @@autocommit, @@tx_isolation"))
              .rows.at(0);
    // @@in_transaction is 1 inside a transaction and @@autocommit is 0 when auto-commit is off;
    // both are read as ints and turned into the same bools as the columns.
    QCOMPARE(row.at(0).toInt() == 1, transaction);
    QCOMPARE(row.at(1).toInt() == 0, autoCommitOff);
    QCOMPARE(row.at(2).toString(), serverIsolation);
}

void TestSessionRoads::eachRoadTakesItsPart_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<int>("road");
    QTest::addColumn<bool>("transaction"); // what the road would take
    QTest::addColumn<bool>("locks");
    QTest::addColumn<bool>("rest"); // whichever of auto-commit, temporary tables, isolation

    // The INSERT comes last, after auto-commit is turned off, so a transaction is open. The
    // temporary table, the isolation and auto-commit make up the "rest".
    const QStringList transactionAndMore { "CREATE TEMPORARY TABLE roads_tmp (a INT)",
        "SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE", "SET autocommit=0",
        "INSERT INTO roads_rows VALUES (2)" };
    // With auto-commit off, LOCK TABLES would open a transaction of its own on InnoDB.
    const QStringList locksAndMore { "CREATE TEMPORARY TABLE roads_tmp (a INT)",
        "SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE", "LOCK TABLES roads_rows WRITE" };
    // The road travels as an int column and is cast back with SessionRoad(road) in the test.
    const int implicitCommit = int(SessionRoad::ImplicitCommit);
    const int ownTransaction = int(SessionRoad::OwnTransaction);
    const int renewal = int(SessionRoad::Renewal);
    // The rows expect ImplicitCommit to take only an open transaction, OwnTransaction to take a
    // transaction or locks, and Renewal to take everything present. When locks are held,
    // ImplicitCommit takes nothing.
    QTest::newRow("DDL, transaction open")
        << transactionAndMore << implicitCommit << true << false << false;
    QTest::newRow("DDL, locks held") << locksAndMore << implicitCommit << false << false << false;
    QTest::newRow("the runner, transaction open")
        << transactionAndMore << ownTransaction << true << false << false;
    QTest::newRow("the runner, locks held")
        << locksAndMore << ownTransaction << false << true << false;
    QTest::newRow("renewal, transaction open")
        << transactionAndMore << renewal << true << false << true;
    QTest::newRow("renewal, locks held") << locksAndMore << renewal << false << true << true;
    // With nothing made, even Renewal takes nothing, so any() is false.
    QTest::newRow("renewal, nothing made")
        << QStringList { "SELECT 1" } << renewal << false << false << false;
}

void TestSessionRoads::eachRoadTakesItsPart()
{
    QFETCH(QStringList, statements);
    QFETCH(int, road);
    QFETCH(bool, transaction);
    QFETCH(bool, locks);
    QFETCH(bool, rest);

    const auto connection = readCommittedSession();
    for (const QString &sql : std::as_const(statements))
        heldSession(*connection).executeDirect(sql);
    const UserSessionState taken = sessionTakenBy(*connection, SessionRoad(road));
    QCOMPARE(taken.transactionOpen, transaction);
    QCOMPARE(taken.tableLocks, locks);
    // The joined statement text decides which "rest" parts exist. For example, locksAndMore holds
    // "TEMPORARY" and "SERIALIZABLE" but not "autocommit=0", so under Renewal temporaryTables is
    // true, isolation is "SERIALIZABLE" and autoCommitOff is false.
    const QString all = statements.join(u' ');
    QCOMPARE(taken.autoCommitOff, rest && all.contains(u"autocommit=0"));
    QCOMPARE(taken.temporaryTables, rest && all.contains(u"TEMPORARY"));
    QCOMPARE(taken.isolation,
        rest && all.contains(u"SERIALIZABLE") ? QStringLiteral("SERIALIZABLE") : QString());
    QCOMPARE(taken.any(), transaction || locks || rest);
}

void TestSessionRoads::aNewSessionHasNothingOfTheOld()
{
    const auto connection = readCommittedSession();
    // Every part of the state is set at once, with the locks taken last, so the reconnect must
    // clear all of them together.
    for (const char *sql : { "CREATE TEMPORARY TABLE roads_tmp (a INT)",
             "SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE", "SET autocommit=0",
             "LOCK TABLES roads_rows READ" })
        heldSession(*connection).executeDirect(QString::fromLatin1(sql));
    // This confirms the state was really there; otherwise the checks after reconnect would prove
    // nothing.
    QVERIFY(userSessionState(*connection).any());
    heldSession(*connection).reconnect();
    const UserSessionState state = userSessionState(*connection);
    QVERIFY(!state.any());
    // The connection's own records of the isolation it sent and the temporary tables created must
    // be empty after the reconnect as well.
    QVERIFY(connection->isolationSetOnSession().isEmpty());
    QVERIFY(!connection->temporaryTablesCreated());
    // After disconnecting, the state must still report nothing.
    heldSession(*connection).disconnect();
    QVERIFY(!userSessionState(*connection).any());
}

QTEST_GUILESS_MAIN(TestSessionRoads)
#include "tst_session_roads.moc"
