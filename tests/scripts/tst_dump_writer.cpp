#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "scripts/DumpWriter.h"
#include "scripts/ScriptFiles.h"
#include "support/ServerSessions.h"
#include "support/SourceTree.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <optional>

namespace {

// A line break in the name would end the header's comment line and run the rest.
const QString sourceName = QStringLiteral("vexa_dump`src;\nSELECT x");
const QString targetName = QStringLiteral("vexa_dump_target");
const QString smallName = QStringLiteral("vexa_dump_small");
const QString readerAccount = QStringLiteral("'vexa_dump_reader'@'%'");
const QString readerPassword = QStringLiteral("Reader-dump-1");

void recreate(Connection &server, const QString &name, const QString &options = {})
{
    heldSession(server).executeDirect(
        QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(name));
    heldSession(server).executeDirect(
        QStringLiteral("CREATE DATABASE ") + quoteIdentifier(name) + options);
}

void drop(Connection &server, const QString &name)
{
    heldSession(server).executeDirect(
        QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(name));
}

QStringList column(Connection &connection, const QString &sql)
{
    QStringList values;
    for (const Row &row : heldSession(connection).query(sql).rows)
        values.append(row.at(0).toString());
    return values;
}

// Everything a restore must bring back, as comparable text: each object's definition (and
// the SQL mode, time zone and character sets it was made under), each sequence's state, each
// table's checksum, and a versioned table's count of rows with its history. The database's
// own name, which a definition names in a sequence call, reads as "db".
QStringList snapshot(Connection &connection, const QString &database)
{
    const QString schema = quoteLiteral(connection, database);
    QStringList facts;
    const auto fact = [&](const QString &subject, const QString &value) {
        facts.append(subject + QStringLiteral(": ")
            + QString(value).replace(quoteIdentifier(database) + u'.', QStringLiteral("`db`.")));
    };
    const auto show = [&](const QString &kind, const QString &name, QList<int> columns) {
        const Row row = heldSession(connection)
                            .query(QStringLiteral("SHOW CREATE ") + kind + QStringLiteral(" ")
                                + quoteQualifiedName(database, name))
                            .rows.first();
        for (const int index : columns)
            fact(kind + QStringLiteral(" ") + name, row.at(index).toString());
    };
    const auto first = [&](const QString &sql) {
        const Row row = heldSession(connection).query(sql).rows.first();
        QStringList values;
        for (const QVariant &value : row)
            values.append(value.toString());
        return values.join(u'/');
    };
    for (const QString &sequence :
        column(connection,
            QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ")
                + schema + QStringLiteral(" AND TABLE_TYPE = 'SEQUENCE' ORDER BY TABLE_NAME"))) {
        show(QStringLiteral("SEQUENCE"), sequence, { 1 });
        fact(QStringLiteral("state ") + sequence,
            first(QStringLiteral("SELECT next_not_cached_value, cycle_count FROM ")
                + quoteQualifiedName(database, sequence)));
    }
    const ResultSet tables
        = heldSession(connection)
              .query(QStringLiteral(
                         "SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE "
                         "TABLE_SCHEMA = ")
                  + schema
                  + QStringLiteral(
                      " AND TABLE_TYPE IN ('BASE TABLE', 'SYSTEM VERSIONED') ORDER BY TABLE_NAME"));
    for (const Row &row : tables.rows) {
        const QString table = row.at(0).toString();
        show(QStringLiteral("TABLE"), table, { 1 });
        const Row sum = heldSession(connection)
                            .query(QStringLiteral("CHECKSUM TABLE ")
                                + quoteQualifiedName(database, table) + QStringLiteral(" EXTENDED"))
                            .rows.first();
        fact(QStringLiteral("checksum ") + table, sum.at(1).toString());
        if (row.at(1).toString() == u"SYSTEM VERSIONED") {
            fact(QStringLiteral("with history ") + table,
                first(QStringLiteral("SELECT COUNT(*) FROM ") + quoteQualifiedName(database, table)
                    + QStringLiteral(" FOR SYSTEM_TIME ALL")));
        }
    }
    for (const QString &view : column(connection,
             QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ")
                 + schema + QStringLiteral(" ORDER BY TABLE_NAME")))
        show(QStringLiteral("VIEW"), view, { 1, 2, 3 });
    for (const QString &kind : { QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION") }) {
        for (const QString &routine : column(connection,
                 QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                                "ROUTINE_SCHEMA = ")
                     + schema + QStringLiteral(" AND ROUTINE_TYPE = '") + kind
                     + QStringLiteral("' ORDER BY ROUTINE_NAME")))
            show(kind, routine, { 1, 2, 3, 4, 5 });
    }
    for (const QString &trigger : column(connection,
             QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                            "TRIGGER_SCHEMA = ")
                 + schema + QStringLiteral(" ORDER BY TRIGGER_NAME")))
        show(QStringLiteral("TRIGGER"), trigger, { 1, 2, 3, 4, 5 });
    for (const QString &event :
        column(connection,
            QStringLiteral("SELECT EVENT_NAME FROM information_schema.EVENTS WHERE EVENT_SCHEMA = ")
                + schema + QStringLiteral(" ORDER BY EVENT_NAME")))
        show(QStringLiteral("EVENT"), event, { 1, 2, 3, 4, 5, 6 });
    return facts;
}

