/*
 * Drives the SQLite-backed Connection through real database files: refusing or creating a missing
 * file, how column values and declared types arrive in a ResultSet, SqlError carrying the engine's
 * text, transactions with auto-commit off, text holding several statements, cursors that outlive
 * their connection, and a LocalFileConnection held in place. QtTest calls init() before every test
 * function, so each test works in a fresh temporary directory, and path() names files inside it.
 * Connections come from open(), which sets protocol, file and auto-commit and then connects
 * through heldSession(). Destroying the returned connection closes it, and the tests use that to
 * check what reached the file.
 */
#include "platform/db/Connection.h"
#include "platform/db/SqlError.h"
#include "support/HeldSession.h"

#include <QtTest>

class TestConnectionSqlite : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void createsMissingFileUnlessTold();
    // Each _data slot adds rows under named columns; QtTest runs the test of the same name once
    // per row, which reads them with QFETCH.
    void valuesAndTypes_data();
    void valuesAndTypes();
    void declaredLengths_data();
    void declaredLengths();
    void failureRaisesEngineText();
    void autoCommitOffRollbackUndoesAndCommitKeeps();
    void severalStatementsRunInOrder();
    void cursorStreamsAndMayOutliveConnection();
    void fileOfTheProgramIsHeldInPlaceOnlyAsSqlite();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<Connection> open(const QString &file, bool autoCommit = true);

    // Replaced before each test; the old QTemporaryDir is destroyed then, which removes its
    // directory and any files the previous test left.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConnectionSqlite::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A directory that could not be made fails the test here, before any path() is built on it.
    QVERIFY(m_dir->isValid());
}

// Auto-commit is on unless asked otherwise; with it off the caller ends transactions with commit()
// or rollback(), as the transaction test does. An error from connect() leaves this function as an
// exception and fails the calling test.
std::unique_ptr<Connection> TestConnectionSqlite::open(const QString &file, bool autoCommit)
{
    auto connection = std::make_unique<Connection>();
    connection->setProtocol(QStringLiteral("sqlite-3"));
    connection->setDatabase(path(file));
    connection->setAutoCommit(autoCommit);
    heldSession(*connection).connect();
    return connection;
}

void TestConnectionSqlite::createsMissingFileUnlessTold()
{
    Connection refused;
    refused.setProtocol(QStringLiteral("sqlite-3"));
    refused.setDatabase(path(QStringLiteral("absent.db")));
    // With create=false a missing file is an error instead of being created, so connect() must
    // throw.
    refused.setProperties({ QStringLiteral("create=false") });
    try {
        heldSession(refused).connect();
        // Reached only when connect() returned without throwing.
        QFAIL("a missing file was opened");
    } catch (const SqlError &error) {
        QVERIFY(error.message().startsWith(QStringLiteral("SQL Error: ")));
        QVERIFY(error.message().contains(QStringLiteral("unable to open")));
    }
    // After the refusal the connection stays unconnected and nothing is left on disk.
    QVERIFY(!refused.isConnected());
    QVERIFY(!QFile::exists(path(QStringLiteral("absent.db"))));

    // With default properties the file is created on connect.
    auto created = open(QStringLiteral("new.db"));
    QVERIFY(created->isConnected());
    heldSession(*created).executeDirect(QStringLiteral("CREATE TABLE kept (v TEXT)"));
    // Accented letters and a character outside the Basic Multilingual Plane, so the text has to
    // round-trip through the file intact.
    heldSession(*created).executeDirect(QStringLiteral("INSERT INTO kept VALUES ('ação 😀')"));
    // Destroying the connection closes it; the row must be in the file for the connection reopened
    // below.
    created.reset();
    QVERIFY(QFile::exists(path(QStringLiteral("new.db"))));

    auto reopened = open(QStringLiteral("new.db"));
    QCOMPARE(
        heldSession(*reopened).query(QStringLiteral("SELECT v FROM kept")).rows.first().first(),
        QVariant(QStringLiteral("ação 😀")));
    // A single database file reports one catalogue, main.
    QCOMPARE(heldSession(*reopened).catalogNames(), QStringList { QStringLiteral("main") });
    QVERIFY(!heldSession(*reopened).serverVersion().isEmpty());
    // Only the single quote is doubled and the backslash is kept as is, so a'b\c becomes a''b\c.
    QCOMPARE(reopened->escapeString(QStringLiteral("a'b\\c")), QStringLiteral("a''b\\c"));
}

