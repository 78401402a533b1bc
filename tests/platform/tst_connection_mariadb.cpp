/*
 * Runs Qt Test cases against a live MariaDB server through Connection, most statements going
 * through heldSession. The cases check how values come back through the three read paths (a
 * whole-result query, the text cursor and the compact cursor), and what ColumnInfo reports. They
 * also cover error texts and codes, killed and renewed sessions, autocommit and isolation, cursor
 * lifetimes, the inUse, holdsTableLocks and transactionEnds signals, escaping and worker threads.
 * Each `_data` slot feeds rows to the test of the same name, which reads them with QFETCH. Most
 * tests create and drop their own tables; the one database made along the way, vexa_other, is
 * dropped in cleanupTestCase.
 */
#include "platform/db/Connection.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlError.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

#include <limits>
#include <thread>

namespace {

// Runs a statement that must succeed and hands back its first value.
QVariant scalar(Connection &connection, const QString &sql)
{
    // An empty result and a NULL first value both come back as an invalid QVariant, so callers
    // such as the @marker check treat the two alike.
    const ResultSet set = heldSession(connection).query(sql);
    if (set.rows.isEmpty() || set.rows.first().isEmpty())
        return QVariant();
    return set.rows.first().first();
}

// A test's two rows: the rows read as text (openCursor) and compact (openCompactCursor).
void addReadForms()
{
    // Tests that call this read the column with QFETCH(bool, compact) and choose openCompactCursor
    // when it is true and openCursor otherwise.
    QTest::addColumn<bool>("compact");
    QTest::newRow("text read") << false;
    QTest::newRow("compact read") << true;
}

qlonglong countRows(Connection &connection, const QString &table)
{
    // The table name is joined into the SQL unquoted, so callers pass only fixed names of their
    // own tables.
    return scalar(connection, QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

} // namespace

// Each private slot is a test function that QTest runs in declaration order; a slot ending in
// `_data` supplies the rows for the slot without that suffix.
class TestConnectionMariaDb : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init before every test function and again before every data row.
    void init() { REQUIRE_TEST_SERVER(); }

    void valuesRoundTripByteExact_data();
    void valuesRoundTripByteExact();
    void columnInfoDescribesTableColumns();
    void nullIsDistinctFromEmpty();

    void failedConnectRaisesServerText_data();
    void failedConnectRaisesServerText();
    void syntaxErrorCarriesCodeAndState();
    void killedConnectionRaisesAndReconnects();
    void killDuringCursorReadRaises_data();
    void killDuringCursorReadRaises();

    void autoCommitOffRollbackUndoesAndCommitKeeps_data();
    void autoCommitOffRollbackUndoesAndCommitKeeps();
    void isolationIsAppliedOnConnectAndWhenChanged();
    void reconnectOpensOnTheSessionsOrTheConfiguredDatabase_data();
    void reconnectOpensOnTheSessionsOrTheConfiguredDatabase();

    void executeDirectReturnsAffectedRows();
    void callReturningTwoResultsLeavesConnectionUsable();
    void cursorStreamsEveryRow();
    void compactCursorGivesTheTextReadsValues_data();
    void compactCursorGivesTheTextReadsValues();
    void cursorDestroyedEarlyLeavesConnectionUsable_data();
    void cursorDestroyedEarlyLeavesConnectionUsable();
    void cursorBlocksOtherStatementsAndMayOutliveConnection();
    void inUseWhileAWorkerHoldsItOrACursorIsPending_data();
    void inUseWhileAWorkerHoldsItOrACursorIsPending();

    void tableLocksFollowTheStatementsSent_data();
    void tableLocksFollowTheStatementsSent();
    void transactionEndsCountsEveryEndOfATransaction_data();
    void transactionEndsCountsEveryEndOfATransaction();
    void escapeStringRoundTripsThroughServer();
    void catalogNamesAndServerVersion();
    void workerThreadRunsItsOwnConnection();

    void cleanupTestCase();
};

// Each row gives a column definition, the SQL literal stored in it, the value expected back (with
// its exact meta type), the FieldType the connection must report and its unsigned flag. For
// example, MEDIUMINT UNSIGNED's top value 16777215 fits a signed 32-bit integer and is expected as
// Integer. INT UNSIGNED's 4294967295 does not fit one, so that row expects LargeInt.
void TestConnectionMariaDb::valuesRoundTripByteExact_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<bool>("isUnsigned");

    // ll pins the expected meta type to qlonglong, text to QString and bytes to a QByteArray
    // decoded from hex; the test compares meta types, not just values.
    const auto ll = [](qlonglong v) { return QVariant(v); };
    const auto text = [](const char *v) { return QVariant(QString::fromUtf8(v)); };
    const auto bytes = [](const char *hex) { return QVariant(QByteArray::fromHex(hex)); };

