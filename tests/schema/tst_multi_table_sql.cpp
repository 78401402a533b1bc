/*
 * Tests the design-row check checkDesignRow and the CREATE TABLE script builders for MySQL,
 * Firebird and SQLite against exact expected text. A fixed ScriptHeader makes each script's
 * opening lines predictable. DesignRow values start from a name and type, and an optional Change
 * callback edits them in place. The MySQL and Firebird scripts also run through ScriptProcessor on
 * test servers, after which the tests read the result back from the server catalogue.
 * prepareServer creates the two MySQL databases once per run and cleanupTestCase drops them, while
 * the Firebird test creates and deletes its own database file for each row.
 */
#include "platform/db/Connection.h"
#include "platform/db/Result.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlText.h"
#include "schema/MultiTableSql.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QFile>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

using Change = std::function<void(DesignRow &)>;

// Every script line ends in CRLF.
const QString crlf = QStringLiteral("\r\n");
// The two header strings below are the text expected from this header. sqlHeader uses "--" line
// comments (MySQL and SQLite) and firebirdHeader uses one block comment, each framed by a line of
// 77 hyphens.
const ScriptHeader header { QStringLiteral("Vexa Admin"), QStringLiteral("13/12/2026 00:20:00") };
const QString line77 = QString(77, u'-');
const QString sqlHeader = "-- " + line77 + crlf + "-- Software: Vexa Admin" + crlf
    + "-- Date/Time: 13/12/2026 00:20:00" + crlf + "-- " + line77 + crlf;
const QString firebirdHeader = "/* " + line77 + crlf + "Software: Vexa Admin" + crlf
    + "Date/Time: 13/12/2026 00:20:00" + crlf + line77 + " */" + crlf;

// An empty change leaves the row as default-constructed apart from its name and type.
DesignRow column(const QString &name, const QString &type, const Change &change = {})
{
    DesignRow row;
    row.campo = name;
    row.tipo = type;
    if (change)
        change(row);
    return row;
}

// A primary key with nn and ai set, size 11, used by most MySQL rows. It yields `id` INT(11) NOT
// NULL AUTO_INCREMENT.
DesignRow idColumn()
{
    return column("id", "INT", [](DesignRow &r) {
        r.tamanho = "11";
        r.pk = r.nn = r.ai = true;
    });
}

// The DesignTable aggregate takes name, engine, collation and comment in this order. The engine
// and collation produce the " ENGINE=InnoDB COLLATE=utf8_general_ci" tail of every MySQL script.
DesignTable table(const QString &name, const QString &comment = {})
{
    return { name, "InnoDB", "utf8_general_ci", comment };
}

// now is fixed at 09:05:07.042, so a row with no name gets a predictable one: namePrefix followed
// by hhmmsszzz, which gives "new_field090507042".
DesignRowRules rulesFor(const QString &engine)
{
    DesignRowRules rules;
    rules.engine = engine;
    rules.namePrefix = "new_field";
    rules.now = QTime(9, 5, 7, 42);
    return rules;
}

const QString testDatabase = QStringLiteral("vexa_multi_table_sql");
// The MySQL server test switches its connection to this database before running the script, to
// show that the table still lands in testDatabase.
const QString otherDatabase = QStringLiteral("vexa_multi_table_sql_other");

} // namespace

// Registering these types lets them be used as QTest data columns.
Q_DECLARE_METATYPE(DesignRow)
Q_DECLARE_METATYPE(DesignTable)
Q_DECLARE_METATYPE(QList<DesignRow>)
Q_DECLARE_METATYPE(BackslashMode)

// The design rows' check and the CREATE TABLE scripts, text for text; the MariaDB and
// Firebird scripts also run on their test servers.
class TestMultiTableSql : public QObject
{
    Q_OBJECT

private slots:
    void rowCheck_data();
    void rowCheck();
    void mySqlScript_data();
    void mySqlScript();
    void mySqlScriptRunsOnTheServer_data();
    void mySqlScriptRunsOnTheServer();
    void firebirdScript_data();
    void firebirdScript();
    // Runs the same rows as the text test, so each expected script is also shown to be accepted by
    // the server.
    void firebirdScriptRunsOnTheServer_data() { firebirdScript_data(); }
    void firebirdScriptRunsOnTheServer();
    void sqliteScript_data();
    void sqliteScript();
    void postgreSqlIsNotDesigned();
    void cleanupTestCase();

private:
    void prepareServer();
    // The admin connection is created lazily by prepareServer and kept for the whole run. It stays
    // null when no MySQL server test ran, and cleanupTestCase relies on that.
    std::unique_ptr<Connection> m_admin;
};