// Each row names a column of the typed table or an alias from the query, the FieldType its column
// should report, and the exact value with its QVariant type.
void TestConnectionSqlite::valuesAndTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("integer") << "i" << FieldType::Integer << QVariant(qlonglong(-42));
    QTest::newRow("bigint") << "big" << FieldType::LargeInt
                            << QVariant(std::numeric_limits<qlonglong>::min());
    QTest::newRow("real") << "r" << FieldType::Float << QVariant(0.1);
    QTest::newRow("varchar") << "name" << FieldType::String << QVariant(QStringLiteral("😀 ü"));
    QTest::newRow("text") << "notes" << FieldType::Memo << QVariant(QStringLiteral("a\nb"));
    QTest::newRow("blob with NULs")
        << "data" << FieldType::Blob << QVariant(QByteArray("\0x\0", 3));
    // The two expression columns have no declared type: the integer sum is expected as LargeInt
    // and the concatenation as String.
    QTest::newRow("undeclared integer")
        << "expr_int" << FieldType::LargeInt << QVariant(qlonglong(7));
    QTest::newRow("undeclared text")
        << "expr_text" << FieldType::String << QVariant(QStringLiteral("ab"));
    // missing is declared TEXT but holds NULL: its column type is Memo while its value is an
    // invalid QVariant, unlike the empty text of the next row.
    QTest::newRow("null") << "missing" << FieldType::Memo << QVariant();
    QTest::newRow("empty text") << "empty" << FieldType::Memo << QVariant(QStringLiteral(""));
}

void TestConnectionSqlite::valuesAndTypes()
{
    QFETCH(QString, column);
    QFETCH(FieldType, type);
    QFETCH(QVariant, expected);

    auto connection = open(QStringLiteral("types.db"));
    heldSession(*connection)
        .executeDirect(QStringLiteral(
            "CREATE TABLE typed (i INTEGER, big BIGINT, r REAL, name VARCHAR(30), notes TEXT,"
            " data BLOB, missing TEXT, empty TEXT)"));
    // char(10) puts a newline into notes, and x'007800' gives three bytes with a NUL at each end.
    heldSession(*connection)
        .executeDirect(QStringLiteral("INSERT INTO typed VALUES (-42, -9223372036854775808, 0.1, "
                                      "'😀 ü', 'a' || char(10) || 'b',"
                                      " x'007800', NULL, '')"));
    const ResultSet set
        = heldSession(*connection)
              .query(QStringLiteral(
                  "SELECT *, 3 + 4 AS expr_int, 'a' || 'b' AS expr_text FROM typed"));
    // The aliases expr_int and expr_text follow the eight table columns of SELECT *; a negative
    // index means the name was not found.
    const int index = set.columnIndex(column);
    QVERIFY(index >= 0);
    // The types are compared through fieldTypeName() so that a mismatch prints readable names.
    QCOMPARE(fieldTypeName(set.columns.at(index).type), fieldTypeName(type));
    const QVariant value = set.rows.first().at(index);
    QCOMPARE(value.isValid(), expected.isValid());
    // The meta type is checked apart from the value because QVariant equality can hold across
    // numeric types, which would let an int pass for a qlonglong.
    QCOMPARE(value.metaType(), expected.metaType());
    QCOMPARE(value, expected);
    // The size declared for name arrives as the column's length, 30.
    if (column == u"name")
        QCOMPARE(set.columns.at(index).length, 30);
}

// Only the first number inside the parentheses counts: DECIMAL(10,2) gives 10, a sign before it or
// no parentheses gives 0, and blanks or a two-word type name do not get in the way.
void TestConnectionSqlite::declaredLengths_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<int>("length");
    QTest::newRow("size") << "VARCHAR(30)" << 30;
    QTest::newRow("blanks inside") << "varchar( \t12 )" << 12;
    QTest::newRow("precision and scale") << "DECIMAL(10,2)" << 10;
    QTest::newRow("signed size") << "VARCHAR(+30)" << 0;
    QTest::newRow("no size") << "TEXT" << 0;
    QTest::newRow("two-word type") << "CHARACTER VARYING (7)" << 7;
}

