#pragma once

#include "Result.h"
#include "SqlText.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class ConnectionDriver;
class NativeHandle;
class Session;
class SqlError;

// A connection to a database server (or an SQLite file). Settings are plain properties
// that take effect on the next connect(). Every failure throws SqlError.
//
// What goes to the server goes through a Session, which only a hold on the connection hands
// out (ConnectionUse, given to the work of a wait, a worker of its own, a streamed read): the
// connection itself only keeps settings and says what it knows without asking the server,
// its session's end included. One thread uses a connection at a time, and the connection
// enforces it: a call on its Session is carried out only for the thread that holds it (a
// ConnectionUse, a pending cursor); from any other thread it fails with the busy error
// (connectionBusyError()), and with no hold at all (a Session kept past its hold) with an error
// of its own, and nothing is sent. A thread other than the one that created the client
// library's state must hold a ClientThreadScope while it works.
//
// Every statement passes one place (see "A lost session" in SessionRoads.h), which first
// renews a session the server has ended: see Session::query().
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
    // The character set a session starts with: clientCharset(), else the "Codepage" property,
    // else (for MariaDB/MySQL) "utf8mb4"; empty where the engine has none to say.
    QString sessionCharset() const;
    // Extra driver settings as "Key=Value" lines (for example "Codepage=utf8mb4",
    // "socket=/run/mysqld/mysqld.sock", "timeout=10").
    void setProperties(const QStringList &lines) { m_properties = lines; }
    QStringList properties() const { return m_properties; }
    QString property(const QString &key) const;

    // The settings for the next session. A session open now is given the new one at once,
    // through a wait (waitForServer()) on the main thread, in place on a thread that may hold
    // the connection; Session's own setters send it without that wait.
    void setIsolation(Isolation isolation);
    Isolation isolation() const { return m_isolation; }
    // With auto-commit off, statements run inside a transaction that commit() or
    // rollback() ends (and a new one starts).
    void setAutoCommit(bool on);
    bool autoCommit() const { return m_autoCommit; }

    // The session is there and was not found gone.
    bool isConnected() const;
    // The server ended the session (killed it, timed it out, went away) and a statement met
    // that: not connected, yet not closed either. Statements fail until a reconnect.
    bool isLost() const;
    // Opened and not closed since: connected or lost.
    bool isOpen() const { return m_driver != nullptr; }
    // Looks, without sending anything and without waiting, whether the server has closed the
    // idle session (a KILL, a timeout), as every statement looks first: the session is lost
    // from then on, and the transaction it held is counted as ended. Does nothing while the
    // connection is in use. Only the thread that may use the connection calls it.
    void noticeEnd();

    // Whether a thread holds the connection (a ConnectionUse) or a streamed cursor opened on it
    // is still pending. Timers and queued calls, which still run while the UI thread waits for
    // a worker, check it and leave the connection alone when it is set; were they to send a
    // statement anyway, it would fail with the busy error. Any thread.
    bool inUse() const { return m_holding->held(); }
    // Calls `action` once nobody holds the connection: at once, on the calling thread, when
    // nobody does now; else on the thread that lets go of the last hold (a ConnectionUse
    // ending, a cursor read to its end or destroyed), as it lets go. The action should only
    // post what is to follow to a thread of its choice: whenSessionFree() (ServerWait.h) is
    // built on it. Any thread.
    void whenReleased(std::function<void()> action);

    // Whether the session holds table locks that a statement sent on it took (LOCK TABLES,
    // FLUSH TABLES … WITH READ LOCK) and none has released since (UNLOCK TABLES, LOCK TABLES
    // again, START TRANSACTION or BEGIN, which the server takes as releasing them; the
    // session's end). Every statement passes Connection, so nothing escapes it; a lock taken
    // inside a routine cannot be (the server refuses LOCK TABLES there). Any thread.
    bool holdsTableLocks() const;
    // Whether a statement sent on the session created a temporary table (CREATE TEMPORARY
    // TABLE, also CREATE TEMP TABLE on SQLite) since it began: the table may have been dropped
    // since, but the program does not follow names. Any thread.
    bool temporaryTablesCreated() const;
    // The isolation level a statement sent on the session set for the session's remaining
    // transactions ("SERIALIZABLE", "READ COMMITTED", "DEFAULT", … as the statement named it;
    // SET SESSION TRANSACTION ISOLATION LEVEL …, SET [SESSION] tx_isolation / transaction_isolation
    // = …), the last one sent; empty when none did since the session began. The program's own
    // setting (setIsolation()) is sent by the driver and not counted. Any thread.
    QString isolationSetOnSession() const;

    // How many times the session was seen with no transaction open after a statement, or was
    // begun, renewed or ended: while the count stays the same, a transaction that was open when
    // it was read is still open, the very same one. Any thread.
    quint64 transactionEnds() const { return m_transactionEnds.load(); }
    // Which session this is: the number changes whenever a session is begun (a connect, a
    // renewal, a reconnect) or ended, so that what was read on one session is known not to
    // belong to the next. Any thread.
    quint64 sessionSerial() const { return m_sessionSerial.load(); }
    // How many times a transaction open on the session ended with its work undone: by a
    // ROLLBACK (one to a savepoint ends nothing), or with the session, ended or found gone.
    // While it stays the same, work written into a transaction was not rolled back, whether or
    // not that transaction has ended since. Any thread.
    quint64 transactionRollbacks() const { return m_transactionRollbacks.load(); }
    // The database the session is on now, as the client library followed it from the server's
    // answers (a USE a script page ran included), without a statement; empty when it is on
    // none, nullopt when the engine does not move a session between databases or the
    // connection is not open. Only the thread that uses the connection calls it.
    std::optional<QString> sessionDatabase() const;

    // Escapes a text for use between single quotes: quoteLiteral(connection, text) without
    // its quotes. Without a connection, the engine's default mode (for MariaDB/MySQL quotes
    // and backslashes doubled).
    QString escapeString(const QString &text) const;
    // How the server reads a backslash in a literal now, from the status it sent with its
    // last answer (a SET sql_mode takes effect on the next call). Without a connection, the
    // engine's default: BackslashMode::Ordinary for PostgreSQL, Escape for the others.
    BackslashMode backslashMode() const;

