/*
 * Drives the Firebird driver through Connection against the test server: values of each column
 * type stored and read back, catalogue queries, procedures and RETURNING, error codes and SQL
 * states, a killed and renewed session, auto-commit and explicit transactions, streaming cursors,
 * the server version and database creation. Every statement goes through heldSession on a
 * Connection. Most tests open their own connection with FirebirdTestServer::connect, build a probe
 * table with recreateTable and drop it at the end. A run that stopped early therefore leaves at
 * most a table that the next run replaces.
 */
#include "platform/db/Connection.h"
#include "platform/db/FirebirdServer.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

// The Firebird driver against the test server's Firebird 3.
class TestConnectionFirebird : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each test first passes REQUIRE_FIREBIRD_TEST_SERVER.
    void init() { REQUIRE_FIREBIRD_TEST_SERVER(); }

    void valuesStoredAndReadBack_data();
    void valuesStoredAndReadBack();
    void literalsRoundTrip();
    void systemTablesRead();
    void procedureAndReturningGiveTheirRow();
    void failuresCarryServerTextAndCodes_data();
    void failuresCarryServerTextAndCodes();
    void wrongPasswordIsRefused();
    void killedSessionIsSeenAsLost();
    void autoCommitOnMakesEachStatementLast();
    void autoCommitOffRollbackUndoesAndCommitKeeps();
    void cursorStreamsManyRowsAndKeepsConnectionInUse();
    void cursorStoppedEarlyLeavesConnectionUsable();
    void catalogNamesAndServerVersion();
    void serviceManagerReportsServerVersion();
    void createsDatabasesBothWays();

private:
    // A table of its own for one test, dropped first when an earlier run left it.
    static void recreateTable(Connection &connection, const QString &name, const QString &columns);
    // Returns the single COUNT(*) cell as a number; callers use it to see what the given
    // connection's transaction can see.
    static qlonglong countRows(Connection &connection, const QString &table);
};

// Looks the name up in RDB$RELATIONS through a quoted literal, drops the table if found, then
// creates it; the lookup compares the name exactly, and every caller passes an upper-case name, as
// Firebird stores unquoted identifiers.
void TestConnectionFirebird::recreateTable(
    Connection &connection, const QString &name, const QString &columns)
{
    const ResultSet exists
        = heldSession(connection)
              .query(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ")
                  + quoteLiteral(connection, name));
    if (!exists.rows.isEmpty())
        heldSession(connection).executeDirect(QStringLiteral("DROP TABLE ") + name);
    heldSession(connection)
        .executeDirect(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns));
}

qlonglong TestConnectionFirebird::countRows(Connection &connection, const QString &table)
{
    return heldSession(connection)
        .query(QStringLiteral("SELECT COUNT(*) FROM ") + table)
        .rows.first()
        .first()
        .toLongLong();
}