// Each row gives an engine, a row as entered, and the row expected after checkDesignRow has
// changed it in place.
void TestMultiTableSql::rowCheck_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<DesignRow>("row");
    QTest::addColumn<DesignRow>("checked");

    // The row is taken by value, so mysqlInt stays unchanged for later rows.
    const auto with = [](DesignRow row, const Change &change) {
        change(row);
        return row;
    };
    const DesignRow mysqlInt = column("a", "INT");
    // Sizes of zero, negative or non-numeric are all cleared to empty.
    QTest::newRow("size zero cleared")
        << "mysql" << with(mysqlInt, [](auto &r) { r.tamanho = "0"; }) << mysqlInt;
    QTest::newRow("negative size cleared")
        << "mysql" << with(mysqlInt, [](auto &r) { r.tamanho = "-3"; }) << mysqlInt;
    QTest::newRow("size no number cleared")
        << "mysql" << with(mysqlInt, [](auto &r) { r.tamanho = "abc"; }) << mysqlInt;
    // " +07" becomes "7": the size is read as a number and written back in plain form.
    QTest::newRow("size written as the number it is")
        << "mysql" << with(mysqlInt, [](auto &r) { r.tamanho = " +07"; })
        << with(mysqlInt, [](auto &r) { r.tamanho = "7"; });
    // A scale with no size is cleared.
    QTest::newRow("scale without size cleared")
        << "mysql" << with(mysqlInt, [](auto &r) { r.decimal = "2"; }) << mysqlInt;
    QTest::newRow("unnamed column named by the time")
        << "mysql" << with(mysqlInt, [](auto &r) { r.campo = "  "; })
        << with(mysqlInt, [](auto &r) { r.campo = "new_field090507042"; });
    // A primary key forces nn on.
    QTest::newRow("primary key sets not null")
        << "mysql" << with(mysqlInt, [](auto &r) { r.pk = true; })
        << with(mysqlInt, [](auto &r) { r.pk = r.nn = true; });
    // VARCHAR and VARBINARY get a size of 1 when none is given, whatever their case.
    QTest::newRow("varchar without size")
        << "mysql" << column("a", "VARCHAR")
        << column("a", "VARCHAR", [](auto &r) { r.tamanho = "1"; });
    QTest::newRow("lowercase varbinary without size")
        << "mysql" << column("a", "varbinary")
        << column("a", "varbinary", [](auto &r) { r.tamanho = "1"; });
    // For MySQL, attributes and collation are kept only where the type allows them. INT keeps
    // UNSIGNED ZEROFILL but loses BINARY, TEXT keeps BINARY and a collation but loses UNSIGNED,
    // and DATE loses both collation and character set.
    QTest::newRow("int loses binary")
        << "mysql" << with(mysqlInt, [](auto &r) { r.atributos = "BINARY"; }) << mysqlInt;
    QTest::newRow("int keeps unsigned")
        << "mysql" << with(mysqlInt, [](auto &r) { r.atributos = "UNSIGNED ZEROFILL"; })
        << with(mysqlInt, [](auto &r) { r.atributos = "UNSIGNED ZEROFILL"; });
    QTest::newRow("text loses unsigned")
        << "mysql" << column("a", "TEXT", [](auto &r) { r.atributos = "UNSIGNED"; })
        << column("a", "TEXT");
    QTest::newRow("text keeps binary and collation") << "mysql" << column("a", "text", [](auto &r) {
        r.atributos = "BINARY";
        r.collation = "utf8mb4_bin";
    }) << column("a", "text", [](auto &r) {
        r.atributos = "BINARY";
        r.collation = "utf8mb4_bin";
    });
    QTest::newRow("date loses collation and charset") << "mysql"
                                                      << column("a", "DATE",
                                                             [](auto &r) {
                                                                 r.collation = "utf8mb4_bin";
                                                                 r.charset = "utf8mb4";
                                                             })
                                                      << column("a", "DATE");
    QTest::newRow("lowercase decimal keeps its sizes") << "mysql"
                                                       << column("a", "decimal",
                                                              [](auto &r) {
                                                                  r.tamanho = "10";
                                                                  r.decimal = "2";
                                                              })
                                                       << column("a", "decimal", [](auto &r) {
                                                              r.tamanho = "10";
                                                              r.decimal = "2";
                                                          });
    // For SQLite the row passes through unchanged.
    QTest::newRow("sqlite keeps what it is given")
        << "sqlite" << column("a", "TEXT", [](auto &r) { r.collation = "NOCASE"; })
        << column("a", "TEXT", [](auto &r) { r.collation = "NOCASE"; });
    // For PostgreSQL, INTEGER drops its size, while VARCHAR keeps its size but drops the scale.
    QTest::newRow("postgresql integer loses sizes")
        << "postgresql" << column("a", "INTEGER", [](auto &r) { r.tamanho = "4"; })
        << column("a", "INTEGER");
    QTest::newRow("postgresql varchar keeps size, loses scale")
        << "postgresql"
        << column("a", "VARCHAR",
               [](auto &r) {
                   r.tamanho = "4";
                   r.decimal = "2";
               })
        << column("a", "VARCHAR", [](auto &r) { r.tamanho = "4"; });
    // A Firebird computed column loses its type, primary key, auto-increment and default. The pk
    // it had still leaves nn set.
    QTest::newRow("firebird computed column") << "firebird" << column("a", "INTEGER", [](auto &r) {
        r.valor_computado = "b * 2";
        r.pk = r.ai = true;
        r.valor_padrao = "0";
    }) << column("a", "", [](auto &r) {
        r.valor_computado = "b * 2";
        r.nn = true;
    });
    // In Firebird an empty type is kept, and its size and attributes are cleared.
    QTest::newRow("firebird empty type counts as a domain") << "firebird"
                                                            << column("a", "",
                                                                   [](auto &r) {
                                                                       r.tamanho = "5";
                                                                       r.atributos = "TEXT";
                                                                   })
                                                            << column("a", "");
    // An unknown Firebird type becomes INTEGER and loses auto-increment.
    QTest::newRow("firebird unknown type becomes integer")
        << "firebird" << column("a", "TEXTO", [](auto &r) { r.ai = true; })
        << column("a", "INTEGER");
    // A Firebird BLOB gets a segment size of 80, and the unknown attribute X is replaced by
    // BINARY.
    QTest::newRow("firebird blob")
        << "firebird" << column("a", "BLOB", [](auto &r) { r.atributos = "X"; })
        << column("a", "BLOB", [](auto &r) {
               r.tamanho = "80";
               r.atributos = "BINARY";
           });
    // A Firebird NUMERIC with no sizes gets precision 1 and scale 0.
    QTest::newRow("firebird numeric")
        << "firebird" << column("a", "NUMERIC") << column("a", "NUMERIC", [](auto &r) {
               r.tamanho = "1";
               r.decimal = "0";
           });
    // The UNICODE collation is dropped while the UTF8 character set stays, and the VARCHAR gets a
    // size of 1.
    QTest::newRow("firebird varchar, character set without known collation")
        << "firebird"
        << column("a", "VARCHAR",
               [](auto &r) {
                   r.charset = "UTF8";
                   r.collation = "UNICODE";
               })
        << column("a", "VARCHAR", [](auto &r) {
               r.tamanho = "1";
               r.charset = "UTF8";
           });
}

