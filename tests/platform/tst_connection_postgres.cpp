/*
 * Exercises the PostgreSQL connection driver against a live test server: each test opens its own
 * connection through PostgresTestServer, issues statements through heldSession, and checks what
 * the driver reports back. The cases cover how values are typed and converted into QVariant,
 * literal quoting under both backslash settings, error text and SQLSTATE, detecting and recovering
 * from a terminated session, manual transactions, streaming cursors and their effect on the in-use
 * flag, and catalogue and version queries. init runs before every test function, so each one first
 * passes the test-server check.
 */
#include "platform/db/Connection.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

// The PostgreSQL driver against the test server's PostgreSQL.
class TestConnectionPostgres : public QObject
{
    Q_OBJECT

private slots:
    void init() { REQUIRE_POSTGRES_TEST_SERVER(); }

    void valuesReadBack_data();
    void valuesReadBack();
    void literalsRoundTripInEitherBackslashMode_data();
    void literalsRoundTripInEitherBackslashMode();
    void failuresCarryServerTextAndState();
    void killedSessionIsSeenAsLost();
    void autoCommitOffRollbackUndoesAndCommitKeeps();
    void cursorStreamsManyRowsAndKeepsConnectionInUse();
    void cursorStoppedEarlyLeavesConnectionUsable();
    void catalogNamesAndServerVersion();
};

// Each row pairs a SQL expression with the FieldType the driver should report and the QVariant it
// should return; integers of every width are expected as qlonglong, while numeric, date and
// timestamp values come back as server text.
void TestConnectionPostgres::valuesReadBack_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("expected");

    // An invalid QVariant stands for SQL NULL, and the next row checks that an empty string stays
    // distinct from it.
    QTest::newRow("null") << "NULL::integer" << FieldType::Integer << QVariant();
    QTest::newRow("empty text is not null")
        << "''::text" << FieldType::Memo << QVariant(QString(""));
    QTest::newRow("boolean") << "true" << FieldType::Boolean << QVariant(true);
    // The parentheses make the cast apply to the negative number; without them the cast binds
    // first and 32768 does not fit in int2.
    QTest::newRow("smallint") << "(-32768)::int2" << FieldType::SmallInt
                              << QVariant(qlonglong(-32768));
    // This is the largest int8 value, so any narrowing or sign loss on the way to qlonglong would
    // show.
    QTest::newRow("bigint") << "9223372036854775807::int8" << FieldType::LargeInt
                            << QVariant(qlonglong(9223372036854775807LL));
    QTest::newRow("double") << "0.5::float8" << FieldType::Float << QVariant(0.5);
    // The expected value is a string so that digits beyond double precision and the trailing zeros
    // of scale 4 survive.
    QTest::newRow("numeric keeps its exact text")
        << "12345678901234567890.0100::numeric(30,4)" << FieldType::Decimal
        << QVariant(QStringLiteral("12345678901234567890.0100"));
    // The bytea input is in hex format; the expected QByteArray is given an explicit length of 5
    // because the embedded zero bytes would otherwise end the C string early.
    QTest::newRow("bytea with zero and high bytes")
        << "'\\x00ff27005c'::bytea" << FieldType::Blob
        << QVariant(QByteArray("\x00\xff\x27\x00\x5c", 5));
    QTest::newRow("date") << "DATE '2024-02-29'" << FieldType::Date
                          << QVariant(QStringLiteral("2024-02-29"));
    QTest::newRow("timestamp with microseconds")
        << "TIMESTAMP '2024-02-29 13:45:00.123456'" << FieldType::DateTime
        << QVariant(QStringLiteral("2024-02-29 13:45:00.123456"));
    // Because valuesReadBack sets the session time zone to UTC, the +02 input is shown two hours
    // earlier with a +00 offset.
    QTest::newRow("timestamp with time zone")
        << "TIMESTAMPTZ '2024-02-29 13:45:00.5+02'" << FieldType::TimeStamp
        << QVariant(QStringLiteral("2024-02-29 11:45:00.5+00"));
    QTest::newRow("varchar") << "'abc'::varchar(10)" << FieldType::String
                             << QVariant(QStringLiteral("abc"));
    // Backslashes are doubled twice, once for C++ and once inside the E'' literal, so each
    // four-backslash run in the source becomes a single backslash in the value; the \U escape is
    // PostgreSQL's form for a character outside the BMP.
    QTest::newRow("text with quotes, backslashes and 4-byte UTF-8")
        << "E'it''s a \\\\ back\\\\slash \"q\" \\U0001F600 ação'" << FieldType::Memo
        << QVariant(QStringLiteral("it's a \\ back\\slash \"q\" 😀 ação"));
}