    // TINYINT and SMALLINT, signed or not, are both expected as SmallInt.
    QTest::newRow("tinyint min") << "TINYINT"
                                 << "-128" << ll(-128) << FieldType::SmallInt << false;
    QTest::newRow("tinyint unsigned max") << "TINYINT UNSIGNED"
                                          << "255" << ll(255) << FieldType::SmallInt << true;
    QTest::newRow("smallint min") << "SMALLINT"
                                  << "-32768" << ll(-32768) << FieldType::SmallInt << false;
    QTest::newRow("mediumint unsigned max")
        << "MEDIUMINT UNSIGNED"
        << "16777215" << ll(16777215) << FieldType::Integer << true;
    QTest::newRow("int min") << "INT"
                             << "-2147483648" << ll(-2147483648LL) << FieldType::Integer << false;
    QTest::newRow("int unsigned max")
        << "INT UNSIGNED"
        << "4294967295" << ll(4294967295LL) << FieldType::LargeInt << true;
    QTest::newRow("bigint min") << "BIGINT"
                                << "-9223372036854775808"
                                << ll(std::numeric_limits<qlonglong>::min()) << FieldType::LargeInt
                                << false;
    // 18446744073709551615 is above qlonglong's maximum, so this row expects a qulonglong; the
    // next row shows that a BIGINT UNSIGNED value within the signed range comes back as qlonglong
    // instead.
    QTest::newRow("bigint unsigned max")
        << "BIGINT UNSIGNED"
        << "18446744073709551615" << QVariant(std::numeric_limits<qulonglong>::max())
        << FieldType::LargeInt << true;
    QTest::newRow("bigint unsigned within signed range")
        << "BIGINT UNSIGNED"
        << "9223372036854775807" << ll(std::numeric_limits<qlonglong>::max()) << FieldType::LargeInt
        << true;
    // The literal is quoted and the value is compared as text: 65 significant digits are more than
    // a double can hold.
    QTest::newRow("decimal 65,30")
        << "DECIMAL(65,30)"
        << "'-12345678901234567890123456789012345.123456789012345678901234567891'"
        << text("-12345678901234567890123456789012345.123456789012345678901234567891")
        << FieldType::Decimal << false;
    // The server pads 12.34 to the column's scale of 4, giving 12.3400; the text is expected
    // exactly as sent, not normalised.
    QTest::newRow("decimal padded scale")
        << "DECIMAL(10,4)"
        << "12.34" << text("12.3400") << FieldType::Decimal << false;
    QTest::newRow("float") << "FLOAT"
                           << "1.5" << QVariant(1.5) << FieldType::Float << false;
    QTest::newRow("double") << "DOUBLE"
                            << "-2.2250738585072014e-308" << QVariant(-2.2250738585072014e-308)
                            << FieldType::Float << false;
    // BIT(1) alone maps to Boolean and a bool; wider BIT columns map to LargeInt, and every BIT
    // row is flagged unsigned.
    QTest::newRow("bit 1 set") << "BIT(1)"
                               << "b'1'" << QVariant(true) << FieldType::Boolean << true;
    QTest::newRow("bit 1 clear") << "BIT(1)"
                                 << "b'0'" << QVariant(false) << FieldType::Boolean << true;
    QTest::newRow("bit 64 all set")
        << "BIT(64)"
        << "0xFFFFFFFFFFFFFFFF" << QVariant(std::numeric_limits<qulonglong>::max())
        << FieldType::LargeInt << true;
    // The bytes are read most significant first, so the integer equals the hex literal written as
    // a number.
    QTest::newRow("bit 64 big-endian")
        << "BIT(64)"
        << "0x0102030405060708" << ll(0x0102030405060708LL) << FieldType::LargeInt << true;
    // b'1000000001' sets bits 9 and 0: 512 + 1 = 513.
    QTest::newRow("bit 10") << "BIT(10)"
                            << "b'1000000001'" << ll(513) << FieldType::LargeInt << true;
    QTest::newRow("date") << "DATE"
                          << "'2024-02-29'" << text("2024-02-29") << FieldType::Date << false;
    // TIME values can be negative and go past 24 hours, as these rows show, so they are kept as
    // text rather than turned into a time of day.
    QTest::newRow("time negative")
        << "TIME"
        << "'-838:59:59'" << text("-838:59:59") << FieldType::Time << false;
    QTest::newRow("time over a day")
        << "TIME"
        << "'100:00:00'" << text("100:00:00") << FieldType::Time << false;
    QTest::newRow("time microseconds")
        << "TIME(6)"
        << "'-01:02:03.000004'" << text("-01:02:03.000004") << FieldType::Time << false;
    QTest::newRow("datetime microseconds")
        << "DATETIME(6)"
        << "'2024-02-29 13:45:00.123456'" << text("2024-02-29 13:45:00.123456")
        << FieldType::DateTime << false;
    QTest::newRow("timestamp microseconds")
        << "TIMESTAMP(6) NULL"
        << "'2024-02-29 13:45:00.000001'" << text("2024-02-29 13:45:00.000001")
        << FieldType::TimeStamp << false;
    // YEAR is expected as a SmallInt holding a qlonglong and flagged unsigned.
    QTest::newRow("year") << "YEAR"
                          << "2024" << ll(2024) << FieldType::SmallInt << true;
    QTest::newRow("enum") << "ENUM('small','large')"
                          << "'large'" << text("large") << FieldType::String << false;
    // The literal lists 'z,x', yet the value comes back in the SET definition's order, x before z.
    QTest::newRow("set") << "SET('x','y','z')"
                         << "'z,x'" << text("x,z") << FieldType::String << false;
    // CHAR(5) holds three characters here, and the expected value carries no trailing padding.
    QTest::newRow("char with emoji") << "CHAR(5)"
                                     << "'a😀é'" << text("a😀é") << FieldType::FixedString << false;
    QTest::newRow("varchar with emoji")
        << "VARCHAR(20)"
        << "'😀 ẞ 中'" << text("😀 ẞ 中") << FieldType::String << false;
    // The C++ string holds `\n` and `\t` escapes for the server to unescape, so the expected text
    // holds a real newline and tab.
    QTest::newRow("text with emoji")
        << "TEXT"
        << "'line\\n😀\\ttab'" << text("line\n😀\ttab") << FieldType::Memo << false;
    // 70000 four-byte characters make 280000 bytes of UTF-8, more than a TEXT column's 65535-byte
    // limit.
    QTest::newRow("longtext") << "LONGTEXT"
                              << "REPEAT('😀', 70000)"
                              << QVariant(QString::fromUtf8("😀").repeated(70000)) << FieldType::Memo
                              << false;
    // Binary rows include NUL bytes so that any read stopping at a zero byte would fail the
    // comparison.
    QTest::newRow("binary with NULs")
        << "BINARY(4)"
        << "x'00410042'" << bytes("00410042") << FieldType::Bytes << false;
    // BINARY(3) pads the one-byte value x'41' with zero bytes up to its length of 3.
    QTest::newRow("binary padded") << "BINARY(3)"
                                   << "x'41'" << bytes("410000") << FieldType::Bytes << false;
    QTest::newRow("varbinary with NULs")
        << "VARBINARY(10)"
        << "x'0000ff00'" << bytes("0000ff00") << FieldType::Bytes << false;
    QTest::newRow("blob with NULs")
        << "BLOB"
        << "x'00ff000100'" << bytes("00ff000100") << FieldType::Blob << false;
    // JSON is expected as Memo text, identical to the literal.
    QTest::newRow("json") << "JSON"
                          << "'{\"a\": [1, \"😀\"]}'" << text("{\"a\": [1, \"😀\"]}")
                          << FieldType::Memo << false;
    // The server's storage format: a 4-byte SRID, then the WKB of POINT(1 2).
    QTest::newRow("geometry") << "GEOMETRY"
                              << "ST_GeomFromText('POINT(1 2)')"
                              << bytes("00000000"
                                       "0101000000"
                                       "000000000000f03f"
                                       "0000000000000040")
                              << FieldType::Blob << false;
}

// Stores one value in a fresh table and reads it three ways: through query, openCursor and
// openCompactCursor. All three must report the same FieldType and give an equal value of the same
// meta type, and the compact cursor's raw bytes must equal the text cursor's.
void TestConnectionMariaDb::valuesRoundTripByteExact()
{
    QFETCH(QString, definition);
    QFETCH(QString, literal);
    QFETCH(QVariant, expected);
    QFETCH(FieldType, type);
    QFETCH(bool, isUnsigned);

    auto connection = TestServer::connect();
    // The table is dropped first, so a run that failed before its final DROP does not break the
    // CREATE.
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS round_trip"));
    heldSession(*connection)
        .executeDirect(QStringLiteral("CREATE TABLE round_trip (v %1)").arg(definition));
    // The INSERT must report exactly one affected row.
    QCOMPARE(
        heldSession(*connection)
            .executeDirect(QStringLiteral("INSERT INTO round_trip (v) VALUES (%1)").arg(literal)),
        1);

    // Through both read paths: they must agree.
    const ResultSet set
        = heldSession(*connection).query(QStringLiteral("SELECT v FROM round_trip"));
    QCOMPARE(set.columns.size(), 1);
    QCOMPARE(set.rows.size(), 1);
    const ColumnInfo &column = set.columns.first();
    // The types are compared as names, so a failure prints readable type names.
    QCOMPARE(fieldTypeName(column.type), fieldTypeName(type));
    QCOMPARE(column.isUnsigned, isUnsigned);
    QCOMPARE(column.binary, isBinaryType(type));
    const QVariant value = set.rows.first().first();
    // The meta type is checked on its own, because QVariant equality can treat numbers of
    // different types as equal.
    QCOMPARE(value.metaType(), expected.metaType());
    QCOMPARE(value, expected);

    auto cursor = heldSession(*connection).openCursor(QStringLiteral("SELECT v FROM round_trip"));
    QCOMPARE(fieldTypeName(cursor->columns().first().type), fieldTypeName(type));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0).metaType(), expected.metaType());
    QCOMPARE(cursor->value(0), expected);
    // The text read's raw bytes are copied with toByteArray, so they outlive the cursor's reset
    // and can be compared with the compact read's.
    const QByteArray text = cursor->rawValue(0).toByteArray();
    // The table holds exactly one row, so a second next() must end the read.
    QVERIFY(!cursor->next());
    // The cursor is released before the next one opens;
    // cursorBlocksOtherStatementsAndMayOutliveConnection shows that an open cursor makes other
    // statements on its session fail.
    cursor.reset();

    // The compact read gives the text read's own text, and the same value from it.
    auto compact
        = heldSession(*connection).openCompactCursor(QStringLiteral("SELECT v FROM round_trip"));
    QCOMPARE(fieldTypeName(compact->columns().first().type), fieldTypeName(type));
    QVERIFY(compact->next());
    QCOMPARE(compact->rawValue(0).toByteArray(), text);
    QCOMPARE(compact->value(0).metaType(), expected.metaType());
    QCOMPARE(compact->value(0), expected);
    QVERIFY(!compact->next());
    compact.reset();

    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE round_trip"));
}

