// The server's own command-line client is the reference for how a script is cut into
// statements: each script runs once through `mariadb` and once through ScriptProcessor,
// and the statements the server received (its general log) must be the same.

#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlText.h"
#include "support/HeldSession.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>
#include <QtTest>

#include <algorithm>

namespace {

const QString scratchDatabase = QStringLiteral("script_oracle_scratch");
// The database a script's "use" changes to.
const QString otherDatabase = QStringLiteral("script_oracle_other");

// The client sends the comments that stand before a statement with it, and a comment line
// on its own as a statement of its own; we start a statement at its first token and send
// no comment-only text. Everything else must match, the "-- " or "#" comment that follows a
// delimiter on its line (sent with the statement it ends) and the line breaks included.
QString withoutLeadingComments(QString text)
{
    for (;;) {
        text = text.trimmed();
        if (text.startsWith(u'#') || text.startsWith(QStringLiteral("-- "))
            || text.startsWith(QStringLiteral("--\n")) || text == QStringLiteral("--")) {
            const qsizetype eol = text.indexOf(u'\n');
            text = eol < 0 ? QString() : text.mid(eol + 1);
        } else if (text.startsWith(QStringLiteral("/*")) && !text.startsWith(QStringLiteral("/*!"))
            && !text.startsWith(QStringLiteral("/*M!"))) {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), 2);
            text = end < 0 ? QString() : text.mid(end + 2);
        } else {
            return text;
        }
    }
}

QString comparable(const QString &text)
{
    return text.trimmed();
}

class GeneralLog
{
public:
    explicit GeneralLog(Connection &monitor)
        : m_monitor(monitor)
    {
        heldSession(m_monitor).executeDirect(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
        heldSession(m_monitor).executeDirect(QStringLiteral("SET GLOBAL general_log = 1"));
    }
    ~GeneralLog()
    {
        try {
            heldSession(m_monitor).executeDirect(QStringLiteral("SET GLOBAL general_log = 0"));
        } catch (const SqlError &) {
        }
    }
    GeneralLog(const GeneralLog &) = delete;
    GeneralLog &operator=(const GeneralLog &) = delete;

    // The queries one session sent, in the order the server received them. The client's
    // "use" changes the database without a query (Init DB): it is listed as the USE
    // statement ours sends for it.
    QStringList queries(qint64 threadId) const
    {
        const ResultSet rows = heldSession(m_monitor).query(
            QStringLiteral("SELECT command_type, CONVERT(argument USING utf8mb4) "
                           "FROM mysql.general_log WHERE thread_id = %1 "
                           "AND command_type IN ('Query', 'Init DB')")
                .arg(threadId));
        QStringList result;
        for (const Row &row : rows.rows) {
            const QString argument = row.at(1).toString();
            result << (row.first().toString() == u"Init DB"
                    ? QStringLiteral("USE ") + quoteIdentifier(argument)
                    : argument);
        }
        return result;
    }

    qint64 threadOf(const QString &marker) const
    {
        const ResultSet rows = heldSession(m_monitor).query(
            QStringLiteral("SELECT thread_id FROM mysql.general_log "
                           "WHERE command_type = 'Query' AND argument = %1")
                .arg(quoteLiteral(marker)));
        return rows.rows.isEmpty() ? -1 : rows.rows.first().first().toLongLong();
    }

private:
    Connection &m_monitor;
};

void recreateScratch(Connection &monitor)
{
    for (const QString &name : { scratchDatabase, otherDatabase }) {
        heldSession(monitor).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        heldSession(monitor).executeDirect(QStringLiteral("CREATE DATABASE %1").arg(name));
    }
}

} // namespace

class TestScriptProcessorOracle : public QObject
{
    Q_OBJECT

private slots:
    void sameStatementsAsClient_data();
    void sameStatementsAsClient();
    void sameTextAsClientThatGluesStatements_data();
    void sameTextAsClientThatGluesStatements();
    void cleanupTestCase();

private:
    // What the server received from the client and from ours for the same script.
    struct Runs
    {
        QStringList expected; // the client's
        QStringList ours;
        qsizetype sentCount = 0;
        qsizetype executed = 0;
        QList<int> clientRefused;
        QList<int> ourRefused;
        bool carriageReturnSent = false;
    };
    void runBoth(QString script, QByteArray bytes, Runs &runs);
};