void TestMultiTableSql::rowCheck()
{
    QFETCH(QString, engine);
    QFETCH(DesignRow, row);
    QFETCH(DesignRow, checked);
    checkDesignRow(row, rulesFor(engine));
    // All text fields are joined, followed by the flags pk, uk, indx, nn and ai, so that one
    // QCOMPARE shows every difference at once.
    const auto fields = [](const DesignRow &r) {
        return QStringList { r.campo, r.tipo, r.tamanho, r.decimal, r.valor_computado,
            r.valor_padrao, r.collation, r.charset, r.atributos, r.comentario }
                   .join(u'|')
            + QStringLiteral("|%1%2%3%4%5").arg(r.pk).arg(r.uk).arg(r.indx).arg(r.nn).arg(r.ai);
    };
    QCOMPARE(fields(row), fields(checked));
}

void TestMultiTableSql::mySqlScript_data()
{
    // An empty schema leaves the table name unqualified, while a name such as shop writes
    // `shop`.`t`.
    QTest::addColumn<QString>("schema");
    QTest::addColumn<DesignTable>("design");
    QTest::addColumn<QList<DesignRow>>("rows");
    QTest::addColumn<BackslashMode>("mode");
    QTest::addColumn<QString>("script");

    const BackslashMode escape = BackslashMode::Escape;
    const QString engine = " ENGINE=InnoDB COLLATE=utf8_general_ci";
    // The clash of a name is an error, no longer a note: the statement has no IF NOT EXISTS.
    QTest::newRow("auto-increment primary key")
        << QString() << table("t") << QList { idColumn() } << escape
        << sqlHeader + "CREATE TABLE `t` (" + crlf + "  `id` INT(11) NOT NULL AUTO_INCREMENT,"
            + crlf + "  PRIMARY KEY(`id`)" + crlf + ")" + engine + ";";
    QTest::newRow("in the shown database") << "shop" << table("t") << QList { idColumn() } << escape
                                           << sqlHeader + "CREATE TABLE `shop`.`t` (" + crlf
            + "  `id` INT(11) NOT NULL AUTO_INCREMENT," + crlf + "  PRIMARY KEY(`id`)" + crlf + ")"
            + engine + ";";
    QTest::newRow("no keys") << QString() << table("t")
                             << QList { column("a", "INT"), column("b", "TEXT") } << escape
                             << sqlHeader + "CREATE TABLE `t` (" + crlf + "  `a` INT," + crlf
            + "  `b` TEXT" + crlf + ")" + engine + ";";
    // The unique key line comes before PRIMARY KEY. Its name is uk_, then the table, then the
    // column, left unquoted when plain.
    QTest::newRow("unique key before the primary key")
        << QString() << table("t")
        << QList { idColumn(),
               column("name", "VARCHAR",
                   [](auto &r) {
                       r.tamanho = "20";
                       r.uk = true;
                   }) }
        << escape
        << sqlHeader + "CREATE TABLE `t` (" + crlf + "  `id` INT(11) NOT NULL AUTO_INCREMENT,"
            + crlf + "  `name` VARCHAR(20)," + crlf + "  UNIQUE KEY uk_t_name(`name`)," + crlf
            + "  PRIMARY KEY(`id`)" + crlf + ")" + engine + ";";
    // An index is named indx_, then the table, then the column.
    QTest::newRow("index, no primary key")
        << QString() << table("t") << QList { column("a", "INT", [](auto &r) { r.indx = true; }) }
        << escape
        << sqlHeader + "CREATE TABLE `t` (" + crlf + "  `a` INT," + crlf + "  KEY indx_t_a(`a`)"
            + crlf + ")" + engine + ";";
    // Only the primary-key row is written with AUTO_INCREMENT. The second row's ai produces
    // nothing, and its unique key is still written.
    QTest::newRow("two auto-increment rows")
        << QString() << table("t")
        << QList { idColumn(), column("b", "INT", [](auto &r) { r.ai = r.uk = true; }) } << escape
        << sqlHeader + "CREATE TABLE `t` (" + crlf + "  `id` INT(11) NOT NULL AUTO_INCREMENT,"
            + crlf + "  `b` INT," + crlf + "  UNIQUE KEY uk_t_b(`b`)," + crlf
            + "  PRIMARY KEY(`id`)" + crlf + ")" + engine + ";";
    // DECIMAL writes (size,scale), or (size) when there is no scale. FLOAT drops its size, int
    // keeps it, and each type keeps the case it was given.
    QTest::newRow("sizes by type") << QString() << table("t")
                                   << QList { column("a", "DECIMAL",
                                                  [](auto &r) {
                                                      r.tamanho = "10";
                                                      r.decimal = "2";
                                                  }),
                                          column("b", "DECIMAL", [](auto &r) { r.tamanho = "10"; }),
                                          column("c", "FLOAT", [](auto &r) { r.tamanho = "10"; }),
                                          column("d", "decimal",
                                              [](auto &r) {
                                                  r.tamanho = "10";
                                                  r.decimal = "2";
                                              }),
                                          column("e", "int", [](auto &r) { r.tamanho = "5"; }) }
                                   << escape
                                   << sqlHeader + "CREATE TABLE `t` (" + crlf
            + "  `a` DECIMAL(10,2)," + crlf + "  `b` DECIMAL(10)," + crlf + "  `c` FLOAT," + crlf
            + "  `d` decimal(10,2)," + crlf + "  `e` int(5)" + crlf + ")" + engine + ";";
    // Attributes, NOT NULL, the default and the comment are written in this order. The default is
    // written bare, and the comment's single quote is doubled.
    QTest::newRow("attributes, default, collation and comment")
        << QString() << table("t")
        << QList { column("a", "INT",
                       [](auto &r) {
                           r.atributos = "UNSIGNED";
                           r.nn = true;
                           r.valor_padrao = "0";
                           r.comentario = "it's";
                       }),
               column("b", "VARCHAR",
                   [](auto &r) {
                       r.tamanho = "3";
                       r.collation = "utf8mb4_bin";
                   }) }
        << escape
        << sqlHeader + "CREATE TABLE `t` (" + crlf
            + "  `a` INT UNSIGNED NOT NULL DEFAULT 0 COMMENT 'it''s'," + crlf
            + "  `b` VARCHAR(3) COLLATE utf8mb4_bin" + crlf + ")" + engine + ";";
    // The table comment is written on its own line after the engine clause, with its quote
    // doubled.
    QTest::newRow("table comment")
        << QString() << table("t", "Bob's table") << QList { column("a", "INT") } << escape
        << sqlHeader + "CREATE TABLE `t` (" + crlf + "  `a` INT" + crlf + ")" + engine + crlf
            + "COMMENT='Bob''s table';";
    QTest::newRow("comments with backslashes")
        << QString() << table("t", "end\\")
        << QList { column("a", "INT", [](auto &r) { r.comentario = "a\\nb"; }) } << escape
        << sqlHeader + "CREATE TABLE `t` (" + crlf + "  `a` INT COMMENT 'a\\\\nb'" + crlf + ")"
            + engine + crlf + "COMMENT='end\\\\';";
    QTest::newRow("comments, backslashes ordinary")
        << QString() << table("t", "end\\")
        << QList { column("a", "INT", [](auto &r) { r.comentario = "a\\nb"; }) }
        << BackslashMode::Ordinary
        << sqlHeader + "CREATE TABLE `t` (" + crlf + "  `a` INT COMMENT 'a\\nb'" + crlf + ")"
            + engine + crlf + "COMMENT='end\\';";
    // Names that need quoting are backtick-quoted in the key names too, with the table and column
    // names kept as they are inside uk_/indx_. The backtick in b`c is doubled.
    QTest::newRow("names with hyphens and blanks")
        << QString() << table("my-t")
        << QList { column("first name", "INT", [](auto &r) { r.uk = r.indx = true; }),
               column("b`c", "INT") }
        << escape
        << sqlHeader + "CREATE TABLE `my-t` (" + crlf + "  `first name` INT," + crlf
            + "  `b``c` INT," + crlf + "  UNIQUE KEY `uk_my-t_first name`(`first name`)," + crlf
            + "  KEY `indx_my-t_first name`(`first name`)" + crlf + ")" + engine + ";";
}