// Checks the metadata of a table-backed SELECT that uses a table alias, a column alias and a
// computed column, including key flags, nullability and lengths.
void TestConnectionMariaDb::columnInfoDescribesTableColumns()
{
    auto connection = TestServer::connect();
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS described"));
    heldSession(*connection)
        .executeDirect(QStringLiteral(
            "CREATE TABLE described (id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,"
            " code VARCHAR(12) NOT NULL UNIQUE, grp CHAR(3), price DECIMAL(8,3),"
            " KEY (grp))"));
    const ResultSet set = heldSession(*connection)
                              .query(QStringLiteral("SELECT d.id, d.code AS label, d.grp, d.price, "
                                                    "1 + 1 AS two FROM described AS d"));
    QCOMPARE(set.columns.size(), 5);

    const ColumnInfo &id = set.columns.at(0);
    QCOMPARE(id.name, QStringLiteral("id"));
    // table holds the alias used in the SELECT, while originalTable holds the real table name.
    QCOMPARE(id.table, QStringLiteral("d"));
    QCOMPARE(id.originalTable, QStringLiteral("described"));
    QCOMPARE(id.database, TestServer::database());
    QVERIFY(id.primaryKey);
    QVERIFY(id.autoIncrement);
    QVERIFY(id.isUnsigned);
    QVERIFY(!id.nullable);

    const ColumnInfo &label = set.columns.at(1);
    QCOMPARE(label.name, QStringLiteral("label"));
    QCOMPARE(label.originalName, QStringLiteral("code"));
    QVERIFY(label.uniqueKey);
    QVERIFY(!label.primaryKey);
    QCOMPARE(label.length, 12); // characters, though utf8mb4 takes up to 48 bytes

    const ColumnInfo &grp = set.columns.at(2);
    QCOMPARE(grp.type, FieldType::FixedString);
    QVERIFY(grp.multipleKey);
    QVERIFY(grp.nullable);
    QCOMPARE(grp.length, 3);

    QCOMPARE(set.columns.at(3).decimals, 3);
    // A computed expression has no underlying column, so its originalName is empty.
    QCOMPARE(set.columns.at(4).originalName, QString());
    // columnIndex matches the alias regardless of case ("LABEL" gives 1) and does not match the
    // underlying name "code", which gives -1.
    QCOMPARE(set.columnIndex(u"LABEL"), 1);
    QCOMPARE(set.columnIndex(u"code"), -1);

    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE described"));
}

// NULL of any type (text, binary or integer) must come back as an invalid QVariant. An empty
// string and x'' must come back valid but empty, the latter as a QByteArray, and 0 as qlonglong 0.
void TestConnectionMariaDb::nullIsDistinctFromEmpty()
{
    auto connection = TestServer::connect();
    const ResultSet set
        = heldSession(*connection)
              .query(QStringLiteral(
                  "SELECT NULL, '', CAST(NULL AS BINARY), x'', CAST(NULL AS SIGNED), 0"));
    const Row &row = set.rows.first();
    QVERIFY(!row.at(0).isValid());
    QVERIFY(row.at(1).isValid());
    QCOMPARE(row.at(1).toString(), QString());
    QVERIFY(!row.at(2).isValid());
    QVERIFY(row.at(3).isValid());
    QCOMPARE(row.at(3).metaType(), QMetaType::fromType<QByteArray>());
    QVERIFY(row.at(3).toByteArray().isEmpty());
    QVERIFY(!row.at(4).isValid());
    QCOMPARE(row.at(5), QVariant(qlonglong(0)));
}

// An empty host or password means the row keeps the configured value; code is the client error
// number expected, and text is a fragment the message must contain.
void TestConnectionMariaDb::failedConnectRaisesServerText_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("wrong password")
        << QString() << "not the password" << 1045 << "Access denied for user";
    QTest::newRow("unknown host") << "nonexistent.invalid" << QString() << 2005
                                  << "nonexistent.invalid";
}