private:
    friend class Session;
    friend class ConnectionUse;
    friend class KeepSession;
    friend class NativeHandle;

    // What Session sends: see there.
    void connect();
    void disconnect();
    void reconnect();
    void reconnectToConfiguredDatabase();
    void renewIfEnded();
    void commit();
    void rollback();
    qint64 executeDirect(const QString &sql);
    qint64 executeDirect(const QString &sql, QByteArrayView bytes);
    ResultSet query(const QString &sql);
    std::unique_ptr<Cursor> openCursor(const QString &sql);
    std::unique_ptr<Cursor> openCursor(const QString &sql, QByteArrayView bytes);
    std::unique_ptr<Cursor> openCompactCursor(const QString &sql);
    QStringList catalogNames();
    QString serverVersion();
    QString currentDatabase();
    void sendIsolation(Isolation isolation);
    void sendAutoCommit(bool on);

    // The driver's native handle (MYSQL*, sqlite3*, PGconn*, the address of Firebird's
    // isc_db_handle), for the database layer's own reads of what the client library kept
    // (NativeHandle); nullptr when not connected.
    void *nativeHandle() const;
    // Ends the session, telling the server so without waiting for an answer, for whoever
    // calls: disconnect() and the end of the connection.
    void closeSession();
    ConnectionDriver &driver() const; // throws SqlError when not connected
    // The one place every statement passes: the holding rule, then (given `renew`) a session
    // the server ended renewed. Returns the driver to send the statement on.
    ConnectionDriver &statementDriver(bool renew);
    // Runs a statement's call on the driver; a session it finds ended with a transaction open
    // fails with the lost-transaction error instead of the client library's.
    // `sql` is the statement's text, when it has one, for what the connection notes of it.
    template<typename Call> auto send(bool renew, Call call, const QString *sql = nullptr);
    // Follows what a statement sent on the session did to its table locks, temporary tables
    // and isolation level.
    void noteSessionState(const QString &sql);
    // Counts the end of a transaction when the session has none open after a statement.
    void noteTransactionState();
    // Counts a transaction open before `sql` that the statement rolled back.
    void noteRollback(bool wasInTransaction, const QString &sql);
    // Counts the transaction open on a session that ends or is found gone now.
    void noteSessionEnd(bool wasInTransaction);
    // A cursor with rows still to come keeps the session in use until it is done.
    std::unique_ptr<Cursor> holdWhilePending(std::unique_ptr<Cursor> cursor);
    // Refuses a call from a thread that does not hold the connection (the busy error while
    // another thread holds it; an error of its own while nobody does).
    void requireHolder() const;
    // requireHolder(), then the call counted when it comes from the main thread itself.
    void checkHolder() const;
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
    int m_keptSession = 0; // KeepSession scopes open now: a lost session is not renewed
    std::unique_ptr<ConnectionDriver> m_driver;
    std::atomic<quint64> m_transactionEnds = 0;
    std::atomic<quint64> m_sessionSerial = 0;
    std::atomic<quint64> m_transactionRollbacks = 0;
    // noticeEnd() found the session gone with a transaction open: the next statement fails
    // with the lost-transaction error, as it would have had it found the end itself.
    bool m_endedInTransaction = false;
    std::shared_ptr<ConnectionHolding> m_holding = std::make_shared<ConnectionHolding>();
    // The one Session of the connection, which its holds hand out: it lives as long as the
    // connection, so that one kept past its hold is still there to refuse.
    std::unique_ptr<Session> m_session;
};