// Each row gives the column's SQL type, the literal to insert, the FieldType the driver must
// report and the QVariant it must return: integers come back as qlonglong, exact numerics and
// dates or times as text, octets and binary blobs as QByteArray, and NULL as an invalid QVariant.
void TestConnectionFirebird::valuesStoredAndReadBack_data()
{
    QTest::addColumn<QString>("columnType");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("null") << "INTEGER"
                          << "NULL" << FieldType::Integer << QVariant();
    // An empty string must stay distinct from NULL; the same holds for the CHAR and text blob rows
    // below.
    QTest::newRow("empty text is not null") << "VARCHAR(5)"
                                            << "''" << FieldType::String << QVariant(QString(""));
    QTest::newRow("boolean") << "BOOLEAN"
                             << "TRUE" << FieldType::Boolean << QVariant(true);
    QTest::newRow("smallint") << "SMALLINT"
                              << "-32768" << FieldType::SmallInt << QVariant(qlonglong(-32768));
    QTest::newRow("bigint") << "BIGINT"
                            << "9223372036854775807" << FieldType::LargeInt
                            << QVariant(qlonglong(9223372036854775807LL));
    QTest::newRow("double") << "DOUBLE PRECISION"
                            << "0.5" << FieldType::Float << QVariant(0.5);
    // The value has eighteen significant digits and a fractional .01, which a double cannot hold
    // exactly, so the driver must pass the text through with all four scale digits.
    QTest::newRow("numeric keeps its exact text")
        << "NUMERIC(18,4)"
        << "12345678901234.0100" << FieldType::Decimal
        << QVariant(QStringLiteral("12345678901234.0100"));
    QTest::newRow("small negative decimal")
        << "DECIMAL(9,2)"
        << "-0.05" << FieldType::Decimal << QVariant(QStringLiteral("-0.05"));
    // Firebird pads ' ab' to four characters; the leading space must survive while the trailing
    // padding is removed.
    QTest::newRow("char without its padding")
        << "CHAR(4)"
        << "' ab'" << FieldType::FixedString << QVariant(QStringLiteral(" ab"));
    // Two characters fit in CHAR(3) even though one of them takes four UTF-8 bytes, so the padding
    // must be stripped without cutting a character.
    QTest::newRow("char of multi-byte characters")
        << "CHAR(3)"
        << "'ç😀'" << FieldType::FixedString << QVariant(QStringLiteral("ç😀"));
    QTest::newRow("blank char is not null")
        << "CHAR(2)"
        << "''" << FieldType::FixedString << QVariant(QString(""));
    // The expected QByteArray is built with an explicit length of 5 so that its embedded zero
    // bytes count.
    QTest::newRow("octets with zero and high bytes")
        << "VARCHAR(5) CHARACTER SET OCTETS"
        << "x'00FF27005C'" << FieldType::Bytes << QVariant(QByteArray("\x00\xff\x27\x00\x5c", 5));
    QTest::newRow("date") << "DATE"
                          << "'2024-02-29'" << FieldType::Date
                          << QVariant(QStringLiteral("2024-02-29"));
    QTest::newRow("time with fraction")
        << "TIME"
        << "'13:45:07.1234'" << FieldType::Time << QVariant(QStringLiteral("13:45:07.1234"));
    QTest::newRow("timestamp") << "TIMESTAMP"
                               << "'2024-02-29 13:45:00'" << FieldType::DateTime
                               << QVariant(QStringLiteral("2024-02-29 13:45:00"));
    // The fraction comes back padded to four digits, so .5 reads as .5000, while the TIME row
    // above keeps its four digits as written.
    QTest::newRow("timestamp with fraction")
        << "TIMESTAMP"
        << "'1858-11-17 00:00:00.5'" << FieldType::DateTime
        << QVariant(QStringLiteral("1858-11-17 00:00:00.5000"));
    // The SQL literal doubles the quote; backslashes are ordinary characters to Firebird and must
    // be read back unchanged.
    QTest::newRow("text blob with quotes and 4-byte UTF-8")
        << "BLOB SUB_TYPE TEXT"
        << "'it''s a \\ back\\slash \"q\" 😀 ação'" << FieldType::Memo
        << QVariant(QStringLiteral("it's a \\ back\\slash \"q\" 😀 ação"));
    QTest::newRow("empty text blob is not null")
        << "BLOB SUB_TYPE TEXT"
        << "''" << FieldType::Memo << QVariant(QString(""));
    QTest::newRow("binary blob") << "BLOB SUB_TYPE BINARY"
                                 << "x'00FF2700'" << FieldType::Blob
                                 << QVariant(QByteArray("\x00\xff\x27\x00", 4));
}

// For each row, the test makes a one-column table, inserts one row (executeDirect returns the
// affected count, 1), and reads it back under the alias "v". This checks the alias, the original
// column name and the table separately.
void TestConnectionFirebird::valuesStoredAndReadBack()
{
    QFETCH(QString, columnType);
    QFETCH(QString, literal);
    QFETCH(FieldType, type);
    QFETCH(QVariant, expected);

    auto connection = FirebirdTestServer::connect();
    recreateTable(*connection, QStringLiteral("VALUE_PROBE"), QStringLiteral("V ") + columnType);
    QCOMPARE(
        heldSession(*connection)
            .executeDirect(QStringLiteral("INSERT INTO VALUE_PROBE (V) VALUES (") + literal + u')'),
        1);
    const ResultSet set
        = heldSession(*connection).query(QStringLiteral("SELECT V AS \"v\" FROM VALUE_PROBE"));
    QCOMPARE(set.columns.size(), 1);
    QCOMPARE(set.columns.first().name, QStringLiteral("v"));
    QCOMPARE(set.columns.first().originalName, QStringLiteral("V"));
    QCOMPARE(set.columns.first().table, QStringLiteral("VALUE_PROBE"));
    QCOMPARE(set.columns.first().type, type);
    QCOMPARE(set.rows.size(), 1);
    const QVariant value = set.rows.first().first();
    // Validity is compared first, so a NULL read back as an empty value, or the reverse, fails
    // with that distinction before the values are compared.
    QCOMPARE(value.isValid(), expected.isValid());
    QCOMPARE(value, expected);
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE VALUE_PROBE"));
}

