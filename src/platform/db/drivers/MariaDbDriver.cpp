/*
 * Runs a MariaDB session over the C client library. The constructor connects and applies the
 * session settings. Each statement goes through run(), which throws through fail() on error. Its
 * results are then read in one of three ways: counted by readAffected(), buffered by query(), or
 * dropped by drainResults(), so the session is ready for the next statement. error() clears
 * m_alive on codes that mean the connection is gone. m_alive and m_cursor together decide whether
 * noticeEnd() and databaseForReconnect() may touch the session.
 */
#include "MariaDbParts.h"

#include "platform/db/SqlError.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <utility>

namespace MariaDbParts {

MariaDbDriver::MariaDbDriver(const ConnectionSettings &settings)
{
    // Only latin1, in any letter case, is sent as Latin-1; every other charset name, utf8mb4
    // included, is encoded as UTF-8.
    m_codec.latin1 = settings.clientCharset.compare(u"latin1", Qt::CaseInsensitive) == 0;
    m_mysql = mysql_init(nullptr);
    if (!m_mysql)
        throw SqlError(QStringLiteral("Out of memory"), CR_OUT_OF_MEMORY);

    bool ok = false;
    // A missing, non-numeric or zero timeout falls back to 15 seconds; "abc" leaves ok false and
    // gives 15.
    unsigned timeout = settings.property(QStringLiteral("timeout")).toUInt(&ok);
    if (!ok || timeout == 0)
        timeout = 15;
    mysql_options(m_mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const QByteArray charset = settings.clientCharset.toLatin1();
    mysql_options(m_mysql, MYSQL_SET_CHARSET_NAME, charset.constData());
    // Dumps and pictures travel as statements and rows of up to 1 GiB; the server's own
    // max_allowed_packet still has the last word and refuses anything above it.
    const unsigned long maxPacket = 1UL << 30;
    mysql_options(m_mysql, MYSQL_OPT_MAX_ALLOWED_PACKET, &maxPacket);

    const QByteArray host = settings.host.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const QByteArray database = settings.database.toUtf8();
    const QByteArray socket = settings.property(QStringLiteral("socket")).toUtf8();
    // Empty host, user, database and socket go as null pointers so the client library uses its
    // defaults; the password always goes as text, so an empty one is sent as "".
    auto orNull
        = [](const QByteArray &text) { return text.isEmpty() ? nullptr : text.constData(); };

    // A negative port is clamped to 0, the client library's default. CLIENT_MULTI_RESULTS lets one
    // statement answer with several results, which is why every reader below loops over
    // mysql_next_result.
    if (!mysql_real_connect(m_mysql, orNull(host), orNull(user), password.constData(),
            orNull(database), unsigned(qMax(settings.port, 0)), orNull(socket),
            CLIENT_MULTI_RESULTS)) {
        // The error is built before mysql_close because its message, code and state live in the
        // handle.
        const SqlError error(m_codec.decode(mysql_error(m_mysql)), int(mysql_errno(m_mysql)),
            QString::fromLatin1(mysql_sqlstate(m_mysql)));
        mysql_close(m_mysql);
        m_mysql = nullptr;
        throw error;
    }
    // Set before the session statements so a connection-loss error during them can clear it again.
    m_alive = true;
    try {
        setIsolation(settings.isolation);
        if (!settings.autoCommit)
            setAutoCommit(false);
    } catch (...) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
        throw;
    }
}

MariaDbDriver::~MariaDbDriver()
{
    // The cursor drains and frees its result while the handle is still open.
    if (m_cursor)
        m_cursor->detach();
    if (m_mysql)
        mysql_close(m_mysql);
}

SqlError MariaDbDriver::lastError()
{
    return error(mysql_errno(m_mysql), mysql_error(m_mysql), mysql_sqlstate(m_mysql));
}

SqlError MariaDbDriver::statementError(MYSQL_STMT *statement)
{
    // A read of rows that fails on the session (lost, killed) leaves its error there alone.
    if (mysql_stmt_errno(statement) == 0)
        return lastError();
    return error(
        mysql_stmt_errno(statement), mysql_stmt_error(statement), mysql_stmt_sqlstate(statement));
}

// Only the listed client and server codes mark the session gone; any other error leaves m_alive as
// it was.
SqlError MariaDbDriver::error(unsigned code, const char *message, const char *state)
{
    switch (code) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case CR_CONNECTION_ERROR:
    case ER_CONNECTION_KILLED:
        m_alive = false;
        break;
    default:
        break;
    }
    return SqlError(m_codec.decode(message), int(code), QString::fromLatin1(state));
}

void MariaDbDriver::run(const QString &sql)
{
    run(QByteArrayView(m_codec.encode(sql)));
}

void MariaDbDriver::run(QByteArrayView bytes)
{
    if (mysql_real_query(m_mysql, bytes.data(), static_cast<unsigned long>(bytes.size())) != 0)
        fail();
}

// For session statements: their results are dropped at once so the next statement finds a clean
// session.
void MariaDbDriver::runInternal(const char *sql)
{
    if (mysql_real_query(m_mysql, sql, qstrlen(sql)) != 0)
        fail();
    drainResults();
}

// mysql_next_result gives 0 when another result follows, -1 when none does and a positive value on
// error, which throws.
void MariaDbDriver::drainResults()
{
    for (;;) {
        if (MYSQL_RES *result = mysql_use_result(m_mysql))
            mysql_free_result(result);
        if (!mysql_more_results(m_mysql))
            return;
        const int status = mysql_next_result(m_mysql);
        if (status > 0)
            fail();
        if (status < 0)
            return;
    }
}