// Builds the Connection by hand so that one setting can be spoiled, then expects a SqlError. Its
// message must start with "SQL Error: ", and its what() must equal message(). The failed attempt
// must leave the connection neither connected nor open.
void TestConnectionMariaDb::failedConnectRaisesServerText()
{
    QFETCH(QString, host);
    QFETCH(QString, password);
    QFETCH(int, code);
    QFETCH(QString, text);

    Connection connection;
    TestServer::configure(connection);
    if (!host.isEmpty())
        connection.setHostName(host);
    if (!password.isEmpty())
        connection.setPassword(password);
    // The timeout=3 property goes with the elapsed-time check below: even the unknown-host case
    // must fail in under 10 seconds.
    connection.setProperties({ QStringLiteral("timeout=3") });

    QElapsedTimer timer;
    timer.start();
    try {
        heldSession(connection).connect();
        QFAIL("the connect succeeded");
    } catch (const SqlError &error) {
        QVERIFY2(
            error.message().startsWith(QStringLiteral("SQL Error: ")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(text), qPrintable(error.message()));
        QCOMPARE(QString::fromUtf8(error.what()), error.message());
        QCOMPARE(error.code(), code);
    }
    QVERIFY(timer.elapsed() < 10000);
    QVERIFY(!connection.isConnected());
    QVERIFY(!connection.isOpen());
}

// A statement the server rejects raises code 1064 with SQLSTATE 42000, yet the session stays
// connected and runs the next statement.
void TestConnectionMariaDb::syntaxErrorCarriesCodeAndState()
{
    auto connection = TestServer::connect();
    try {
        heldSession(*connection).query(QStringLiteral("SELEC 1"));
        QFAIL("the statement ran");
    } catch (const SqlError &error) {
        QVERIFY(error.message().startsWith(
            QStringLiteral("SQL Error: You have an error in your SQL syntax")));
        QCOMPARE(error.code(), 1064);
        QCOMPARE(error.sqlState(), QStringLiteral("42000"));
    }
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT 7")), QVariant(qlonglong(7)));
    QVERIFY(connection->isConnected());
}

// Kills the victim's session from a second connection while a transaction is open. The next
// statement must fail and report the lost transaction, and a commit must fail too. Refused
// reconnects leave the connection lost rather than closed, and a later good reconnect opens a new
// server session.
void TestConnectionMariaDb::killedConnectionRaisesAndReconnects()
{
    auto victim = TestServer::connect();
    auto killer = TestServer::connect();
    const qlonglong id = scalar(*victim, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    // With a transaction open: an idle session without one would be renewed by the statement.
    heldSession(*victim).executeDirect(QStringLiteral("START TRANSACTION"));
    heldSession(*killer).executeDirect(QStringLiteral("KILL %1").arg(id));

    try {
        heldSession(*victim).query(QStringLiteral("SELECT 1"));
        QFAIL("a killed connection ran a statement");
    } catch (const SqlError &error) {
        QVERIFY(error.message().startsWith(QStringLiteral("SQL Error: ")));
        QVERIFY2(error.serverMessage().size() > 5, qPrintable(error.message()));
        // It says the transaction's work is gone, rather than going on in a new session.
        QVERIFY2(isTransactionLost(error), qPrintable(error.message()));
    }
    QVERIFY(!victim->isConnected());
    // Lost is a third state: not connected, yet still open and able to be renewed.
    QVERIFY(victim->isLost() && victim->isOpen());
    // A commit fails cleanly too, rather than touching a dead session or renewing it.
    QVERIFY_THROWS_EXCEPTION(SqlError, heldSession(*victim).commit());

    // A new session refused (the server down, the login refused) leaves it lost, to be tried
    // again, rather than closed.
    victim->setPassword(QStringLiteral("not the password"));
    QVERIFY_THROWS_EXCEPTION(SqlError, heldSession(*victim).reconnect());
    QVERIFY_THROWS_EXCEPTION(SqlError, heldSession(*victim).connect());
    QVERIFY(victim->isLost());
    // The real password is restored before the final reconnect.
    victim->setPassword(TestServer::password());

    heldSession(*victim).reconnect();
    QVERIFY(victim->isConnected() && !victim->isLost());
    // A different CONNECTION_ID proves the server gave a new session rather than the old one.
    QVERIFY(scalar(*victim, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong() != id);
}

void TestConnectionMariaDb::killDuringCursorReadRaises_data()
{
    addReadForms();
}

// Kills the session after the first row of a very long read, from MariaDB's sequence table of
// 50,000,000 rows with 200-character strings, so the read is far from its end. Both read forms
// must then raise SqlError instead of ending as if the result were complete.
void TestConnectionMariaDb::killDuringCursorReadRaises()
{
    QFETCH(bool, compact);
    auto victim = TestServer::connect();
    // The id stays a QVariant and is joined to the KILL text with toString().
    const auto id = scalar(*victim, QStringLiteral("SELECT CONNECTION_ID()"));
    const QString select = QStringLiteral("SELECT seq, REPEAT('x', 200) FROM seq_1_to_50000000");
    auto cursor = compact ? heldSession(*victim).openCompactCursor(select)
                          : heldSession(*victim).openCursor(select);
    QVERIFY(cursor->next());
    // The killing connection is a temporary that is destroyed at the end of this statement.
    heldSession(*TestServer::connect()).executeDirect(QStringLiteral("KILL ") + id.toString());

    // A cut-off result must not pass for a complete one.
    qlonglong rows = 1;
    try {
        while (cursor->next())
            ++rows;
        QFAIL(qPrintable(QStringLiteral("the read ended quietly after %1 rows").arg(rows)));
    } catch (const SqlError &error) {
        QVERIFY(error.message().startsWith(QStringLiteral("SQL Error: ")));
    }
    // The cursor is released before the reconnect, and the renewed session must then answer SELECT
    // 1.
    cursor.reset();
    heldSession(*victim).reconnect();
    QCOMPARE(scalar(*victim, QStringLiteral("SELECT 1")), QVariant(qlonglong(1)));
}

// Autocommit is turned off either before the session exists or on a live session; both must reach
// the server.
void TestConnectionMariaDb::autoCommitOffRollbackUndoesAndCommitKeeps_data()
{
    QTest::addColumn<bool>("beforeConnect");
    QTest::newRow("set before connect") << true;
    QTest::newRow("changed while connected") << false;
}

// An observer on its own session sees only committed rows. Inserting 1 and 2 gives a count of 2 in
// the user's session but 0 for the observer, and the rollback returns the user's count to 0.
// Inserting 3 and committing gives the observer 1, and with autocommit back on, inserting 4 gives
// it 2 without any commit.
void TestConnectionMariaDb::autoCommitOffRollbackUndoesAndCommitKeeps()
{
    QFETCH(bool, beforeConnect);

    auto observer = TestServer::connect();
    heldSession(*observer).executeDirect(QStringLiteral("DROP TABLE IF EXISTS tx_rows"));
    heldSession(*observer).executeDirect(
        QStringLiteral("CREATE TABLE tx_rows (v INT) ENGINE=InnoDB"));

    Connection connection;
    TestServer::configure(connection);
    if (beforeConnect)
        connection.setAutoCommit(false);
    heldSession(connection).connect();
    if (!beforeConnect)
        connection.setAutoCommit(false);
    // @@autocommit reads back 0 in both data rows, so the setting reached the server in each.
    QCOMPARE(scalar(connection, QStringLiteral("SELECT @@autocommit")), QVariant(qlonglong(0)));

    heldSession(connection).executeDirect(QStringLiteral("INSERT INTO tx_rows VALUES (1), (2)"));
    QCOMPARE(countRows(connection, QStringLiteral("tx_rows")), 2);
    QCOMPARE(countRows(*observer, QStringLiteral("tx_rows")), 0);
    heldSession(connection).rollback();
    QCOMPARE(countRows(connection, QStringLiteral("tx_rows")), 0);

    heldSession(connection).executeDirect(QStringLiteral("INSERT INTO tx_rows VALUES (3)"));
    heldSession(connection).commit();
    QCOMPARE(countRows(*observer, QStringLiteral("tx_rows")), 1);

    // Back on, every statement stands on its own again.
    connection.setAutoCommit(true);
    heldSession(connection).executeDirect(QStringLiteral("INSERT INTO tx_rows VALUES (4)"));
    QCOMPARE(countRows(*observer, QStringLiteral("tx_rows")), 2);

    heldSession(*observer).executeDirect(QStringLiteral("DROP TABLE tx_rows"));
}

// The isolation level set before connect is applied when the session opens, a change on a live
// session applies at once, and the level set last survives a reconnect.
void TestConnectionMariaDb::isolationIsAppliedOnConnectAndWhenChanged()
{
    Connection connection;
    TestServer::configure(connection);
    connection.setIsolation(Connection::Isolation::ReadCommitted);
    heldSession(connection).connect();
    QCOMPARE(scalar(connection, QStringLiteral("SELECT @@tx_isolation")).toString(),
        QStringLiteral("READ-COMMITTED"));
    connection.setIsolation(Connection::Isolation::Serializable);
    QCOMPARE(scalar(connection, QStringLiteral("SELECT @@tx_isolation")).toString(),
        QStringLiteral("SERIALIZABLE"));
    heldSession(connection).reconnect();
    QCOMPARE(scalar(connection, QStringLiteral("SELECT @@tx_isolation")).toString(),
        QStringLiteral("SERIALIZABLE"));
}

// Every pairing of a live or killed session with reconnect or reconnectToConfiguredDatabase.
void TestConnectionMariaDb::reconnectOpensOnTheSessionsOrTheConfiguredDatabase_data()
{
    QTest::addColumn<bool>("killFirst");
    QTest::addColumn<bool>("toConfigured");
    QTest::newRow("live session") << false << false;
    QTest::newRow("killed session") << true << false;
    QTest::newRow("live session, to the configured database") << false << true;
    QTest::newRow("killed session, to the configured database") << true << true;
}

// USE moves the session away from the configured database, and @marker tags the session. reconnect
// must come back in the session's current database, while reconnectToConfiguredDatabase must come
// back in the configured one. In both cases @marker is gone and database() still gives the
// configured name.
void TestConnectionMariaDb::reconnectOpensOnTheSessionsOrTheConfiguredDatabase()
{
    QFETCH(bool, killFirst);
    QFETCH(bool, toConfigured);

    auto connection = TestServer::connect();
    // IF NOT EXISTS, because each of the four data rows creates vexa_other again; cleanupTestCase
    // drops it.
    heldSession(*connection)
        .executeDirect(QStringLiteral("CREATE DATABASE IF NOT EXISTS vexa_other"));
    heldSession(*connection).executeDirect(QStringLiteral("USE vexa_other"));
    heldSession(*connection).executeDirect(QStringLiteral("SET @marker = 1"));
    if (killFirst) {
        const auto id = scalar(*connection, QStringLiteral("SELECT CONNECTION_ID()"));
        // A transaction open, so that the statement finds the session lost rather than renew it.
        heldSession(*connection).executeDirect(QStringLiteral("START TRANSACTION"));
        heldSession(*TestServer::connect()).executeDirect(QStringLiteral("KILL ") + id.toString());
        QVERIFY_THROWS_EXCEPTION(
            SqlError, heldSession(*connection).query(QStringLiteral("SELECT 1")));
    }

    if (toConfigured)
        heldSession(*connection).reconnectToConfiguredDatabase();
    else
        heldSession(*connection).reconnect();
    QVERIFY(connection->isConnected());
    QCOMPARE(heldSession(*connection).currentDatabase(),
        toConfigured ? TestServer::database() : QStringLiteral("vexa_other"));
    QVERIFY(!scalar(*connection, QStringLiteral("SELECT @marker")).isValid()); // a new session
    QCOMPARE(connection->database(), TestServer::database()); // the setting itself is kept
}

// The UPDATE with v > 1 matches 2 and 3, giving 2. The no-op UPDATE changes nothing, so it reports
// 0 even though one row matches. The SELECT reports 3, one for each row read, and the DELETE
// removes 1, 12 and 13, giving 3.
void TestConnectionMariaDb::executeDirectReturnsAffectedRows()
{
    auto connection = TestServer::connect();
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS affected"));
    QCOMPARE(
        heldSession(*connection).executeDirect(QStringLiteral("CREATE TABLE affected (v INT)")), 0);
    QCOMPARE(heldSession(*connection)
                 .executeDirect(QStringLiteral("INSERT INTO affected VALUES (1),(2),(3)")),
        3);
    QCOMPARE(heldSession(*connection)
                 .executeDirect(QStringLiteral("UPDATE affected SET v = v + 10 WHERE v > 1")),
        2);
    QCOMPARE(heldSession(*connection)
                 .executeDirect(QStringLiteral("UPDATE affected SET v = v WHERE v = 1")),
        0);
    // A statement with rows reads them all, leaving the connection ready.
    QCOMPARE(heldSession(*connection).executeDirect(QStringLiteral("SELECT * FROM affected")), 3);
    QCOMPARE(heldSession(*connection).executeDirect(QStringLiteral("DELETE FROM affected")), 3);

    // query on a statement without rows gives an empty ResultSet that still carries the affected
    // count.
    const ResultSet insert
        = heldSession(*connection).query(QStringLiteral("INSERT INTO affected VALUES (5), (6)"));
    QVERIFY(!insert.hasRows());
    QCOMPARE(insert.affectedRows, 2);
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE affected"));
}

// The procedure returns two results. query keeps only the first, and executeDirect and a cursor
// also take the call. After each, a plain SELECT must succeed, which shows the second result did
// not stay pending on the session.
void TestConnectionMariaDb::callReturningTwoResultsLeavesConnectionUsable()
{
    auto connection = TestServer::connect();
    heldSession(*connection).executeDirect(QStringLiteral("DROP PROCEDURE IF EXISTS two_results"));
    heldSession(*connection)
        .executeDirect(QStringLiteral(
            "CREATE PROCEDURE two_results() BEGIN SELECT 1 AS a; SELECT 2 AS b, 3 AS c; END"));

    const ResultSet set = heldSession(*connection).query(QStringLiteral("CALL two_results()"));
    QCOMPARE(set.columns.size(), 1);
    QCOMPARE(set.columns.first().name, QStringLiteral("a"));
    QCOMPARE(set.rows.first().first(), QVariant(qlonglong(1)));
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT 42")), QVariant(qlonglong(42)));

    heldSession(*connection).executeDirect(QStringLiteral("CALL two_results()"));
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT 43")), QVariant(qlonglong(43)));

    {
        auto cursor = heldSession(*connection).openCursor(QStringLiteral("CALL two_results()"));
        // The cursor gives the first result's single row and then ends, without moving on to the
        // second result.
        QVERIFY(cursor->next());
        QVERIFY(!cursor->next());
    }
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT 44")), QVariant(qlonglong(44)));
    heldSession(*connection).executeDirect(QStringLiteral("DROP PROCEDURE two_results"));
}

// Streams 50,000 rows through a cursor. The count must be 50000, and the sum 50000 × 50001 / 2 =
// 1,250,025,000, so no row was lost or repeated. Row 777's text is checked on the way, and the
// session must be free once the read ends.
void TestConnectionMariaDb::cursorStreamsEveryRow()
{
    auto connection = TestServer::connect();
    auto cursor
        = heldSession(*connection)
              .openCursor(QStringLiteral("SELECT seq, CONCAT('row ', seq) FROM seq_1_to_50000"));
    QCOMPARE(cursor->columns().size(), 2);
    qlonglong count = 0;
    qlonglong sum = 0;
    while (cursor->next()) {
        ++count;
        sum += cursor->value(0).toLongLong();
        if (count == 777)
            QCOMPARE(cursor->value(1).toString(), QStringLiteral("row 777"));
    }
    QCOMPARE(count, 50000);
    QCOMPARE(sum, 50000LL * 50001 / 2);
    // Calling next() again after the end keeps returning false.
    QVERIFY(!cursor->next()); // stays at the end
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT 1")), QVariant(qlonglong(1)));

    // A statement without rows gives a cursor that is at its end at once.
    auto empty = heldSession(*connection).openCursor(QStringLiteral("DO 1"));
    QVERIFY(empty->columns().isEmpty());
    QVERIFY(!empty->next());
}

// Each row gives column definitions, the value tuples to insert and whether the compact read is
// expected to run as one prepared-statement execution. The test counts those executions through
// Com_stmt_execute.
void TestConnectionMariaDb::compactCursorGivesTheTextReadsValues_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("rows");
    // Whether the server sent them in its binary protocol (a prepared statement's execution).
    QTest::addColumn<bool>("binary");

    QTest::newRow("integers at their bounds, and NULL")
        << "a TINYINT, b SMALLINT UNSIGNED, c MEDIUMINT, d INT UNSIGNED, e BIGINT, "
           "f BIGINT UNSIGNED"
        << QStringList { "-128, 65535, -8388608, 4294967295, -9223372036854775808, "
                         "18446744073709551615",
               "127, 0, 8388607, 0, 9223372036854775807, 9223372036854775808",
               "0, NULL, -1, NULL, -1, 0" }
        << true;
    QTest::newRow("decimals") << "a DECIMAL(12,2), b DECIMAL(65,30), c DECIMAL(5,0) UNSIGNED"
                              << QStringList { "-0.01, 0, 0", "9999999999.99, -1.5, 99999",
                                     "NULL, NULL, NULL" }
                              << true;
    // The zero dates insert only because the test clears sql_mode first.
    QTest::newRow("dates and date-times of every precision, zero ones too")
        << "a DATE, b DATETIME, c DATETIME(3), d DATETIME(6), e TIMESTAMP(2) NULL"
        << QStringList { "'0000-00-00', '0000-00-00 00:00:00', '0000-00-00 00:00:00', "
                         "'0000-00-00 00:00:00', '0000-00-00 00:00:00'",
               "'9999-12-31', '9999-12-31 23:59:59', '2024-02-29 01:02:03.5', "
               "'1000-01-01 00:00:00.000001', '2038-01-19 03:14:07.99'",
               "'2024-00-00', NULL, '2024-02-29 01:02:03.004', NULL, NULL" }
        << true;
    QTest::newRow("texts and bytes, long ones among short ones")
        << "a CHAR(3), b VARCHAR(10), c TEXT, d BLOB, e ENUM('x','y'), f SET('p','q')"
        << QStringList { "'', '', '', x'', 'x', ''",
               "'abc', 'it''s;`\\n', REPEAT('é', 50000), REPEAT(x'00ff', 70000), 'y', 'q,p'",
               "NULL, 'a', 'short again', x'00', NULL, NULL" }
        << true;
    // Rows marked false expect the compact read to use no prepared execution at all.
    QTest::newRow("floating-point numbers read as text")
        << "a FLOAT, b DOUBLE"
        << QStringList { "3.14159, 0.1", "-1e-30, 1.7976931348623157e308", "NULL, 0" } << false;
    QTest::newRow("years read as text")
        << "a YEAR, b INT" << QStringList { "0, 1", "2024, 2" } << false;
    QTest::newRow("zero-filled numbers read as text")
        << "a INT(6) ZEROFILL, b INT" << QStringList { "42, 1" } << false;
    QTest::newRow("times and bits read as text")
        << "a TIME(3), b BIT(5)" << QStringList { "'-838:59:59', b'10101'", "'00:00:00.5', 0" }
        << false;
}

// Inserts the row tuples, reads the table once with the text cursor and once with the compact
// cursor, and requires identical raw texts and identical row values.
void TestConnectionMariaDb::compactCursorGivesTheTextReadsValues()
{
    QFETCH(QString, columns);
    QFETCH(QStringList, rows);
    QFETCH(bool, binary);

    auto connection = TestServer::connect();
    // An empty sql_mode lets the zero dates and other loose values in; the fixed time_zone makes
    // TIMESTAMP values be stored and read against one offset.
    heldSession(*connection)
        .executeDirect(QStringLiteral("SET sql_mode = '', time_zone = '+00:00'"));
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS compact_read"));
    heldSession(*connection)
        .executeDirect(
            QStringLiteral("CREATE TABLE compact_read (id INT PRIMARY KEY AUTO_INCREMENT, %1)")
                .arg(columns));
    for (const QString &row : std::as_const(rows)) {
        heldSession(*connection)
            .executeDirect(QStringLiteral("INSERT INTO compact_read VALUES (NULL, %1)").arg(row));
    }
    const QString select = QStringLiteral("SELECT * FROM compact_read ORDER BY id");
    // Each value's text, "NULL" for none: an empty text is not a NULL.
    const auto read = [&](std::unique_ptr<Cursor> cursor) {
        QList<QByteArrayList> texts;
        QList<Row> values;
        while (cursor->next()) {
            QByteArrayList row;
            for (int i = 0; i < cursor->columns().size(); ++i) {
                const QByteArrayView text = cursor->rawValue(i);
                row.append(text.isNull() ? QByteArray("NULL") : "'" + text.toByteArray() + "'");
            }
            texts.append(row);
            values.append(cursor->row());
        }
        return std::pair(texts, values);
    };
    // Reads the session counter of prepared-statement executions: row 0 is the Com_stmt_execute
    // line, and column 1 holds its value.
    const auto executions = [&] {
        return heldSession(*connection)
            .query(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_execute'"))
            .rows.at(0)
            .at(1)
            .toLongLong();
    };
    const auto [texts, values] = read(heldSession(*connection).openCursor(select));
    QCOMPARE(texts.size(), rows.size());
    // The baseline is taken after the text read, so the difference counts only the compact
    // cursor's executions.
    const qlonglong before = executions();
    const auto [compactTexts, compactValues]
        = read(heldSession(*connection).openCompactCursor(select));
    QCOMPARE(executions() - before, binary ? 1 : 0);
    QCOMPARE(compactTexts, texts);
    QCOMPARE(compactValues, values);
    // The session is free again.
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM compact_read")),
        QVariant(qlonglong(rows.size())));
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE compact_read"));
}

void TestConnectionMariaDb::cursorDestroyedEarlyLeavesConnectionUsable_data()
{
    addReadForms();
}

// Reads 10 of 200,000 rows, checks that the tenth is 10 and destroys the cursor at the end of the
// block. The same connection must then answer a statement and stay connected, for both read forms.
void TestConnectionMariaDb::cursorDestroyedEarlyLeavesConnectionUsable()
{
    QFETCH(bool, compact);
    auto connection = TestServer::connect();
    {
        const QString select = QStringLiteral("SELECT seq FROM seq_1_to_200000");
        auto cursor = compact ? heldSession(*connection).openCompactCursor(select)
                              : heldSession(*connection).openCursor(select);
        for (int i = 0; i < 10; ++i)
            QVERIFY(cursor->next());
        QCOMPARE(cursor->value(0), QVariant(qlonglong(10)));
    }
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT 'still here'")),
        QVariant(QStringLiteral("still here")));
    QVERIFY(connection->isConnected());
}

// While a cursor is mid-read, another statement on its session must throw, and the cursor must
// keep reading afterwards, giving 2 next. The second half checks three kinds of cursor: one
// mid-read, one from a statement without rows and one read to its end. Each must answer next()
// with false after its connection is destroyed.
void TestConnectionMariaDb::cursorBlocksOtherStatementsAndMayOutliveConnection()
{
    auto connection = TestServer::connect();
    auto cursor
        = heldSession(*connection).openCursor(QStringLiteral("SELECT seq FROM seq_1_to_1000"));
    QVERIFY(cursor->next());
    // The session is busy sending rows: the client library refuses, without harm.
    QVERIFY_THROWS_EXCEPTION(SqlError, heldSession(*connection).query(QStringLiteral("SELECT 1")));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(qlonglong(2)));

    auto finished = TestServer::connect();
    // Both cursors are taken on one connection: one from a statement without rows and one read to
    // its end, so neither is left pending.
    auto withoutRows = heldSession(*finished).openCursor(QStringLiteral("DO 1"));
    auto readToEnd = heldSession(*finished).openCursor(QStringLiteral("SELECT 1"));
    while (readToEnd->next()) { }

    // Every kind of cursor may be let go after its connection.
    connection.reset();
    finished.reset();
    QVERIFY(!cursor->next());
    QVERIFY(!withoutRows->next());
    QVERIFY(!readToEnd->next());
}