void TestConnectionFirebird::literalsRoundTrip()
{
    auto connection = FirebirdTestServer::connect();
    // In Ordinary mode a backslash has no escape meaning, so only quotes are doubled: a'b becomes
    // a''b and \' becomes \'', as the escapeString check shows.
    QCOMPARE(connection->backslashMode(), BackslashMode::Ordinary);
    const QString text = QStringLiteral("a'b\\c\\'d\"e 😀");
    const ResultSet set = heldSession(*connection)
                              .query(QStringLiteral("SELECT ") + quoteLiteral(*connection, text)
                                  + QStringLiteral(" FROM RDB$DATABASE"));
    QCOMPARE(set.rows.first().first().toString(), text);
    QCOMPARE(connection->escapeString(text), QStringLiteral("a''b\\c\\''d\"e 😀"));
}

void TestConnectionFirebird::systemTablesRead()
{
    auto connection = FirebirdTestServer::connect();
    recreateTable(*connection, QStringLiteral("CATALOGUE_PROBE"),
        QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40)"));
    const ResultSet set
        = heldSession(*connection)
              .query(QStringLiteral(
                  "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, RF.RDB$NULL_FLAG "
                  "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                  "RF.RDB$FIELD_SOURCE "
                  "WHERE RF.RDB$RELATION_NAME = 'CATALOGUE_PROBE' ORDER BY RF.RDB$FIELD_POSITION"));
    // The two columns come back in position order; RDB$NULL_FLAG is 1 for the NOT NULL key and
    // NULL for the nullable NAME column.
    QCOMPARE(set.rows.size(), 2);
    QCOMPARE(set.rows.at(0).at(0), QVariant(QStringLiteral("ID")));
    QCOMPARE(set.rows.at(0).at(1), QVariant(qlonglong(8))); // INTEGER
    QCOMPARE(set.rows.at(0).at(2), QVariant(qlonglong(1)));
    QCOMPARE(set.rows.at(1).at(0), QVariant(QStringLiteral("NAME")));
    QCOMPARE(set.rows.at(1).at(1), QVariant(qlonglong(37))); // VARCHAR
    QVERIFY(!set.rows.at(1).at(2).isValid());

    // The system's CHAR(31) names come without their padding; the column says how long they
    // may be.
    const ResultSet names
        = heldSession(*connection)
              .query(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                    "RDB$RELATION_NAME = 'CATALOGUE_PROBE'"));
    // The column keeps its declared length of 31 even though the value comes back trimmed.
    QCOMPARE(names.columns.first().length, 31);
    QCOMPARE(names.columns.first().type, FieldType::FixedString);
    QCOMPARE(names.rows.first().first(), QVariant(QStringLiteral("CATALOGUE_PROBE")));
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE CATALOGUE_PROBE"));
}