// The shop the sandbox shows newcomers, without its accounts, in a database of our naming.
void loadSample(const QString &database, const QTemporaryDir &folder)
{
    QFile sample(sourceTreeFile(QStringLiteral("resources/sample/sample.sql")));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(sample.readAll());
    text.truncate(text.indexOf(QStringLiteral("-- Accounts")));
    text.replace(QStringLiteral("CREATE DATABASE IF NOT EXISTS bookshop"),
        QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + quoteIdentifier(database));
    text.replace(QStringLiteral("USE bookshop;"),
        QStringLiteral("USE ") + quoteIdentifier(database) + QStringLiteral(";"));
    QFile script(folder.filePath(QStringLiteral("sample.sql")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(text.toUtf8());
    script.close();
    QCOMPARE(TestServer::loadWithClient(QString(), script.fileName()), QString());
}

// Names and values that broke dumps: quotes, backticks, semicolons and line breaks in names;
// NUL, backslash, CR LF, Ctrl-Z and 4-byte characters in a latin1 database; BIT, binary,
// FLOAT, the widest DECIMAL, TIME at both ends, fractions of seconds, zero dates, a 0 key;
// generated and invisible columns; a trigger made without strict mode; views over a later
// view and over a function; objects made under another time zone.
void loadHostile(Connection &source)
{
    const QStringList statements {
        QStringLiteral("SET time_zone = '+05:00'"),
        QStringLiteral("SET sql_mode = 'NO_AUTO_VALUE_ON_ZERO'"),
        QStringLiteral(
            "CREATE TABLE `odd``name;\nDROP TABLE x` ("
            " `id` INT NOT NULL AUTO_INCREMENT PRIMARY KEY,"
            " `it's \"text\"` VARCHAR(100) CHARACTER SET utf8mb4,"
            " `latin` VARCHAR(20), `bin` VARBINARY(300), `b1` BIT(1), `b8` BIT(8), `b64` BIT(64),"
            " `dec` DECIMAL(65,30), `t` TIME, `dt` DATETIME(6), `d` DATE, `ts` TIMESTAMP NULL,"
            " `f` FLOAT, `dbl` DOUBLE, `blob` BLOB,"
            " `twice` INT AS (`id` * 2) VIRTUAL,"
            " `tagged` VARCHAR(120) AS (CONCAT('x', `latin`)) PERSISTENT,"
            " `hidden` INT INVISIBLE DEFAULT 7)"),
        QStringLiteral(
            "INSERT INTO `odd``name;\nDROP TABLE x` (`id`, `it's \"text\"`, `latin`, `bin`, `b1`, "
            "`b8`, `b64`, `dec`, `t`, `dt`, `d`, `ts`, `f`, `dbl`, `blob`, `hidden`) VALUES "
            "(0, CONCAT('a', CHAR(0), 'b\\\\c\\r\\nd', CHAR(26), '''q\"', _utf8mb4 0xF09F9880), "
            "'caf\\xE9', UNHEX('00FF0D0A5C27'), b'1', b'10100101', b'1000000000000000000000000000"
            "000000000000000000000000000000000001', "
            "'12345678901234567890123456789012345.123456789012345678901234567891', "
            "'-838:59:59', '2024-02-29 23:59:59.999999', '0000-00-00', '2024-06-01 12:00:00', "
            "3.1415927, 1.7976931348623157e308, '', 42), "
            "(5, NULL, NULL, '', b'0', b'0', NULL, NULL, '838:59:59', NULL, '2024-00-10', NULL, "
            "-1e-38, NULL, NULL, NULL)"),
        QStringLiteral("CREATE TABLE `short` (`code` CHAR(2))"),
        QStringLiteral("SET sql_mode = ''"),
        QStringLiteral("CREATE TRIGGER `trim;\"code` BEFORE INSERT ON `short` FOR EACH ROW "
                       "SET NEW.`code` = CONCAT(NEW.`code`, 'xyz')"),
        QStringLiteral("SET sql_mode = 'STRICT_ALL_TABLES,NO_ZERO_DATE'"),
        QStringLiteral("CREATE FUNCTION `answer``fn`() RETURNS INT DETERMINISTIC RETURN 42"),
        QStringLiteral("CREATE PROCEDURE `say;it`() BEGIN SELECT 'a;b', \"c\nd\"; END"),
        QStringLiteral(
            "CREATE VIEW `zz_base` AS SELECT `id`, `latin` FROM `odd``name;\nDROP TABLE x`"),
        QStringLiteral("CREATE VIEW `aa_over_view` AS SELECT `id` FROM `zz_base`"),
        QStringLiteral("CREATE VIEW `aa_over_function` AS SELECT `answer``fn`() AS `a`"),
        QStringLiteral("CREATE EVENT `tick``tock` ON SCHEDULE EVERY 1 DAY STARTS "
                       "'2030-01-01 03:00:00' DISABLE DO DELETE FROM `short` WHERE 1 = 0"),
    };
    for (const QString &sql : statements)
        heldSession(source).executeDirect(sql);
}

// Sequences, one cached and one that has gone round once, and a table whose key is drawn
// from one of them (and sorts before it).
void loadSequences(Connection &source)
{
    for (const char *sql : {
             "CREATE SEQUENCE `s_plain`",
             "CREATE SEQUENCE `s_stepped` START WITH 100 MINVALUE 100 MAXVALUE 110 INCREMENT BY 5 "
             "NOCACHE CYCLE",
             "CREATE TABLE `numbered` (`id` INT NOT NULL DEFAULT (NEXTVAL(`s_plain`)) PRIMARY KEY, "
             "`note` VARCHAR(10))",
             "INSERT INTO `numbered` (`note`) VALUES ('a'), ('b')",
             "SELECT NEXTVAL(`s_stepped`), NEXTVAL(`s_stepped`), NEXTVAL(`s_stepped`), "
             "NEXTVAL(`s_stepped`), NEXTVAL(`s_stepped`)",
         })
        heldSession(source).executeDirect(QString::fromLatin1(sql));
}

// Objects sent by a latin1 client, one of each kind, some with a non-ASCII byte in their
// text; then the database's default changes, so the objects' database collation is no
// longer the database's.
void loadLatin1Objects(const QString &database, const QTemporaryDir &folder)
{
    const QByteArray e = "\xe9";
    const QByteArray text = "CREATE FUNCTION `made_latin1`() RETURNS VARCHAR(100) DETERMINISTIC "
                            "RETURN CONCAT(CHARSET('x'),' ',COLLATION('x'));\n"
                            "CREATE FUNCTION `accented`() RETURNS VARCHAR(10) DETERMINISTIC "
                            "RETURN 'caf"
        + e
        + "';\n"
          "CREATE TABLE `words` (`w` VARCHAR(10)) CHARACTER SET latin1;\n"
          "CREATE VIEW `latin1_view` AS SELECT 'caf"
        + e
        + "' AS `word`, CHARSET('x') AS `cs`;\n"
          "CREATE TRIGGER `latin1_trigger` BEFORE INSERT ON `words` FOR EACH ROW "
          "SET NEW.`w` = CONCAT(NEW.`w`, '"
        + e
        + "');\n"
          "CREATE EVENT `latin1_event` ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' "
          "DISABLE DO INSERT INTO `words` VALUES ('"
        + e
        + "');\n"
          "ALTER DATABASE CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;\n";
    QFile script(folder.filePath(QStringLiteral("latin1.sql")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(text);
    script.close();
    QCOMPARE(TestServer::loadWithClient(
                 database, script.fileName(), { QStringLiteral("--default-character-set=latin1") }),
        QString());
}

// A table versioned without naming its period columns and one that names them, each with
// history rows.
void loadHistory(Connection &source)
{
    for (const char *sql : {
             "CREATE TABLE `kept` (`id` INT PRIMARY KEY, `v` VARCHAR(10)) WITH SYSTEM VERSIONING",
             "INSERT INTO `kept` VALUES (1, 'a')",
             "UPDATE `kept` SET `v` = 'b'",
             "UPDATE `kept` SET `v` = 'c'",
             "UPDATE `kept` SET `v` = 'd'",
             "CREATE TABLE `stamped` (`id` INT, `rs` TIMESTAMP(6) GENERATED ALWAYS AS ROW START, "
             "`re` TIMESTAMP(6) GENERATED ALWAYS AS ROW END, PERIOD FOR SYSTEM_TIME (`rs`, `re`)) "
             "WITH SYSTEM VERSIONING",
             "INSERT INTO `stamped` (`id`) VALUES (1), (2)",
             "DELETE FROM `stamped` WHERE `id` = 1",
         })
        heldSession(source).executeDirect(QString::fromLatin1(sql));
}

// Rows enough for a script of several megabytes, which leaves the writer in many pieces:
// texts with quotes, backslashes and line breaks, binary values, NULLs. About 170 bytes of
// script a row.
void loadManyRows(Connection &source, int count = 40000)
{
    heldSession(source).executeDirect(QStringLiteral(
        "CREATE TABLE `many` (`id` INT NOT NULL PRIMARY KEY, `t` VARCHAR(200) NOT NULL, "
        "`b` VARBINARY(16) NULL, `n` DECIMAL(10,2) NULL) CHARACTER SET utf8mb4"));
    heldSession(source).executeDirect(
        QStringLiteral(
            "INSERT INTO `many` SELECT seq, CONCAT(REPEAT('it''s\\\\\\n\u00e9', seq MOD 13), seq), "
            "IF(seq MOD 3 = 0, NULL, UNHEX(MD5(seq))), IF(seq MOD 5 = 0, NULL, seq / 100) "
            "FROM seq_1_to_")
        + QString::number(count));
}

QByteArrayList utf8(const QStringList &lines)
{
    QByteArrayList bytes;
    for (const QString &line : lines)
        bytes.append(line.toUtf8());
    return bytes;
}

// Every byte value in a row, as hex digits.
QString everyByteHex()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return QString::fromLatin1(bytes.toHex());
}

// Routines, a trigger and an event whose texts end in line comments (which the server keeps)
// and hold runs of dollar signs in their names.
void loadBodies(Connection &source)
{
    for (const char *sql : {
             "CREATE TABLE `orders` (`id` INT PRIMARY KEY, `amount$$` INT, `note` VARCHAR(20))",
             "CREATE PROCEDURE `ends_in_comment`() BEGIN SELECT COUNT(*) FROM `orders`; "
             "END -- end of p",
             "CREATE FUNCTION `dollar_sum`() RETURNS INT DETERMINISTIC BEGIN DECLARE v$$sum INT "
             "DEFAULT 40; DECLARE v$$$two INT DEFAULT 2; RETURN v$$sum + v$$$two; END # answer",
             "CREATE TRIGGER `doubled` BEFORE INSERT ON `orders` FOR EACH ROW "
             "SET NEW.amount$$ = NEW.amount$$ * 2 -- twice",
             "CREATE EVENT `sweep` ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE "
             "DO DELETE FROM `orders` WHERE `note` = 'a;b$$' -- nightly",
             "INSERT INTO `orders` VALUES (1, 5, '$$')",
         })
        heldSession(source).executeDirect(QString::fromLatin1(sql));
}

// Values the server holds that a plain INSERT of their text would change: days a month lacks
// (stored by a session allowing them), an ENUM's invalid value beside its empty member (both
// read as ''), every byte value and bytes that are no UTF-8 in binary columns, a geometry.
void loadStoredValues(Connection &source)
{
    SessionSqlMode mode(source, QStringLiteral("ALLOW_INVALID_DATES"));
    heldSession(source).executeDirect(QStringLiteral(
        "CREATE TABLE `kept` (`id` INT PRIMARY KEY, `d` DATE, `dt` DATETIME, `bytes` "
        "VARBINARY(600), `fixed` BINARY(4), `blob` BLOB, `shape` GEOMETRY NULL, `e` "
        "ENUM('it''s', '', ',''') NULL, `plain` ENUM('a', 'b') NULL)"));
    heldSession(source).executeDirect(
        QStringLiteral("INSERT INTO `kept` VALUES (1, '2020-02-31', '2021-04-31 10:00:00', "
                       "UNHEX('%1'), UNHEX('C328FF00'), UNHEX(CONCAT(REVERSE('%1'), 'E282')), "
                       "POINT(1.5, -2), 'not a member', 'neither'), (2, '2020-02-29', NULL, "
                       "'', UNHEX('5C27220D'), UNHEX('0A1A5C'), NULL, '', 'b'), (3, NULL, NULL, "
                       "NULL, NULL, NULL, NULL, ',''', NULL)")
            .arg(everyByteHex()));
}

// A ten-megabyte value of every byte in turn: as hex digits its INSERT would take twice that.
void loadLargeBinary(Connection &source)
{
    heldSession(source).executeDirect(
        QStringLiteral("CREATE TABLE `large` (`id` INT PRIMARY KEY, `b` LONGBLOB)"));
    heldSession(source).executeDirect(
        QStringLiteral("INSERT INTO `large` VALUES (1, REPEAT(UNHEX('%1'), 40960)), (2, 'x')")
            .arg(everyByteHex()));
}

// Objects sent by an sjis client with characters whose second byte is a backslash (83 5C,
// 95 5C), a view and a procedure; then a trigger made in utf8mb4, which the script holds after
// them.
void loadSjisObjects(Connection &source, const QString &database, const QTemporaryDir &folder)
{
    const QByteArray so = "\x83\x5c";
    const QByteArray hyo = "\x95\x5c";
    QByteArray text = "CREATE VIEW `sjis_view` AS SELECT 'SO' AS `word`, 'HYO' AS `other`;\n"
                      "CREATE PROCEDURE `sjis_proc`() SELECT 'SO' AS `w`, '\\'' AS `q`;\n";
    text.replace("SO", so);
    text.replace("HYO", hyo);
    QFile script(folder.filePath(QStringLiteral("sjis.sql")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(text);
    script.close();
    QCOMPARE(TestServer::loadWithClient(
                 database, script.fileName(), { QStringLiteral("--default-character-set=sjis") }),
        QString());
    heldSession(source).executeDirect(
        QStringLiteral("CREATE TABLE `after_sjis` (`w` VARCHAR(10))"));
    heldSession(source).executeDirect(
        QStringLiteral("CREATE TRIGGER `after_sjis_trigger` BEFORE INSERT ON "
                       "`after_sjis` FOR EACH ROW SET NEW.`w` = 'made'"));
}

// Loads a script file as the script window's File › Open and F9 load it: the file read as
// the window reads it (UTF-8, or one byte a character when it is not UTF-8 throughout), its
// statements cut and sent as the run sends them, each as the file's own bytes.
void loadAsTheScriptWindow(const QString &database, const QString &path)
{
    ScriptFileReader reader(path);
    QByteArray text;
    QByteArray piece;
    for (ScriptFileReader::Step step; (step = reader.next(piece)) != ScriptFileReader::Step::End;) {
        if (step == ScriptFileReader::Step::StartOver)
            text.clear();
        else
            text += piece;
    }
    auto session = TestServer::connect(database);
    ScriptProcessor processor(session.get());
    processor.setScriptUtf8(text);
    processor.setSourceEncoding(reader.encoding() == ScriptEncoding::Latin1
            ? ScriptSourceEncoding::Latin1
            : ScriptSourceEncoding::Utf8);
    processor.setClientLineBreaks(true);
    processor.execute(heldSession(*processor.connection()).session());
}

// Sets the server's max_allowed_packet for the sessions that connect after it, and gives the
// server its own value back.
class PacketLimit
{
public:
    PacketLimit(Connection &server, qint64 bytes)
        : m_server(server)
    {
        if (bytes <= 0)
            return;
        m_previous = heldSession(m_server)
                         .query(QStringLiteral("SELECT @@GLOBAL.max_allowed_packet"))
                         .rows.first()
                         .at(0)
                         .toString();
        heldSession(m_server).executeDirect(
            QStringLiteral("SET GLOBAL max_allowed_packet=%1").arg(bytes));
    }
    ~PacketLimit()
    {
        if (!m_previous.isEmpty())
            heldSession(m_server).executeDirect(
                QStringLiteral("SET GLOBAL max_allowed_packet=") + m_previous);
    }
    PacketLimit(const PacketLimit &) = delete;
    PacketLimit &operator=(const PacketLimit &) = delete;

private:
    Connection &m_server;
    QString m_previous;
};

// The server's own default, which a restore on an untuned server meets.
constexpr qint64 defaultPacketLimit = 16 * 1024 * 1024;

// A disk that fills up: takes the first `room` bytes, then refuses.
class FillingDevice : public QBuffer
{
public:
    explicit FillingDevice(qint64 room)
        : m_room(room)
    {
    }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        if (this->size() + size > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        return QBuffer::writeData(data, size);
    }

private:
    qint64 m_room;
};

// An output that, at its first bytes, ends the dump's session from a second session and then
// takes everything without keeping it. It is written on the writer's output thread, while
// the rows are still being read: the reading waits for it once enough buffers are waiting.
class SessionEndingDevice : public QIODevice
{
public:
    SessionEndingDevice(Connection &admin, qint64 session)
        : m_admin(admin)
        , m_session(session)
    {
    }
    bool ended() const { return m_ended; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        if (!m_ended.exchange(true)) {
            ClientThreadScope thread;
            heldSession(m_admin).executeDirect(QStringLiteral("KILL %1").arg(m_session));
        }
        return size;
    }

private:
    Connection &m_admin;
    qint64 m_session;
    std::atomic<bool> m_ended = false;
};

DumpHeader fixedHeader()
{
    return { QStringLiteral("Vexa Admin for MariaDB [Linux]"), QStringLiteral("MariaDB - 10.11"),
        QStringLiteral("127.0.0.1"), QStringLiteral("5/1/2025 9:30:00 AM"),
        QStringLiteral("latin1"), QStringLiteral("latin1_swedish_ci") };
}

QByteArray dump(Connection &session, const QString &database, const DumpChoices &choices,
    QStringList *skipped = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    HeldSession dumpSession(session);
    DumpWriter writer(dumpSession, database, buffer);
    writer.setChoices(choices);
    writer.setHeader(fixedHeader());
    writer.write();
    if (skipped)
        *skipped = writer.skippedObjects();
    return buffer.data();
}

const QString header = QStringLiteral(
    "-- ----------------------------------------------------------------------------\r\n"
    "-- Software        :  Vexa Admin for MariaDB [Linux]\r\n"
    "-- Server Version  :  MariaDB - 10.11\r\n"
    "-- Database        :  vexa_dump_small\r\n"
    "-- Host            :  127.0.0.1\r\n"
    "-- Date/Time       :  5/1/2025 9:30:00 AM\r\n"
    "-- ----------------------------------------------------------------------------\r\n"
    "\r\n"
    "SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0;\r\n"
    "SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0;\r\n"
    "SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO,ALLOW_INVALID_DATES';\r\n"
    "SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT;\r\n"
    "SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS;\r\n"
    "SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION;\r\n"
    "SET NAMES utf8mb4;\r\n"
    "SET @OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00';\r\n"
    "SET @OLD_AUTOCOMMIT=@@AUTOCOMMIT;\r\n"
    "SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0;\r\n");

const QString trailer = QStringLiteral("\r\n"
                                       "SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS;\r\n"
                                       "SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS;\r\n"
                                       "SET SQL_MODE=@OLD_SQL_MODE;\r\n"
                                       "SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT;\r\n"
                                       "SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS;\r\n"
                                       "SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION;\r\n"
                                       "SET TIME_ZONE=@OLD_TIME_ZONE;\r\n"
                                       "SET AUTOCOMMIT=@OLD_AUTOCOMMIT;\r\n"
                                       "SET SQL_NOTES=@OLD_SQL_NOTES;\r\n");

} // namespace

Q_DECLARE_METATYPE(DumpChoices)

class tst_DumpWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void scriptText_data();
    void scriptText();
    void roundTrip_data();
    void roundTrip();
    void historyLeftOutIsReported();
    void unreadableObjectIsReportedAndLeftOut();
    void refusedOutputFailsAndRestoresTheSession_data();
    void refusedOutputFailsAndRestoresTheSession();
    void savedFileHoldsTheScript();
    void rowTooLongForOneStatementIsRefused_data();
    void rowTooLongForOneStatementIsRefused();
    void sessionEndedInTheRowsFails();
    void quotedText_data();
    void quotedText();

private:
    std::unique_ptr<Connection> m_server;
};

void tst_DumpWriter::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_server = TestServer::connect();
}

void tst_DumpWriter::cleanupTestCase()
{
    if (!m_server)
        return;
    for (const QString &name : { sourceName, targetName, smallName })
        drop(*m_server, name);
    heldSession(*m_server).executeDirect(QStringLiteral("DROP USER IF EXISTS ") + readerAccount);
}

void tst_DumpWriter::scriptText_data()
{
    QTest::addColumn<DumpChoices>("choices");
    QTest::addColumn<QString>("body");

    const QString table = QStringLiteral("\r\nDROP TABLE IF EXISTS `t`;\r\n"
                                         "CREATE TABLE `t` (\n"
                                         "  `id` int(11) NOT NULL AUTO_INCREMENT,\n"
                                         "  `name` varchar(10) DEFAULT NULL,\n"
                                         "  PRIMARY KEY (`id`)\n"
                                         ") ENGINE=InnoDB%1 DEFAULT CHARSET=latin1 "
                                         "COLLATE=latin1_swedish_ci;\r\n");
    const QString rows = QStringLiteral("\r\nALTER TABLE `t` DISABLE KEYS;\r\n"
                                        "SET AUTOCOMMIT=0;\r\n"
                                        "%2"
                                        "%1`t` (`id`, `name`) VALUES ('1', 'it''s');\r\n"
                                        "%1`t` (`id`, `name`) VALUES ('2', NULL);\r\n"
                                        "COMMIT;\r\n"
                                        "ALTER TABLE `t` ENABLE KEYS;\r\n");
    const QString procedure
        = QStringLiteral("\r\nDROP PROCEDURE IF EXISTS `p`;\r\n"
                         "SET @OLD_OBJECT_SQL_MODE=@@SQL_MODE, SQL_MODE='';\r\n"
                         "SET @OLD_OBJECT_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT, "
                         "CHARACTER_SET_CLIENT='utf8mb4';\r\n"
                         "SET @OLD_OBJECT_COLLATION_CONNECTION=@@COLLATION_CONNECTION, "
                         "COLLATION_CONNECTION='utf8mb4_general_ci';\r\n"
                         "DELIMITER $$\r\n"
                         "CREATE DEFINER=%1 PROCEDURE `p`()\n"
                         "SELECT 1\r\n"
                         "$$\r\n"
                         "DELIMITER ;\r\n"
                         "SET SQL_MODE=@OLD_OBJECT_SQL_MODE;\r\n"
                         "SET CHARACTER_SET_CLIENT=@OLD_OBJECT_CHARACTER_SET_CLIENT;\r\n"
                         "SET COLLATION_CONNECTION=@OLD_OBJECT_COLLATION_CONNECTION;\r\n");
    const QString definer = QStringLiteral("`vexa_test`@`127.0.0.1`");

    DumpChoices nothing;
    nothing.tables = nothing.views = nothing.procedures = nothing.functions = nothing.triggers
        = nothing.events = nothing.rows = false;
    QTest::newRow("nothing ticked: header and trailer") << nothing << QString();

    DumpChoices all;
    QTest::newRow("everything") << all
                                << table.arg(QStringLiteral(" AUTO_INCREMENT=3"))
            + rows.arg(QStringLiteral("INSERT INTO "), QString()) + procedure.arg(definer);

    DumpChoices definitions = all;
    definitions.rows = false;
    QTest::newRow("definitions without rows drop the next auto-increment value")
        << definitions << table.arg(QString()) + procedure.arg(definer);

    DumpChoices rowsOnly = nothing;
    rowsOnly.rows = true;
    QTest::newRow("rows only") << rowsOnly << rows.arg(QStringLiteral("INSERT INTO "), QString());
    rowsOnly.insert = DumpChoices::Insert::DeleteFirst;
    QTest::newRow("delete, then insert")
        << rowsOnly
        << rows.arg(QStringLiteral("INSERT INTO "), QStringLiteral("DELETE FROM `t`;\r\n"));
    rowsOnly.insert = DumpChoices::Insert::Ignore;
    QTest::newRow("insert ignore")
        << rowsOnly << rows.arg(QStringLiteral("INSERT IGNORE INTO "), QString());
    rowsOnly.insert = DumpChoices::Insert::Replace;
    QTest::newRow("replace") << rowsOnly << rows.arg(QStringLiteral("REPLACE INTO "), QString());

    DumpChoices create = nothing;
    create.createDatabase = true;
    QTest::newRow("create the database")
        << create
        << QStringLiteral("\r\nDROP DATABASE IF EXISTS `vexa_dump_small`;\r\n"
                          "CREATE DATABASE IF NOT EXISTS `vexa_dump_small` \r\n"
                          "  DEFAULT CHARACTER SET latin1\r\n"
                          "  DEFAULT COLLATE latin1_swedish_ci;\r\n"
                          "\r\n"
                          "USE `vexa_dump_small`;\r\n");
}

// The script's text, byte for byte, for a table of two rows and a procedure.
void tst_DumpWriter::scriptText()
{
    QFETCH(DumpChoices, choices);
    QFETCH(QString, body);

    recreate(*m_server, smallName, QStringLiteral(" CHARACTER SET latin1"));
    auto session = TestServer::connect(smallName);
    heldSession(*session).executeDirect(QStringLiteral(
        "CREATE TABLE `t` (`id` INT NOT NULL AUTO_INCREMENT PRIMARY KEY, `name` VARCHAR(10))"));
    heldSession(*session).executeDirect(
        QStringLiteral("INSERT INTO `t` VALUES (1, 'it''s'), (2, NULL)"));
    {
        SessionSqlMode mode(*session, QString());
        heldSession(*session).executeDirect(QStringLiteral("CREATE PROCEDURE `p`() SELECT 1"));
    }
    QCOMPARE(QString::fromUtf8(dump(*session, smallName, choices)), header + body + trailer);
}

void tst_DumpWriter::roundTrip_data()
{
    QTest::addColumn<QString>("fixture");
    // Statements whose results must match on both sides, beyond the snapshot.
    QTest::addColumn<QStringList>("checks");
    // Lines the script holds.
    QTest::addColumn<QByteArrayList>("lines");
    // The server's max_allowed_packet while the dump is written, and while it is loaded (0: as
    // it is).
    QTest::addColumn<qint64>("packetLimit");
    QTest::addColumn<qint64>("loadPacketLimit");
    // Options of the client that loads the script.
    QTest::addColumn<QStringList>("clientOptions");
    QTest::newRow("sample shop") << QStringLiteral("sample") << QStringList() << QByteArrayList()
                                 << qint64(0) << qint64(0) << QStringList();
    QTest::newRow("hostile names and values")
        << QStringLiteral("hostile")
        << QStringList { QStringLiteral("SELECT CONCAT(`hidden`, '/', HEX(`it's \"text\"`)) FROM "
                                        "`odd``name;\nDROP TABLE x` WHERE `id` = 0") }
        << QByteArrayList() << qint64(0) << qint64(0) << QStringList();
    QTest::newRow("sequences and a key drawn from one")
        << QStringLiteral("sequences")
        << QStringList { QStringLiteral("SELECT NEXTVAL(`s_stepped`)"),
               QStringLiteral("SELECT GROUP_CONCAT(`id`, `note` ORDER BY `id`) FROM `numbered`") }
        << utf8({ QStringLiteral("DROP SEQUENCE IF EXISTS `s_plain`;"),
               QStringLiteral("SELECT SETVAL(`s_plain`, 1001, 0);"),
               QStringLiteral("SELECT SETVAL(`s_stepped`, 110, 0, 1);"),
               QStringLiteral("  `id` int(11) NOT NULL DEFAULT nextval(`s_plain`),") })
        << qint64(0) << qint64(0) << QStringList();
    QTest::newRow("objects made by a latin1 client")
        << QStringLiteral("latin1")
        << QStringList { QStringLiteral("SELECT `made_latin1`(), HEX(`accented`())"),
               QStringLiteral("SELECT HEX(`word`), `cs` FROM `latin1_view`") }
        << utf8({ QStringLiteral("SET @OLD_OBJECT_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT, "
                                 "CHARACTER_SET_CLIENT='latin1';"),
               QStringLiteral("SET @OLD_OBJECT_COLLATION_CONNECTION=@@COLLATION_CONNECTION, "
                              "COLLATION_CONNECTION='latin1_swedish_ci';"),
               QStringLiteral("ALTER DATABASE COLLATE 'latin1_swedish_ci';"),
               QStringLiteral("EXECUTE OLD_OBJECT_STATEMENT;") })
        << qint64(0) << qint64(0) << QStringList();
    QTest::newRow("system-versioned tables with history")
        << QStringLiteral("history")
        << QStringList { QStringLiteral(
                             "SELECT GROUP_CONCAT(`id`, `v`, UNIX_TIMESTAMP(`row_start`), "
                             "UNIX_TIMESTAMP(`row_end`) ORDER BY `row_start`) FROM `kept` "
                             "FOR SYSTEM_TIME ALL"),
               QStringLiteral("SELECT GROUP_CONCAT(`id`, UNIX_TIMESTAMP(`rs`), "
                              "UNIX_TIMESTAMP(`re`) ORDER BY `id`) FROM `stamped` "
                              "FOR SYSTEM_TIME ALL") }
        << utf8({ QStringLiteral("SET @OLD_SYSTEM_VERSIONING_INSERT_HISTORY="
                                 "@@SYSTEM_VERSIONING_INSERT_HISTORY, "
                                 "SYSTEM_VERSIONING_INSERT_HISTORY=1;"),
               QStringLiteral(
                   "SET SYSTEM_VERSIONING_INSERT_HISTORY=@OLD_SYSTEM_VERSIONING_INSERT_HISTORY;") })
        << qint64(0) << qint64(0) << QStringList();
    QTest::newRow("rows over many megabytes")
        << QStringLiteral("many")
        << QStringList { QStringLiteral("SELECT COUNT(*), SUM(`n`), MD5(GROUP_CONCAT(`t`, "
                                        "HEX(`b`) ORDER BY `id`)) FROM `many`") }
        << QByteArrayList { "INSERT INTO `many` (`id`, `t`, `b`, `n`) VALUES ('39989', "
                            "'it''s\\\\\\n\xc3\xa9"
                            "39989', 0x4325d1772bbb08248572e96f643a8de1, '399.89');",
               "INSERT INTO `many` (`id`, `t`, `b`, `n`) VALUES ('39990', "
               "'it''s\\\\\\n\xc3\xa9it''s"
               "\\\\\\n\xc3\xa9"
               "39990', NULL, NULL);" }
        << qint64(0) << qint64(0) << QStringList();
    QTest::newRow("bodies ending in a comment and holding dollar signs")
        << QStringLiteral("bodies")
        << QStringList { QStringLiteral("SELECT `dollar_sum`()"),
               QStringLiteral("SELECT `id`, `amount$$`, `note` FROM `orders`") }
        << QByteArrayList { "DELIMITER $$", "$$", "DELIMITER $$$", "$$$", "DELIMITER $$$$", "$$$$" }
        << qint64(0) << qint64(0) << QStringList { QStringLiteral("--comments") };
    QTest::newRow("values a plain insert of their text would change")
        << QStringLiteral("values")
        << QStringList { QStringLiteral(
               "SELECT `id`, `d`, `dt`, HEX(`bytes`), HEX(`fixed`), "
               "HEX(`blob`), ST_AsText(`shape`), `e` + 0, `plain` + 0 FROM `kept` ORDER BY `id`") }
        << QByteArrayList { "SET @OLD_SQL_MODE=@@SQL_MODE, "
                            "SQL_MODE='NO_AUTO_VALUE_ON_ZERO,ALLOW_INVALID_DATES';",
               "INSERT INTO `kept` (`id`, `d`, `dt`, `bytes`, `fixed`, `blob`, `shape`, `e`, "
               "`plain`) VALUES ('2', '2020-02-29', NULL, '', 0x5c27220d, 0x0a1a5c, NULL, 2, "
               "'b');" }
        << qint64(0) << qint64(0) << QStringList();
    QTest::newRow("a ten-megabyte binary value at the server's default packet limit")
        << QStringLiteral("large") << QStringList { QStringLiteral("SELECT MD5(`b`) FROM `large`") }
        << QByteArrayList { "INSERT INTO `large` (`id`, `b`) VALUES ('2', 0x78);" }
        << defaultPacketLimit << defaultPacketLimit << QStringList();
    QTest::newRow("a ten-megabyte binary value dumped at 256 MiB, loaded at the default limit")
        << QStringLiteral("large") << QStringList { QStringLiteral("SELECT MD5(`b`) FROM `large`") }
        << QByteArrayList { "INSERT INTO `large` (`id`, `b`) VALUES ('2', 0x78);" }
        << qint64(256 * 1024 * 1024) << defaultPacketLimit << QStringList();
    QTest::newRow("objects made by an sjis client")
        << QStringLiteral("sjis")
        << QStringList { QStringLiteral("SELECT HEX(`word`), HEX(`other`) FROM `sjis_view`") }
        << QByteArrayList { "charset sjis", "charset utf8mb4" } << qint64(0) << qint64(0)
        << QStringList();
}

// Dump, load into an empty database with the mariadb client (in another time zone), and
// find the same objects, the same definitions and modes, and the same rows.
void tst_DumpWriter::roundTrip()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, checks);
    QFETCH(QByteArrayList, lines);
    QFETCH(qint64, packetLimit);
    QFETCH(qint64, loadPacketLimit);
    QFETCH(QStringList, clientOptions);
    QTemporaryDir folder;
    drop(*m_server, sourceName);
    if (fixture == u"sample") {
        loadSample(sourceName, folder);
    } else {
        recreate(*m_server, sourceName, QStringLiteral(" CHARACTER SET latin1"));
        auto source = TestServer::connect(sourceName);
        if (fixture == u"hostile")
            loadHostile(*source);
        else if (fixture == u"sequences")
            loadSequences(*source);
        else if (fixture == u"latin1")
            loadLatin1Objects(sourceName, folder);
        else if (fixture == u"many")
            loadManyRows(*source);
        else if (fixture == u"bodies")
            loadBodies(*source);
        else if (fixture == u"values")
            loadStoredValues(*source);
        else if (fixture == u"large")
            loadLargeBinary(*source);
        else if (fixture == u"sjis")
            loadSjisObjects(*source, sourceName, folder);
        else
            loadHistory(*source);
    }
    if (QTest::currentTestFailed())
        return;
    // The target is made as the source's database is, as a restore makes it.
    const Row defaults = heldSession(*m_server)
                             .query(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME, "
                                                   "DEFAULT_COLLATION_NAME FROM "
                                                   "information_schema.SCHEMATA WHERE "
                                                   "SCHEMA_NAME = ")
                                 + quoteLiteral(*m_server, sourceName))
                             .rows.first();
    recreate(*m_server, targetName,
        QStringLiteral(" CHARACTER SET ") + defaults.at(0).toString() + QStringLiteral(" COLLATE ")
            + defaults.at(1).toString());

    std::optional<PacketLimit> limit;
    limit.emplace(*m_server, packetLimit);
    auto session = TestServer::connect(sourceName);
    // A session whose own settings would spoil what it reads.
    heldSession(*session).executeDirect(
        QStringLiteral("SET NAMES latin1, time_zone = '-07:00', sql_mode = 'ANSI_QUOTES'"));
    QStringList skipped;
    const QByteArray script = dump(*session, sourceName, DumpChoices(), &skipped);
    QCOMPARE(skipped, QStringList());
    QList<QByteArray> scriptLines = script.split('\n');
    for (QByteArray &line : scriptLines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    for (const QByteArray &line : std::as_const(lines))
        QVERIFY2(scriptLines.contains(line), line.constData());
    // The session is handed back as it came.
    const Row settings = heldSession(*session)
                             .query(QStringLiteral("SELECT @@character_set_client, "
                                                   "@@character_set_results, @@time_zone, "
                                                   "@@sql_mode, @@autocommit"))
                             .rows.first();
    QCOMPARE(settings.at(0).toString(), QStringLiteral("latin1"));
    QCOMPARE(settings.at(1).toString(), QStringLiteral("latin1"));
    QCOMPARE(settings.at(2).toString(), QStringLiteral("-07:00"));
    QCOMPARE(settings.at(3).toString(), QStringLiteral("ANSI_QUOTES"));
    QCOMPARE(settings.at(4).toInt(), 1);

    QFile file(folder.filePath(QStringLiteral("dump.sql")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script);
    file.close();
    if (loadPacketLimit > 0) {
        limit.reset();
        limit.emplace(*m_server, loadPacketLimit);
    }
    QCOMPARE(TestServer::loadWithClient(targetName, file.fileName(),
                 QStringList { QStringLiteral("--init-command=SET time_zone = '+09:00'") }
                     + clientOptions),
        QString());

    auto target = TestServer::connect(targetName);
    auto source = TestServer::connect(sourceName);
    const QStringList loadedByClient = snapshot(*target, targetName);
    QCOMPARE(loadedByClient, snapshot(*source, sourceName));
    QList<QStringList> checkedByClient;
    for (const QString &check : std::as_const(checks)) {
        checkedByClient << column(*target, check);
        QCOMPARE(checkedByClient.last(), column(*source, check));
    }
    if (fixture == u"hostile") {
        // The trigger still works as made: without strict mode it cuts the text.
        heldSession(*target).executeDirect(QStringLiteral("SET sql_mode = 'STRICT_ALL_TABLES'"));
        heldSession(*target).executeDirect(QStringLiteral("INSERT INTO `short` VALUES ('ab')"));
        QCOMPARE(column(*target, QStringLiteral("SELECT `code` FROM `short`")),
            QStringList { QStringLiteral("ab") });
    }
    if (fixture == u"large") {
        // Hex digits would make the first row's statement too long: its bytes go escaped.
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        QByteArray escaped;
        DumpWriter::appendQuotedText(escaped, bytes + bytes);
        escaped.chop(1);
        QVERIFY(script.contains("INSERT INTO `large` (`id`, `b`) VALUES ('1', _binary " + escaped));
    }
    if (fixture == u"bodies") {
        // The plain client drops the comments it reads outside quotes, those that end the
        // bodies too: every object still loads, and the ones after them.
        recreate(*m_server, targetName);
        QCOMPARE(TestServer::loadWithClient(targetName, file.fileName()), QString());
        const QString names = QStringLiteral(
            "SELECT GROUP_CONCAT(`name` ORDER BY `name`) FROM (SELECT ROUTINE_NAME AS `name` "
            "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() UNION ALL "
            "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = "
            "DATABASE() UNION ALL SELECT EVENT_NAME FROM information_schema.EVENTS WHERE "
            "EVENT_SCHEMA = DATABASE()) AS `objects`");
        auto plain = TestServer::connect(targetName);
        QCOMPARE(column(*plain, names),
            QStringList { QStringLiteral("dollar_sum,doubled,ends_in_comment,sweep") });
        QCOMPARE(column(*plain, QStringLiteral("SELECT `dollar_sum`()")),
            QStringList { QStringLiteral("42") });
        heldSession(*plain).executeDirect(
            QStringLiteral("INSERT INTO `orders` VALUES (2, 4, NULL)"));
        QCOMPARE(column(*plain, QStringLiteral("SELECT `amount$$` FROM `orders` WHERE `id` = 2")),
            QStringList { QStringLiteral("8") });
    }
    // The script window's F9 loads the same file to the same database as the client did: its
    // delimiters, its client commands and each statement's bytes read as the client reads
    // them (the comments that end bodies are kept there, as the server stored them).
    recreate(*m_server, targetName,
        QStringLiteral(" CHARACTER SET ") + defaults.at(0).toString() + QStringLiteral(" COLLATE ")
            + defaults.at(1).toString());
    try {
        loadAsTheScriptWindow(targetName, file.fileName());
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
    auto window = TestServer::connect(targetName);
    QCOMPARE(snapshot(*window, targetName), loadedByClient);
    for (qsizetype i = 0; i < checks.size(); ++i)
        QCOMPARE(column(*window, checks.at(i)), checkedByClient.at(i));
    if (fixture == u"sequences") {
        // The loaded table draws its keys from the loaded sequence.
        heldSession(*target).executeDirect(
            QStringLiteral("INSERT INTO `numbered` (`note`) VALUES ('c')"));
        QCOMPARE(column(*target, QStringLiteral("SELECT MAX(`id`) FROM `numbered`")),
            QStringList { QStringLiteral("1001") });
    }
}

// History that the server cannot take back in (a table versioned by transaction) is named
// among the left-out objects; the table and its current rows are still in the script.
void tst_DumpWriter::historyLeftOutIsReported()
{
    recreate(*m_server, smallName);
    auto session = TestServer::connect(smallName);
    heldSession(*session).executeDirect(QStringLiteral(
        "CREATE TABLE `by_transaction` (`id` INT, `rs` BIGINT UNSIGNED GENERATED ALWAYS AS ROW "
        "START, `re` BIGINT UNSIGNED GENERATED ALWAYS AS ROW END, PERIOD FOR SYSTEM_TIME "
        "(`rs`, `re`)) ENGINE=InnoDB WITH SYSTEM VERSIONING"));
    heldSession(*session).executeDirect(
        QStringLiteral("INSERT INTO `by_transaction` (`id`) VALUES (1)"));
    heldSession(*session).executeDirect(QStringLiteral("UPDATE `by_transaction` SET `id` = 2"));
    QStringList skipped;
    const QString script = QString::fromUtf8(dump(*session, smallName, DumpChoices(), &skipped));
    QCOMPARE(skipped,
        QStringList {
            QStringLiteral("TABLE `vexa_dump_small`.`by_transaction` FOR SYSTEM_TIME ALL") });
    QVERIFY(script.contains(QStringLiteral("INSERT INTO `by_transaction` (`id`) VALUES ('2');")));
    QVERIFY(!script.contains(QStringLiteral("SYSTEM_VERSIONING_INSERT_HISTORY")));
}

// An account that may run a routine but not read its body gets no definition for it: the
// routine is named, and the script holds nothing of it, rather than a DROP that would take a
// good routine away on restore and an empty statement in its place.
void tst_DumpWriter::unreadableObjectIsReportedAndLeftOut()
{
    recreate(*m_server, smallName);
    auto owner = TestServer::connect(smallName);
    heldSession(*owner).executeDirect(QStringLiteral("CREATE PROCEDURE `hidden_body`() SELECT 1"));
    heldSession(*owner).executeDirect(
        QStringLiteral("CREATE PROCEDURE `second_hidden_body`() SELECT 2"));
    heldSession(*m_server).executeDirect(QStringLiteral("CREATE USER IF NOT EXISTS ")
        + readerAccount + QStringLiteral(" IDENTIFIED BY ")
        + quoteLiteral(*m_server, readerPassword));
    heldSession(*m_server).executeDirect(
        QStringLiteral("GRANT SELECT, SHOW VIEW, EXECUTE, CREATE ROUTINE ON ")
        + quoteIdentifier(smallName) + QStringLiteral(".* TO ") + readerAccount);

    Connection reader;
    TestServer::configure(reader, smallName);
    reader.setUser(QStringLiteral("vexa_dump_reader"));
    reader.setPassword(readerPassword);
    heldSession(reader).connect();
    heldSession(reader).executeDirect(QStringLiteral("CREATE PROCEDURE `reader_body`() SELECT 3"));
    QStringList skipped;
    DumpChoices choices;
    const QString script = QString::fromUtf8(dump(reader, smallName, choices, &skipped));
    const QStringList expected { QStringLiteral("PROCEDURE `vexa_dump_small`.`hidden_body`"),
        QStringLiteral("PROCEDURE `vexa_dump_small`.`second_hidden_body`") };
    QCOMPARE(skipped, expected);
    QVERIFY(!script.contains(QStringLiteral("hidden_body")));
    QVERIFY(script.contains(QStringLiteral("PROCEDURE `reader_body`()")));
}

void tst_DumpWriter::refusedOutputFailsAndRestoresTheSession_data()
{
    QTest::addColumn<bool>("manyRows");
    QTest::addColumn<qint64>("room"); // bytes the device takes; -1: it is not open for writing
    QTest::newRow("refused at once") << false << qint64(-1);
    QTest::newRow("refused after some megabytes") << true << qint64(2500000);
}

// A full disk: the dump stops with the device's message, and the session is given back;
// nothing more reaches the device once the writer has given up.
void tst_DumpWriter::refusedOutputFailsAndRestoresTheSession()
{
    QFETCH(bool, manyRows);
    QFETCH(qint64, room);
    recreate(*m_server, smallName);
    auto session = TestServer::connect(smallName);
    if (manyRows)
        loadManyRows(*session);
    heldSession(*session).executeDirect(QStringLiteral("SET time_zone = '-03:00'"));
    FillingDevice device(room < 0 ? 0 : room);
    device.open(room < 0 ? QIODevice::ReadOnly : QIODevice::WriteOnly);
    qint64 written = 0;
    {
        HeldSession dumpSession(*session);
        DumpWriter writer(dumpSession, smallName, device);
        try {
            writer.write();
            QFAIL("the dump succeeded");
        } catch (const DumpOutputError &error) {
            if (room >= 0)
                QCOMPARE(error.message(), QStringLiteral("No space left on device"));
        }
        written = device.size();
    }
    QCOMPARE(device.size(), written);
    QVERIFY(written <= qMax<qint64>(room, 0));
    if (room >= 0)
        QVERIFY(written > room / 2);
    QCOMPARE(column(*session, QStringLiteral("SELECT @@time_zone")),
        QStringList { QStringLiteral("-03:00") });
}

// A file saved in place (synced as it grows, more than once for this one) holds the very
// bytes the script has in memory, in order.
void tst_DumpWriter::savedFileHoldsTheScript()
{
    recreate(*m_server, smallName);
    auto session = TestServer::connect(smallName);
    loadManyRows(*session, 150000);
    const QByteArray script = dump(*session, smallName, DumpChoices());
    QVERIFY2(script.size() > 20 * 1024 * 1024, QByteArray::number(script.size()));

    QTemporaryDir folder;
    QSaveFile file(folder.filePath(QStringLiteral("dump.sql")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    HeldSession dumpSession(*session);
    DumpWriter writer(dumpSession, smallName, file);
    writer.setHeader(fixedHeader());
    writer.write();
    QVERIFY(file.commit());
    QFile saved(file.fileName());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QCOMPARE(bytes.size(), script.size());
    QVERIFY(bytes == script);
}

// A row whose INSERT a server would not take in one statement stops the dump, naming the
// table, the statement's size and the limit, rather than writing a script that stops loading
// there; the longest statement that is taken is written, and loads. The limit is the dumping
// server's, or the default one where the server takes more: a restore meets that one.
void tst_DumpWriter::rowTooLongForOneStatementIsRefused_data()
{
    QTest::addColumn<qint64>("serverPacket");
    QTest::addColumn<qint64>("packet");
    QTest::newRow("a server below the default")
        << qint64(12 * 1024 * 1024) << qint64(12 * 1024 * 1024);
    QTest::newRow("a server above the default") << qint64(64 * 1024 * 1024) << defaultPacketLimit;
}

void tst_DumpWriter::rowTooLongForOneStatementIsRefused()
{
    QFETCH(qint64, serverPacket);
    QFETCH(qint64, packet);
    recreate(*m_server, smallName);
    auto owner = TestServer::connect(smallName);
    heldSession(*owner).executeDirect(
        QStringLiteral("CREATE TABLE `t` (`id` INT PRIMARY KEY, `b` LONGBLOB)"));
    const auto insertRow = [&](int id) {
        const qint64 rest
            = QByteArray("INSERT INTO `t` (`id`, `b`) VALUES ('1', _binary '')").size();
        // The client sends a statement without its delimiter, behind a command byte, in a
        // packet shorter than the limit: one byte less than the limit is one too many.
        const qint64 statement = id == 1 ? packet - 2 : packet - 1;
        heldSession(*owner).executeDirect(
            QStringLiteral("INSERT INTO `t` VALUES (%1, REPEAT('a', %2))")
                .arg(id)
                .arg(statement - rest));
        return statement;
    };
    insertRow(1);
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("dump.sql")));
        {
            const PacketLimit limit(*m_server, serverPacket);
            auto session = TestServer::connect(smallName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(dump(*session, smallName, DumpChoices()));
            file.close();
        }
        const PacketLimit limit(*m_server, packet);
        recreate(*m_server, targetName);
        QCOMPARE(TestServer::loadWithClient(targetName, file.fileName()), QString());
    }
    QCOMPARE(
        column(*m_server,
            QStringLiteral("SELECT LENGTH(`b`) FROM ") + quoteQualifiedName(targetName, u"t"_qs)),
        column(*owner, QStringLiteral("SELECT LENGTH(`b`) FROM `t`")));

    const qint64 statement = insertRow(2);
    const PacketLimit limit(*m_server, serverPacket);
    auto session = TestServer::connect(smallName);
    heldSession(*session).executeDirect(QStringLiteral("SET sql_mode = 'ANSI_QUOTES'"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    HeldSession dumpSession(*session);
    DumpWriter writer(dumpSession, smallName, buffer);
    try {
        writer.write();
        QFAIL("the dump succeeded");
    } catch (const DumpRowTooLargeError &error) {
        QCOMPARE(error.table(), QStringLiteral("t"));
        QCOMPARE(error.statementSize(), statement);
        QCOMPARE(error.packetLimit(), packet);
    }
    QCOMPARE(column(*session, QStringLiteral("SELECT @@sql_mode")),
        QStringList { QStringLiteral("ANSI_QUOTES") });
}

// The session ends while rows are still on their way: the dump fails with the server's
// error rather than ending early as if the table had no more rows. The settings the dump
// changed went with the session: no new session is opened to put them back.
void tst_DumpWriter::sessionEndedInTheRowsFails()
{
    recreate(*m_server, smallName);
    auto session = TestServer::connect(smallName);
    loadManyRows(*session, 300000);
    auto admin = TestServer::connect();
    const GeneralLog log;
    SessionEndingDevice device(*admin, sessionId(*session));
    device.open(QIODevice::WriteOnly);
    HeldSession dumpSession(*session);
    DumpWriter writer(dumpSession, smallName, device);
    try {
        writer.write();
        QFAIL("the dump succeeded");
    } catch (const SqlError &error) {
        // The client library's "lost connection" and "server gone", or the server's "killed".
        QVERIFY2(
            QList<int>({ 2013, 2006, 1927 }).contains(error.code()), qPrintable(error.message()));
    }
    QVERIFY(device.ended());
    QVERIFY(session->isLost());
    for (const char *restore : { "SET SQL_MODE=@OLD_SQL_MODE", "SET TIME_ZONE=@OLD_TIME_ZONE" })
        QVERIFY2(log.sessionsThatSent(QString::fromLatin1(restore)).isEmpty(), restore);
}

void tst_DumpWriter::quotedText_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << QByteArray("abc") << QByteArray("'abc'");
    QTest::newRow("empty") << QByteArray("") << QByteArray("''");
    QTest::newRow("quote and backslash") << QByteArray("a'b\\c") << QByteArray("'a''b\\\\c'");
    QTest::newRow("control bytes") << QByteArray("\0\r\n\x1a", 4) << QByteArray("'\\0\\r\\n\\Z'");
    QTest::newRow("utf-8 untouched")
        << QByteArray("\xf0\x9f\x98\x80") << QByteArray("'\xf0\x9f\x98\x80'");
}

void tst_DumpWriter::quotedText()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, written);
    QByteArray out;
    DumpWriter::appendQuotedText(out, value);
    QCOMPARE(out, written);
}

QTEST_GUILESS_MAIN(tst_DumpWriter)
#include "tst_dump_writer.moc"
