/*
 * Checks the SQL text helpers: quoteIdentifier and quoteLiteral for each engine family,
 * leadingWords, and isPlainRead. Most rows compare exact strings with no server. The server tests
 * use REQUIRE_TEST_SERVER and TestServer::connect to create, fill and read a table whose name
 * holds backticks, quotes and accents, and they select quoted literals, so the escaping is checked
 * by what the server parses. A SQLite file in a temporary directory does the same for SQLite
 * quoting.
 */
#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

class TestSqlText : public QObject
{
    Q_OBJECT

private slots:
    void quoteIdentifierPerEngine_data();
    void quoteIdentifierPerEngine();
    void quoteLiteralPerEngine_data();
    void quoteLiteralPerEngine();
    void quotedNamesWorkOnServer_data();
    void quotedNamesWorkOnServer();
    void quotedLiteralsReadBackExactly_data();
    void quotedLiteralsReadBackExactly();
    void quotedTextWorksOnSqlite();
    void leadingWordsTellTheStatement_data();
    void leadingWordsTellTheStatement();
    void plainReadsAreToldFromTheRest_data();
    void plainReadsAreToldFromTheRest();
};

void TestSqlText::quoteIdentifierPerEngine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("expected");

    // MySQL wraps a name in backticks and doubles each backtick inside it; a double quote is left
    // as it is.
    QTest::newRow("mysql ordinary") << "clientes"
                                    << "mysql"
                                    << "`clientes`";
    QTest::newRow("mysql backtick") << "a`b"
                                    << "mysql"
                                    << "`a``b`";
    QTest::newRow("mysql double quote kept") << "a\"b"
                                             << "mysql"
                                             << "`a\"b`";
    QTest::newRow("mysql space and dot") << "my table.x"
                                         << "mysql"
                                         << "`my table.x`";
    // An empty name still gets its two backticks.
    QTest::newRow("mysql empty") << ""
                                 << "mysql"
                                 << "``";
    // PostgreSQL uses double quotes and doubles those inside; backticks stay ordinary characters.
    QTest::newRow("postgresql double quote") << "a\"b"
                                             << "postgresql"
                                             << "\"a\"\"b\"";
    QTest::newRow("postgresql backtick kept") << "a`b"
                                              << "postgresql"
                                              << "\"a`b\"";
    QTest::newRow("firebird ordinary") << "CLIENTES"
                                       << "firebird"
                                       << "\"CLIENTES\"";
    // Each of the two inner double quotes is doubled: x""y becomes "x""""y" in its outer quotes.
    QTest::newRow("sqlite double quote") << "x\"\"y"
                                         << "sqlite"
                                         << "\"x\"\"\"\"y\"";
}

void TestSqlText::quoteIdentifierPerEngine()
{
    QFETCH(QString, name);
    QFETCH(QString, engine);
    QFETCH(QString, expected);
    QCOMPARE(quoteIdentifier(name, engine), expected);
}

void TestSqlText::quoteLiteralPerEngine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("expected");

    QTest::newRow("mysql ordinary") << "abc"
                                    << "mysql"
                                    << "'abc'";
    // A single quote in the text is doubled, for every engine shown.
    QTest::newRow("mysql quote") << "it's"
                                 << "mysql"
                                 << "'it''s'";
    QTest::newRow("mysql backslash") << "C:\\dir\\"
                                     << "mysql"
                                     << "'C:\\\\dir\\\\'";
    QTest::newRow("mysql backslash before quote") << "\\'"
                                                  << "mysql"
                                                  << "'\\\\'''";
    QTest::newRow("mysql empty") << ""
                                 << "mysql"
                                 << "''";
    // PostgreSQL leaves the backslash alone and only doubles the quote.
    QTest::newRow("postgresql backslash kept") << "a\\'b"
                                               << "postgresql"
                                               << "'a\\''b'";
    QTest::newRow("firebird quote") << "o'neil"
                                    << "firebird"
                                    << "'o''neil'";
    // SQLite, like PostgreSQL, leaves backslashes as they are.
    QTest::newRow("sqlite backslash kept") << "a\\b"
                                           << "sqlite"
                                           << "'a\\b'";
}