void TestConnectionFirebird::procedureAndReturningGiveTheirRow()
{
    auto connection = FirebirdTestServer::connect();
    heldSession(*connection)
        .executeDirect(QStringLiteral("CREATE OR ALTER PROCEDURE DOUBLED (V INTEGER) "
                                      "RETURNS (R INTEGER) AS BEGIN R = V * 2; END"));
    // Run through query, EXECUTE PROCEDURE returns its output parameters as one row: DOUBLED(21)
    // gives R = 42.
    const ResultSet doubled
        = heldSession(*connection).query(QStringLiteral("EXECUTE PROCEDURE DOUBLED(21)"));
    QCOMPARE(doubled.columns.size(), 1);
    QCOMPARE(doubled.columns.first().name, QStringLiteral("R"));
    QCOMPARE(doubled.rows, QList<Row>({ Row { QVariant(qlonglong(42)) } }));
    heldSession(*connection).executeDirect(QStringLiteral("DROP PROCEDURE DOUBLED"));

    recreateTable(*connection, QStringLiteral("RETURNING_PROBE"),
        QStringLiteral("ID INTEGER GENERATED BY DEFAULT AS IDENTITY, V INTEGER"));
    const ResultSet inserted
        = heldSession(*connection)
              .query(QStringLiteral("INSERT INTO RETURNING_PROBE (V) VALUES (10) RETURNING ID, V"));
    // The table was just recreated, so the identity column starts at 1, and RETURNING hands back
    // the new row like a SELECT.
    QCOMPARE(
        inserted.rows, QList<Row>({ Row { QVariant(qlonglong(1)), QVariant(qlonglong(10)) } }));
    heldSession(*connection)
        .executeDirect(QStringLiteral("INSERT INTO RETURNING_PROBE (V) VALUES (20)"));
    // Both rows change (10 to 11 and 20 to 21); the DELETE that follows removes only the row
    // holding 21.
    QCOMPARE(heldSession(*connection)
                 .executeDirect(QStringLiteral("UPDATE RETURNING_PROBE SET V = V + 1")),
        2);
    QCOMPARE(heldSession(*connection)
                 .executeDirect(QStringLiteral("DELETE FROM RETURNING_PROBE WHERE V > 15")),
        1);
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE RETURNING_PROBE"));
}

void TestConnectionFirebird::failuresCarryServerTextAndCodes_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("text");

    // Each row gives a failing statement, the Firebird error code, the SQL state and text that the
    // message must contain.
    QTest::newRow("syntax error") << "SELEC 1 FROM RDB$DATABASE" << 335544569 << "42000"
                                  << "Token unknown";
    QTest::newRow("unknown table") << "SELECT * FROM NO_SUCH_TABLE" << 335544569 << "42S02"
                                   << "NO_SUCH_TABLE";
    QTest::newRow("duplicate key") << "INSERT INTO FAILURE_PROBE VALUES (1)" << 335544665 << "23000"
                                   << "FAILURE_PROBE";
    QTest::newRow("division by zero") << "SELECT 1 / 0 FROM RDB$DATABASE" << 335544321 << "22012"
                                      << "divide by zero";
}