void TestMultiTableSql::mySqlScript()
{
    QFETCH(QString, schema);
    QFETCH(DesignTable, design);
    QFETCH(QList<DesignRow>, rows);
    QFETCH(BackslashMode, mode);
    QFETCH(QString, script);
    QCOMPARE(MontaScriptTabelaMySQL(schema, design, rows, header, mode), script);
}

void TestMultiTableSql::prepareServer()
{
    // Repeated calls do nothing. On the first call both databases are recreated empty, so a table
    // from an earlier run cannot collide with a CREATE TABLE.
    if (m_admin)
        return;
    m_admin = TestServer::connect();
    for (const QString &database : { testDatabase, otherDatabase }) {
        heldSession(*m_admin).executeDirect("DROP DATABASE IF EXISTS " + database);
        heldSession(*m_admin).executeDirect("CREATE DATABASE " + database);
    }
}

void TestMultiTableSql::mySqlScriptRunsOnTheServer_data()
{
    QTest::addColumn<DesignTable>("design");
    QTest::addColumn<QList<DesignRow>>("rows");
    QTest::addColumn<QString>("sqlMode");
    // Server output uses lower-case types and adds DEFAULT NULL to nullable columns, so the
    // expected lines use the server's spelling.
    QTest::addColumn<QStringList>("expected"); // lines SHOW CREATE TABLE must hold

    QTest::newRow("keys and sizes")
        << table("t1")
        << QList { idColumn(),
               column("name", "VARCHAR",
                   [](auto &r) {
                       r.tamanho = "20";
                       r.uk = true;
                       r.nn = true;
                   }),
               column("price", "decimal",
                   [](auto &r) {
                       r.tamanho = "10";
                       r.decimal = "2";
                       r.indx = true;
                       r.valor_padrao = "0.00";
                   }) }
        << QString()
        << QStringList { "`id` int(11) NOT NULL AUTO_INCREMENT", "`name` varchar(20) NOT NULL",
               "`price` decimal(10,2) DEFAULT 0.00", "PRIMARY KEY (`id`)",
               "UNIQUE KEY `uk_t1_name` (`name`)", "KEY `indx_t1_price` (`price`)" };
    QTest::newRow("hyphens and blanks")
        << table("my-t 2")
        << QList { column("first name", "INT", [](auto &r) { r.uk = r.indx = true; }),
               column("a-b", "TEXT") }
        << QString()
        << QStringList { "CREATE TABLE `my-t 2`", "`first name` int(11) DEFAULT NULL",
               "`a-b` text DEFAULT NULL", "UNIQUE KEY `uk_my-t 2_first name` (`first name`)",
               "KEY `indx_my-t 2_first name` (`first name`)" };
    // In C++ this is the text x\'y\: a backslash before a quote and one at the end. In Escape mode
    // the builder must double the backslashes, and in both modes the same text is stored.
    const QString comment = "x\\'y\\";
    QTest::newRow("comments, backslashes escape")
        << table("t3", comment)
        << QList { column("a", "INT", [&comment](auto &r) { r.comentario = comment; }) }
        << QString()
        << QStringList { "`a` int(11) DEFAULT NULL COMMENT 'x\\\\''y\\\\'",
               "COMMENT='x\\\\''y\\\\'" };
    QTest::newRow("comments, backslashes ordinary")
        << table("t4", comment)
        << QList { column("a", "INT", [&comment](auto &r) { r.comentario = comment; }) }
        << "NO_BACKSLASH_ESCAPES"
        // The definition is read in the default mode: the same text was stored in both.
        << QStringList { "`a` int(11) DEFAULT NULL COMMENT 'x\\\\''y\\\\'",
               "COMMENT='x\\\\''y\\\\'" };
}