// The size in a column's declared type is its length, as the grids and editors size it.
void TestConnectionSqlite::declaredLengths()
{
    QFETCH(QString, declared);
    QFETCH(int, length);
    auto connection = open(QStringLiteral("lengths.db"));
    // The declared text is put into the table definition as it stands, since SQLite accepts any
    // type name there.
    heldSession(*connection)
        .executeDirect(QStringLiteral("CREATE TABLE sized (c %1)").arg(declared));
    // The table has no rows, so the length comes from the column description alone.
    const ResultSet set = heldSession(*connection).query(QStringLiteral("SELECT c FROM sized"));
    QCOMPARE(set.columns.first().length, length);
}

void TestConnectionSqlite::failureRaisesEngineText()
{
    auto connection = open(QStringLiteral("errors.db"));
    heldSession(*connection)
        .executeDirect(QStringLiteral("CREATE TABLE uniq (v INTEGER PRIMARY KEY)"));
    heldSession(*connection).executeDirect(QStringLiteral("INSERT INTO uniq VALUES (1)"));
    try {
        // The second row repeats key 1 and breaks the primary key.
        heldSession(*connection).executeDirect(QStringLiteral("INSERT INTO uniq VALUES (1)"));
        QFAIL("a duplicate key was accepted");
    } catch (const SqlError &error) {
        QVERIFY(error.message().startsWith(QStringLiteral("SQL Error: UNIQUE constraint failed")));
        QCOMPARE(error.code(), 1555); // SQLITE_CONSTRAINT_PRIMARYKEY
    }
    // A statement naming a missing table fails from query() as well.
    QVERIFY_THROWS_EXCEPTION(
        SqlError, heldSession(*connection).query(QStringLiteral("SELECT * FROM missing")));
    // The failed statements changed nothing and left the connection usable: one row, counted as a
    // qlonglong.
    QCOMPARE(heldSession(*connection)
                 .query(QStringLiteral("SELECT COUNT(*) FROM uniq"))
                 .rows.first()
                 .first(),
        QVariant(qlonglong(1)));
}

void TestConnectionSqlite::autoCommitOffRollbackUndoesAndCommitKeeps()
{
    // The temporary connection is destroyed at the end of this statement, so the table is already
    // in the file when the second connection opens it.
    heldSession(*open(QStringLiteral("tx.db")))
        .executeDirect(QStringLiteral("CREATE TABLE t (v INTEGER)"));

    // With auto-commit off the insert is not kept until commit(), so the rollback() below leaves
    // the table empty and the count is 0.
    auto connection = open(QStringLiteral("tx.db"), false);
    heldSession(*connection).executeDirect(QStringLiteral("INSERT INTO t VALUES (1)"));
    heldSession(*connection).rollback();
    QCOMPARE(heldSession(*connection)
                 .query(QStringLiteral("SELECT COUNT(*) FROM t"))
                 .rows.first()
                 .first(),
        QVariant(qlonglong(0)));

    heldSession(*connection).executeDirect(QStringLiteral("INSERT INTO t VALUES (2)"));
    heldSession(*connection).commit();
    // Still inside a transaction after the commit: this one is lost on close.
    heldSession(*connection).executeDirect(QStringLiteral("INSERT INTO t VALUES (3)"));
    // Closing with the third insert uncommitted drops it, while the committed 2 stays.
    connection.reset();

    // group_concat joins the remaining values into one text; "2" alone shows that only the
    // committed row reached the file.
    auto reader = open(QStringLiteral("tx.db"));
    QCOMPARE(heldSession(*reader)
                 .query(QStringLiteral("SELECT group_concat(v) FROM t"))
                 .rows.first()
                 .first(),
        QVariant(QStringLiteral("2")));
    // Commit and rollback without a transaction are harmless.
    heldSession(*reader).commit();
    heldSession(*reader).rollback();
}