void TestScriptProcessorOracle::sameStatementsAsClient_data()
{
    QTest::addColumn<QString>("script");
    // The script's bytes when they are not its text in UTF-8 (a script in another character
    // set); both the client and ours read these.
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("routine between DELIMITER lines with comments in its body")
        << "CREATE TABLE log (n INT);\n"
           "DELIMITER $$\n"
           "CREATE PROCEDURE fill(IN k INT)\n"
           "BEGIN\n"
           "  -- one row; then stop\n"
           "  DECLARE i INT DEFAULT 0; # counter\n"
           "  /* the loop; */\n"
           "  WHILE i < k DO INSERT INTO log VALUES (i); SET i = i + 1; END WHILE;\n"
           "END$$\n"
           "DELIMITER ;\n"
           "CALL fill(3);\n"
           "SELECT count(*) FROM log;\n"
        << QByteArray();
    QTest::newRow("executable comments") << "/*!40101 SET @saved_mode = @@sql_mode */;\n"
                                            "/*M!100100 SET @maria = 1 */;\n"
                                            "SELECT /*!50000 2 + */ 1;\n"
                                            "/*!40101 SET sql_mode = @saved_mode */;\n"
                                         << QByteArray();
    QTest::newRow("quotes hiding delimiters and escapes")
        << "CREATE TABLE `odd;name` (`c;``x` VARCHAR(40), d VARCHAR(40));\n"
           "INSERT INTO `odd;name` VALUES ('a;\\'b', \"c\\\";d\"), ('it''s; fine', \"say "
           "\"\"x;\"\"\");\n"
           "SELECT * FROM `odd;name` WHERE `c;``x` <> ';';\n"
        << QByteArray();
    QTest::newRow("hash and dash comments between and inside statements")
        << "-- heading; not a statement\n"
           "# another; heading\n"
           "SELECT 1 -- inside; still\n"
           ", 2 # and here;\n"
           ";\n"
           "SELECT 3--1;\n"
           "SELECT 4;\n"
           "-- trailing;\n"
           "/* block; */ SELECT /* inner; */ 5;\n"
        << QByteArray();
    QTest::newRow("CR LF line breaks") << "CREATE TABLE t (a INT);\r\n"
                                          "INSERT INTO t\r\n  VALUES (1),\r\n  (2);\r\n"
                                          "DELIMITER //\r\n"
                                          "CREATE FUNCTION twice(x INT) RETURNS INT\r\nBEGIN\r\n  "
                                          "RETURN x * 2; -- doubled\r\nEND//\r\n"
                                          "DELIMITER ;\r\n"
                                          "SELECT twice(a) FROM t;\r\n"
                                       << QByteArray();
    QTest::newRow("CR LF inside a literal and a trigger body")
        << "CREATE TABLE t (a VARCHAR(20), b VARCHAR(20));\r\n"
           "INSERT INTO t (a) VALUES ('two\r\nlines');\r\n"
           "DELIMITER $$\r\n"
           "CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW\r\nBEGIN\r\n"
           "  SET NEW.b = 'set\r\nhere';\r\nEND$$\r\n"
           "DELIMITER ;\r\n"
           "INSERT INTO t (a) VALUES ('x');\r\n"
           "SELECT hex(a), hex(b) FROM t;\r\n"
        << QByteArray();
    QTest::newRow("a comment after the delimiter goes with the statement it ends")
        << "CREATE TABLE t (a INT);\n"
           "SELECT 1; # note\n"
           "SELECT 2 ; -- end\n"
           "DELIMITER $$\n"
           "CREATE PROCEDURE p() BEGIN SELECT 3; END$$ -- body end\n"
           "DELIMITER ;\n"
           "CALL p();\n"
           "SELECT 4;\t-- tab\n"
           "INSERT INTO t VALUES (5); -- one\n"
           "SELECT count(*) FROM t; # two\n"
           "SELECT 7; /* block */ SELECT 8;\n"
        << QByteArray();
    QTest::newRow("line comments inside executable comments run to the end of the line")
        << "SELECT 1 /*! + 1 -- c */ ; SELECT 2;\n"
           "*/;\n"
           "SELECT /*! 3 # x */ ;\n"
           "*/ ;\n"
           "SELECT 5 /*!  +1 -- */;\n"
           ", 6 */;\n"
           "/*!40101 SET @a = 1 -- ; */\n"
           "*/;\n"
           "SELECT @a;\n"
        << QByteArray();
    QTest::newRow("DELIMITER glued to the delimiter, and backslashes in its argument")
        << "SELECT 1;\n"
           "delimiter;\n"
           "SELECT 2; DELIMITER;\n"
           "SELECT 3;\n"
           "delimiter a\\b\n"
           "SELECT 4ab\n"
           "delimiter a\\\\b\n"
           "SELECT 5ab\n"
           "delimiter `x\\y`\n"
           "SELECT 6ab\n"
           "delimiter \\\n"
           "SELECT 7ab\n"
           "delimiter 'it\\'s'\n"
           "SELECT 8it's\n"
           "delimiter ;\n"
           "SELECT 9;\n"
        << QByteArray();
    QTest::newRow("last statement without delimiter") << "SELECT 1;\nSELECT 'no end'\n"
                                                      << QByteArray();
    QTest::newRow("quoted DELIMITER arguments") << "CREATE TABLE t (a VARCHAR(20));\n"
                                                   "delimiter ':'\n"
                                                   "INSERT INTO t VALUES ('x;y'):\n"
                                                   "delimiter 'MySQL'\n"
                                                   "INSERT INTO t VALUES (2)MySQL\n"
                                                   "delimiter `//`\n"
                                                   "INSERT INTO t VALUES (3)//\n"
                                                   "delimiter \"$$\"\n"
                                                   "SELECT count(*) FROM t$$\n"
                                                   "delimiter ';'\n"
                                                   "SELECT 4;\n"
                                                << QByteArray();
    QTest::newRow("DELIMITER without an argument") << "CREATE TABLE t (a INT);\n"
                                                      "DELIMITER\n"
                                                      "INSERT INTO t VALUES (1);\n"
                                                      "DELIMITER $$\n"
                                                      "INSERT INTO t VALUES (2)$$\n"
                                                      "  delimiter  \n"
                                                      "SELECT count(*) FROM t$$\n"
                                                      "DELIMITER ;\n"
                                                      "SELECT 3;\n"
                                                   << QByteArray();
    QTest::newRow("delimiter spelling the word delimiter") << "delimiter delimiter\n"
                                                              "SELECT 1 delimiter\n"
                                                              "delimiter ;\n"
                                                              "SELECT 2;\n"
                                                              "SELECT 3 delimiter\n"
                                                           << QByteArray();

    // The client's own commands: carried out, never sent as SQL, never glued to what follows.
    QTest::newRow("use with and without a delimiter, named and short")
        << "CREATE TABLE t0 (a INT);\n"
           "use script_oracle_other\n"
           "CREATE TABLE t1 (a INT);\n"
           "\\u script_oracle_scratch\n"
           "CREATE TABLE t2 (a INT);\n"
           "USE script_oracle_other;\n"
           "SELECT 1 \\u script_oracle_scratch\n"
           ", 2;\n"
           "SELECT DATABASE() AS db, count(*) FROM t2;\n"
        << QByteArray();
    QTest::newRow("go, ego, clear and the commands that only show") << "SELECT 1 \\g SELECT 2\\G\n"
                                                                       "SELECT 3;\n"
                                                                       "go\n"
                                                                       "SELECT 4 \\c SELECT 5;\n"
                                                                       "clear\n"
                                                                       "print\n"
                                                                       "SELECT 6 \\p;\n"
                                                                       "SELECT 7\n"
                                                                       "\\c\n"
                                                                       "SELECT 8;\n"
                                                                    << QByteArray();
    QTest::newRow("the short form of DELIMITER") << "\\d $$\n"
                                                    "CREATE PROCEDURE p() BEGIN SELECT 1; END$$\n"
                                                    "\\d ;  SELECT 3;\n"
                                                    "CALL p(); \\d // SELECT 5 //\n"
                                                    "SELECT 6 //\n"
                                                    "delimiter ;\n"
                                                    "SELECT 7;\n"
                                                 << QByteArray();
    QTest::newRow("\\q ends the run after the statement typed before it")
        << "CREATE TABLE t (a INT);\n"
           "INSERT INTO t VALUES (1) \\q\n"
           "DROP TABLE t;\n"
        << QByteArray();
    QTest::newRow("exit on a line of its own ends the run") << "CREATE TABLE t (a INT);\n"
                                                               "  exit\n"
                                                               "DROP TABLE t;\n"
                                                            << QByteArray();
    QTest::newRow("a command reaching outside the script is refused at its line")
        << "SELECT 1;\n"
           "source /nonexistent/other.sql\n"
        << QByteArray();
    QTest::newRow("charset named and short") << "charset latin1\n"
                                                "SELECT 'a', @@character_set_client;\n"
                                                "\\C utf8mb4\n"
                                                "SELECT 'b', @@character_set_client;\n"
                                             << QByteArray();
    QTest::newRow("a backslash mode switched inside the script")
        << "CREATE TABLE t (a VARCHAR(10));\n"
           "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
           "INSERT INTO t VALUES ('C:\\');\n"
           "INSERT INTO t VALUES ('D:\\'), ('it''s');\n"
           "SET sql_mode = DEFAULT;\n"
           "INSERT INTO t VALUES ('e\\'f;g');\n"
           "SELECT * FROM t;\n"
        << QByteArray();
    // Files in the character set they declare: the client sends their bytes as they are, and
    // reads them in the set its charset command names. Ours reads a file that is not UTF-8
    // as the script window does (one byte a character) and must send the same bytes: sent
    // as UTF-8 text instead, 'café' would reach the log as 'cafÃ©', not as the client's byte.
    QTest::newRow("a latin1 file that sets its names")
        << QString()
        << QByteArray("SET NAMES latin1;\n"
                      "CREATE TABLE t (v VARCHAR(10) CHARACTER SET utf8mb4);\n"
                      "INSERT INTO t VALUES ('caf\xe9');\n"
                      "SELECT HEX(v) FROM t;\n");
    QTest::newRow("a cp1251 file that sets its names in an executable comment")
        << QString()
        << QByteArray("/*!40101 SET NAMES cp1251 */;\n"
                      "SELECT '\xcf\xf0\xe8\xe2\xe5\xf2' AS greeting;\n");
    QTest::newRow("an sjis file whose characters end in a backslash byte")
        << QString()
        << QByteArray("charset sjis\n"
                      "SELECT '\x83\x5c' AS so, 'x' AS other;\n"
                      "SELECT '\x95\x5c\x83\x5c';\n"
                      "charset utf8mb4\n"
                      "SELECT 'after';\n");
    // Under ANSI_QUOTES text in double quotes is a name, and a backslash in it is part of the
    // name: "a\" is whole, and so are the statements after it.
    QTest::newRow("ANSI_QUOTES switched inside the script")
        << "CREATE TABLE m (a INT);\n"
           "INSERT INTO m VALUES (1);\n"
           "SET sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES');\n"
           "SELECT count(*) AS \"a\\\" FROM m;\n"
           "INSERT INTO m VALUES (2);\n"
           "SELECT 'it\\'s' AS \"b\\\";\n"
           "SET sql_mode = '';\n"
           "SELECT \"c\\\";d\" AS x, count(*) FROM m;\n"
        << QByteArray();
    QTest::newRow("mariadb-dump's routine made under ANSI_QUOTES")
        << "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
           "/*!50003 SET @saved_sql_mode       = @@sql_mode */ ;\n"
           "/*!50003 SET sql_mode              = 'ANSI_QUOTES' */ ;\n"
           "/*!50003 DROP PROCEDURE IF EXISTS `q\\` */;\n"
           "DELIMITER ;;\n"
           "CREATE DEFINER=\"root\"@\"localhost\" PROCEDURE \"q\\\"()\n"
           "begin select 'it''s' as \"x\\\"; end\n"
           ";;\n"
           "DELIMITER ;\n"
           "/*!50003 SET sql_mode              = @saved_sql_mode */ ;\n"
           "SELECT ROUTINE_NAME FROM information_schema.ROUTINES "
           "WHERE ROUTINE_SCHEMA = DATABASE();\n"
           "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n"
        << QByteArray();
}