void TestMultiTableSql::mySqlScriptRunsOnTheServer()
{
    // Skips the test when no MySQL test server is configured.
    REQUIRE_TEST_SERVER();
    QFETCH(DesignTable, design);
    QFETCH(QList<DesignRow>, rows);
    QFETCH(QString, sqlMode);
    QFETCH(QStringList, expected);
    prepareServer();

    auto connection = TestServer::connect(testDatabase);
    // The SQL mode is set only on this session, and only when the row names one. Otherwise the
    // server default applies.
    std::optional<SessionSqlMode> mode;
    if (!sqlMode.isEmpty())
        mode.emplace(*connection, sqlMode);
    // The script names its database: a USE elsewhere does not move the table.
    heldSession(*connection).executeDirect("USE " + otherDatabase);
    // ScriptProcessor splits and runs the script. Its connection's backslashMode() already
    // reflects the mode set above, so the script is written for that mode.
    ScriptProcessor processor(connection.get());
    processor.setScript(
        MontaScriptTabelaMySQL(testDatabase, design, rows, header, connection->backslashMode()));
    processor.execute(heldSession(*processor.connection()).session());

    // The definition is read through the admin connection, which is in the default mode, so both
    // comment rows expect the same text.
    const QString definition
        = heldSession(*m_admin)
              .query("SHOW CREATE TABLE " + quoteQualifiedName(testDatabase, design.name))
              .rows.first()
              .value(1)
              .toString();
    for (const QString &line : expected)
        QVERIFY2(definition.contains(line), qPrintable(line + "\n\nnot in\n\n" + definition));
    // otherDatabase must still hold no tables, showing that the qualified name took the table to
    // testDatabase even though the session's current database was otherDatabase.
    const auto elsewhere = heldSession(*m_admin).query(
        "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '" + otherDatabase
        + "'");
    QCOMPARE(elsewhere.rows.first().value(0).toInt(), 0);
}