void TestConnectionPostgres::valuesReadBack()
{
    QFETCH(QString, expression);
    QFETCH(FieldType, type);
    QFETCH(QVariant, expected);

    auto connection = PostgresTestServer::connect();
    // Fixes the session time zone so that the timestamptz row renders with a known offset whatever
    // the server default is.
    heldSession(*connection).executeDirect(QStringLiteral("SET TimeZone = 'UTC'"));
    // The alias v makes the column-name check independent of the expression being tested.
    const ResultSet set
        = heldSession(*connection).query(QStringLiteral("SELECT ") + expression + " AS v");
    QCOMPARE(set.columns.size(), 1);
    QCOMPARE(set.columns.first().name, QStringLiteral("v"));
    QCOMPARE(set.columns.first().type, type);
    QCOMPARE(set.rows.size(), 1);
    const QVariant value = set.rows.first().first();
    // Validity is compared before the values, so a null-versus-value mismatch is reported as such.
    QCOMPARE(value.isValid(), expected.isValid());
    QCOMPARE(value, expected);
}

// Runs the quoting check once with standard_conforming_strings on and once with it off.
void TestConnectionPostgres::literalsRoundTripInEitherBackslashMode_data()
{
    QTest::addColumn<bool>("conforming");
    QTest::newRow("standard_conforming_strings on") << true;
    QTest::newRow("standard_conforming_strings off") << false;
}

void TestConnectionPostgres::literalsRoundTripInEitherBackslashMode()
{
    QFETCH(bool, conforming);
    auto connection = PostgresTestServer::connect();
    heldSession(*connection)
        .executeDirect(QStringLiteral("SET standard_conforming_strings = ")
            + (conforming ? QStringLiteral("on") : QStringLiteral("off")));
    // Stops the server from warning about backslashes in plain literals while conforming strings
    // are off.
    heldSession(*connection).executeDirect(QStringLiteral("SET escape_string_warning = off"));
    // When the setting is on, backslashes are ordinary characters in '...' literals; when it is
    // off they act as escapes, and the driver must report which rule it quotes for.
    QCOMPARE(
        connection->backslashMode(), conforming ? BackslashMode::Ordinary : BackslashMode::Escape);

    // The text mixes single quotes, backslashes, a backslash before a quote, a double quote and a
    // non-BMP character.
    const QString text = QStringLiteral("a'b\\c\\'d\"e 😀");
    const ResultSet set = heldSession(*connection)
                              .query(QStringLiteral("SELECT ") + quoteLiteral(*connection, text));
    // Whatever quoteLiteral produced must parse on the server back to exactly the original text.
    QCOMPARE(set.rows.first().first().toString(), text);
    // Only in conforming mode is the escaped form fixed: quotes are doubled and backslashes are
    // left alone, so a'b\c\'d becomes a''b\c\''d.
    if (conforming)
        QCOMPARE(connection->escapeString(text), QStringLiteral("a''b\\c\\''d\"e 😀"));
}

void TestConnectionPostgres::failuresCarryServerTextAndState()
{
    // The connection is built by hand instead of with PostgresTestServer::connect so the wrong
    // password is set before the first connect.
    Connection refused;
    PostgresTestServer::configure(refused);
    refused.setPassword(QStringLiteral("not the password"));
    try {
        heldSession(refused).connect();
        QFAIL("a wrong password was accepted");
    } catch (const SqlError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("password authentication failed")),
            qPrintable(error.message()));
    }
    // A refused login must leave the connection closed.
    QVERIFY(!refused.isOpen());

    auto connection = PostgresTestServer::connect();
    try {
        heldSession(*connection).executeDirect(QStringLiteral("SELEC 1"));
        QFAIL("a syntax error ran");
    } catch (const SqlError &error) {
        // 42601 is PostgreSQL's SQLSTATE for a syntax error; the driver must pass it through
        // unchanged.
        QCOMPARE(error.sqlState(), QStringLiteral("42601"));
        QVERIFY(error.message().startsWith(QStringLiteral("SQL Error: syntax error")));
    }
    // The failure leaves the session usable.
    QCOMPARE(heldSession(*connection).query(QStringLiteral("SELECT 2")).rows.first().first(),
        QVariant(qlonglong(2)));
}