void TestConnectionSqlite::severalStatementsRunInOrder()
{
    auto connection = open(QStringLiteral("multi.db"));
    // The table, the insert, the update and the trailing comment run in order; 2 is the number of
    // rows that both the two-row insert and the update affect.
    QCOMPARE(heldSession(*connection)
                 .executeDirect(
                     QStringLiteral("CREATE TABLE m (v INTEGER); INSERT INTO m VALUES (1), (2); "
                                    "UPDATE m SET v = v * 10; -- done")),
        2);
    // The rows come from the leading SELECT, 10 and 20, while the INSERT after it still runs: the
    // count below is 3.
    const ResultSet set
        = heldSession(*connection)
              .query(QStringLiteral("SELECT v FROM m ORDER BY v; INSERT INTO m VALUES (30)"));
    QCOMPARE(set.rows.size(), 2);
    QCOMPARE(set.rows.at(1).first(), QVariant(qlonglong(20)));
    QCOMPARE(heldSession(*connection)
                 .query(QStringLiteral("SELECT COUNT(*) FROM m"))
                 .rows.first()
                 .first(),
        QVariant(qlonglong(3)));
}

void TestConnectionSqlite::cursorStreamsAndMayOutliveConnection()
{
    auto connection = open(QStringLiteral("cursor.db"));
    // The recursive query fills n with the integers 1 to 1000.
    heldSession(*connection)
        .executeDirect(QStringLiteral(
            "CREATE TABLE n AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c"
            " WHERE x < 1000) SELECT x FROM c"));
    auto cursor = heldSession(*connection).openCursor(QStringLiteral("SELECT x FROM n ORDER BY x"));
    qlonglong sum = 0;
    while (cursor->next())
        sum += cursor->value(0).toLongLong();
    // 1 + 2 + … + 1000 = 1000 × 1001 / 2 = 500500.
    QCOMPARE(sum, 500500);

    // The finished cursor moves to readToEnd, leaving the variable free for the next cursor.
    auto readToEnd = std::move(cursor);
    // An UPDATE yields a cursor too, one with no row to give.
    auto withoutRows = heldSession(*connection).openCursor(QStringLiteral("UPDATE n SET x = x"));
    cursor = heldSession(*connection).openCursor(QStringLiteral("SELECT x FROM n"));
    // This cursor stands on its first row with 999 rows still pending when the connection goes.
    QVERIFY(cursor->next());
    // Every kind of cursor may be let go after its connection.
    connection.reset();
    // With the connection destroyed each cursor answers next() with false: the one half-way, the
    // one without rows and the one already at its end.
    QVERIFY(!cursor->next());
    QVERIFY(!withoutRows->next());
    QVERIFY(!readToEnd->next());
}

// A file of the program's own is held and used in place, as no server's connection is: once its
// protocol was made a server's, the hold in place is refused before anything is opened.
void TestConnectionSqlite::fileOfTheProgramIsHeldInPlaceOnlyAsSqlite()
{
    // Only a database path is set; the protocol is left as the object starts out with.
    LocalFileConnection file;
    file.setDatabase(path(QStringLiteral("own.db")));
    {
        // The hold lasts for this block, and connecting and disconnecting go through its session.
        ConnectionUse use(file);
        use.session().connect();
        QVERIFY(file.isConnected());
        use.session().disconnect();
    }
    // Leaving the block does not reconnect the file.
    QVERIFY(!file.isConnected());

    // Through the base class the settings are changed to a server protocol and a host.
    Connection &settings = file;
    settings.setProtocol(QStringLiteral("mysql-5"));
    settings.setHostName(QStringLiteral("127.0.0.1"));
    // Building the hold itself throws, so no connection is even tried.
    QVERIFY_THROWS_EXCEPTION(SqlError, ConnectionUse use(file));
    QVERIFY(!file.isConnected());
}

// Supplies main() with a QCoreApplication and no GUI, then runs every slot.
QTEST_GUILESS_MAIN(TestConnectionSqlite)
#include "tst_connection_sqlite.moc"
