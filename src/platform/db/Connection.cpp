/*
 * Runs statements on a database session for a Connection: the protocol picks an engine family, and
 * openSession builds that family's ConnectionDriver from the connection's settings. Every
 * statement passes through send, which gets the driver from statementDriver (holder check,
 * noticing an ended session, reporting a lost transaction, reopening a lost session) and then
 * counts transaction ends and rollbacks. ConnectionHolding is a per-thread nesting count under a
 * mutex; ConnectionUse and cursors with rows take it, and actions queued with whenReleased run
 * once the count is back to zero. KeepSession raises a counter that turns a lost session into an
 * error instead of a reopened one.
 */
#include "Connection.h"

#include "ServerWait.h"
#include "SqlError.h"
#include "drivers/ConnectionDriver.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

#include <mysql.h>

#include <functional>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Reads "key=value" lines: the key is trimmed and compared case-insensitively, the first match
// wins, and lines without '=' are skipped. For example, " Codepage = utf8 " with key "codepage"
// gives "utf8". With no match the result is a null string.
QString propertyFrom(const QStringList &lines, const QString &key)
{
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (QStringView(line).left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

// The session ended with a transaction open. A code of our own, outside the servers' and the
// client libraries' ranges.
constexpr int lostTransactionCode = 99001;
const QString lostTransactionMessage = QStringLiteral(
    "The connection to the server was lost with a transaction open: its uncommitted changes "
    "are gone. The next statement opens a new session");

// A call on a Session that no thread holds (one kept past the hold that handed it out).
const QString unheldMessage
    = QStringLiteral("The session was used outside the hold that handed it out: nothing was sent");

// A KeepSession's statement on a session that had ended. A code of our own, as above.
constexpr int sessionLostCode = 99002;
const QString sessionLostMessage = QStringLiteral(
    "The connection to the server was lost: the session's database, settings and transaction "
    "went with it, and nothing more is sent for this work");

// The calls each connection was given on the main thread itself (mainThreadCalls()). Never
// freed: a connection held by a global may end after every static of this file.
struct MainThreadCallCounts
{
    std::mutex mutex;
    std::unordered_map<const Connection *, quint64> counts;
};

MainThreadCallCounts &mainThreadCallCounts()
{
    static auto *counts = new MainThreadCallCounts;
    return *counts;
}

} // namespace

// A connection that never made a counted call on the main thread reports 0; the destructor removes
// its entry.
quint64 mainThreadCalls(const Connection &connection)
{
    MainThreadCallCounts &calls = mainThreadCallCounts();
    const std::lock_guard lock(calls.mutex);
    const auto it = calls.counts.find(&connection);
    return it == calls.counts.end() ? 0 : it->second;
}

// call_once makes the client library start once, however many threads reach this first;
// openSession (MySQL family) and ClientThreadScope both go through it.
void ensureClientLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

QString ConnectionSettings::property(const QString &key) const
{
    return propertyFrom(properties, key);
}

// Isolation::None has no level name and yields nullptr.
const char *isolationLevelName(Connection::Isolation isolation)
{
    switch (isolation) {
    case Connection::Isolation::None:
        break;
    case Connection::Isolation::ReadUncommitted:
        return "READ UNCOMMITTED";
    case Connection::Isolation::ReadCommitted:
        return "READ COMMITTED";
    case Connection::Isolation::RepeatableRead:
        return "REPEATABLE READ";
    case Connection::Isolation::Serializable:
        return "SERIALIZABLE";
    }
    return nullptr;
}

Connection::Connection()
    : m_session(new Session(*this))
{
}

LocalFileConnection::LocalFileConnection()
{
    m_connection.setProtocol(QStringLiteral("sqlite-3"));
}

// Goes through a ConnectionUse so that this thread holds the connection while the session ends;
// inPlace refuses a connection whose protocol is no longer SQLite.
void LocalFileConnection::disconnect()
{
    ConnectionUse use(*this);
    use.session().disconnect();
}

// closeSession counts a rollback for a transaction left open before the main-thread count is
// dropped.
Connection::~Connection()
{
    closeSession();
    MainThreadCallCounts &calls = mainThreadCallCounts();
    const std::lock_guard lock(calls.mutex);
    calls.counts.erase(this);
}

// Matches by prefix on the trimmed, lowercased protocol: " MariaDB" gives "mysql" and "sqlite-3"
// gives "sqlite". An unknown protocol gives a null string, which openSession rejects.
QString Connection::engineFamily() const
{
    const QString p = m_protocol.trimmed().toLower();
    if (p.startsWith(u"mysql") || p.startsWith(u"mariadb"))
        return QStringLiteral("mysql");
    if (p.startsWith(u"sqlite"))
        return QStringLiteral("sqlite");
    if (p.startsWith(u"postgresql"))
        return QStringLiteral("postgresql");
    if (p.startsWith(u"firebird") || p.startsWith(u"interbase"))
        return QStringLiteral("firebird");
    return {};
}

QString Connection::property(const QString &key) const
{
    return propertyFrom(m_properties, key);
}

// Order of precedence: the explicit client charset, then the Codepage property, then utf8mb4 for
// the MySQL family only; for other families the result may be empty.
QString Connection::sessionCharset() const
{
    QString charset = m_clientCharset.trimmed();
    if (charset.isEmpty())
        charset = property(QStringLiteral("Codepage"));
    if (charset.isEmpty() && engineFamily() == u"mysql")
        charset = QStringLiteral("utf8mb4");
    return charset;
}

// renew decides whether a lost session is reopened before the call. sql is given only for
// statements whose text should be checked for an explicit ROLLBACK. AfterStatement's destructor
// runs on both return and throw, so transaction ends are counted either way.
template<typename Call> auto Connection::send(bool renew, Call call, const QString *sql)
{
    ConnectionDriver &session = statementDriver(renew);
    const bool inTransaction = session.inTransaction();
    // However the statement ends, what it left of the transaction is counted.
    struct AfterStatement
    {
        Connection &connection;
        ~AfterStatement() { connection.noteTransactionState(); }
    } after { *this };
    try {
        if constexpr (std::is_void_v<decltype(call(session))>) {
            call(session);
            if (sql)
                noteRollback(inTransaction, *sql);
        } else {
            auto result = call(session);
            if (sql)
                noteRollback(inTransaction, *sql);
            return result;
        }
    } catch (const SqlError &error) {
        // An error that also killed a session which had a transaction open counts as a rollback
        // and is rethrown under lostTransactionCode with the server's message appended; any other
        // error is rethrown unchanged.
        noteSessionEnd(inTransaction && m_driver && !m_driver->isAlive());
        if (inTransaction && m_driver && !m_driver->isAlive())
            throw SqlError(
                lostTransactionMessage + QStringLiteral(" (") + error.serverMessage() + u')',
                lostTransactionCode);
        throw;
    }
}

// Without a live session, only the stored value changes, and openSession passes it to the next
// driver. The holding thread sends the change itself; any other thread hands it to waitForServer
// as a Session callback.
void Connection::setIsolation(Isolation isolation)
{
    if (!isConnected()) {
        m_isolation = isolation;
        return;
    }
    if (m_holding->heldBy(std::this_thread::get_id()))
        sendIsolation(isolation);
    else
        waitForServer(*this, [isolation](Session &session) { session.setIsolation(isolation); });
}

// The holder check comes first, so a refused call leaves m_isolation unchanged. send(true) may
// reopen a lost session, and that session already receives the new m_isolation through its
// settings.
void Connection::sendIsolation(Isolation isolation)
{
    // Refused before the setting changes; the statement below is the call that counts.
    if (isConnected())
        requireHolder();
    m_isolation = isolation;
    // A session renewed on the way has the setting already; setting it again does no harm.
    if (isConnected())
        send(true, [isolation](ConnectionDriver &session) { session.setIsolation(isolation); });
}

void Connection::setAutoCommit(bool on)
{
    if (on == m_autoCommit)
        return;
    if (!isConnected()) {
        m_autoCommit = on;
        return;
    }
    if (m_holding->heldBy(std::this_thread::get_id()))
        sendAutoCommit(on);
    else
        waitForServer(*this, [on](Session &session) { session.setAutoCommit(on); });
}

// Checks equality again because the holding thread calls this directly, not only through
// setAutoCommit.
void Connection::sendAutoCommit(bool on)
{
    if (on == m_autoCommit)
        return;
    if (isConnected())
        requireHolder();
    m_autoCommit = on;
    if (isConnected())
        send(true, [on](ConnectionDriver &session) { session.setAutoCommit(on); });
}

// A lost session is not connected, so it gets replaced here. checkHolder also counts the call when
// it is made on the main thread.
void Connection::connect()
{
    if (isConnected())
        return;
    checkHolder();
    openSession(m_database);
}

// An unknown family throws before m_driver is touched, so the previous driver stays. Once a driver
// is installed, m_endedInTransaction is cleared, and the transaction-end and session serial
// counters step on.
void Connection::openSession(const QString &database)
{
    ConnectionSettings settings;
    settings.host = m_host;
    settings.port = m_port;
    settings.user = m_user;
    settings.password = m_password;
    settings.database = database;
    settings.clientCharset = m_clientCharset.trimmed();
    if (settings.clientCharset.isEmpty())
        settings.clientCharset = property(QStringLiteral("Codepage"));
    settings.properties = m_properties;
    settings.isolation = m_isolation;
    settings.autoCommit = m_autoCommit;

    const QString family = engineFamily();
    std::unique_ptr<ConnectionDriver> session;
    if (family == u"mysql") {
        ensureClientLibrary();
        if (settings.clientCharset.isEmpty())
            settings.clientCharset = QStringLiteral("utf8mb4");
        session = createMariaDbDriver(settings);
    } else if (family == u"sqlite") {
        session = createSqliteDriver(settings);
    } else if (family == u"postgresql") {
        session = createPostgresDriver(settings);
    } else if (family == u"firebird") {
        session = createFirebirdDriver(settings);
    } else {
        throw SqlError(QStringLiteral("unknown protocol \"%1\"").arg(m_protocol));
    }
    m_driver = std::move(session);
    m_endedInTransaction = false;
    ++m_transactionEnds;
    ++m_sessionSerial;
}

// Without a driver, requireHolder refuses the call the same way but does not add to the
// main-thread count.
void Connection::disconnect()
{
    // Ending a session that is not there reaches no server, yet is refused all the same to a
    // thread that does not hold the connection.
    if (m_driver)
        checkHolder();
    else
        requireHolder();
    closeSession();
}

// Runs without a holder check, because the destructor relies on it. A rollback is counted only
// when a live session had a transaction open.
void Connection::closeSession()
{
    noteSessionEnd(isConnected() && m_driver->inTransaction());
    m_driver.reset();
    ++m_transactionEnds;
    ++m_sessionSerial;
}

std::optional<QString> Connection::sessionDatabase() const
{
    if (!m_driver)
        return std::nullopt;
    return m_driver->followedDatabase();
}

// Returns early while inUse() reports true. When the driver's check finds that the session has
// ended, the end and any open transaction are counted, and m_endedInTransaction stays set so that
// the next statementDriver call reports the lost transaction once.
void Connection::noticeEnd()
{
    if (!isConnected() || inUse())
        return;
    const bool inTransaction = m_driver->inTransaction();
    m_driver->noticeEnd();
    if (!m_driver->isAlive()) {
        ++m_transactionEnds;
        noteSessionEnd(inTransaction);
        m_endedInTransaction = inTransaction;
    }
}

// Counts an explicit ROLLBACK that ran inside a transaction. "ROLLBACK TO SAVEPOINT s" is skipped
// because it has TO among the first three words and leaves the transaction open.
void Connection::noteRollback(bool wasInTransaction, const QString &sql)
{
    if (!wasInTransaction)
        return;
    const QStringList words = leadingWords(sql, 3);
    if (words.value(0) == u"ROLLBACK" && !words.contains(u"TO"))
        ++m_transactionRollbacks;
}

void Connection::noteSessionEnd(bool wasInTransaction)
{
    if (wasInTransaction)
        ++m_transactionRollbacks;
}

// Counts an end whenever, after the statement, there is no live session with an open transaction;
// in autocommit mode, each statement therefore adds one.
void Connection::noteTransactionState()
{
    if (!m_driver || !m_driver->isAlive() || !m_driver->inTransaction())
        ++m_transactionEnds;
}

// Asks the session which database it was on; if that fails, it falls back to the configured one.
void Connection::reconnect()
{
    QString database = m_database;
    if (m_driver) {
        try {
            database = m_driver->databaseForReconnect();
        } catch (const SqlError &) {
            // A session too broken to say where it was reopens on the configured database.
        }
    }
    reopen(database);
}

void Connection::reconnectToConfiguredDatabase()
{
    reopen(m_database);
}

// The holder check comes before anything changes.
void Connection::reopen(const QString &database)
{
    checkHolder();
    // A live session ends before the next begins (it may hold locks the new one's set-up
    // would wait on); a lost one is over already and stays until it has a successor.
    if (isConnected()) {
        noteSessionEnd(m_driver->inTransaction());
        m_driver.reset();
    }
    openSession(database);
}

bool Connection::isConnected() const
{
    return m_driver && m_driver->isAlive();
}

// Differs from "never connected": a driver is present, but its session has ended.
bool Connection::isLost() const
{
    return m_driver && !m_driver->isAlive();
}

ConnectionDriver &Connection::driver() const
{
    if (!m_driver)
        throw SqlError(QStringLiteral("Not connected"));
    return *m_driver;
}

// When another thread holds the connection, the result is the busy error. When no thread holds it
// (allows is true but heldBy is false), the result is the unheld error and nothing is sent.
void Connection::requireHolder() const
{
    const std::thread::id thread = std::this_thread::get_id();
    if (!m_holding->allows(thread))
        throw connectionBusyError();
    if (!m_holding->heldBy(thread))
        throw SqlError(unheldMessage);
}

// Counts only when an application object exists and the call is on its thread.
void Connection::checkHolder() const
{
    requireHolder();
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        MainThreadCallCounts &calls = mainThreadCallCounts();
        const std::lock_guard lock(calls.mutex);
        ++calls.counts[this];
    }
}