void TestConnectionFirebird::failuresCarryServerTextAndCodes()
{
    QFETCH(QString, statement);
    QFETCH(int, code);
    QFETCH(QString, state);
    QFETCH(QString, text);

    auto connection = FirebirdTestServer::connect();
    recreateTable(*connection, QStringLiteral("FAILURE_PROBE"),
        QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY"));
    // This insert makes the "duplicate key" row collide; for every row it is also the earlier work
    // that must survive the failure.
    heldSession(*connection).executeDirect(QStringLiteral("INSERT INTO FAILURE_PROBE VALUES (1)"));
    try {
        heldSession(*connection).query(statement);
        QFAIL("the statement ran");
    } catch (const SqlError &error) {
        QCOMPARE(error.code(), code);
        QCOMPARE(error.sqlState(), state);
        QVERIFY2(error.message().contains(text), qPrintable(error.message()));
        QVERIFY(error.message().startsWith(QStringLiteral("SQL Error: ")));
    }
    // The failure leaves the session usable and what came before it in place.
    QVERIFY(connection->isConnected());
    // One row remaining shows the failed statement did not undo the insert made before it.
    QCOMPARE(countRows(*connection, QStringLiteral("FAILURE_PROBE")), 1);
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE FAILURE_PROBE"));
}

void TestConnectionFirebird::wrongPasswordIsRefused()
{
    Connection refused;
    FirebirdTestServer::configure(refused);
    refused.setPassword(QStringLiteral("not the password"));
    try {
        heldSession(refused).connect();
        QFAIL("a wrong password was accepted");
    } catch (const SqlError &error) {
        QCOMPARE(error.code(), 335544472); // login
        QVERIFY2(error.message().contains(QStringLiteral("password")), qPrintable(error.message()));
    }
    QVERIFY(!refused.isOpen());

    Connection missing;
    // A database file that does not exist must fail the same way and also leave the connection
    // unopened.
    FirebirdTestServer::configure(missing, FirebirdTestServer::dataFolder() + "/missing.fdb");
    QVERIFY_THROWS_EXCEPTION(SqlError, heldSession(missing).connect());
    QVERIFY(!missing.isOpen());
}

void TestConnectionFirebird::killedSessionIsSeenAsLost()
{
    auto connection = FirebirdTestServer::connect();
    // CURRENT_CONNECTION is this session's attachment id, which the second connection uses to
    // target it.
    const qlonglong id = heldSession(*connection)
                             .query(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))
                             .rows.first()
                             .first()
                             .toLongLong();
    // A separate connection deletes this session's row from MON$ATTACHMENTS, which ends that
    // attachment on the server; one affected row confirms the target was found.
    QCOMPARE(
        heldSession(*FirebirdTestServer::connect())
            .executeDirect(
                QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(id)),
        1);
    QVERIFY(connection->isConnected()); // nothing has met the loss yet
    // The first statement after the kill is the one that meets the loss: it throws and marks the
    // connection lost.
    QVERIFY_THROWS_EXCEPTION(
        SqlError, heldSession(*connection).query(QStringLiteral("SELECT 1 FROM RDB$DATABASE")));
    QVERIFY(connection->isLost());
    QVERIFY(!connection->isConnected());
    // The statement after the one that met the loss renews the session.
    const qlonglong renewed
        = heldSession(*connection)
              .query(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))
              .rows.first()
              .first()
              .toLongLong();
    // A different attachment id proves the query ran on a fresh session, not the killed one.
    QVERIFY(renewed != id);
    QVERIFY(connection->isConnected());

    // An explicit reconnect must attach to the same database again and run statements.
    heldSession(*connection).reconnect();
    QVERIFY(connection->isConnected());
    QCOMPARE(heldSession(*connection).currentDatabase(), FirebirdTestServer::database());
    QCOMPARE(heldSession(*connection)
                 .query(QStringLiteral("SELECT 3 FROM RDB$DATABASE"))
                 .rows.first()
                 .first(),
        QVariant(qlonglong(3)));
}

void TestConnectionFirebird::autoCommitOnMakesEachStatementLast()
{
    auto connection = FirebirdTestServer::connect();
    // FirebirdTestServer::connect gives a connection with auto-commit on, which the rest of the
    // test relies on.
    QVERIFY(connection->autoCommit());
    // DDL is committed at once, so the next statement can use the table.
    recreateTable(*connection, QStringLiteral("AUTOCOMMIT_PROBE"), QStringLiteral("V INTEGER"));
    // The INSERT from a two-row UNION ALL reports 2; a second connection counts both rows at once,
    // so they were committed.
    QCOMPARE(heldSession(*connection)
                 .executeDirect(
                     QStringLiteral("INSERT INTO AUTOCOMMIT_PROBE SELECT 1 FROM RDB$DATABASE UNION "
                                    "ALL SELECT 2 FROM RDB$DATABASE")),
        2);
    auto other = FirebirdTestServer::connect();
    QCOMPARE(countRows(*other, QStringLiteral("AUTOCOMMIT_PROBE")), 2);
    // A failed statement is undone; the session goes on.
    QVERIFY_THROWS_EXCEPTION(SqlError,
        heldSession(*connection)
            .executeDirect(QStringLiteral("UPDATE AUTOCOMMIT_PROBE SET V = 1 / (V - 2)")));
    // In the failed UPDATE, V = 1 gives 1/(1-2) = -1, but V = 2 divides by zero, so the whole
    // statement fails and neither row changes. The sum stays 1 + 2 = 3.
    QCOMPARE(heldSession(*other)
                 .query(QStringLiteral("SELECT SUM(V) FROM AUTOCOMMIT_PROBE"))
                 .rows.first()
                 .first(),
        QVariant(qlonglong(3)));

    // SET TRANSACTION typed by the user lasts until its COMMIT or ROLLBACK.
    heldSession(*connection).executeDirect(QStringLiteral("SET TRANSACTION READ COMMITTED"));
    // Inside the user's transaction, this session sees the delete (0 rows); the ROLLBACK then
    // brings both rows back (2).
    heldSession(*connection).executeDirect(QStringLiteral("DELETE FROM AUTOCOMMIT_PROBE"));
    QCOMPARE(countRows(*connection, QStringLiteral("AUTOCOMMIT_PROBE")), 0);
    heldSession(*connection).executeDirect(QStringLiteral("ROLLBACK"));
    QCOMPARE(countRows(*connection, QStringLiteral("AUTOCOMMIT_PROBE")), 2);
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE AUTOCOMMIT_PROBE"));
}

