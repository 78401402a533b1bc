/*
 * Exercises a Connection that has no session: the engine family taken from a protocol string, the
 * refusal to connect for an unknown protocol, case-insensitive key=value properties, and what
 * queries, commits, session ids and escaping do before any connect. Each test builds its own
 * Connection, so no test depends on another.
 */
#include "platform/db/Connection.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlError.h"
#include "support/HeldSession.h"

#include <QtTest>

// What a Connection answers before any session: the engine a protocol names, the
// settings it reads, and the failures for engines that cannot be reached.
class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void engineFamilyFromProtocol_data();
    void engineFamilyFromProtocol();
    void unavailableEnginesRefuseToConnect_data();
    void unavailableEnginesRefuseToConnect();
    void propertiesAreReadByKey();
    void unconnectedUseRaisesAndEscapingStaysPortable();
};

// Each row maps a protocol to its family; the part after the dash does not change the result,
// several protocols share one family, and an unknown or empty protocol gives an empty family.
void TestConnection::engineFamilyFromProtocol_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("family");

    QTest::newRow("mysql-5") << "mysql-5"
                             << "mysql";
    QTest::newRow("mysql-4.1") << "mysql-4.1"
                               << "mysql";
    QTest::newRow("mysql") << "mysql"
                           << "mysql";
    QTest::newRow("mariadb") << "mariadb-10"
                             << "mysql";
    QTest::newRow("sqlite-3") << "sqlite-3"
                              << "sqlite";
    QTest::newRow("sqlite") << "sqlite"
                            << "sqlite";
    QTest::newRow("postgresql-9") << "postgresql-9"
                                  << "postgresql";
    QTest::newRow("firebird-2.5") << "firebird-2.5"
                                  << "firebird";
    // The row name calls this protocol embedded, yet it falls in the same firebird family as the
    // other Firebird protocols.
    QTest::newRow("embedded firebird") << "firebirdd-2.5"
                                       << "firebird";
    QTest::newRow("interbase-6") << "interbase-6"
                                 << "firebird";
    QTest::newRow("unknown") << "oracle-11"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestConnection::engineFamilyFromProtocol()
{
    QFETCH(QString, protocol);
    QFETCH(QString, family);
    Connection connection;
    connection.setProtocol(protocol);
    QCOMPARE(connection.engineFamily(), family);
}

void TestConnection::unavailableEnginesRefuseToConnect_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown") << "oracle-11"
                             << "unknown protocol";
}

void TestConnection::unavailableEnginesRefuseToConnect()
{
    QFETCH(QString, protocol);
    QFETCH(QString, text);
    Connection connection;
    connection.setProtocol(protocol);
    try {
        // Connect must throw before any session exists; the check after the catch confirms the
        // failure left the connection unconnected.
        heldSession(connection).connect();
        QFAIL("connected without a driver");
    } catch (const SqlError &error) {
        // The message is the "SQL Error: " prefix followed by the row's text, for example "SQL
        // Error: unknown protocol".
        QVERIFY(error.message().startsWith(QStringLiteral("SQL Error: ") + text));
    }
    QVERIFY(!connection.isConnected());
}

void TestConnection::propertiesAreReadByKey()
{
    Connection connection;
    // Keys match regardless of case and surrounding spaces, values are trimmed, and only the first
    // '=' splits a line, so "path=a=b" yields "a=b"; a key that was never set gives a null
    // QString.
    connection.setProperties({ QStringLiteral("Codepage=latin1"), QStringLiteral("no value line"),
        QStringLiteral(" timeout = 10 "), QStringLiteral("path=a=b") });
    QCOMPARE(connection.property(QStringLiteral("codepage")), QStringLiteral("latin1"));
    QCOMPARE(connection.property(QStringLiteral("TIMEOUT")), QStringLiteral("10"));
    QCOMPARE(connection.property(QStringLiteral("path")), QStringLiteral("a=b"));
    QCOMPARE(connection.property(QStringLiteral("socket")), QString());
}

void TestConnection::unconnectedUseRaisesAndEscapingStaysPortable()
{
    Connection connection;
    connection.setProtocol(QStringLiteral("mysql-5"));
    QVERIFY(!connection.isConnected());
    // Without a session, the server session id reads as zero.
    QCOMPARE(serverSessionId(connection), quint64(0));
    // Queries and commits on an unconnected mysql connection must raise SqlError rather than
    // return an empty result.
    QVERIFY_THROWS_EXCEPTION(SqlError, heldSession(connection).query(QStringLiteral("SELECT 1")));
    QVERIFY_THROWS_EXCEPTION(SqlError, heldSession(connection).commit());
    // Escaping needs no server: each single quote is doubled and each backslash is doubled, so
    // it's a\b becomes it''s a\\b.
    QCOMPARE(connection.escapeString(QStringLiteral("it's a\\b")), QStringLiteral("it''s a\\\\b"));
    heldSession(connection).disconnect(); // harmless without a session
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