// Order of steps: first ask a live driver whether its session has ended. A session that just ended
// with a transaction open throws lostTransactionCode. A session already lost is reported once if
// noticeEnd saw it end in a transaction, is refused with sessionLostCode while a KeepSession
// exists, and otherwise is reopened on the configured database only when renew is true.
ConnectionDriver &Connection::statementDriver(bool renew)
{
    checkHolder();
    if (m_driver && m_driver->isAlive()) {
        const bool inTransaction = m_driver->inTransaction();
        m_driver->noticeEnd();
        if (!m_driver->isAlive()) {
            ++m_transactionEnds;
            noteSessionEnd(inTransaction);
        }
        if (!m_driver->isAlive() && inTransaction)
            throw SqlError(lostTransactionMessage, lostTransactionCode);
    }
    // std::exchange clears the flag, so the lost transaction is reported to one statement only.
    if (isLost() && std::exchange(m_endedInTransaction, false))
        throw SqlError(lostTransactionMessage, lostTransactionCode);
    if (isLost() && m_keptSession > 0)
        throw SqlError(sessionLostMessage, sessionLostCode);
    // With renew false (commit, rollback), driver() returns the ended session's driver, and the
    // call goes to it.
    if (renew && isLost())
        reconnectToConfiguredDatabase();
    return driver();
}

