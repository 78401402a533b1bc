#include "Connection.h"

#include "SqlError.h"
#include "drivers/ConnectionDriver.h"

#include <mysql.h>

#include <mutex>

namespace {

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

} // namespace

void ensureClientLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

QString ConnectionSettings::property(const QString &key) const
{
    return propertyFrom(properties, key);
}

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

Connection::Connection() = default;

Connection::~Connection()
{
    disconnect();
}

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

void Connection::setIsolation(Isolation isolation)
{
    m_isolation = isolation;
    if (isConnected())
        m_driver->setIsolation(isolation);
}

void Connection::setAutoCommit(bool on)
{
    if (on == m_autoCommit)
        return;
    m_autoCommit = on;
    if (isConnected())
        m_driver->setAutoCommit(on);
}

void Connection::connect()
{
    if (isConnected())
        return;
    openSession(m_database);
}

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
}

void Connection::disconnect()
{
    m_driver.reset();
}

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

void Connection::reopen(const QString &database)
{
    // A live session ends before the next begins (it may hold locks the new one's set-up
    // would wait on); a lost one is over already and stays until it has a successor.
    if (isConnected())
        m_driver.reset();
    openSession(database);
}

bool Connection::isConnected() const
{
    return m_driver && m_driver->isAlive();
}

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

void Connection::commit()
{
    driver().commit();
}

void Connection::rollback()
{
    driver().rollback();
}

qint64 Connection::executeDirect(const QString &sql)
{
    return driver().executeDirect(sql);
}

ResultSet Connection::query(const QString &sql)
{
    return driver().query(sql);
}

std::unique_ptr<Cursor> Connection::openCursor(const QString &sql)
{
    std::unique_ptr<Cursor> cursor = driver().openCursor(sql);
    if (!cursor->columns().isEmpty()) { // a statement without rows has nothing pending
        m_uses->fetch_add(1, std::memory_order_acq_rel);
        cursor->m_uses = m_uses;
    }
    return cursor;
}

QStringList Connection::catalogNames()
{
    return driver().catalogNames();
}

QString Connection::serverVersion()
{
    return driver().serverVersion();
}

QString Connection::escapeString(const QString &text) const
{
    return quoteLiteral(*this, text).sliced(1).chopped(1);
}

BackslashMode Connection::backslashMode() const
{
    if (m_driver && m_driver->isAlive())
        return m_driver->backslashMode();
    return engineFamily() == u"postgresql" ? BackslashMode::Ordinary : BackslashMode::Escape;
}

QString Connection::currentDatabase()
{
    return driver().currentDatabase();
}

void *Connection::nativeHandle() const
{
    return m_driver ? m_driver->nativeHandle() : nullptr;
}

ClientThreadScope::ClientThreadScope()
{
    ensureClientLibrary();
    mysql_thread_init();
}

ClientThreadScope::~ClientThreadScope()
{
    mysql_thread_end();
}

ConnectionUse::ConnectionUse(Connection &connection)
    : m_connection(connection)
{
    m_connection.m_uses->fetch_add(1, std::memory_order_acq_rel);
}

ConnectionUse::~ConnectionUse()
{
    m_connection.m_uses->fetch_sub(1, std::memory_order_acq_rel);
}