void TestSqlText::quoteLiteralPerEngine()
{
    QFETCH(QString, text);
    QFETCH(QString, engine);
    QFETCH(QString, expected);
    QCOMPARE(quoteLiteral(text, engine), expected);
}

void TestSqlText::quotedNamesWorkOnServer_data()
{
    QTest::addColumn<QString>("name");
    // Each row's name also becomes part of a column name, so every name is tested both as a table
    // and as a column.
    QTest::newRow("backtick") << "odd`name";
    QTest::newRow("two backticks at the end") << "tail``";
    QTest::newRow("quote and space") << "it's a table";
    QTest::newRow("accented") << "ação";
}

void TestSqlText::quotedNamesWorkOnServer()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, name);

    auto connection = TestServer::connect();
    // Quoted with no engine argument, for the test server's statements below.
    const QString table = quoteIdentifier(name);
    // The column name appends "`col", so every row has at least one backtick to double in the
    // column name.
    const QString column = quoteIdentifier(name + QStringLiteral("`col"));
    // Dropping first lets CREATE succeed when a table of the same name remains from an earlier
    // run.
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    heldSession(*connection)
        .executeDirect(QStringLiteral("CREATE TABLE %1 (%2 INT)").arg(table, column));
    heldSession(*connection)
        .executeDirect(QStringLiteral("INSERT INTO %1 (%2) VALUES (5)").arg(table, column));

    // The name is matched as a literal, so this also checks quoteLiteral: exactly one row must
    // come back, holding the name unquoted.
    const ResultSet names
        = heldSession(*connection)
              .query(QStringLiteral("SELECT table_name FROM information_schema.tables"
                                    " WHERE table_schema = DATABASE() AND table_name = %1")
                         .arg(quoteLiteral(name)));
    QCOMPARE(names.rows.size(), 1);
    QCOMPARE(names.rows.first().first().toString(), name);

    const ResultSet set
        = heldSession(*connection).query(QStringLiteral("SELECT %2 FROM %1").arg(table, column));
    // The result column's name must equal the unquoted column name, showing each doubled backtick
    // was read as one.
    QCOMPARE(set.columns.first().name, name + QStringLiteral("`col"));
    // The integer column comes back as a qlonglong.
    QCOMPARE(set.rows.first().first(), QVariant(qlonglong(5)));
    heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE ") + table);
}

void TestSqlText::quotedLiteralsReadBackExactly_data()
{
    QTest::addColumn<QString>("text");
    // The rows mix quotes, backslashes, control characters and characters outside Latin-1; each
    // must come back character for character.
    QTest::newRow("quotes") << "it's \"quoted\" ''";
    QTest::newRow("backslashes") << "C:\\dir\\ \\n \\' \\";
    // A quote followed by a second statement and a comment must still read back as a single text.
    QTest::newRow("injection attempt") << "x'; DROP TABLE t; -- ";
    QTest::newRow("control characters") << "line\nfeed\ttab\r";
    QTest::newRow("emoji") << "😀 ação";
}

void TestSqlText::quotedLiteralsReadBackExactly()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, text);

    auto connection = TestServer::connect();
    // A bare SELECT of the literal gives one row with one column holding the text exactly as the
    // server parsed it.
    const ResultSet set
        = heldSession(*connection).query(QStringLiteral("SELECT ") + quoteLiteral(text));
    QCOMPARE(set.rows.first().first().toString(), text);
}

