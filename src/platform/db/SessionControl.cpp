/*
 * Asks the client library of a live connection what the server last said about its session: open
 * transaction, auto-commit, ANSI_QUOTES, a changed client character set, the warning count and the
 * session id. Each reader reaches the engine's native handle through NativeHandle::of() and
 * returns a neutral value when not connected, when there is no handle or when the engine family
 * does not report the thing. Two functions send statements of their own: lastStatementWarnings()
 * on the given session, and cancelRunningStatement() from a second connection run through
 * waitForServer(). The two SET texts share one prefix for their user variables, so a save and its
 * restore name the same three variables.
 */
#include "SessionControl.h"

#include "Connection.h"
#include "ServerWait.h"
#include "drivers/ConnectionDriver.h"
#include "drivers/PostgresClient.h"

#include <mysql.h>
#include <sqlite3.h>

// No round trip: MySQL's server_status comes from the last answer, SQLite's autocommit of 0 means
// a transaction is open, and PostgreSQL's INERROR counts as open because the failed transaction
// lasts until it is ended; any other family gives false.
bool sessionInTransaction(const Connection &connection)
{
    if (!connection.isConnected())
        return false;
    void *handle = NativeHandle::of(connection);
    if (!handle)
        return false;
    const QString family = connection.engineFamily();
    if (family == u"mysql") {
        return (static_cast<MYSQL *>(handle)->server_status & SERVER_STATUS_IN_TRANS) != 0;
    }
    if (family == u"sqlite")
        return sqlite3_get_autocommit(static_cast<sqlite3 *>(handle)) == 0;
    if (family == u"postgresql") {
        const PGTransactionStatusType status
            = postgres::client().PQtransactionStatus(static_cast<PGconn *>(handle));
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
    }
    return false;
}

// True only when the program's own setting is auto-commit and the server still reports a
// transaction; with the setting off, an open transaction counts as the program's and this gives
// false.
bool userTransactionOpen(const Connection &connection)
{
    return connection.autoCommit() && sessionInTransaction(connection);
}

// Only the mysql family reads the server's flag; every other engine, and a mysql connection
// without a handle, falls back to the connection's own setting.
bool sessionAutoCommit(const Connection &connection)
{
    if (connection.isConnected() && connection.engineFamily() == u"mysql") {
        if (void *handle = NativeHandle::of(connection))
            return (static_cast<MYSQL *>(handle)->server_status & SERVER_STATUS_AUTOCOMMIT) != 0;
    }
    return connection.autoCommit();
}

QString clientCharsetSetByLastStatement(const Connection &connection)
{
    if (!connection.isConnected() || connection.engineFamily() != u"mysql")
        return {};
    auto *mysql = static_cast<MYSQL *>(NativeHandle::of(connection));
    // With SERVER_SESSION_STATE_CHANGED clear, nothing was tracked for the last statement, so the
    // variable list is not walked at all.
    if (!mysql || (mysql->server_status & SERVER_SESSION_STATE_CHANGED) == 0)
        return {};
    // The variables come as name, value, name, value, …
    QString charset;
    const char *data = nullptr;
    size_t length = 0;
    bool isName = true;
    bool wanted = false;
    for (int found
         = mysql_session_track_get_first(mysql, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length);
         found == 0; found
         = mysql_session_track_get_next(mysql, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length)) {
        // Tokens alternate name, value; if character_set_client is reported twice, the later value
        // wins. Example: autocommit, ON, character_set_client, utf8mb4 gives utf8mb4.
        const QByteArrayView text(data, qsizetype(length));
        if (isName)
            wanted = text.compare("character_set_client", Qt::CaseInsensitive) == 0;
        else if (wanted)
            charset = QString::fromLatin1(text);
        isName = !isName;
    }
    return charset;
}

bool sessionAnsiQuotes(const Connection &connection)
{
    if (!connection.isConnected() || connection.engineFamily() != u"mysql")
        return false;
    const auto *mysql = static_cast<const MYSQL *>(NativeHandle::of(connection));
    return mysql && (mysql->server_status & SERVER_STATUS_ANSI_QUOTES) != 0;
}

unsigned lastStatementWarningCount(const Connection &connection)
{
    if (!connection.isConnected() || connection.engineFamily() != u"mysql")
        return 0;
    auto *mysql = static_cast<MYSQL *>(NativeHandle::of(connection));
    return mysql ? mysql_warning_count(mysql) : 0;
}

// SHOW WARNINGS is sent only when the count is non-zero, so engines other than MySQL never receive
// it. Its columns are level, code and message: ("Warning", 1366, "Incorrect…") becomes "Warning
// (Code 1366): Incorrect…".
QStringList lastStatementWarnings(Session &session)
{
    if (lastStatementWarningCount(session.connection()) == 0)
        return {};
    const ResultSet rows = session.query(QStringLiteral("SHOW WARNINGS"));
    QStringList warnings;
    warnings.reserve(rows.rows.size());
    for (const Row &row : rows.rows)
        warnings << QStringLiteral("%1 (Code %2): %3")
                        .arg(row.value(0).toString(), row.value(1).toString(),
                            row.value(2).toString());
    return warnings;
}

quint64 serverSessionId(const Connection &connection)
{
    if (!connection.isConnected() || connection.engineFamily() != u"mysql")
        return 0;
    void *handle = NativeHandle::of(connection);
    return handle ? quint64(mysql_thread_id(static_cast<MYSQL *>(handle))) : 0;
}

bool cancelRunningStatement(const Connection &settings, quint64 sessionId)
{
    // False only for a zero id or a non-mysql family; otherwise the KILL is run through
    // waitForServer() and true follows.
    if (sessionId == 0 || settings.engineFamily() != u"mysql")
        return false;
    Connection control;
    control.setProtocol(settings.protocol());
    control.setHostName(settings.hostName());
    control.setPort(settings.port());
    control.setUser(settings.user());
    control.setPassword(settings.password());
    control.setClientCharset(settings.clientCharset());
    control.setProperties(settings.properties());
    // No database: the session's own may be gone, and KILL needs none. On the UI thread the
    // second session is opened and used on the waits' worker, so the windows keep repainting.
    waitForServer(control, [sessionId](Session &session) {
        // The id is the one serverSessionId() gave; 42 sends KILL QUERY 42, which ends the
        // statement but not the session.
        session.connect();
        session.executeDirect(QStringLiteral("KILL QUERY ") + QString::number(sessionId));
        session.disconnect();
    });
    return true;
}

namespace {

// Both SET texts build their variable names from this one prefix, so a restore reads exactly what
// the save wrote.
const QString savedPrefix = QStringLiteral("@vexa_saved_");

} // namespace

QString sessionModesSaveStatement()
{
    return QStringLiteral("SET ") + savedPrefix + QStringLiteral("sql_mode = @@SESSION.sql_mode, ")
        + savedPrefix + QStringLiteral("character_set_client = @@SESSION.character_set_client, ")
        + savedPrefix + QStringLiteral("collation_connection = @@SESSION.collation_connection");
}

QString sessionModesRestoreStatement()
{
    return QStringLiteral("SET SESSION sql_mode = ") + savedPrefix
        + QStringLiteral("sql_mode, SESSION character_set_client = ") + savedPrefix
        + QStringLiteral("character_set_client, SESSION collation_connection = ") + savedPrefix
        + QStringLiteral("collation_connection");
}