// A file of the program's own (its settings file, its pictures file): an SQLite database on
// this machine, which answers at once, so that it is read and written in place by whatever
// thread uses it, the UI thread included. Only this type gives a hold in place
// (ConnectionUse's public constructor) and a Query that reads and writes in place; a plain
// Connection, a server's, is used through a wait.
//
// It has a Connection rather than being one, so that no server's connection can be taken for a
// file of the program's own (a cast from Connection does not compile). Its connection, handed
// to code that takes any connection, is used through the waits as a server's is. Its protocol
// is SQLite's; should it be changed to a server's all the same (on the connection), the hold in
// place refuses it.
class LocalFileConnection final
{
public:
    LocalFileConnection();

    // The file's path.
    void setDatabase(const QString &path) { m_connection.setDatabase(path); }
    QString database() const { return m_connection.database(); }
    void setProperties(const QStringList &lines) { m_connection.setProperties(lines); }
    bool isConnected() const { return m_connection.isConnected(); }
    // Ends the file's session in place, under a hold of its own (the busy error while another
    // thread holds the file).
    void disconnect();

    Connection &connection() { return m_connection; }
    operator Connection &() { return m_connection; }

private:
    Connection m_connection;
};

// The statements of a connection's session, for whoever holds the connection: a Session is
// handed out only by a hold (ConnectionUse::session(), the work of waitForServer(), a streamed
// read), so code that holds nothing, the UI thread outside a wait included, has no way to send.
// It is a view of the connection, never copied, and serves only the thread that holds the
// connection while the hold lasts: work that is handed one uses it while it runs, and one kept
// beyond refuses every call that would reach the server (the busy error while another thread
// holds the connection, an error of its own while nobody does) before anything is sent. Every
// failure throws SqlError.
class Session
{
public:
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The connection, for its settings and what it knows without asking the server.
    Connection &connection() const { return m_connection; }
    operator Connection &() const { return m_connection; }
    QString engineFamily() const { return m_connection.engineFamily(); }
    bool isConnected() const { return m_connection.isConnected(); }
    bool isLost() const { return m_connection.isLost(); }
    QString escapeString(const QString &text) const { return m_connection.escapeString(text); }
    BackslashMode backslashMode() const { return m_connection.backslashMode(); }

    // Both open a new session with the same settings. A lost session (isLost()) is replaced
    // only once the new one is open, so a failed try leaves it lost and can be repeated; a live
    // one ends first. connect() does nothing while connected and opens on the configured
    // database(); reconnect() opens on the database the old session was using (a USE moves
    // it), reconnectToConfiguredDatabase() on database() whatever the old one used.
    void connect() { m_connection.connect(); }
    void reconnect() { m_connection.reconnect(); }
    void reconnectToConfiguredDatabase() { m_connection.reconnectToConfiguredDatabase(); }
    // Ends the session, telling the server so without waiting for an answer.
    void disconnect() { m_connection.disconnect(); }

    // Set and, with a session open, sent on it at once.
    void setIsolation(Connection::Isolation isolation) { m_connection.sendIsolation(isolation); }
    void setAutoCommit(bool on) { m_connection.sendAutoCommit(on); }

    // Does what every statement does first, without a statement: renews a session the server
    // has ended (see below), or fails as a statement would when it ended with a transaction
    // open. For work that must start on a live session but sends nothing itself first (a
    // script run that keeps to the session it starts on).
    void renewIfEnded() { m_connection.renewIfEnded(); }

    // Neither renews a lost session: the transaction they would end went with it.
    void commit() { m_connection.commit(); }
    void rollback() { m_connection.rollback(); }