void Connection::renewIfEnded()
{
    statementDriver(true);
}

// Uses no renewal, so a commit never lands on a fresh session that replaced a lost one.
void Connection::commit()
{
    send(false, [](ConnectionDriver &session) { session.commit(); });
}

// Passes its text so that noteRollback counts it when a transaction was open.
void Connection::rollback()
{
    static const QString statement = QStringLiteral("ROLLBACK");
    send(
        false, [](ConnectionDriver &session) { session.rollback(); }, &statement);
}

// Session state is noted only after success; a throwing statement skips it.
qint64 Connection::executeDirect(const QString &sql)
{
    const qint64 rows = send(
        true, [&](ConnectionDriver &session) { return session.executeDirect(sql); }, &sql);
    noteSessionState(sql);
    return rows;
}

qint64 Connection::executeDirect(const QString &sql, QByteArrayView bytes)
{
    const qint64 rows = send(
        true, [&](ConnectionDriver &session) { return session.executeBytes(sql, bytes); }, &sql);
    noteSessionState(sql);
    return rows;
}

ResultSet Connection::query(const QString &sql)
{
    ResultSet result = send(
        true, [&](ConnectionDriver &session) { return session.query(sql); }, &sql);
    noteSessionState(sql);
    return result;
}

// holdWhilePending keeps this thread holding the connection while the cursor has rows pending.
std::unique_ptr<Cursor> Connection::openCursor(const QString &sql)
{
    auto cursor = send(
        true, [&](ConnectionDriver &session) { return session.openCursor(sql); }, &sql);
    noteSessionState(sql);
    return holdWhilePending(std::move(cursor));
}