void MariaDbDriver::setIsolation(Connection::Isolation isolation)
{
    // A null level name sends nothing and leaves the server's level as it is.
    if (const char *level = isolationLevelName(isolation))
        runInternal(
            QByteArray("SET SESSION TRANSACTION ISOLATION LEVEL ").append(level).constData());
}

void MariaDbDriver::setAutoCommit(bool on)
{
    if (mysql_autocommit(m_mysql, on))
        fail();
}

void MariaDbDriver::commit()
{
    if (mysql_commit(m_mysql))
        fail();
}

void MariaDbDriver::rollback()
{
    if (mysql_rollback(m_mysql))
        fail();
}

qint64 MariaDbDriver::executeDirect(const QString &sql)
{
    run(sql);
    return readAffected();
}

qint64 MariaDbDriver::executeBytes(const QString &, QByteArrayView bytes)
{
    run(bytes);
    return readAffected();
}

// Returns the count of the last result only. For "UPDATE t ...; SELECT 1", the UPDATE's affected
// rows are overwritten by the SELECT's 1 row.
qint64 MariaDbDriver::readAffected()
{
    qint64 affected = 0;
    for (;;) {
        if (MYSQL_RES *result = mysql_use_result(m_mysql)) {
            // Rows are counted as they are dropped, so a big result never sits in memory.
            qint64 rows = 0;
            while (mysql_fetch_row(result))
                ++rows;
            if (mysql_errno(m_mysql) != 0) {
                const SqlError error = lastError();
                mysql_free_result(result);
                throw error;
            }
            mysql_free_result(result);
            affected = rows;
        } else if (mysql_field_count(m_mysql) != 0) {
            fail();
        } else {
            affected = qint64(mysql_affected_rows(m_mysql));
        }
        if (!mysql_more_results(m_mysql))
            break;
        const int status = mysql_next_result(m_mysql);
        if (status > 0)
            fail();
        if (status < 0)
            break;
    }
    return affected;
}

// mysql_store_result buffers the whole result, so its row count is known up front for reserve().
// Only the first result is returned; drainResults() drops the rest.
ResultSet MariaDbDriver::query(const QString &sql)
{
    run(sql);
    ResultSet set;
    MYSQL_RES *result = mysql_store_result(m_mysql);
    if (result) {
        set.columns = describeResult(result);
        set.rows.reserve(qsizetype(mysql_num_rows(result)));
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            Row values;
            readRow(row, mysql_fetch_lengths(result), set.columns, values);
            set.rows.append(std::move(values));
        }
        set.affectedRows = set.rows.size();
        mysql_free_result(result);
    } else if (mysql_field_count(m_mysql) != 0) {
        fail();
    } else {
        set.affectedRows = qint64(mysql_affected_rows(m_mysql));
        // The insert id is only filled for statements without rows.
        set.lastInsertId = mysql_insert_id(m_mysql);
    }
    drainResults();
    return set;
}

QStringList MariaDbDriver::catalogNames()
{
    QStringList names;
    const ResultSet set = query(QStringLiteral("SHOW DATABASES"));
    names.reserve(set.rows.size());
    for (const Row &row : set.rows)
        names.append(row.value(0).toString());
    return names;
}

QString MariaDbDriver::serverVersion()
{
    return QString::fromLatin1(mysql_get_server_info(m_mysql));
}

BackslashMode MariaDbDriver::backslashMode() const
{
    // The client library copies the status flags of every answer the server sends, so a
    // SET sql_mode is seen as soon as it has run.
    return (m_mysql->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) ? BackslashMode::Ordinary
                                                                         : BackslashMode::Escape;
}

QString MariaDbDriver::currentDatabase()
{
    const ResultSet set = query(QStringLiteral("SELECT DATABASE()"));
    // Without a selected database the server returns NULL, which toString() turns into an empty
    // string.
    return set.rows.isEmpty() ? QString() : set.rows.first().value(0).toString();
}

void MariaDbDriver::noticeEnd()
{
    // Between statements the server sends nothing, so an idle session's socket has nothing to
    // read until the server closes it (a KILL, a timeout, a restart): its end of file is read
    // here without waiting. Bytes that did arrive (a TLS library's own message) say nothing.
    if (!m_alive || m_cursor)
        return;
    // MSG_PEEK leaves any byte in the socket for the client library. A read of 0 is an orderly
    // close; errors other than would-block or interrupted also mean the session is gone.
    const my_socket socket = mysql_get_socket(m_mysql);
    char byte = 0;
    const ssize_t read = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (read == 0 || (read < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        m_alive = false;
}

// While the session is up and no cursor holds it, the server is asked; otherwise, or if asking
// fails, the schema the client library followed is used.
QString MariaDbDriver::databaseForReconnect()
{
    if (m_alive && !m_cursor) {
        try {
            return currentDatabase();
        } catch (const SqlError &) {
        }
    }
    return followedDatabase().value_or(QString());
}

std::optional<QString> MariaDbDriver::followedDatabase() const
{
    // The client library follows the session's schema changes (the server reports each
    // USE), so this is right even after the session has gone.
    const char *schema = nullptr;
    // The optional always holds a value here; no known schema gives an empty string.
    if (mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SCHEMA, &schema) == 0 && schema)
        return m_codec.decode(schema);
    return QString();
}

} // namespace MariaDbParts

// Connection failures surface as the constructor's SqlError.
std::unique_ptr<ConnectionDriver> createMariaDbDriver(const ConnectionSettings &settings)
{
    return std::make_unique<MariaDbParts::MariaDbDriver>(settings);
}