    // The statements below, catalogNames(), serverVersion() and currentDatabase() first renew a
    // session the server has ended (one found gone by an earlier statement, or an idle one the
    // server closed meanwhile) on the configured database(), unless a KeepSession keeps them
    // to the session they began on. A session that ended with a
    // transaction open is not renewed by the statement that finds it so: that statement fails
    // with an error saying the transaction's work is gone (isTransactionLost()), and the next
    // one renews it.
    //
    // Runs one statement and returns the number of affected rows. Any result rows are
    // read and dropped, so the connection is ready for the next statement.
    qint64 executeDirect(const QString &sql) { return m_connection.executeDirect(sql); }
    // As executeDirect, the statement sent as `bytes`, already in the character set the
    // session reads (a script's own bytes); `sql` is the same statement as text, for what the
    // connection notes of it. Engines whose sessions take only text run `sql`.
    qint64 executeDirect(const QString &sql, QByteArrayView bytes)
    {
        return m_connection.executeDirect(sql, bytes);
    }
    // Runs one statement and reads its (first) result whole; further results of a
    // multi-result statement (CALL) are drained.
    ResultSet query(const QString &sql) { return m_connection.query(sql); }
    // Runs one statement and streams its rows. The connection stays in use until the
    // cursor has been read to its end or destroyed.
    std::unique_ptr<Cursor> openCursor(const QString &sql) { return m_connection.openCursor(sql); }
    // As openCursor, the statement sent as `bytes` as executeDirect(sql, bytes) sends them.
    std::unique_ptr<Cursor> openCursor(const QString &sql, QByteArrayView bytes)
    {
        return m_connection.openCursor(sql, bytes);
    }
    // As openCursor, for one SELECT whose rows are read once, in order: the server may send
    // them in a more compact form where that gives every value the very text openCursor gives
    // (MariaDB's binary protocol, which spares the server writing numbers and dates as text).
    // rawValue() and value() read as from openCursor.
    std::unique_ptr<Cursor> openCompactCursor(const QString &sql)
    {
        return m_connection.openCompactCursor(sql);
    }

    // The names of the server's databases (for SQLite: "main").
    QStringList catalogNames() { return m_connection.catalogNames(); }
    QString serverVersion() { return m_connection.serverVersion(); }
    // The database the session is using now (mysql: SELECT DATABASE()).
    QString currentDatabase() { return m_connection.currentDatabase(); }

private:
    friend class Connection;
    friend class HeldSession;
    explicit Session(Connection &connection)
        : m_connection(connection)
    {
    }

    Connection &m_connection;
};

// The error a statement gets while another thread holds its connection.
SqlError connectionBusyError();
// Whether `error` is the one a statement gets when the session ended with a transaction open.
bool isTransactionLost(const SqlError &error);
// Whether `error` is the one a statement gets, inside a KeepSession, when the session it was
// to go on had ended before it was sent.
bool isSessionLost(const SqlError &error);

// Keeps the statements sent on a connection, for its lifetime, to the session open when it
// began: a session the server ends meanwhile is not renewed, and every statement sent after
// that fails (isSessionLost(), or isTransactionLost() for the one that finds a transaction
// gone) without anything reaching the server. For work that only means something on the
// session it started on: a script that chose a database, set a mode or opened a transaction
// there, and the statements that put back what such work changed in the session, which a new
// session never had. Scopes nest. Only the thread that uses the connection makes one.
class KeepSession
{
public:
    explicit KeepSession(Connection &connection);
    ~KeepSession();
    KeepSession(const KeepSession &) = delete;
    KeepSession &operator=(const KeepSession &) = delete;

private:
    Connection &m_connection;
};

// Holds a connection for one thread, its holder, for the use's lifetime, and hands out its
// Session: taking one is the only way to send a statement. A worker thread that runs statements
// on a connection holds one, so that code reached from the UI thread's event loop meanwhile
// (timers, queued calls) sees it in use, and a statement it sends anyway fails with the busy
// error. The holder is the calling thread unless given (a wait holds the connection for the
// worker it hands its work to). Uses of one holder nest; a use for another thread while one is
// held throws the busy error.
//
// On a server's connection only the holders below make one: a server task (ServerTask.h: the
// waits, StreamedRows, the statement runner, an F9 run, the dump) and the tests' own accessor.
// Code on the UI thread gets its Session from a wait. A file of the program's own
// (LocalFileConnection) is held by whoever uses it, in place; one whose protocol is no longer
// SQLite's is refused (SqlError) before it is held.
class ConnectionUse
{
public:
    explicit ConnectionUse(LocalFileConnection &connection);
    ~ConnectionUse();
    ConnectionUse(const ConnectionUse &) = delete;
    ConnectionUse &operator=(const ConnectionUse &) = delete;

    Session &session() { return *m_connection.m_session; }

private:
    friend class ServerTask;
    friend class HeldSession;

    explicit ConnectionUse(
        Connection &connection, std::thread::id holder = std::this_thread::get_id());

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