void TestConnectionFirebird::autoCommitOffRollbackUndoesAndCommitKeeps()
{
    auto setup = FirebirdTestServer::connect();
    recreateTable(*setup, QStringLiteral("TX_PROBE"), QStringLiteral("V INTEGER"));

    // This connection is set up before connect with auto-commit off and read-committed isolation;
    // setup keeps auto-commit on and serves as the outside observer.
    Connection connection;
    FirebirdTestServer::configure(connection);
    connection.setAutoCommit(false);
    connection.setIsolation(Connection::Isolation::ReadCommitted);
    heldSession(connection).connect();
    heldSession(connection).executeDirect(QStringLiteral("INSERT INTO TX_PROBE VALUES (1)"));
    // The rollback discards the insert of 1, so setup counts 0.
    heldSession(connection).rollback();
    QCOMPARE(countRows(*setup, QStringLiteral("TX_PROBE")), 0);
    heldSession(connection).executeDirect(QStringLiteral("INSERT INTO TX_PROBE VALUES (2)"));
    heldSession(connection).executeDirect(QStringLiteral("INSERT INTO TX_PROBE VALUES (3)"));
    // The session sees its own two uncommitted rows, while setup, seeing only committed data,
    // still counts 0.
    QCOMPARE(countRows(connection, QStringLiteral("TX_PROBE")), 2);
    QCOMPARE(countRows(*setup, QStringLiteral("TX_PROBE")), 0);
    heldSession(connection).commit();
    QCOMPARE(countRows(*setup, QStringLiteral("TX_PROBE")), 2);
    // After the commit, the current transaction's MON$ISOLATION_MODE shows that the configured
    // isolation is used for new transactions too.
    QCOMPARE(heldSession(connection)
                 .query(QStringLiteral("SELECT MON$ISOLATION_MODE FROM MON$TRANSACTIONS WHERE "
                                       "MON$TRANSACTION_ID = CURRENT_TRANSACTION"))
                 .rows.first()
                 .first(),
        QVariant(qlonglong(2))); // read committed, record versions

    // Turning auto-commit back on commits what is pending.
    heldSession(connection).executeDirect(QStringLiteral("DELETE FROM TX_PROBE"));
    // Switching auto-commit back on while a delete is pending commits it, so setup counts 0.
    connection.setAutoCommit(true);
    QCOMPARE(countRows(*setup, QStringLiteral("TX_PROBE")), 0);
    heldSession(connection).disconnect();
    heldSession(*setup).executeDirect(QStringLiteral("DROP TABLE TX_PROBE"));
}

namespace {

// Builds an EXECUTE BLOCK that emits one row per SUSPEND, with G from 1 to last and a
// 100-character T, so large results can be streamed without a table.
QString numbersUpTo(qlonglong last)
{
    return QStringLiteral("EXECUTE BLOCK RETURNS (G INTEGER, T VARCHAR(100)) AS BEGIN G = 1; "
                          "T = LPAD('', 100, 'x'); WHILE (G <= %1) DO BEGIN SUSPEND; "
                          "G = G + 1; END END")
        .arg(last);
}

} // namespace

