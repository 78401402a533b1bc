/*
 * Checks the data-manipulation texts that GeraScripts builds from a table's columns and the SELECT
 * that GeraSelectView builds for a view. It tests them first with column lists given inline, then
 * against tables created on the test server. When given only a name, both generators read the
 * columns through the shared Conexao and TipoBanco set in initTestCase. That is why the server
 * tests depend on the tables made there and restore any session state they change. Other tests
 * cover reading columns from an in-memory list, the error box shown when that read fails, and the
 * wrapping of wide view selects.
 */
#include "schema/TableStatements.h"

#include "core/DataUtils.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextLookup.h"

#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

#include <algorithm>

// The generated texts are pinned byte for byte; the MariaDB ones are also run on the test
// server (parameters replaced by values), so a text that reads right but is invalid fails.
class TstTableStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void geraScripts_data();
    void geraScripts();
    void statementsOfAServerTableRun_data();
    void statementsOfAServerTableRun();
    void columnsReadFromAListInPlace();
    void failedColumnReadShowsTheBoxAndGivesNothing();
    void columnsComeFromTheShownDatabase();
    void columnsOfATableWhoseNameHoldsABackslash_data();
    void columnsOfATableWhoseNameHoldsABackslash();
    void geraSelectView_data();
    void geraSelectView();
    void wideViewSelectIsWrappedAndRuns();
};