void TestSqlText::quotedTextWorksOnSqlite()
{
    // The database file lives in the temporary directory, which is removed when the test ends.
    QTemporaryDir dir;
    Connection connection;
    connection.setProtocol(QStringLiteral("sqlite-3"));
    connection.setDatabase(dir.filePath(QStringLiteral("quoted.db")));
    heldSession(connection).connect();

    // The name holds a double quote and backticks; the text holds a quote and a backslash that
    // SQLite must keep as one character.
    const QString name = QStringLiteral("we\"ird `t`");
    const QString text = QStringLiteral("it's a \\ backslash");
    const QString table = quoteIdentifier(name, QStringLiteral("sqlite"));
    heldSession(connection).executeDirect(QStringLiteral("CREATE TABLE %1 (v TEXT)").arg(table));
    heldSession(connection)
        .executeDirect(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                           .arg(table, quoteLiteral(text, QStringLiteral("sqlite"))));
    // sqlite_master's name column gives the table name as stored, and the subquery reads the one
    // inserted value in the same row.
    const ResultSet set
        = heldSession(connection)
              .query(
                  QStringLiteral("SELECT name, (SELECT v FROM %1) FROM sqlite_master").arg(table));
    // The file is new and holds only this table, so the first row of sqlite_master is its own.
    QCOMPARE(set.rows.first().at(0).toString(), name);
    QCOMPARE(set.rows.first().at(1).toString(), text);
}

// leadingWords returns up to the given number of leading words, upper-cased, after skipping
// comments. A quoted token ends the list, and nothing counts as a word that does not begin with a
// letter.
void TestSqlText::leadingWordsTellTheStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("words");
    // The limit of three drops WRITE, and t is upper-cased to T.
    QTest::newRow("plain") << "lock tables t write" << QStringList { "LOCK", "TABLES", "T" };
    QTest::newRow("stops at a quote")
        << "LOCK TABLES `t` WRITE" << QStringList { "LOCK", "TABLES" };
    // Both "-- " and "#" start a comment to the end of the line.
    QTest::newRow("line comments") << "-- a\n# b\n  select 1" << QStringList { "SELECT", "1" };
    // Without a blank after the dashes, the text is not a comment, and it starts with no word, so
    // the list is empty.
    QTest::newRow("dashes without a blank are no comment") << "--x" << QStringList {};
    QTest::newRow("block comment")
        << "/* lock tables */ UNLOCK TABLES" << QStringList { "UNLOCK", "TABLES" };
    QTest::newRow("executable comment")
        << "/*!40101 SET NAMES latin1 */" << QStringList { "SET", "NAMES", "LATIN1" };
    QTest::newRow("MariaDB executable comment")
        << "/*M!100100 START TRANSACTION */" << QStringList { "START", "TRANSACTION" };
    // A comment that never closes leaves no words.
    QTest::newRow("unterminated comment") << "/* only" << QStringList {};
    // The semicolon ends the word, so "BEGIN;" gives BEGIN.
    QTest::newRow("begin then semicolon") << "BEGIN;" << QStringList { "BEGIN" };
}

void TestSqlText::leadingWordsTellTheStatement()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, words);
    QCOMPARE(leadingWords(sql, 3), words);
}