void TestConnectionFirebird::cursorStreamsManyRowsAndKeepsConnectionInUse()
{
    auto connection = FirebirdTestServer::connect();
    // 200000 rows of about 100 bytes each make a result large enough to be streamed rather than
    // held at once.
    constexpr qlonglong rows = 200000;
    auto cursor = heldSession(*connection).openCursor(numbersUpTo(rows));
    QCOMPARE(cursor->columns().size(), 2);
    // An open cursor keeps the connection in use until its rows are read to the end.
    QVERIFY(connection->inUse());
    qlonglong count = 0;
    qlonglong sum = 0;
    while (cursor->next()) {
        ++count;
        sum += cursor->value(0).toLongLong();
    }
    QCOMPARE(count, rows);
    // The count and the sum 200000 × 200001 / 2 = 20000100000 together show that no row was
    // skipped or repeated; the sum fits easily in a qlonglong.
    QCOMPARE(sum, rows * (rows + 1) / 2);
    // Once next returns false, the cursor has released the connection, and the query below runs on
    // it.
    QVERIFY(!connection->inUse());
    QCOMPARE(heldSession(*connection)
                 .query(QStringLiteral("SELECT 4 FROM RDB$DATABASE"))
                 .rows.first()
                 .first(),
        QVariant(qlonglong(4)));

    // A statement without rows opens a cursor that holds nothing.
    recreateTable(*connection, QStringLiteral("CURSOR_PROBE"), QStringLiteral("V INTEGER"));
    // A statement without a result set runs at once: the cursor has no columns, the connection is
    // free and next is false. The count from a separate connection shows the insert was committed.
    auto empty = heldSession(*connection)
                     .openCursor(QStringLiteral("INSERT INTO CURSOR_PROBE VALUES (1)"));
    QVERIFY(empty->columns().isEmpty());
    QVERIFY(!connection->inUse());
    QVERIFY(!empty->next());
    QCOMPARE(countRows(*FirebirdTestServer::connect(), QStringLiteral("CURSOR_PROBE")), 1);
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE CURSOR_PROBE"));
}

void TestConnectionFirebird::cursorStoppedEarlyLeavesConnectionUsable()
{
    auto connection = FirebirdTestServer::connect();
    // Five million rows are far more than the test reads, so the cursor is still mid-stream when
    // the next statement is issued.
    auto cursor = heldSession(*connection).openCursor(numbersUpTo(5000000));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(qlonglong(1)));
    // Another statement ends the pending read; so does destroying the cursor.
    QCOMPARE(heldSession(*connection)
                 .query(QStringLiteral("SELECT 5 FROM RDB$DATABASE"))
                 .rows.first()
                 .first(),
        QVariant(qlonglong(5)));
    // After the other statement, the interrupted cursor reports no more rows instead of
    // continuing.
    QVERIFY(!cursor->next());
    cursor.reset();
    QVERIFY(!connection->inUse());

    auto second = heldSession(*connection).openCursor(numbersUpTo(5000000));
    QVERIFY(second->next());
    // Destroying a cursor after one row also frees the connection, as the check and the query
    // below show.
    second.reset();
    QVERIFY(!connection->inUse());
    QCOMPARE(heldSession(*connection)
                 .query(QStringLiteral("SELECT 6 FROM RDB$DATABASE"))
                 .rows.first()
                 .first(),
        QVariant(qlonglong(6)));

    // A cursor may outlive its connection.
    auto orphan = heldSession(*connection).openCursor(numbersUpTo(10));
    QVERIFY(orphan->next());
    // Destroying the connection while the cursor is still open must not break the cursor: it then
    // reports no more rows and can be destroyed afterwards.
    connection.reset();
    QVERIFY(!orphan->next());
    orphan.reset();
}

void TestConnectionFirebird::catalogNamesAndServerVersion()
{
    auto connection = FirebirdTestServer::connect();
    // catalogNames lists only the attached database.
    QCOMPARE(
        heldSession(*connection).catalogNames(), QStringList { FirebirdTestServer::database() });
    QVERIFY2(heldSession(*connection).serverVersion().contains(QStringLiteral("Firebird 3.0")),
        qPrintable(heldSession(*connection).serverVersion()));
    QCOMPARE(heldSession(*connection).currentDatabase(), FirebirdTestServer::database());
    QCOMPARE(connection->engineFamily(), QStringLiteral("firebird"));
}