void TestScriptProcessorOracle::sameTextAsClientThatGluesStatements_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("bytes");

    // mariadb-dump writes a view made by an sjis client between its own switches of the
    // client's set: the server reads the bytes between them as sjis, whose 83 5C is one
    // character, not a backslash.
    QTest::newRow("mariadb-dump's view made by an sjis client")
        << QString()
        << QByteArray("/*!50001 DROP VIEW IF EXISTS `v`*/;\n"
                      "/*!50001 SET @saved_cs_client          = @@character_set_client */;\n"
                      "/*!50001 SET @saved_cs_results         = @@character_set_results */;\n"
                      "/*!50001 SET @saved_col_connection     = @@collation_connection */;\n"
                      "/*!50001 SET character_set_client      = sjis */;\n"
                      "/*!50001 SET character_set_results     = sjis */;\n"
                      "/*!50001 SET collation_connection      = sjis_japanese_ci */;\n"
                      "/*!50001 CREATE ALGORITHM=UNDEFINED */\n"
                      "/*!50013 SQL SECURITY DEFINER */\n"
                      "/*!50001 VIEW `v` AS select '\x83\x5c' AS `c` */;\n"
                      "/*!50001 SET character_set_client      = @saved_cs_client */;\n"
                      "/*!50001 SET character_set_results     = @saved_cs_results */;\n"
                      "/*!50001 SET collation_connection      = @saved_col_connection */;\n"
                      "SELECT HEX(CONVERT(c USING utf8mb4)) FROM v;\n");
    QTest::newRow("SET NAMES to gbk and back") << QString()
                                               << QByteArray("SET NAMES gbk;\n"
                                                             "SELECT '\xd5\x5c' AS a, 'x';\n"
                                                             "SET NAMES utf8mb4;\n"
                                                             "SELECT 'after';\n");
}