void TestConnectionMariaDb::inUseWhileAWorkerHoldsItOrACursorIsPending_data()
{
    QTest::addColumn<QString>("howItEnds");
    QTest::newRow("read to its end") << "end";
    QTest::newRow("destroyed early") << "destroy";
    QTest::newRow("failed read") << "fail";
    QTest::newRow("connection gone first") << "disconnect";
}

// A worker holds the connection with HeldSession during a 0.3-second statement, and the main
// thread must then see inUse. A cursor still reading keeps inUse true until it reaches its end,
// fails, is destroyed or loses its connection, depending on the data row.
void TestConnectionMariaDb::inUseWhileAWorkerHoldsItOrACursorIsPending()
{
    QFETCH(QString, howItEnds);
    auto connection = TestServer::connect();
    QVERIFY(!connection->inUse());

    // A worker holding the connection through a statement that takes a while.
    std::atomic<bool> started = false;
    std::thread worker([&] {
        const ClientThreadScope clientThread;
        const HeldSession held(*connection);
        // started is set only once the hold exists, so the inUse check below cannot run before it;
        // QTRY_VERIFY polls until it does.
        started = true;
        heldSession(*connection).query(QStringLiteral("SELECT SLEEP(0.3)"));
    });
    QTRY_VERIFY(started);
    QVERIFY(connection->inUse());
    worker.join();
    QVERIFY(!connection->inUse());

    // A statement without rows leaves nothing pending.
    heldSession(*connection).openCursor(QStringLiteral("DO 1"));
    QVERIFY(!connection->inUse());

    std::unique_ptr<Cursor> cursor;
    // The session is killed mid-read, and the failed read must itself clear inUse. The row returns
    // early because the cursor has already ended.
    if (howItEnds == u"fail") {
        const auto id = scalar(*connection, QStringLiteral("SELECT CONNECTION_ID()"));
        cursor = heldSession(*connection)
                     .openCursor(
                         QStringLiteral("SELECT seq, REPEAT('x', 200) FROM seq_1_to_50000000"));
        QVERIFY(cursor->next());
        QVERIFY(connection->inUse());
        heldSession(*TestServer::connect()).executeDirect(QStringLiteral("KILL ") + id.toString());
        QVERIFY_THROWS_EXCEPTION(SqlError, {
            while (cursor->next()) { }
        });
        QVERIFY(!connection->inUse());
        return;
    }
    cursor = heldSession(*connection).openCursor(QStringLiteral("SELECT seq FROM seq_1_to_1000"));
    QVERIFY(cursor->next());
    QVERIFY(connection->inUse());
    // Read to its end, the cursor frees the connection before it is destroyed.
    if (howItEnds == u"end") {
        while (cursor->next()) { }
        QVERIFY(!connection->inUse());
        cursor.reset();
    } else if (howItEnds == u"destroy") {
        cursor.reset();
    } else {
        heldSession(*connection).disconnect();
        cursor.reset();
    }
    QVERIFY(!connection->inUse());
}