namespace {

// Engine name used both as the generator argument and as the shared TipoBanco.
const QString mysql = QStringLiteral("mysql");

// Generated texts separate lines with CRLF, so expectations are written as lists joined the same
// way.
QString lines(const QStringList &parts)
{
    return parts.join(QStringLiteral("\r\n"));
}

// "name|key|length;…"
QList<TableColumn> columnsFrom(const QString &layout)
{
    // An empty layout gives no columns. A missing key or length part becomes an empty key or a
    // length of 0.
    QList<TableColumn> columns;
    if (layout.isEmpty())
        return columns;
    for (const QString &item : layout.split(u';')) {
        const QStringList parts = item.split(u'|');
        columns.append({ parts.value(0), parts.value(1), parts.value(2).toInt() });
    }
    return columns;
}

// The statement with each ":name" / ':"name"' parameter replaced by the value's literal.
QString bound(QString sql, const QList<QPair<QString, QString>> &values)
{
    QList<QPair<QString, QString>> sorted = values;
    // Longer parameters first, so ":id" does not eat the start of ":idx".
    std::sort(sorted.begin(), sorted.end(),
        [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    for (const auto &[name, literal] : sorted) {
        // A name made of letters, digits and underscores takes a bare parameter. Any other is
        // quoted with its double quotes doubled, matching GeraScripts: nome do item becomes :"nome
        // do item".
        const bool plainWord = std::all_of(
            name.cbegin(), name.cend(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
        const QString parameter = plainWord
            ? QLatin1Char(':') + name
            : QStringLiteral(":\"%1\"").arg(QString(name).replace(u'"', QStringLiteral("\"\"")));
        // Every occurrence is replaced, so a parameter used in both SET and WHERE gets the same
        // value.
        sql.replace(parameter, literal);
    }
    return sql;
}

// Mirrors rw_itens: a two-column primary key, and names holding a space and a backtick, which
// force quoted parameters.
const QString itensColumns = QStringLiteral("id|PRI|0;loja|PRI|0;nome do item||0;pre`co||0");

} // namespace

void TstTableStatements::initTestCase()
{
    REQUIRE_TEST_SERVER();
    // Later generator calls that pass only a table name read their columns through these shared
    // globals.
    Conexao = TestServer::connect();
    TipoBanco = mysql;
    // Dropping first lets a run that follows a failed one start from fresh tables.
    for (const char *sql : {
             "DROP TABLE IF EXISTS rw_itens, rw_semchave",
             "DROP VIEW IF EXISTS rw_larga",
             "CREATE TABLE rw_itens (id INT, loja INT, `nome do item` VARCHAR(40),"
             " `pre``co` DECIMAL(10,2), PRIMARY KEY (id, loja))",
             "CREATE TABLE rw_semchave (a INT, b VARCHAR(10))",
         })
        heldSession(*Conexao).executeDirect(QString::fromLatin1(sql));
}

void TstTableStatements::cleanupTestCase()
{
    // Drops only over a live connection. The view made by wideViewSelectIsWrappedAndRuns is
    // removed here too.
    if (Conexao && Conexao->isConnected()) {
        heldSession(*Conexao).executeDirect(
            QStringLiteral("DROP TABLE IF EXISTS rw_itens, rw_semchave"));
        heldSession(*Conexao).executeDirect(QStringLiteral("DROP VIEW IF EXISTS rw_larga"));
    }
    Conexao.reset();
}

void TstTableStatements::geraScripts_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("expected");

    // Every column line but the last ends in a comma. The last ends in a space, as do the keyword
    // lines.
    QTest::newRow("select") << mysql << "SELECT"
                            << "rw_itens" << itensColumns
                            << lines({ "SELECT ", "  `id`,", "  `loja`,", "  `nome do item`,",
                                   "  `pre``co` ", "FROM ", "  `rw_itens`;" });
    // Columns are listed quoted with backticks, while parameters use the bare or double-quoted
    // form.
    QTest::newRow("insert, parameters only in the values")
        << mysql << "INSERT"
        << "rw_itens" << itensColumns
        << lines({ "INSERT INTO `rw_itens` (", "  `id`,", "  `loja`,", "  `nome do item`,",
               "  `pre``co`", ") VALUES (", "  :id,", "  :loja,", "  :\"nome do item\",",
               "  :\"pre`co\");" });
    // Key columns are both set and used in the WHERE, each condition in parentheses and joined by
    // AND.
    QTest::newRow("update by the two key columns, keys also set")
        << mysql << "UPDATE"
        << "rw_itens" << itensColumns
        << lines({ "UPDATE ", "  `rw_itens` ", "SET ", "  `id`=:id,", "  `loja`=:loja,",
               "  `nome do item`=:\"nome do item\",", "  `pre``co`=:\"pre`co\" ", "WHERE ",
               "  (`id`=:id) AND", "  (`loja`=:loja);" });
    QTest::newRow("delete by the key columns") << mysql << "DELETE"
                                               << "rw_itens" << itensColumns
                                               << lines({ "DELETE FROM ", "  `rw_itens` ", "WHERE ",
                                                      "  (`id`=:id) AND", "  (`loja`=:loja);" });
    // With no key column, every column joins the condition.
    QTest::newRow("no key: every column in the condition")
        << mysql << "DELETE"
        << "rw_semchave"
        << "a||0;b||0"
        << lines({ "DELETE FROM ", "  `rw_semchave` ", "WHERE ", "  (`a`=:a) AND", "  (`b`=:b);" });
    // Key detection is an exact, case-sensitive match: UNI, MUL and lower-case pri are not keys.
    QTest::newRow("only PRI and PRIMARY KEY written exactly are keys")
        << mysql << "DELETE"
        << "t"
        << "a|UNI|0;b|pri|0;c|PRIMARY KEY|0;d|PRI|0;e|MUL|0"
        << lines({ "DELETE FROM ", "  `t` ", "WHERE ", "  (`c`=:c) AND", "  (`d`=:d);" });
    // An empty column list still gives a statement, with a line holding only a space.
    QTest::newRow("no columns: a blank column line")
        << mysql << "SELECT"
        << "t"
        << "" << lines({ "SELECT ", " ", "FROM ", "  `t`;" });
    QTest::newRow("backtick in the table name")
        << mysql << "SELECT"
        << "a`b"
        << "x||0" << lines({ "SELECT ", "  `x` ", "FROM ", "  `a``b`;" });
    // Kinds match only in upper case. Any other kind gives a null string.
    QTest::newRow("kind in lower case gives nothing") << mysql << "select"
                                                      << "t"
                                                      << "x||0"
                                                      << "";
    QTest::newRow("unknown kind gives nothing") << mysql << "MERGE"
                                                << "t"
                                                << "x||0"
                                                << "";
    // SELECT_FB casts each column with a nonzero length through VARCHAR(32000) to BLOB and keeps
    // its name with AS. Columns of length 0 stay plain.
    QTest::newRow("firebird select casts columns with a length")
        << "firebird"
        << "SELECT_FB"
        << "CLIENTES"
        << "ID|PRIMARY KEY|0;NOME||60"
        << lines({ "SELECT ", "  \"ID\",",
               "  CAST(CAST(\"NOME\" AS VARCHAR(32000)) AS BLOB) AS \"NOME\" ", "FROM ",
               "  \"CLIENTES\";" });
    QTest::newRow("firebird update")
        << "firebird"
        << "UPDATE"
        << "CLIENTES"
        << "ID|PRIMARY KEY|0;NOME||60"
        << lines({ "UPDATE ", "  \"CLIENTES\" ", "SET ", "  \"ID\"=:ID,", "  \"NOME\"=:NOME ",
               "WHERE ", "  (\"ID\"=:ID);" });
    // The quote makes the name non-plain, so the parameter is double-quoted, while inside the
    // backticks the quote stays as it is.
    QTest::newRow("quote in a name: the parameter is quoted")
        << mysql << "DELETE"
        << "t"
        << "it's|PRI|0" << lines({ "DELETE FROM ", "  `t` ", "WHERE ", "  (`it's`=:\"it's\");" });
    QTest::newRow("double quote in a name is doubled in the parameter")
        << mysql << "INSERT"
        << "t"
        << "a\"b||0;a-b||0"
        << lines({ "INSERT INTO `t` (", "  `a\"b`,", "  `a-b`", ") VALUES (", "  :\"a\"\"b\",",
               "  :\"a-b\");" });
    // Non-ASCII letters count as letters, so the name with ç still takes a bare parameter.
    QTest::newRow("letters, digits and underscores stay bare")
        << mysql << "INSERT"
        << "t"
        << "pre\u00e7o_2||0"
        << lines({ "INSERT INTO `t` (", "  `pre\u00e7o_2`", ") VALUES (", "  :pre\u00e7o_2);" });
    // SQLite quotes both table and columns with double quotes.
    QTest::newRow("sqlite insert") << "sqlite"
                                   << "INSERT"
                                   << "t"
                                   << "a|PRI|0;b c||0"
                                   << lines({ "INSERT INTO \"t\" (", "  \"a\",", "  \"b c\"",
                                          ") VALUES (", "  :a,", "  :\"b c\");" });
}

void TstTableStatements::geraScripts()
{
    QFETCH(QString, engine);
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QFETCH(QString, expected);
    QCOMPARE(GeraScripts(kind, table, columnsFrom(columns), engine), expected);
}

void TstTableStatements::statementsOfAServerTableRun_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    // An affected count of -1 marks the SELECT row, which is checked by its row count instead.
    QTest::addColumn<qint64>("affected");

    QTest::newRow("insert") << "rw_itens"
                            << "INSERT"
                            << lines({ "INSERT INTO `rw_itens` (", "  `id`,", "  `loja`,",
                                   "  `nome do item`,", "  `pre``co`", ") VALUES (", "  :id,",
                                   "  :loja,", "  :\"nome do item\",", "  :\"pre`co\");" })
                            << qint64(1);
    QTest::newRow("select") << "rw_itens"
                            << "SELECT"
                            << lines({ "SELECT ", "  `id`,", "  `loja`,", "  `nome do item`,",
                                   "  `pre``co` ", "FROM ", "  `rw_itens`;" })
                            << qint64(-1);
    QTest::newRow("update") << "rw_itens"
                            << "UPDATE"
                            << lines({ "UPDATE ", "  `rw_itens` ", "SET ", "  `id`=:id,",
                                   "  `loja`=:loja,", "  `nome do item`=:\"nome do item\",",
                                   "  `pre``co`=:\"pre`co\" ", "WHERE ", "  (`id`=:id) AND",
                                   "  (`loja`=:loja);" })
                            << qint64(1);
    QTest::newRow("delete") << "rw_itens"
                            << "DELETE"
                            << lines({ "DELETE FROM ", "  `rw_itens` ", "WHERE ",
                                   "  (`id`=:id) AND", "  (`loja`=:loja);" })
                            << qint64(1);
    QTest::newRow("delete without a key")
        << "rw_semchave"
        << "DELETE"
        << lines({ "DELETE FROM ", "  `rw_semchave` ", "WHERE ", "  (`a`=:a) AND", "  (`b`=:b);" })
        << qint64(1);
}

// The rows run in order: the insert puts the row that the update and delete then find.
void TstTableStatements::statementsOfAServerTableRun()
{
    QFETCH(QString, table);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QFETCH(qint64, affected);
    // rw_semchave gets its row here because no earlier row inserts into it.
    if (table == u"rw_semchave")
        heldSession(*Conexao).executeDirect(
            QStringLiteral("INSERT INTO rw_semchave VALUES (7, 'x')"));

    // This call reads the columns from the server, so its text must match what the inline rows
    // produced.
    const QString sql = GeraScripts(kind, table);
    QCOMPARE(sql, expected);

    // The update writes a new name: the server counts only rows it changed.
    const QString name = kind == u"UPDATE" ? QStringLiteral("'lapis'") : QStringLiteral("'caneta'");
    // Values for both tables are given; any parameter a statement lacks is simply not found.
    const QString statement = bound(sql,
        { { "id", "1" }, { "loja", "2" }, { "nome do item", name }, { "pre`co", "2.50" },
            { "a", "7" }, { "b", "'x'" } });
    if (affected < 0) {
        // The select must find the one row that the insert row put there.
        QCOMPARE(heldSession(*Conexao).query(statement).rows.size(), 1);
    } else {
        QCOMPARE(heldSession(*Conexao).executeDirect(statement), affected);
    }
}

void TstTableStatements::columnsReadFromAListInPlace()
{
    MemDataset list;
    list.addField(QStringLiteral("nome_campo"), FieldType::String, 64);
    list.addField(QStringLiteral("chave"), FieldType::String, 16);
    list.addField(QStringLiteral("dimensao"), FieldType::Integer);
    list.createDataset();
    const QList<TableColumn> rows { { "ID", "PRIMARY KEY", 0 }, { "NOME", "", 60 },
        { "OBS", "", 0 } };
    for (const TableColumn &column : rows) {
        list.append();
        list.setValue(u"nome_campo", column.name);
        list.setValue(u"chave", column.key);
        list.setValue(u"dimensao", column.length);
        list.post();
    }
    // Moves off the first record, to check that the reader still visits every row and puts the
    // cursor back.
    list.moveTo(1);

    const QList<TableColumn> read = tableColumns(list);

    // The list is read in place, so afterwards it must stay on the same record with its controls
    // enabled again.
    QCOMPARE(read.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(read[i].name, rows[i].name);
        QCOMPARE(read[i].key, rows[i].key);
        QCOMPARE(read[i].length, rows[i].length);
    }
    QCOMPARE(list.recNo(), 1);
    QVERIFY(!list.controlsDisabled());
}

void TstTableStatements::columnsComeFromTheShownDatabase()
{
    // Columns read while the test database is the session default.
    const QString expected = GeraScripts(QStringLiteral("SELECT"), QStringLiteral("rw_itens"));
    QVERIFY(expected.contains(QStringLiteral("`nome do item`")));
    // A script page moved the shared session; the window still shows the test database.
    heldSession(*Conexao).executeDirect(QStringLiteral("USE information_schema"));
    // Read again with another default database. Matching text shows the read uses the connection's
    // database, not the session's current one.
    const QString sql = GeraScripts(QStringLiteral("SELECT"), QStringLiteral("rw_itens"));
    // Restored before comparing, so a failed compare does not leave later tests on
    // information_schema.
    heldSession(*Conexao).executeDirect(
        QStringLiteral("USE ") + quoteIdentifier(Conexao->database()));
    QCOMPARE(sql, expected);
}

void TstTableStatements::columnsOfATableWhoseNameHoldsABackslash_data()
{
    QTest::addColumn<QString>("sqlMode");
    QTest::newRow("NO_BACKSLASH_ESCAPES") << "NO_BACKSLASH_ESCAPES";
    QTest::newRow("default mode") << "";
}

// The name is looked up as a literal of the session's mode at the time of the read.
void TstTableStatements::columnsOfATableWhoseNameHoldsABackslash()
{
    QFETCH(QString, sqlMode);
    const QString table = QStringLiteral("rw_barra\\x");
    // CREATE OR REPLACE lets the second row reuse the table if the first row's drop did not run.
    heldSession(*Conexao).executeDirect(QStringLiteral("CREATE OR REPLACE TABLE ")
        + quoteIdentifier(table) + QStringLiteral(" (a INT PRIMARY KEY, b INT)"));
    // The guard drops the table even when a QCOMPARE below returns early.
    auto dropTable = qScopeGuard([&] {
        heldSession(*Conexao).executeDirect(QStringLiteral("DROP TABLE ") + quoteIdentifier(table));
    });
    // Runs the reads under this sql_mode. NO_BACKSLASH_ESCAPES decides whether a backslash in a
    // string literal escapes the next character.
    const SessionSqlMode mode(*Conexao, sqlMode);

    const QString sql = GeraScripts(QStringLiteral("DELETE"), table);
    QStringList listed;
    ListaCamposTabela(listed, table, false);

    // Only a is in the primary key, so the delete uses a alone, and the identifier keeps its
    // single backslash.
    QCOMPARE(sql, lines({ "DELETE FROM ", "  `rw_barra\\x` ", "WHERE ", "  (`a`=:a);" }));
    QCOMPARE(listed, QStringList({ "a", "b" }));
}

void TstTableStatements::failedColumnReadShowsTheBoxAndGivesNothing()
{
    // Message boxes go to the seam, which answers them with queued buttons and records them for
    // shown().
    DialogSeamTesting::Scope seam;
    // Each text becomes its key followed by |%1|%2, so the checks can see both the key and the
    // arguments filled into it.
    setTextLookup([](QStringView key) { return key.toString() + QStringLiteral("|%1|%2"); });
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    // Dropping the session makes the column read fail.
    heldSession(*Conexao).disconnect();

    const QString sql = GeraScripts(QStringLiteral("SELECT"), QStringLiteral("rw_itens"));

    // Reconnects and clears the lookup before any check, so a failing compare cannot leave later
    // tests disconnected.
    heldSession(*Conexao).connect();
    setTextLookup({});
    // A failed read gives a null string, not a partial statement.
    QCOMPARE(sql, QString());
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    // %1 is filled with two line breaks, and %2 with a line break followed by the driver's error
    // text.
    QVERIFY2(shown.first().text.startsWith(
                 QStringLiteral("nao_possivel_acao_sql|\r\n\r\n|\r\nSQL Error: ")),
        qPrintable(shown.first().text));
    // The caption's placeholders stay unfilled.
    QCOMPARE(shown.first().caption, QStringLiteral("erro|%1|%2"));
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
}

void TstTableStatements::geraSelectView_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("expected");

    // Short lists stay on one line, with no spaces between the columns.
    QTest::newRow("short") << mysql << QStringList { "a", "b" } << "SELECT `a`,`b` FROM `v`\r\n";
    QStringList twenty;
    for (int i = 1; i <= 20; ++i)
        twenty << QStringLiteral("col%1").arg(i, 2, 10, QLatin1Char('0'));
    // Each "`colNN`," is 8 characters. After "SELECT " and eight items the line is 7+64=71, past
    // 70, so it breaks there. The next line reaches 72 after nine items, and the rest fits on one
    // line.
    QTest::newRow("wrapped after the first comma beyond column 70")
        << mysql << twenty
        << "SELECT `col01`,`col02`,`col03`,`col04`,`col05`,`col06`,`col07`,`col08`,\r\n"
           "`col09`,`col10`,`col11`,`col12`,`col13`,`col14`,`col15`,`col16`,`col17`,\r\n"
           "`col18`,`col19`,`col20` FROM `v`\r\n";
    QStringList withComma = twenty.mid(0, 7);
    withComma << QStringLiteral("x,y,z") << QStringLiteral("b`q");
    // After seven columns the line is 63 characters. `x,y,z` holds commas, but the break comes
    // only after its closing backtick and comma, at 71. In b`q the backtick is doubled.
    QTest::newRow("never inside a quoted name")
        << mysql << withComma
        << "SELECT `col01`,`col02`,`col03`,`col04`,`col05`,`col06`,`col07`,`x,y,z`,\r\n"
           "`b``q` FROM `v`\r\n";
    // With no columns, two spaces separate SELECT and FROM.
    QTest::newRow("no columns") << mysql << QStringList {} << "SELECT  FROM `v`\r\n";
    // For postgresql, names are quoted with double quotes.
    QTest::newRow("other engines quote their own way")
        << "postgresql" << QStringList { "a" } << "SELECT \"a\" FROM \"v\"\r\n";
}

void TstTableStatements::geraSelectView()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, columns);
    QFETCH(QString, expected);
    QCOMPARE(GeraSelectView(QStringLiteral("v"), columns, engine), expected);
}

