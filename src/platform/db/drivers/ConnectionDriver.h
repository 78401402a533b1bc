#pragma once

#include "platform/db/Connection.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The engine drivers are the database layer's own: this folder is included only from
// platform/db (the include checker says so), and the library exports neither the drivers'
// factories nor a session's native handle, so that no other layer can open a driver or reach
// the client library past Connection and Session, whatever it declares.

// What a driver gets to open a session: a snapshot of the Connection's settings, taken when
// connect() runs, so a driver never reaches back into its Connection.
struct ConnectionSettings
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;
    QString clientCharset; // resolved: never empty for servers
    QStringList properties;
    Connection::Isolation isolation = Connection::Isolation::None;
    bool autoCommit = true;

    // The value of a "Key=Value" line (key compared case-insensitively); empty when absent.
    QString property(const QString &key) const;
};

// The SQL name of an isolation level ("READ COMMITTED"); null for Isolation::None.
Q_DECL_HIDDEN const char *isolationLevelName(Connection::Isolation isolation);

// One open session of an engine. A driver is connected for its whole life: the
// constructor of a concrete driver opens the session (throwing SqlError when it cannot),
// the destructor closes it. Private to the database layer; callers use Connection.
class ConnectionDriver
{
public:
    virtual ~ConnectionDriver() = default;

    // False once the session is known to be gone (the server closed it, it was killed).
    virtual bool isAlive() const = 0;
    // Before a statement: marks the session gone when the server has closed it while it was
    // idle, without sending anything. A driver that cannot tell cheaply leaves it to the
    // statement to find out.
    virtual void noticeEnd() { }
    // Whether the session had a transaction open after its last statement (as the server last
    // said; false where the driver cannot tell).
    virtual bool inTransaction() const { return false; }

    virtual void setIsolation(Connection::Isolation isolation) = 0;
    virtual void setAutoCommit(bool on) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    virtual qint64 executeDirect(const QString &sql) = 0;
    // As executeDirect, sending `bytes` as they are (the statement already encoded in the
    // character set the session expects); `sql` is the same statement as text. A driver whose
    // sessions take only text runs `sql`.
    virtual qint64 executeBytes(const QString &sql, QByteArrayView bytes)
    {
        Q_UNUSED(bytes);
        return executeDirect(sql);
    }
    virtual ResultSet query(const QString &sql) = 0;
    virtual std::unique_ptr<Cursor> openCursor(const QString &sql) = 0;
    // As openCursor, sending `bytes` as executeBytes sends them.
    virtual std::unique_ptr<Cursor> openCursorBytes(const QString &sql, QByteArrayView bytes)
    {
        Q_UNUSED(bytes);
        return openCursor(sql);
    }
    // See Connection::openCompactCursor. A driver with one form of rows opens a cursor.
    virtual std::unique_ptr<Cursor> openCompactCursor(const QString &sql)
    {
        return openCursor(sql);
    }

    virtual QStringList catalogNames() = 0;
    virtual QString serverVersion() = 0;
    virtual BackslashMode backslashMode() const = 0;
    virtual QString currentDatabase() = 0;
    // The database to reopen on a reconnect: the one the session uses now. Answers even
    // for a session that is gone (from what the driver last knew).
    virtual QString databaseForReconnect() = 0;
    // The database the session is on as the client library followed it from the server's
    // answers (a USE included), without a round trip; nullopt where the engine cannot move
    // a session to another database, or the driver does not follow it.
    virtual std::optional<QString> followedDatabase() const { return std::nullopt; }

    virtual void *nativeHandle() const = 0;

    // Table locks that statements sent on this session took and have not released (see
    // Connection::holdsTableLocks()). A new session holds none.
    bool holdsTableLocks = false;
    // Whether a statement sent on this session created a temporary table, and the isolation
    // level one set for the session (Connection::temporaryTablesCreated(),
    // Connection::isolationSetOnSession()). A new session has neither.
    bool temporaryTablesCreated = false;
    QString isolationSet;
};

Q_DECL_HIDDEN std::unique_ptr<ConnectionDriver> createMariaDbDriver(
    const ConnectionSettings &settings);
Q_DECL_HIDDEN std::unique_ptr<ConnectionDriver> createSqliteDriver(
    const ConnectionSettings &settings);
Q_DECL_HIDDEN std::unique_ptr<ConnectionDriver> createPostgresDriver(
    const ConnectionSettings &settings);
Q_DECL_HIDDEN std::unique_ptr<ConnectionDriver> createFirebirdDriver(
    const ConnectionSettings &settings);

// The client library's handle of a connection's open session (MYSQL*, sqlite3*, PGconn*, the
// address of Firebird's isc_db_handle), for what the database layer reads of the server's last
// answer without a statement (SessionControl.h, the rows an UPDATE matched); nullptr when not
// connected. Only the thread that uses the connection calls it.
class Q_DECL_HIDDEN NativeHandle
{
public:
    static void *of(const Connection &connection);
};