// Each row is the statements sent in order and whether table locks must be held afterwards.
// Statements that fail are ignored, so a failed LOCK TABLES must leave nothing held.
void TestConnectionMariaDb::tableLocksFollowTheStatementsSent_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("held");
    const QString lock = QStringLiteral("LOCK TABLES lock_probe WRITE");
    QTest::newRow("lock tables") << QStringList { lock } << true;
    QTest::newRow("lock table read")
        << QStringList { QStringLiteral("lock table lock_probe read") } << true;
    QTest::newRow("behind a comment")
        << QStringList { QStringLiteral("-- mine\n/* why */ LOCK TABLES lock_probe WRITE") }
        << true;
    QTest::newRow("inside an executable comment")
        << QStringList { QStringLiteral("/*!40000 LOCK TABLES lock_probe WRITE */") } << true;
    QTest::newRow("flush with read lock")
        << QStringList { QStringLiteral("FLUSH TABLES lock_probe WITH READ LOCK") } << true;
    QTest::newRow("commit keeps them") << QStringList { lock, QStringLiteral("COMMIT") } << true;
    QTest::newRow("unlock") << QStringList { lock, QStringLiteral("UNLOCK TABLES") } << false;
    // On the server, starting a transaction releases LOCK TABLES locks, and these rows expect
    // holdsTableLocks to follow that.
    QTest::newRow("start transaction")
        << QStringList { lock, QStringLiteral("START TRANSACTION") } << false;
    QTest::newRow("begin") << QStringList { lock, QStringLiteral("BEGIN") } << false;
    QTest::newRow("a failed lock changes nothing")
        << QStringList { QStringLiteral("LOCK TABLES no_such_table WRITE") } << false;
}