void TestScriptProcessorOracle::runBoth(QString script, QByteArray bytes, Runs &runs)
{
    if (bytes.isEmpty())
        bytes = script.toUtf8();
    if (script.isEmpty())
        script = QString::fromLatin1(bytes);

    const auto monitor = TestServer::connect();
    GeneralLog log(*monitor);

    // Through the client, its session found by a marker it runs when it connects.
    recreateScratch(*monitor);
    const QString marker
        = QStringLiteral("SET @script_oracle = '%1'").arg(QUuid::createUuid().toString());
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), TestServer::password());
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral("mariadb"),
        { QStringLiteral("--no-defaults"), QStringLiteral("--comments"), QStringLiteral("--force"),
            QStringLiteral("-h") + TestServer::host(),
            QStringLiteral("-P") + QString::number(TestServer::port()),
            QStringLiteral("-u") + TestServer::user(), QStringLiteral("--init-command=") + marker,
            scratchDatabase });
    QVERIFY2(client.waitForStarted(), "the mariadb client is not installed");
    client.write(bytes);
    client.closeWriteChannel();
    QVERIFY(client.waitForFinished(60000));
    const QString clientErrors = QString::fromUtf8(client.readAllStandardError());
    QVERIFY2(client.exitCode() == 0, qPrintable(clientErrors));
    // Lines the client refused itself (its server errors carry a code: "ERROR 1064 (42000)").
    static const QRegularExpression clientRefusal(
        QStringLiteral("^ERROR at line (\\d+): "), QRegularExpression::MultilineOption);
    QList<int> clientRefused;
    for (const QRegularExpressionMatch &match : clientRefusal.globalMatch(clientErrors))
        clientRefused << match.captured(1).toInt();
    const qint64 clientThread = log.threadOf(marker);
    QVERIFY(clientThread > 0);
    QStringList expected;
    for (const QString &query : log.queries(clientThread)) {
        // The client asks for the current database before its "use" changes it.
        if (query == marker || query == QStringLiteral("select @@version_comment limit 1")
            || query == QStringLiteral("SELECT DATABASE()"))
            continue;
        const QString statement = withoutLeadingComments(query);
        if (!statement.isEmpty())
            expected << comparable(statement);
    }

    // Through ours, on a fresh copy of the same empty database.
    recreateScratch(*monitor);
    const auto connection = TestServer::connect(scratchDatabase);
    const qint64 ourThread = qint64(serverSessionId(*connection));
    const qsizetype before = log.queries(ourThread).size();
    // One statement at a time, going on after a refused one, as the script window runs them.
    ScriptProcessor processor(connection.get());
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    // A file that is not UTF-8 throughout is read as the script window reads it: a character
    // a byte, each statement sent as the file's own bytes.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes);
    const QByteArray oneBytePerCharacter = QString::fromLatin1(bytes).toUtf8();
    if (utf8.hasError()) {
        processor.setScriptUtf8(oneBytePerCharacter);
        processor.setSourceEncoding(ScriptSourceEncoding::Latin1);
    } else {
        processor.setScriptDevice(&device);
    }
    processor.setClientLineBreaks(true); // as the script window runs a script
    const auto source = processor.splitter();
    ScriptStatement statement;
    QList<int> ourRefused;
    qsizetype executed = 0;
    while (source->next(statement)) {
        try {
            processor.executeStatement(
                heldSession(*processor.connection()).session(), statement, executed);
            // "quit" sends nothing; every other statement sends one query.
            if (statement.command != u"quit")
                ++executed;
            processor.followServerMode(*source);
        } catch (const ScriptError &error) {
            if (error.code() != 0)
                QFAIL(qPrintable(QStringLiteral("\"%1\" failed: %2")
                                     .arg(error.statementText(), error.message())));
            ourRefused << int(error.statementLine());
        }
    }
    const QStringList sent = log.queries(ourThread).mid(before);
    QStringList ours;
    // The client names a character set without quotes; ours quotes it.
    static const QRegularExpression quotedCharset(QStringLiteral("^SET NAMES '(\\w+)'$"));
    for (const QString &query : sent)
        ours << comparable(query).replace(quotedCharset, QStringLiteral("SET NAMES \\1"));

    runs.expected = expected;
    runs.ours = ours;
    runs.sentCount = sent.size();
    runs.executed = executed;
    runs.clientRefused = clientRefused;
    runs.ourRefused = ourRefused;
    runs.carriageReturnSent
        = std::any_of(sent.begin(), sent.end(), [](const QString &q) { return q.contains(u'\r'); });
    heldSession(*monitor).executeDirect(QStringLiteral("DROP DATABASE %1").arg(scratchDatabase));
    heldSession(*monitor).executeDirect(QStringLiteral("DROP DATABASE %1").arg(otherDatabase));
}