void TestConnectionFirebird::serviceManagerReportsServerVersion()
{
    // firebirdServerVersion uses only host, port, user and password, with no Connection; its text
    // must carry both the product name and the "-V3.0" form.
    const QString version = firebirdServerVersion(FirebirdTestServer::host(),
        FirebirdTestServer::port(), FirebirdTestServer::user(), FirebirdTestServer::password());
    QVERIFY2(version.contains(QStringLiteral("Firebird 3.0")), qPrintable(version));
    QVERIFY2(version.contains(QStringLiteral("-V3.0")), qPrintable(version));

    try {
        firebirdServerVersion(FirebirdTestServer::host(), FirebirdTestServer::port(),
            FirebirdTestServer::user(), QStringLiteral("not the password"));
        QFAIL("a wrong password was accepted");
    } catch (const SqlError &error) {
        // A wrong password fails with the same code as the wrong-password connect above.
        QCOMPARE(error.code(), 335544472);
    }
}

void TestConnectionFirebird::createsDatabasesBothWays()
{
    // Through the client library's create call, with page size, character set and dialect.
    const QString first = FirebirdTestServer::dataFolder() + QStringLiteral("/created 'one'.fdb");
    // Clears what an earlier run left; the result is ignored because the file is usually absent.
    QFile::remove(first);
    FirebirdNewDatabase newDatabase;
    newDatabase.host = FirebirdTestServer::host();
    newDatabase.port = FirebirdTestServer::port();
    newDatabase.user = FirebirdTestServer::user();
    newDatabase.password = FirebirdTestServer::password();
    newDatabase.file = first;
    newDatabase.characterSet = QStringLiteral("WIN1252");
    newDatabase.dialect = 3;
    newDatabase.pageSize = 8192;
    createFirebirdDatabase(newDatabase);
    {
        // The block ends this connection before the database is created again and its file
        // removed.
        auto created = FirebirdTestServer::connect(first);
        const ResultSet set = heldSession(*created).query(QStringLiteral(
            "SELECT TRIM(D.RDB$CHARACTER_SET_NAME), M.MON$PAGE_SIZE, M.MON$SQL_DIALECT "
            "FROM RDB$DATABASE D CROSS JOIN MON$DATABASE M"));
        QCOMPARE(set.rows.first().at(0), QVariant(QStringLiteral("WIN1252")));
        QCOMPARE(set.rows.first().at(1), QVariant(qlonglong(8192)));
        QCOMPARE(set.rows.first().at(2), QVariant(qlonglong(3)));
    }
    QVERIFY_THROWS_EXCEPTION(SqlError, createFirebirdDatabase(newDatabase)); // it exists now
    QVERIFY(QFile::remove(first));

    // Through a connection whose statement creates it on the configured server.
    const QString second = FirebirdTestServer::dataFolder() + QStringLiteral("/created two.fdb");
    QFile::remove(second);
    Connection connection;
    FirebirdTestServer::configure(connection, second);
    // The CreateNewDatabase property holds the whole CREATE DATABASE statement, with the file name
    // and password quoted by quoteLiteral for firebird; the connect below must create the database
    // from it and attach.
    connection.setProperties({ QStringLiteral("CreateNewDatabase=CREATE DATABASE ")
            + quoteLiteral(second, QStringLiteral("firebird"))
            + QStringLiteral(" USER 'SYSDBA' PASSWORD ")
            + quoteLiteral(FirebirdTestServer::password(), QStringLiteral("firebird"))
            + QStringLiteral(" PAGE_SIZE 4096 DEFAULT CHARACTER SET UTF8 COLLATION UNICODE_CI"),
        QStringLiteral("Dialect=3") });
    heldSession(connection).connect();
    const ResultSet set
        = heldSession(connection)
              .query(QStringLiteral(
                  "SELECT TRIM(C.RDB$DEFAULT_COLLATE_NAME), M.MON$PAGE_SIZE FROM RDB$DATABASE D "
                  "JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_NAME = "
                  "D.RDB$CHARACTER_SET_NAME "
                  "CROSS JOIN MON$DATABASE M"));
    // The UNICODE_CI default collation and the 4096 page size show that the statement's own
    // options were used to create the database.
    QCOMPARE(set.rows.first().at(0), QVariant(QStringLiteral("UNICODE_CI")));
    QCOMPARE(set.rows.first().at(1), QVariant(qlonglong(4096)));
    heldSession(connection).disconnect();
    // The file must exist at this path for removal to succeed, which confirms it was created at
    // the configured location.
    QVERIFY(QFile::remove(second));
}

QTEST_GUILESS_MAIN(TestConnectionFirebird)
#include "tst_connection_firebird.moc"