void TstTableStatements::wideViewSelectIsWrappedAndRuns()
{
    QStringList selected;
    // Each column name holds a comma and a space, so a break inside a name would make the text
    // invalid.
    for (int i = 1; i <= 40; ++i)
        selected << QStringLiteral("%1 AS `coluna, numero %1`").arg(i);
    heldSession(*Conexao).executeDirect(
        QStringLiteral("CREATE VIEW rw_larga AS SELECT ") + selected.join(QLatin1Char(',')));

    // The one-argument form reads the view's columns from the server.
    const QString sql = GeraSelectView(QStringLiteral("rw_larga"));

    QVERIFY(sql.endsWith(QStringLiteral("\r\n")));
    const QStringList wrapped = sql.chopped(2).split(QStringLiteral("\r\n"));
    // Forty names of about twenty characters each cannot fit in five lines of roughly 71.
    QVERIFY(wrapped.size() > 5);
    for (qsizetype i = 0; i + 1 < wrapped.size(); ++i) {
        // Every line but the last must end at a comma and reach at least 71 characters, so a break
        // happens only once the line has gone past 70.
        QVERIFY2(wrapped[i].endsWith(u',') && wrapped[i].size() >= 71, qPrintable(wrapped[i]));
        QVERIFY2(wrapped[i].count(u'`') % 2 == 0, qPrintable(wrapped[i])); // no name cut
    }
    QVERIFY(wrapped.last().endsWith(QStringLiteral(" FROM `rw_larga`")));
    // Running the text shows the wrapping kept it valid and still names all forty columns.
    const auto result = heldSession(*Conexao).query(sql);
    QCOMPARE(result.columns.size(), 40);
    QCOMPARE(result.columns.last().name, QStringLiteral("coluna, numero 40"));
}

// Creates an application object before running the slots.
QTEST_MAIN(TstTableStatements)
#include "tst_table_statements.moc"