void TestConnectionPostgres::killedSessionIsSeenAsLost()
{
    auto connection = PostgresTestServer::connect();
    // The backend pid identifies this session so that a second connection can end it.
    const QVariant pid = heldSession(*connection)
                             .query(QStringLiteral("SELECT pg_backend_pid()"))
                             .rows.first()
                             .first();
    // A temporary second connection terminates the first session's backend and is discarded after
    // this call.
    heldSession(*PostgresTestServer::connect())
        .query(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.toLongLong()));
    QVERIFY(connection->isConnected()); // nothing has met the loss yet
    // Only this failing query makes the driver notice the loss; isLost and isConnected change
    // after it.
    QVERIFY_THROWS_EXCEPTION(SqlError, heldSession(*connection).query(QStringLiteral("SELECT 1")));
    QVERIFY(connection->isLost());
    QVERIFY(!connection->isConnected());

    // reconnect must reopen the same database, as the currentDatabase check confirms.
    heldSession(*connection).reconnect();
    QVERIFY(connection->isConnected());
    QCOMPARE(heldSession(*connection).currentDatabase(), QStringLiteral("postgres"));
    QCOMPARE(heldSession(*connection).query(QStringLiteral("SELECT 3")).rows.first().first(),
        QVariant(qlonglong(3)));
}

void TestConnectionPostgres::autoCommitOffRollbackUndoesAndCommitKeeps()
{
    // A separate autocommit session creates the table and later watches what the
    // manual-transaction session has made visible.
    auto setup = PostgresTestServer::connect();
    heldSession(*setup).executeDirect(
        QStringLiteral("DROP TABLE IF EXISTS tx_probe; CREATE TABLE tx_probe (v int)"));

    Connection connection;
    PostgresTestServer::configure(connection);
    // Both settings are made before connect so that they apply to the session from the start.
    connection.setAutoCommit(false);
    connection.setIsolation(Connection::Isolation::ReadCommitted);
    heldSession(connection).connect();
    heldSession(connection).executeDirect(QStringLiteral("INSERT INTO tx_probe VALUES (1)"));
    heldSession(connection).rollback();
    QCOMPARE(heldSession(*setup)
                 .query(QStringLiteral("SELECT count(*) FROM tx_probe"))
                 .rows.first()
                 .first(),
        QVariant(qlonglong(0)));
    // executeDirect returns the affected row count, here 2; the other session still counts 0
    // because nothing has been committed.
    QCOMPARE(heldSession(connection)
                 .executeDirect(QStringLiteral("INSERT INTO tx_probe VALUES (2), (3)")),
        2);
    QCOMPARE(heldSession(*setup)
                 .query(QStringLiteral("SELECT count(*) FROM tx_probe"))
                 .rows.first()
                 .first(),
        QVariant(qlonglong(0)));
    heldSession(connection).commit();
    QCOMPARE(heldSession(*setup)
                 .query(QStringLiteral("SELECT count(*) FROM tx_probe"))
                 .rows.first()
                 .first(),
        QVariant(qlonglong(2)));
    // Confirms that the isolation level chosen before connect is in effect on the server.
    QCOMPARE(heldSession(connection)
                 .query(QStringLiteral("SHOW transaction_isolation"))
                 .rows.first()
                 .first(),
        QVariant(QStringLiteral("read committed")));
    // If an earlier check fails, the test returns before this DROP, and the DROP TABLE IF EXISTS
    // at setup covers the next run.
    heldSession(*setup).executeDirect(QStringLiteral("DROP TABLE tx_probe"));
}