std::unique_ptr<Cursor> Connection::openCursor(const QString &sql, QByteArrayView bytes)
{
    auto cursor = send(
        true, [&](ConnectionDriver &session) { return session.openCursorBytes(sql, bytes); }, &sql);
    noteSessionState(sql);
    return holdWhilePending(std::move(cursor));
}

// These flags live on the driver, so a new session starts with them cleared.
bool Connection::holdsTableLocks() const
{
    return m_driver && m_driver->holdsTableLocks;
}

bool Connection::temporaryTablesCreated() const
{
    return m_driver && m_driver->temporaryTablesCreated;
}

QString Connection::isolationSetOnSession() const
{
    return m_driver ? m_driver->isolationSet : QString();
}

namespace {

// The level a SET statement gives the session's transactions from now on, or a null text when
// it sets none for the session (a GLOBAL one, one for the next transaction only, or none at
// all). Only called for statements that start with SET.
QString sessionIsolationSetBy(const QString &sql)
{
    const QString text = sql.simplified().toUpper();
    static const QRegularExpression levelClause(QStringLiteral(
        R"(^SET\s+(?:SESSION|LOCAL)\s+TRANSACTION\b.*\bISOLATION\s+LEVEL\s+)"
        R"((READ\s+UNCOMMITTED|READ\s+COMMITTED|REPEATABLE\s+READ|SERIALIZABLE)\b)"));
    if (const QRegularExpressionMatch match = levelClause.match(text); match.hasMatch())
        return match.captured(1).simplified();
    // @@GLOBAL.name and GLOBAL name set the server's default; a bare @@name, the next
    // transaction only; SESSION, LOCAL or no keyword at all, the session.
    static const QRegularExpression variable(
        QStringLiteral(R"((@@GLOBAL\.|\bGLOBAL\s+|@@(?=TX_|TRANSACTION_))?)"
                       R"((?:@@SESSION\.|@@LOCAL\.|\bSESSION\s+|\bLOCAL\s+)?)"
                       R"(\b(?:TX|TRANSACTION)_ISOLATION\s*:?=\s*['"]?([A-Z][A-Z -]*[A-Z])['"]?)"));
    QString level;
    for (auto matches = variable.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedLength(1) == 0)
            level = match.captured(2).replace(u'-', u' ').simplified();
    }
    return level;
}

} // namespace

// Reads at most five leading words. For "CREATE OR REPLACE TEMPORARY TABLE", kind is 3, so words 3
// and 4 are TEMPORARY and TABLE. START TRANSACTION and BEGIN clear the table-lock flag, as
// starting a transaction releases table locks on MySQL. FLUSH ... WITH READ LOCK or FOR EXPORT
// sets it.
void Connection::noteSessionState(const QString &sql)
{
    if (!m_driver)
        return;
    const QStringList words = leadingWords(sql, 5);
    if (words.isEmpty())
        return;
    const QString &first = words.first();
    const QString second = words.value(1);
    if (first == u"LOCK" && (second == u"TABLE" || second == u"TABLES")) {
        m_driver->holdsTableLocks = true;
    } else if (first == u"UNLOCK" && (second == u"TABLE" || second == u"TABLES")) {
        m_driver->holdsTableLocks = false;
    } else if ((first == u"START" && second == u"TRANSACTION")
        || (first == u"BEGIN" && (second.isEmpty() || second == u"WORK"))) {
        m_driver->holdsTableLocks = false;
    } else if (first == u"FLUSH") {
        const QString rest = sql.simplified().toUpper();
        if (rest.contains(u"WITH READ LOCK") || rest.contains(u"FOR EXPORT"))
            m_driver->holdsTableLocks = true;
    } else if (first == u"CREATE") {
        // CREATE [OR REPLACE] TEMPORARY TABLE; SQLite also says TEMP.
        const qsizetype kind = second == u"OR" ? 3 : 1;
        if ((words.value(kind) == u"TEMPORARY" || words.value(kind) == u"TEMP")
            && words.value(kind + 1) == u"TABLE")
            m_driver->temporaryTablesCreated = true;
    } else if (first == u"SET" && second != u"STATEMENT") { // SET STATEMENT … FOR: one statement
        if (const QString level = sessionIsolationSetBy(sql); !level.isNull())
            m_driver->isolationSet = level;
    }
}

// No SQL text is passed, and noteSessionState is not called, so this cursor's statement updates
// neither the rollback count nor the session flags.
std::unique_ptr<Cursor> Connection::openCompactCursor(const QString &sql)
{
    return holdWhilePending(
        send(true, [&](ConnectionDriver &session) { return session.openCompactCursor(sql); }));
}

// Takes one more hold for this thread and shares the holding with the cursor; other threads are
// refused until that count is released.
std::unique_ptr<Cursor> Connection::holdWhilePending(std::unique_ptr<Cursor> cursor)
{
    if (!cursor->columns().isEmpty()) { // a statement without rows has nothing pending
        m_holding->take(std::this_thread::get_id());
        cursor->m_holding = m_holding;
    }
    return cursor;
}

QStringList Connection::catalogNames()
{
    return send(true, [](ConnectionDriver &session) { return session.catalogNames(); });
}

QString Connection::serverVersion()
{
    return send(true, [](ConnectionDriver &session) { return session.serverVersion(); });
}

// Drops the first and last character of the quoted literal, which are its enclosing quotes.
QString Connection::escapeString(const QString &text) const
{
    return quoteLiteral(*this, text).sliced(1).chopped(1);
}

// With no live session, the mode is chosen by family: PostgreSQL ordinary, every other family
// escape.
BackslashMode Connection::backslashMode() const
{
    if (m_driver && m_driver->isAlive())
        return m_driver->backslashMode();
    return engineFamily() == u"postgresql" ? BackslashMode::Ordinary : BackslashMode::Escape;
}

QString Connection::currentDatabase()
{
    return send(true, [](ConnectionDriver &session) { return session.currentDatabase(); });
}

void *Connection::nativeHandle() const
{
    return m_driver ? m_driver->nativeHandle() : nullptr;
}

void *NativeHandle::of(const Connection &connection)
{
    return connection.nativeHandle();
}

// The library is initialised before the per-thread set-up; the destructor ends this thread's use.
ClientThreadScope::ClientThreadScope()
{
    ensureClientLibrary();
    mysql_thread_init();
}

ClientThreadScope::~ClientThreadScope()
{
    mysql_thread_end();
}

// Runs the action at once when nothing holds the connection.
void Connection::whenReleased(std::function<void()> action)
{
    m_holding->whenReleased(std::move(action));
}

// If take throws the busy error, construction fails, and no release runs for it.
ConnectionUse::ConnectionUse(Connection &connection, std::thread::id holder)
    : m_connection(connection)
{
    m_connection.m_holding->take(holder);
}

namespace {

// A file of the program's own as the connection it is held in place on; refused once its
// protocol was changed to a server's, which is never used in place.
Connection &inPlace(LocalFileConnection &file)
{
    Connection &connection = file.connection();
    if (connection.engineFamily() != u"sqlite")
        throw SqlError(QStringLiteral(
            "A file of the program's own is an SQLite file: \"%1\" is not used in place")
                           .arg(connection.protocol()));
    return connection;
}

} // namespace

ConnectionUse::ConnectionUse(LocalFileConnection &connection)
    : ConnectionUse(inPlace(connection))
{
}

ConnectionUse::~ConnectionUse()
{
    m_connection.m_holding->release();
}

// Re-entrant per thread: thread A taking twice makes the count 2, and thread B's take then throws
// busy until A has released both.
void ConnectionHolding::take(std::thread::id holder)
{
    const std::lock_guard lock(m_mutex);
    if (m_count > 0 && m_holder != holder)
        throw connectionBusyError();
    m_holder = holder;
    ++m_count;
}

// A release at count zero is ignored. The holder and the queued actions are cleared only when the
// count reaches zero.
void ConnectionHolding::release()
{
    std::vector<std::function<void()>> released;
    {
        const std::lock_guard lock(m_mutex);
        if (m_count > 0 && --m_count == 0) {
            m_holder = {};
            released.swap(m_whenReleased);
        }
    }
    // Outside the lock: an action may look at the holding again.
    for (const std::function<void()> &action : released)
        action();
}

// Queues the action while held. Otherwise the action runs at once, after the lock is dropped.
void ConnectionHolding::whenReleased(std::function<void()> action)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_count > 0) {
            m_whenReleased.push_back(std::move(action));
            return;
        }
    }
    action();
}

bool ConnectionHolding::held() const
{
    const std::lock_guard lock(m_mutex);
    return m_count > 0;
}

// True when nothing holds the connection or this thread does; heldBy additionally requires a hold.
bool ConnectionHolding::allows(std::thread::id thread) const
{
    const std::lock_guard lock(m_mutex);
    return m_count == 0 || m_holder == thread;
}

bool ConnectionHolding::heldBy(std::thread::id thread) const
{
    const std::lock_guard lock(m_mutex);
    return m_count > 0 && m_holder == thread;
}

SqlError connectionBusyError()
{
    return SqlError(QStringLiteral("The connection is busy with another statement"));
}

bool isTransactionLost(const SqlError &error)
{
    return error.code() == lostTransactionCode;
}

bool isSessionLost(const SqlError &error)
{
    return error.code() == sessionLostCode;
}

// Nests: a lost session stays an error until every KeepSession on the connection has ended.
KeepSession::KeepSession(Connection &connection)
    : m_connection(connection)
{
    ++m_connection.m_keptSession;
}

KeepSession::~KeepSession()
{
    --m_connection.m_keptSession;
}