// isPlainRead is true only for statements that read and nothing more: SELECT, WITH ... SELECT,
// SHOW, DESCRIBE, DESC and EXPLAIN of a read. The false rows add writes, locking clauses, INTO,
// variable assignment, calls that act or wait, sequence values and other statements. A text or
// comment left open, or a statement starting with a parenthesis, is also false.
void TestSqlText::plainReadsAreToldFromTheRest_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("plain");

    QTest::newRow("select") << "SELECT * FROM t5 WHERE id = 1" << true;
    QTest::newRow("lower case, comments, trailing semicolon")
        << "-- rows\n/* all */ select a, b from t;  " << true;
    QTest::newRow("with") << "WITH c AS (SELECT 1 AS x) SELECT x FROM c" << true;
    QTest::newRow("with, a column list")
        << "WITH RECURSIVE c (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 3) "
           "SELECT n FROM c"
        << true;
    QTest::newRow("show") << "SHOW TABLES" << true;
    QTest::newRow("show of procedures") << "SHOW PROCEDURE STATUS" << true;
    QTest::newRow("describe") << "DESCRIBE t5" << true;
    QTest::newRow("desc") << "desc t5" << true;
    QTest::newRow("explain") << "EXPLAIN SELECT * FROM t5" << true;
    // Built-in functions, subqueries and window clauses like these keep a SELECT plain.
    QTest::newRow("built-in functions, subqueries, windows")
        << "SELECT COUNT(*), CONCAT(a, 'x'), IFNULL(b, 0), ROW_NUMBER() OVER (ORDER BY a), "
           "CAST(a AS DECIMAL(10, 2)) FROM t WHERE a IN (SELECT a FROM u) AND EXISTS "
           "(SELECT 1) GROUP BY a"
        << true;
    // Names inside texts, double-quoted texts and backticked names are not calls, even SLEEP or a
    // second statement spelled out in a text.
    QTest::newRow("function names inside texts and quoted names")
        << "SELECT 'SLEEP(5)', `GET_LOCK` FROM t WHERE c = \"x; UPDATE t\"" << true;
    QTest::newRow("words of a lock in a text") << "SELECT 'FOR UPDATE' AS w" << true;
    QTest::newRow("a user variable read") << "SELECT @n, @@autocommit" << true;
    // nextval and currval as bare column names, with no call and no dot before them, do not make
    // it a sequence read.
    QTest::newRow("a column named nextval") << "SELECT nextval, currval FROM t" << true;
    QTest::newRow("the word nextval in a text") << "SELECT 's.nextval' AS w" << true;

    QTest::newRow("update") << "UPDATE t5 SET a = a + 1 WHERE id = 1" << false;
    QTest::newRow("insert") << "INSERT INTO t VALUES (1)" << false;
    QTest::newRow("lock tables") << "LOCK TABLES tx WRITE" << false;
    QTest::newRow("start transaction") << "START TRANSACTION" << false;
    QTest::newRow("call") << "CALL p()" << false;
    QTest::newRow("set") << "SET @a = 1" << false;
    // A text with only blanks and a comment is not a plain read.
    QTest::newRow("empty") << "  -- nothing\n" << false;
    QTest::newRow("for update") << "SELECT * FROM t FOR UPDATE" << false;
    QTest::newRow("for share") << "SELECT * FROM t FOR SHARE" << false;
    QTest::newRow("lock in share mode") << "SELECT * FROM t LOCK IN SHARE MODE" << false;
    // INTO, whether to a variable or to a file, makes a SELECT not plain.
    QTest::newRow("into a variable") << "SELECT a INTO @a FROM t" << false;
    QTest::newRow("into a file") << "SELECT * FROM t INTO OUTFILE '/tmp/x'" << false;
    // The := assignment to a user variable is a change, even inside a SELECT.
    QTest::newRow("sets a user variable") << "SELECT @n := @n + 1" << false;
    QTest::newRow("sleep") << "SELECT SLEEP(5)" << false;
    // A blank between the function name and its parenthesis still counts as a call.
    QTest::newRow("sleep after a blank") << "SELECT sleep (5)" << false;
    QTest::newRow("get_lock") << "SELECT GET_LOCK('x', 10)" << false;
    QTest::newRow("benchmark") << "SELECT BENCHMARK(1000000, MD5('a'))" << false;
    QTest::newRow("last_insert_id sets the value") << "SELECT LAST_INSERT_ID(5)" << false;
    // A call to any name other than built-ins like those in the true rows is taken as a stored
    // function, quoted or qualified by a database.
    QTest::newRow("a stored function") << "SELECT f() FROM t" << false;
    QTest::newRow("a quoted stored function") << "SELECT `f`(1)" << false;
    QTest::newRow("a stored function of a database") << "SELECT db.f(1)" << false;
    QTest::newRow("a function in a where clause")
        << "SELECT * FROM t WHERE a = counter_next()" << false;
    QTest::newRow("a sequence's next value") << "SELECT NEXT VALUE FOR s" << false;
    QTest::newRow("nextval") << "SELECT NEXTVAL(s)" << false;
    QTest::newRow("nextval after a blank") << "SELECT nextval (s)" << false;
    QTest::newRow("lastval") << "SELECT LASTVAL(s)" << false;
    QTest::newRow("setval") << "SELECT SETVAL(s, 10)" << false;
    // name.nextval and name.currval count as sequence reads in any letter case, with the name or
    // the word quoted, and with blanks around the dot.
    QTest::newRow("a sequence's next value the oracle way") << "SELECT s.nextval" << false;
    QTest::newRow("a sequence's next value in upper case") << "SELECT S.NEXTVAL FROM DUAL" << false;
    QTest::newRow("a sequence of a database the oracle way") << "SELECT db.s.nextval" << false;
    QTest::newRow("a quoted sequence the oracle way") << "SELECT `s`.nextval" << false;
    QTest::newRow("nextval quoted after the dot") << "SELECT s.`NextVal`" << false;
    QTest::newRow("nextval in double quotes after the dot")
        << "SELECT s.\"nextval\" FROM dual" << false;
    QTest::newRow("nextval after a dot and blanks") << "SELECT s . nextval" << false;
    QTest::newRow("a sequence's current value the oracle way") << "SELECT s.currval" << false;
    QTest::newRow("nextval in a where clause") << "SELECT * FROM t WHERE id = s.nextval" << false;
    // The body of an executable comment is read as code, so a sequence read, a lock or a call
    // inside it counts.
    QTest::newRow("nextval inside an executable comment")
        << "SELECT /*!100300 s.nextval, */ 1" << false;
    // Any second statement after a semicolon makes the whole text not plain.
    QTest::newRow("a second statement") << "SELECT 1; UPDATE t SET a = 1" << false;
    // A WITH is plain only when what follows its common table expressions is a SELECT.
    QTest::newRow("with that updates")
        << "WITH c AS (SELECT 1 AS id) UPDATE t, c SET t.a = 0 WHERE t.id = c.id" << false;
    QTest::newRow("with that deletes") << "WITH c AS (SELECT 1) DELETE FROM t" << false;
    QTest::newRow("explain of an update") << "EXPLAIN UPDATE t SET a = 1" << false;
    QTest::newRow("an executable comment that locks")
        << "SELECT * FROM t /*!50000 FOR UPDATE */" << false;
    QTest::newRow("a function call inside an executable comment")
        << "SELECT /*M!100000 SLEEP(1), */ 1" << false;
    // A text or comment that never closes is not plain.
    QTest::newRow("a text left open") << "SELECT 'abc" << false;
    QTest::newRow("a comment left open") << "SELECT 1 /* and" << false;
    // The server reads a backslash in a text by its sql_mode: a call that is text in one
    // reading runs in the other.
    QTest::newRow("a call seen only where a backslash is ordinary")
        << "SELECT 'a\\', SLEEP(5), ' AS x" << false;
    // Read with escaping backslashes, '\'' is one text and SLEEP(5) stands between two texts; with
    // ordinary backslashes the call falls inside a text. Either way the row must not count as
    // plain.
    QTest::newRow("a call seen only where a backslash escapes")
        << "SELECT '\\'', SLEEP(5), '\\''" << false;
    // A statement that starts with a parenthesis is not plain, even when it only selects.
    QTest::newRow("a parenthesised select") << "(SELECT 1)" << false;
}

void TestSqlText::plainReadsAreToldFromTheRest()
{
    QFETCH(QString, sql);
    QFETCH(bool, plain);
    QCOMPARE(isPlainRead(sql), plain);
}

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
