#pragma once

#include "Result.h"
#include "SqlText.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class ConnectionDriver;

// A connection to a database server (or an SQLite file). Settings are plain properties
// that take effect on the next connect(). Every failure throws SqlError.
//
// One thread uses a connection at a time. A thread other than the one that created the
// client library's state must hold a ClientThreadScope while it works.
class Connection
{
public:
    enum class Isolation { None, ReadUncommitted, ReadCommitted, RepeatableRead, Serializable };

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // "mysql-5" (also any "mysql…" or "mariadb…" protocol), "sqlite-3", "postgresql…" and
    // "firebird…"/"interbase…" are served; the engine families are told apart by
    // engineFamily().
    void setProtocol(const QString &protocol) { m_protocol = protocol; }
    QString protocol() const { return m_protocol; }
    // "mysql", "sqlite", "postgresql", "firebird", or empty for an unknown protocol.
    QString engineFamily() const;

    void setHostName(const QString &host) { m_host = host; }
    QString hostName() const { return m_host; }
    void setPort(int port) { m_port = port; } // 0: the driver's default
    int port() const { return m_port; }
    void setUser(const QString &user) { m_user = user; }
    QString user() const { return m_user; }
    void setPassword(const QString &password) { m_password = password; }
    QString password() const { return m_password; }
    // The database to open: a schema name for servers, a file path for SQLite and Firebird (a
    // path on the server when a host is set).
    void setDatabase(const QString &database) { m_database = database; }
    QString database() const { return m_database; }
    // The client character set ("utf8mb4" when empty).
    void setClientCharset(const QString &charset) { m_clientCharset = charset; }
    QString clientCharset() const { return m_clientCharset; }
    // Extra driver settings as "Key=Value" lines (for example "Codepage=utf8mb4",
    // "socket=/run/mysqld/mysqld.sock", "timeout=10").
    void setProperties(const QStringList &lines) { m_properties = lines; }
    QStringList properties() const { return m_properties; }
    QString property(const QString &key) const;

    void setIsolation(Isolation isolation);
    Isolation isolation() const { return m_isolation; }
    // With auto-commit off, statements run inside a transaction that commit() or
    // rollback() ends (and a new one starts).
    void setAutoCommit(bool on);
    bool autoCommit() const { return m_autoCommit; }

    // Both open a new session with the same settings. A lost session (isLost()) is replaced
    // only once the new one is open, so a failed try leaves it lost and can be repeated; a live
    // one ends first. connect() does nothing while connected and opens on the configured
    // database(); reconnect() opens on the database the old session was using (a USE moves
    // it), reconnectToConfiguredDatabase() on database() whatever the old one used.
    void connect();
    void reconnect();
    void reconnectToConfiguredDatabase();
    void disconnect(); // never throws
    // The session is there and was not found gone.
    bool isConnected() const;
    // The server ended the session (killed it, timed it out, went away) and a statement met
    // that: not connected, yet not closed either. Statements fail until a reconnect.
    bool isLost() const;
    // Opened and not closed since: connected or lost.
    bool isOpen() const { return m_driver != nullptr; }

    void commit();
    void rollback();

    // Runs one statement and returns the number of affected rows. Any result rows are
    // read and dropped, so the connection is ready for the next statement.
    qint64 executeDirect(const QString &sql);
    // Runs one statement and reads its (first) result whole; further results of a
    // multi-result statement (CALL) are drained.
    ResultSet query(const QString &sql);
    // Runs one statement and streams its rows. The connection stays in use until the
    // cursor has been read to its end or destroyed.
    std::unique_ptr<Cursor> openCursor(const QString &sql);

    // Whether a worker thread holds the connection (a ConnectionUse) or a streamed cursor
    // opened on it is still pending. Timers and queued calls, which still run while the UI
    // thread waits for a worker, check it and leave the connection alone when it is set.
    // Any thread.
    bool inUse() const { return m_uses->load(std::memory_order_acquire) > 0; }

    // The names of the server's databases (for SQLite: "main").
    QStringList catalogNames();
    QString serverVersion();
    // Escapes a text for use between single quotes: quoteLiteral(connection, text) without
    // its quotes. Without a connection, the engine's default mode (for MariaDB/MySQL quotes
    // and backslashes doubled).
    QString escapeString(const QString &text) const;
    // How the server reads a backslash in a literal now, from the status it sent with its
    // last answer (a SET sql_mode takes effect on the next call). Without a connection, the
    // engine's default: BackslashMode::Ordinary for PostgreSQL, Escape for the others.
    BackslashMode backslashMode() const;
    // The database the session is using now (mysql: SELECT DATABASE()).
    QString currentDatabase();

    // The driver's native handle (MYSQL*, sqlite3*, PGconn*, the address of Firebird's
    // isc_db_handle) for code that needs the client library directly; nullptr when not
    // connected.
    void *nativeHandle() const;

private:
    friend class ConnectionUse;

    ConnectionDriver &driver() const; // throws SqlError when not connected
    void openSession(const QString &database);
    void reopen(const QString &database);

    QString m_protocol;
    QString m_host;
    int m_port = 0;
    QString m_user;
    QString m_password;
    QString m_database;
    QString m_clientCharset;
    QStringList m_properties;
    Isolation m_isolation = Isolation::None;
    bool m_autoCommit = true;
    std::unique_ptr<ConnectionDriver> m_driver;
    std::shared_ptr<std::atomic<int>> m_uses = std::make_shared<std::atomic<int>>(0);
};

// Marks a connection in use for its lifetime: a worker thread that runs statements on a
// connection holds one, so that code reached from the UI thread's event loop meanwhile
// (timers, queued calls) can see it and keep off. Uses nest and may overlap.
class ConnectionUse
{
public:
    explicit ConnectionUse(Connection &connection);
    ~ConnectionUse();
    ConnectionUse(const ConnectionUse &) = delete;
    ConnectionUse &operator=(const ConnectionUse &) = delete;

private:
    Connection &m_connection;
};

// Sets the client library's global state up, once, before any thread uses it: mysql_init()
// would do it implicitly, but not safely when two threads race to it. The set-up also leaves
// state of its own on the thread that runs it (the TLS library's error queue), so a thread of
// ours calls this before it starts a worker, which would otherwise hold that state unfreed
// at exit.
void ensureClientLibrary();

// Registers the calling thread with the client libraries for its lifetime
// (mysql_thread_init / mysql_thread_end). Worker threads that use a Connection hold one.
class ClientThreadScope
{
public:
    ClientThreadScope();
    ~ClientThreadScope();
    ClientThreadScope(const ClientThreadScope &) = delete;
    ClientThreadScope &operator=(const ClientThreadScope &) = delete;
};