// What the connection says of its table locks is what a second session meets on the server.
void TestConnectionMariaDb::tableLocksFollowTheStatementsSent()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, held);

    // setup owns the table, user sends the statements, and other probes for a lock by trying to
    // insert.
    auto setup = TestServer::connect();
    heldSession(*setup).executeDirect(QStringLiteral("DROP TABLE IF EXISTS lock_probe"));
    heldSession(*setup).executeDirect(
        QStringLiteral("CREATE TABLE lock_probe (id INT) ENGINE=InnoDB"));

    auto user = TestServer::connect();
    QVERIFY(!user->holdsTableLocks());
    for (const QString &sql : std::as_const(statements)) {
        // Errors are swallowed on purpose: the failed-lock row relies on its statement throwing.
        try {
            heldSession(*user).executeDirect(sql);
        } catch (const SqlError &) {
        }
    }
    QCOMPARE(user->holdsTableLocks(), held);

    auto other = TestServer::connect();
    // A one-second lock wait makes a blocked INSERT fail quickly instead of waiting for the server
    // default.
    heldSession(*other).executeDirect(QStringLiteral("SET SESSION lock_wait_timeout = 1"));
    bool blocked = false;
    try {
        heldSession(*other).executeDirect(QStringLiteral("INSERT INTO lock_probe VALUES (1)"));
    } catch (const SqlError &) {
        blocked = true;
    }
    QCOMPARE(blocked, held);

    // The session's end takes its locks with it: the renewed session holds none.
    const qlonglong id = scalar(*user, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    heldSession(*setup).executeDirect(QStringLiteral("KILL %1").arg(id));
    // Errors are ignored: the CONNECTION_ID check below is what proves the session was renewed.
    try {
        heldSession(*user).executeDirect(QStringLiteral("DO 1"));
    } catch (const SqlError &) {
    }
    QVERIFY(scalar(*user, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong() != id);
    QVERIFY(!user->holdsTableLocks());
    heldSession(*setup).executeDirect(QStringLiteral("DROP TABLE lock_probe"));
}

void TestConnectionMariaDb::transactionEndsCountsEveryEndOfATransaction_data()
{
    QTest::addColumn<QStringList>("statements"); // after START TRANSACTION and an UPDATE
    QTest::addColumn<bool>("sameTransaction");

    // sameTransaction says whether transactionEnds must stay at the count taken after the UPDATE.
    QTest::newRow("reads and writes inside it") << QStringList { "SELECT * FROM tx_probe",
        "UPDATE tx_probe SET v = 3", "SAVEPOINT s", "RELEASE SAVEPOINT s" }
                                                << true;
    // A failed statement must not end the transaction.
    QTest::newRow("a failed statement inside it")
        << QStringList { "UPDATE no_such_table SET v = 1" } << true;
    QTest::newRow("COMMIT") << QStringList { "COMMIT" } << false;
    QTest::newRow("ROLLBACK") << QStringList { "ROLLBACK" } << false;
    // The same flag as before, yet another transaction.
    QTest::newRow("COMMIT, then a new one")
        << QStringList { "COMMIT", "START TRANSACTION", "UPDATE tx_probe SET v = 4" } << false;
    QTest::newRow("a statement that commits on its own")
        << QStringList { "CREATE TABLE tx_probe_2 (id INT)" } << false;
    // KILL is not sent as SQL: the test turns it into a kill of the user's session issued from
    // setup.
    QTest::newRow("the session killed and renewed") << QStringList { "KILL", "DO 1" } << false;
}

// Whoever showed that edits went into the user's transaction reads the count again to know
// whether that very transaction is still open, without a statement of its own.
void TestConnectionMariaDb::transactionEndsCountsEveryEndOfATransaction()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, sameTransaction);

    // Each data row runs its list of statements after START TRANSACTION and an UPDATE on the
    // user's connection. The transactionEnds count must stay the same exactly when the same
    // transaction is still open. The server-side check must agree with that.
    auto setup = TestServer::connect();
    heldSession(*setup).executeDirect(QStringLiteral("DROP TABLE IF EXISTS tx_probe, tx_probe_2"));
    heldSession(*setup).executeDirect(
        QStringLiteral("CREATE TABLE tx_probe (v INT) ENGINE=InnoDB"));
    heldSession(*setup).executeDirect(QStringLiteral("INSERT INTO tx_probe VALUES (1)"));

    auto user = TestServer::connect();
    heldSession(*user).executeDirect(QStringLiteral("START TRANSACTION"));
    heldSession(*user).executeDirect(QStringLiteral("UPDATE tx_probe SET v = 2"));
    // The count taken once the transaction has written is the baseline compared below.
    const quint64 written = user->transactionEnds();
    for (const QString &sql : std::as_const(statements)) {
        try {
            if (sql == u"KILL")
                heldSession(*setup).executeDirect(
                    QStringLiteral("KILL %1").arg(serverSessionId(*user)));
            else
                heldSession(*user).executeDirect(sql);
        } catch (const SqlError &) {
        }
    }
    const quint64 ends = user->transactionEnds();
    // Both values are read before the connection is destroyed.
    const bool inTransaction = sessionInTransaction(*user);
    // The open transaction would hold the DROP below.
    user.reset();
    QCOMPARE(ends == written, sameTransaction);
    // The server reports a transaction after every row that keeps the original one, and also after
    // "COMMIT, then a new one". In that row the count changed, so sameTransaction is false, yet
    // its START TRANSACTION opened another transaction.
    QCOMPARE(inTransaction, sameTransaction || statements.contains(u"START TRANSACTION"_qs));
    heldSession(*setup).executeDirect(QStringLiteral("DROP TABLE IF EXISTS tx_probe, tx_probe_2"));
}