void TestConnectionPostgres::cursorStreamsManyRowsAndKeepsConnectionInUse()
{
    auto connection = PostgresTestServer::connect();
    // 200000 rows of about 100 bytes each, so the cursor must stream many fetches.
    constexpr qlonglong rows = 200000;
    auto cursor
        = heldSession(*connection)
              .openCursor(QStringLiteral("SELECT g, repeat('x', 100) FROM generate_series(1, %1) g")
                              .arg(rows));
    QCOMPARE(cursor->columns().size(), 2);
    // While rows remain unread, the connection reports itself in use.
    QVERIFY(connection->inUse());
    qlonglong count = 0;
    qlonglong sum = 0;
    while (cursor->next()) {
        ++count;
        sum += cursor->value(0).toLongLong();
    }
    QCOMPARE(count, rows);
    // The sum of 1 to 200000 is 200000 × 200001 / 2 = 20000100000, so every row arrived exactly
    // once.
    QCOMPARE(sum, rows * (rows + 1) / 2);
    // Reading past the last row releases the connection.
    QVERIFY(!connection->inUse());
    QCOMPARE(heldSession(*connection).query(QStringLiteral("SELECT 4")).rows.first().first(),
        QVariant(qlonglong(4)));

    // A statement without rows opens a cursor that holds nothing.
    auto empty = heldSession(*connection).openCursor(QStringLiteral("SET search_path = public"));
    // A statement that returns no rows leaves the connection free at once, and next is false on
    // the first call.
    QVERIFY(empty->columns().isEmpty());
    QVERIFY(!connection->inUse());
    QVERIFY(!empty->next());
}

void TestConnectionPostgres::cursorStoppedEarlyLeavesConnectionUsable()
{
    auto connection = PostgresTestServer::connect();
    auto cursor = heldSession(*connection)
                      .openCursor(QStringLiteral("SELECT g FROM generate_series(1, 5000000) g"));
    // Reads only the first of five million rows, leaving the rest pending on the connection.
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(qlonglong(1)));
    // Another statement ends the pending read; so does destroying the cursor.
    QCOMPARE(heldSession(*connection).query(QStringLiteral("SELECT 5")).rows.first().first(),
        QVariant(qlonglong(5)));
    // The cursor is destroyed after the other query has already taken over the connection, and the
    // connection must still end up free.
    cursor.reset();
    QVERIFY(!connection->inUse());

    auto second = heldSession(*connection)
                      .openCursor(QStringLiteral("SELECT g FROM generate_series(1, 5000000) g"));
    QVERIFY(second->next());
    // This time the cursor is destroyed mid-stream with no other statement in between.
    second.reset();
    QVERIFY(!connection->inUse());
    // The connection is still usable after the early destruction.
    QCOMPARE(heldSession(*connection).query(QStringLiteral("SELECT 6")).rows.first().first(),
        QVariant(qlonglong(6)));

    // A cursor may outlive its connection.
    auto orphan = heldSession(*connection)
                      .openCursor(QStringLiteral("SELECT g FROM generate_series(1, 10) g"));
    // The connection is destroyed while the cursor is still open; the test passes if both resets
    // complete.
    connection.reset();
    orphan.reset();
}

void TestConnectionPostgres::catalogNamesAndServerVersion()
{
    // Connects to template1 instead of the default database, which the currentDatabase check at
    // the end relies on.
    auto connection = PostgresTestServer::connect(QStringLiteral("template1"));
    const QStringList names = heldSession(*connection).catalogNames();
    // On failure, the message prints every catalogue name returned.
    QVERIFY2(names.contains(QStringLiteral("postgres")), qPrintable(names.join(u',')));
    QVERIFY(names.contains(QStringLiteral("template1")));
    // The test server is expected to run major version 15.
    QVERIFY2(heldSession(*connection).serverVersion().startsWith(QStringLiteral("15")),
        qPrintable(heldSession(*connection).serverVersion()));
    QCOMPARE(heldSession(*connection).currentDatabase(), QStringLiteral("template1"));
    QCOMPARE(connection->engineFamily(), QStringLiteral("postgresql"));
}

QTEST_GUILESS_MAIN(TestConnectionPostgres)
#include "tst_connection_postgres.moc"