void TestMultiTableSql::firebirdScript_data()
{
    QTest::addColumn<DesignTable>("design");
    QTest::addColumn<QList<DesignRow>>("rows");
    QTest::addColumn<QString>("script");

    // The unique key becomes a separate CREATE UNIQUE INDEX named UK_, then the table, then the
    // column, placed right after ");" with no line break in between.
    QTest::newRow("unique key after the statement")
        << table("T")
        << QList { column("ID", "INTEGER", [](auto &r) { r.pk = r.nn = true; }),
               column("NAME", "VARCHAR",
                   [](auto &r) {
                       r.tamanho = "20";
                       r.uk = true;
                       r.charset = "UTF8";
                   }) }
        << firebirdHeader + "CREATE TABLE T(" + crlf + "  ID INTEGER NOT NULL," + crlf
            + "  NAME VARCHAR(20) CHARACTER SET UTF8," + crlf + "  PRIMARY KEY(ID)" + crlf + ");"
            + "CREATE UNIQUE INDEX UK_T_NAME ON T (NAME);" + crlf;
    // A BLOB with the TEXT attribute is written as SUB_TYPE 1 with its segment size. A row with an
    // empty type and a computed value becomes COMPUTED BY. The index follows the table as CREATE
    // INDEX INDX_T_P.
    QTest::newRow("no primary key, index, numeric and blob")
        << table("T")
        << QList { column("P", "NUMERIC",
                       [](auto &r) {
                           r.tamanho = "10";
                           r.decimal = "2";
                           r.indx = true;
                       }),
               column("B", "BLOB",
                   [](auto &r) {
                       r.tamanho = "80";
                       r.atributos = "TEXT";
                   }),
               column("C", "", [](auto &r) { r.valor_computado = "P * 2"; }) }
        << firebirdHeader + "CREATE TABLE T(" + crlf + "  P NUMERIC(10,2)," + crlf
            + "  B BLOB SUB_TYPE 1 SEGMENT SIZE 80," + crlf + "  C COMPUTED BY (P * 2)" + crlf
            + ");CREATE INDEX INDX_T_P ON T (P);";
    // The auto-increment row gets a generator GEN_, then the table, then the column, and a
    // before-insert trigger named after the table plus _BI, wrapped in SET TERM !!. A null ID
    // takes the next value. A larger explicit ID moves the generator up to it: with the generator
    // at 0, inserting ID 5 moves it to 5, so the next null ID gets 6.
    const QString trigger = crlf + crlf + "CREATE GENERATOR GEN_T_ID;" + crlf + crlf
        + "SET TERM !! ;" + crlf + "CREATE TRIGGER T_BI FOR T" + crlf
        + "ACTIVE BEFORE INSERT POSITION 0 " + crlf + "AS " + crlf
        + "DECLARE VARIABLE V_TEMP DECIMAL(18,0);" + crlf + "BEGIN " + crlf
        + "  IF (NEW.ID IS NULL) THEN " + crlf + "    NEW.ID = GEN_ID(GEN_T_ID, 1);" + crlf
        + "  ELSE" + crlf + "  BEGIN " + crlf + "    V_TEMP = GEN_ID(GEN_T_ID, 0);" + crlf
        + "    IF (V_TEMP < NEW.ID) THEN " + crlf
        + "      V_TEMP = GEN_ID(GEN_T_ID, NEW.ID - V_TEMP);" + crlf + "  END " + crlf + "END!!"
        + crlf + "SET TERM ; !!";
    // Only ID, which is both pk and ai, gets the generator and trigger, and N's ai adds nothing.
    // The table and column comments follow as COMMENT ON statements with their quotes doubled.
    QTest::newRow("auto increment and comments")
        << table("T", "Bob's")
        << QList { column("ID", "INTEGER",
                       [](auto &r) {
                           r.pk = r.nn = r.ai = true;
                           r.comentario = "the 'key'";
                       }),
               column("N", "INTEGER", [](auto &r) { r.ai = true; }) }
        << firebirdHeader + "CREATE TABLE T(" + crlf + "  ID INTEGER NOT NULL," + crlf
            + "  N INTEGER," + crlf + "  PRIMARY KEY(ID)" + crlf + ");" + trigger + crlf + crlf
            + "COMMENT ON TABLE T  IS 'Bob''s';" + crlf + crlf
            + "COMMENT ON COLUMN T.ID  IS 'the ''key''';" + crlf;
}