void TestScriptProcessorOracle::sameStatementsAsClient()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, script);
    QFETCH(QByteArray, bytes);
    Runs runs;
    runBoth(script, bytes, runs);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!runs.expected.isEmpty());
    QCOMPARE(runs.ours, runs.expected);
    QCOMPARE(runs.executed, runs.sentCount);
    QCOMPARE(runs.ourRefused, runs.clientRefused);
    // The line breaks inside the statements went out as the client's, literals' included.
    if (script.contains(QStringLiteral("\r\n")))
        QVERIFY(!runs.carriageReturnSent);
}

// The client reads a file's bytes in the set its charset command names, whatever a SET NAMES or
// SET character_set_client of the script says, while the server reads them in the set the
// script set: in sjis, gbk and the like it takes the second byte of a character (5C) for a
// backslash, finds the string unclosed, and at the end sends the rest of the script as one
// text, which the server runs as the statements it holds. Ours reads them as the server does
// and sends those statements one by one: the same text, cut where the server cuts it.
void TestScriptProcessorOracle::sameTextAsClientThatGluesStatements()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, script);
    QFETCH(QByteArray, bytes);
    Runs runs;
    runBoth(script, bytes, runs);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(runs.expected.size() < runs.ours.size(), "the client no longer glues these");
    QCOMPARE(runs.executed, runs.sentCount);
    QVERIFY(runs.ourRefused.isEmpty());
    static const QRegularExpression apart(QStringLiteral("[\\s;]"));
    QCOMPARE(runs.ours.join(QString()).remove(apart), runs.expected.join(QString()).remove(apart));
}

void TestScriptProcessorOracle::cleanupTestCase()
{
    if (!TestServer::available())
        return;
    const auto monitor = TestServer::connect();
    heldSession(*monitor).executeDirect(
        QStringLiteral("DROP DATABASE IF EXISTS %1").arg(scratchDatabase));
    heldSession(*monitor).executeDirect(
        QStringLiteral("DROP DATABASE IF EXISTS %1").arg(otherDatabase));
}

QTEST_GUILESS_MAIN(TestScriptProcessorOracle)
#include "tst_scriptprocessor_oracle.moc"
