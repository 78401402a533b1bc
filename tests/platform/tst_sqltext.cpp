#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"
#include "support/TestServer.h"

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
};

void TestSqlText::quoteIdentifierPerEngine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("expected");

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
    QTest::newRow("mysql empty") << ""
                                 << "mysql"
                                 << "``";
    QTest::newRow("postgresql double quote") << "a\"b"
                                             << "postgresql"
                                             << "\"a\"\"b\"";
    QTest::newRow("postgresql backtick kept") << "a`b"
                                              << "postgresql"
                                              << "\"a`b\"";
    QTest::newRow("firebird ordinary") << "CLIENTES"
                                       << "firebird"
                                       << "\"CLIENTES\"";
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
    QTest::newRow("postgresql backslash kept") << "a\\'b"
                                               << "postgresql"
                                               << "'a\\''b'";
    QTest::newRow("firebird quote") << "o'neil"
                                    << "firebird"
                                    << "'o''neil'";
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
    const QString table = quoteIdentifier(name);
    const QString column = quoteIdentifier(name + QStringLiteral("`col"));
    connection->executeDirect(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    connection->executeDirect(QStringLiteral("CREATE TABLE %1 (%2 INT)").arg(table, column));
    connection->executeDirect(QStringLiteral("INSERT INTO %1 (%2) VALUES (5)").arg(table, column));

    const ResultSet names
        = connection->query(QStringLiteral("SELECT table_name FROM information_schema.tables"
                                           " WHERE table_schema = DATABASE() AND table_name = %1")
                                .arg(quoteLiteral(name)));
    QCOMPARE(names.rows.size(), 1);
    QCOMPARE(names.rows.first().first().toString(), name);

    const ResultSet set = connection->query(QStringLiteral("SELECT %2 FROM %1").arg(table, column));
    QCOMPARE(set.columns.first().name, name + QStringLiteral("`col"));
    QCOMPARE(set.rows.first().first(), QVariant(qlonglong(5)));
    connection->executeDirect(QStringLiteral("DROP TABLE ") + table);
}

void TestSqlText::quotedLiteralsReadBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes") << "it's \"quoted\" ''";
    QTest::newRow("backslashes") << "C:\\dir\\ \\n \\' \\";
    QTest::newRow("injection attempt") << "x'; DROP TABLE t; -- ";
    QTest::newRow("control characters") << "line\nfeed\ttab\r";
    QTest::newRow("emoji") << "😀 ação";
}

void TestSqlText::quotedLiteralsReadBackExactly()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, text);

    auto connection = TestServer::connect();
    const ResultSet set = connection->query(QStringLiteral("SELECT ") + quoteLiteral(text));
    QCOMPARE(set.rows.first().first().toString(), text);
}

void TestSqlText::quotedTextWorksOnSqlite()
{
    QTemporaryDir dir;
    Connection connection;
    connection.setProtocol(QStringLiteral("sqlite-3"));
    connection.setDatabase(dir.filePath(QStringLiteral("quoted.db")));
    connection.connect();

    const QString name = QStringLiteral("we\"ird `t`");
    const QString text = QStringLiteral("it's a \\ backslash");
    const QString table = quoteIdentifier(name, QStringLiteral("sqlite"));
    connection.executeDirect(QStringLiteral("CREATE TABLE %1 (v TEXT)").arg(table));
    connection.executeDirect(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                 .arg(table, quoteLiteral(text, QStringLiteral("sqlite"))));
    const ResultSet set = connection.query(
        QStringLiteral("SELECT name, (SELECT v FROM %1) FROM sqlite_master").arg(table));
    QCOMPARE(set.rows.first().at(0).toString(), name);
    QCOMPARE(set.rows.first().at(1).toString(), text);
}

void TestSqlText::leadingWordsTellTheStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << "lock tables t write" << QStringList { "LOCK", "TABLES", "T" };
    QTest::newRow("stops at a quote")
        << "LOCK TABLES `t` WRITE" << QStringList { "LOCK", "TABLES" };
    QTest::newRow("line comments") << "-- a\n# b\n  select 1" << QStringList { "SELECT", "1" };
    QTest::newRow("dashes without a blank are no comment") << "--x" << QStringList {};
    QTest::newRow("block comment")
        << "/* lock tables */ UNLOCK TABLES" << QStringList { "UNLOCK", "TABLES" };
    QTest::newRow("executable comment")
        << "/*!40101 SET NAMES latin1 */" << QStringList { "SET", "NAMES", "LATIN1" };
    QTest::newRow("MariaDB executable comment")
        << "/*M!100100 START TRANSACTION */" << QStringList { "START", "TRANSACTION" };
    QTest::newRow("unterminated comment") << "/* only" << QStringList {};
    QTest::newRow("begin then semicolon") << "BEGIN;" << QStringList { "BEGIN" };
}

void TestSqlText::leadingWordsTellTheStatement()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, words);
    QCOMPARE(leadingWords(sql, 3), words);
}

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