// The text carries quotes, a backslash, CR/LF, a NUL, \x1a, an emoji and SQL-looking content, and
// it must come back unchanged through a quoted literal. After NO_BACKSLASH_ESCAPES is set, a
// string with quotes and a backslash must also survive, so escapeString has to follow the
// session's current sql_mode.
void TestConnectionMariaDb::escapeStringRoundTripsThroughServer()
{
    auto connection = TestServer::connect();
    const QString nasty = QStringLiteral("it's a \"test\" \\ back\\slash\n\r") + QChar(0)
        + QStringLiteral("\x1a end 😀 '; DROP TABLE x; --");
    const QString escaped = connection->escapeString(nasty);
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT '") + escaped + u'\'').toString(), nasty);

    heldSession(*connection)
        .executeDirect(QStringLiteral("SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'"));
    const QString plain = QStringLiteral("a 'quoted' \\ backslash");
    const QString select = QStringLiteral("SELECT '") + connection->escapeString(plain) + u'\'';
    QCOMPARE(scalar(*connection, select).toString(), plain);
}

// The catalog list must include the configured database and information_schema. The version text
// must name MariaDB, the current database must be the configured one and the server session id
// must be nonzero.
void TestConnectionMariaDb::catalogNamesAndServerVersion()
{
    auto connection = TestServer::connect();
    const QStringList names = heldSession(*connection).catalogNames();
    QVERIFY(names.contains(TestServer::database()));
    QVERIFY(names.contains(QStringLiteral("information_schema")));
    QVERIFY(heldSession(*connection).serverVersion().contains(QStringLiteral("MariaDB")));
    QCOMPARE(heldSession(*connection).currentDatabase(), TestServer::database());
    QVERIFY(serverSessionId(*connection) != 0);
}

// A worker thread opens its own connection inside a ClientThreadScope and counts 5000 sequence
// rows. Its results are stored in captured variables and checked only after join, on the test
// thread.
void TestConnectionMariaDb::workerThreadRunsItsOwnConnection()
{
    QVariant seen;
    QString failure;
    std::thread worker([&] {
        ClientThreadScope scope;
        try {
            auto connection = TestServer::connect();
            seen = scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM seq_1_to_5000"));
        } catch (const SqlError &error) {
            // The error is kept as text so that the test thread can report it after the join.
            failure = error.message();
        }
    });
    worker.join();
    QCOMPARE(failure, QString());
    QCOMPARE(seen, QVariant(qlonglong(5000)));
}

void TestConnectionMariaDb::cleanupTestCase()
{
    // The database is dropped only when a server is available, since cleanupTestCase runs even
    // when every test was skipped.
    if (TestServer::available())
        heldSession(*TestServer::connect())
            .executeDirect(QStringLiteral("DROP DATABASE IF EXISTS vexa_other"));
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestConnectionMariaDb)
#include "tst_connection_mariadb.moc"