void TestMultiTableSql::firebirdScript()
{
    QFETCH(DesignTable, design);
    QFETCH(QList<DesignRow>, rows);
    QFETCH(QString, script);
    QCOMPARE(MontaScriptTabelaFirebird(design, rows, header), script);
}

// The script as the script window runs it on a Firebird connection (SET TERM delimiters),
// in a database of its own: the table, its indexes, generator, trigger and comments exist.
void TestMultiTableSql::firebirdScriptRunsOnTheServer()
{
    // Skips the test when no Firebird test server is configured.
    REQUIRE_FIREBIRD_TEST_SERVER();
    QFETCH(DesignTable, design);
    QFETCH(QList<DesignRow>, rows);
    // The database file is removed before the row runs and, through the scope guard, again when
    // the row ends, even if a check fails.
    const QString file = FirebirdTestServer::dataFolder() + "/multi_table_script.fdb";
    QFile::remove(file);
    const auto removeAfter = qScopeGuard([&] { QFile::remove(file); });
    {
        // This connection exists only to create the database file when it connects. It goes out of
        // scope before the test connection opens the file.
        Connection creator;
        FirebirdTestServer::configure(creator, file);
        creator.setProperties({ "CreateNewDatabase=CREATE DATABASE "
            + quoteLiteral(file, "firebird") + " USER 'SYSDBA' PASSWORD "
            + quoteLiteral(FirebirdTestServer::password(), "firebird")
            + " DEFAULT CHARACTER SET UTF8" });
        heldSession(creator).connect();
    }
    auto connection = FirebirdTestServer::connect(file);
    ScriptProcessor processor(connection.get());
    // SetTerm delimiters let the processor follow the script's SET TERM lines, so the trigger
    // body's semicolons do not end the statement.
    processor.setDelimiterType(ScriptProcessor::DelimiterType::SetTerm);
    processor.setScript(MontaScriptTabelaFirebird(design, rows, header));
    processor.execute(heldSession(*processor.connection()).session());

    // Collects the first column of each result row as text.
    const auto names = [&](const QString &sql) {
        QStringList list;
        for (const Row &row : heldSession(*connection).query(sql).rows)
            list << row.value(0).toString();
        return list;
    };
    const QStringList columns = names("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE "
                                      "RDB$RELATION_NAME = 'T' ORDER BY RDB$FIELD_POSITION");
    // The table must have exactly one column per design row, each under its row's name.
    QCOMPARE(columns.size(), rows.size());
    for (const DesignRow &row : rows)
        QVERIFY2(columns.contains(row.campo), qPrintable(columns.join(u',')));
    // A trigger is expected exactly when some row is both ai and pk, matching the rows that get a
    // generator in the expected script.
    const bool numbered = std::any_of(
        rows.cbegin(), rows.cend(), [](const DesignRow &row) { return row.ai && row.pk; });
    QCOMPARE(names("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'T' "
                   "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
        numbered ? QStringList { "T_BI" } : QStringList());
    if (numbered) {
        // The insert gives no ID, so the trigger fills it from the freshly created generator, and
        // the first value must be 1.
        heldSession(*connection).executeDirect("INSERT INTO T (N) VALUES (1)");
        QCOMPARE(heldSession(*connection).query("SELECT ID FROM T").rows.first().first(),
            QVariant(qlonglong(1)));
    }
    // A table comment must be stored as the table's RDB$DESCRIPTION.
    if (!design.comment.isEmpty())
        QCOMPARE(names("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'"),
            QStringList { design.comment });
}

void TestMultiTableSql::sqliteScript_data()
{
    QTest::addColumn<DesignTable>("design");
    QTest::addColumn<QList<DesignRow>>("rows");
    QTest::addColumn<QString>("script");

    // The pk and ai row is written inline as PRIMARY KEY AUTOINCREMENT. The second pk row gets no
    // key clause, and the statement is followed by CRLF.
    QTest::newRow("two primary-key rows, no index")
        << table("t")
        << QList { column("id", "INTEGER", [](auto &r) { r.pk = r.ai = r.nn = true; }),
               column("b", "NUMERIC",
                   [](auto &r) {
                       r.pk = true;
                       r.tamanho = "10";
                       r.decimal = "2";
                       r.valor_padrao = "0";
                   }) }
        << sqlHeader + "CREATE TABLE [t] (" + crlf
            + "  [id] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL," + crlf
            + "  [b] NUMERIC(10,2) DEFAULT 0" + crlf + ");" + crlf;
    // Unique keys and indexes follow the table as CREATE UNIQUE INDEX and CREATE INDEX, with every
    // name in square brackets, and the collation is written after the type.
    QTest::newRow("indexes") << table("t")
                             << QList { column("a", "TEXT",
                                            [](auto &r) {
                                                r.uk = true;
                                                r.collation = "NOCASE";
                                            }),
                                    column("b", "VARCHAR",
                                        [](auto &r) {
                                            r.tamanho = "5";
                                            r.indx = true;
                                        }) }
                             << sqlHeader + "CREATE TABLE [t] (" + crlf
            + "  [a] TEXT COLLATE NOCASE," + crlf + "  [b] VARCHAR(5)" + crlf + ");" + crlf + crlf
            + "CREATE UNIQUE INDEX [uk_t_a] ON [t] ([a]);" + crlf
            + "CREATE INDEX [indx_t_b] ON [t] ([b]);";
    // Names containing ] cannot go in brackets, so they are double-quoted with inner double quotes
    // doubled, and the derived index name is quoted the same way.
    QTest::newRow("names holding a bracket")
        << table("t]x") << QList { column("a]\"b", "TEXT", [](auto &r) { r.uk = true; }) }
        << sqlHeader + "CREATE TABLE \"t]x\" (" + crlf + "  \"a]\"\"b\" TEXT" + crlf + ");" + crlf
            + crlf + "CREATE UNIQUE INDEX \"uk_t]x_a]\"\"b\" ON \"t]x\" (\"a]\"\"b\");";
}

void TestMultiTableSql::sqliteScript()
{
    QFETCH(DesignTable, design);
    QFETCH(QList<DesignRow>, rows);
    QFETCH(QString, script);
    QCOMPARE(MontaScriptTabelaSQLite(design, rows, header), script);
}

void TestMultiTableSql::postgreSqlIsNotDesigned()
{
    // The PostgreSQL builder takes no input and always returns an empty script.
    QVERIFY(MontaScriptTabelaPostgreSQL().isEmpty());
}

void TestMultiTableSql::cleanupTestCase()
{
    // When prepareServer never ran, no database was created, so there is nothing to drop.
    if (!m_admin)
        return;
    for (const QString &database : { testDatabase, otherDatabase })
        heldSession(*m_admin).executeDirect("DROP DATABASE IF EXISTS " + database);
}

QTEST_GUILESS_MAIN(TestMultiTableSql)
#include "tst_multi_table_sql.moc"
